/*
 * Draws the counts left in AuxEstadistica2, as pages of bars by diagnosis or as one pie by age.
 * Both windows read the table once, in their constructors, through puntos(), so the rows must be
 * written before a window is created and later changes do not show. The pie window also takes its
 * heading from the rows.
 */
#include "clinical/ConGraficoVentas.h"

#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/ui/Charts.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The rows of AuxEstadistica2 in the order they were written: `etiqueta` and TOTAL.
std::vector<ui::ChartPoint> puntos(const QString& etiqueta, QString* diagnostico = nullptr)
{
    db::Table& filas = *Datos->AuxEstadistica2;
    // The table is opened when needed and stays open afterwards.
    if (!filas.Active())
        filas.Open();
    std::vector<ui::ChartPoint> resultado;
    filas.First();
    // Read from the first row only, before the loop moves the cursor: an age statistic concerns
    // one diagnosis, so the first row can name it for the whole chart.
    if (diagnostico)
        *diagnostico = Datos->AuxEstadistica2DIAGNOSTICO->AsString();
    for (; !filas.Eof(); filas.Next())
        resultado.push_back(
            {filas.FieldByName(etiqueta)->AsString(), double(Datos->AuxEstadistica2TOTAL->AsInteger())});
    // The loop ends past the last row, so the cursor goes back to the start for whoever reads the
    // shared table next.
    filas.First();
    return resultado;
}

// Shared by both windows. The window is the button's parent and also the context of the
// connection, so neither outlives it.
ui::FunctionKeyButton* botonSalir(ui::FormBase* ventana)
{
    auto* boton = new ui::FunctionKeyButton(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape), ventana);
    boton->setObjectName(QStringLiteral("BotonSalir"));
    QObject::connect(boton, &QAbstractButton::clicked, ventana, [ventana] { ventana->close(); });
    return boton;
}

} // namespace

TGraficoVentas::TGraficoVentas(QWidget* parent) : ui::FormBase(QStringLiteral("GraficoVentas"), parent)
{
    setObjectName(QStringLiteral("TGraficoVentas"));
    setWindowTitle(QStringLiteral(" Estadística de Diagnósticos por Pacientes (Global)"));
    setModal(true);
    setWindowState(Qt::WindowMaximized);

    auto* raiz = new QVBoxLayout(this);
    DBChart1 = new ui::BarChart(this);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setTitle(QStringLiteral("Gráfica"));
    DBChart1->setPointsPerPage(kBarrasPorPagina);
    raiz->addWidget(DBChart1, 1);

    auto* botones = new QHBoxLayout;
    BotonAtras = new ui::FunctionKeyButton(QStringLiteral("Página Atrás"), QKeySequence(), this);
    BotonAtras->setObjectName(QStringLiteral("BotonAtras"));
    BotonAvance = new ui::FunctionKeyButton(QStringLiteral("Avance Página"), QKeySequence(), this);
    BotonAvance->setObjectName(QStringLiteral("BotonAvance"));
    BotonSalir = botonSalir(this);
    botones->addWidget(BotonAtras);
    botones->addWidget(BotonAvance);
    botones->addStretch();
    botones->addWidget(BotonSalir);
    raiz->addLayout(botones);

    const std::vector<ui::ChartPoint> barras = puntos(QStringLiteral("DIAGNOSTICO"));
    DBChart1->setPoints(barras);
    // Three bars fit on one page and hide both buttons; a fourth makes them appear.
    const bool paginas = int(barras.size()) > kBarrasPorPagina;
    BotonAtras->setVisible(paginas);
    BotonAvance->setVisible(paginas);
    connect(BotonAvance, &QAbstractButton::clicked, DBChart1, &ui::BarChart::nextPage);
    connect(BotonAtras, &QAbstractButton::clicked, DBChart1, &ui::BarChart::previousPage);
}

TGraficoVentas2::TGraficoVentas2(QWidget* parent) : ui::FormBase(QStringLiteral("GraficoVentas2"), parent)
{
    setObjectName(QStringLiteral("TGraficoVentas2"));
    setWindowTitle(QStringLiteral("Estadística de Diagnósticos por Pacientes (por Edades)"));
    setModal(true);
    setWindowState(Qt::WindowMaximized);

    auto* raiz = new QVBoxLayout(this);
    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameShape(QFrame::Panel);
    QFont letra = Panel1->font();
    letra.setBold(true);
    // The heading is set relative to the label's own font, so a 9 point font gives 13.
    letra.setPointSize(letra.pointSize() + 4);
    Panel1->setFont(letra);
    raiz->addWidget(Panel1);
    DBChart1 = new ui::PieChart(this);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setTitle(QStringLiteral("Gráfica"));
    raiz->addWidget(DBChart1, 1);
    auto* botones = new QHBoxLayout;
    BotonSalir = botonSalir(this);
    botones->addStretch();
    botones->addWidget(BotonSalir);
    raiz->addLayout(botones);

    QString diagnostico;
    // puntos() fills diagnostico while it reads the slices, so the heading can be set only after
    // this call.
    DBChart1->setPoints(puntos(QStringLiteral("EDAD"), &diagnostico));
    Panel1->setText(diagnostico);
}

} // namespace velmora
