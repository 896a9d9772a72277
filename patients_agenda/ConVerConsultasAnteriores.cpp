/*
 * Shows a patient's past consultations and appointments as two lists filled from lines of text
 * separated by ";". Both the opening and "Filtrar" go through llenar, which queries by the patient
 * code saved in m_codigo; only the opening moves the date edits. Every row also keeps its source
 * line, so lineasConsultas and lineasCitas give back the text as loaded, without rebuilding it
 * from the cells.
 */
#include "patients_agenda/ConVerConsultasAnteriores.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "patients_agenda/AyudasVentana.h"
#include "patients_agenda/VisitasAnteriores.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Data role, on column 0 of each row, that holds the whole source line; llenarLista writes it and
// lineasDe reads it.
constexpr int kLinea = Qt::UserRole;

// One column of a list: its title in UTF-8, its width in pixels and its horizontal alignment, to
// which lista adds the vertical centring.
struct Columna
{
    const char* titulo;
    int ancho;
    Qt::Alignment alineacion;
};

// Builds an empty list from its column descriptions. The alignment is stored in the header item,
// where llenarLista later picks it up for the cells, so header and rows agree without a second
// table.
QTreeWidget* lista(const char* nombre, std::initializer_list<Columna> columnas, QWidget* parent)
{
    auto* arbol = new QTreeWidget(parent);
    arbol->setObjectName(QLatin1String(nombre));
    arbol->setRootIsDecorated(false);
    arbol->setUniformRowHeights(true);
    arbol->setAllColumnsShowFocus(true);
    // The columns must exist before the loop sets their widths.
    arbol->setColumnCount(int(columnas.size()));
    QStringList titulos;
    int i = 0;
    for (const Columna& c : columnas) {
        titulos << QString::fromUtf8(c.titulo);
        arbol->setColumnWidth(i, c.ancho);
        arbol->headerItem()->setTextAlignment(i, c.alineacion | Qt::AlignVCenter);
        ++i;
    }
    arbol->setHeaderLabels(titulos);
    // The last column takes the space left over, so its own width does not hold once the list is
    // wider than the sum of the columns.
    arbol->header()->setStretchLastSection(true);
    return arbol;
}

// Each line holds its columns separated by ";"; a ";" in the last column's text stays in it.
void llenarLista(QTreeWidget* arbol, const QStringList& lineas)
{
    // Clearing deletes the earlier rows. The new ones are created without a parent and pass to the
    // tree together in addTopLevelItems.
    arbol->clear();
    const int columnas = arbol->columnCount();
    QList<QTreeWidgetItem*> elementos;
    for (const QString& linea : lineas) {
        auto* elemento = new QTreeWidgetItem;
        QString resto = linea;
        for (int c = 0; c < columnas; ++c) {
            // The last column never looks for a separator and takes all that is left. With three
            // columns, "a;b;c;d" gives "a", "b" and "c;d"; a short line "a;b" gives "a", "b" and
            // an empty third cell.
            const qsizetype corte = c + 1 < columnas ? resto.indexOf(QLatin1Char(';')) : -1;
            elemento->setText(c, corte < 0 ? resto : resto.left(corte));
            elemento->setTextAlignment(c, Qt::Alignment(arbol->headerItem()->textAlignment(c)));
            resto = corte < 0 ? QString() : resto.mid(corte + 1);
        }
        elemento->setData(0, kLinea, linea);
        elementos << elemento;
    }
    arbol->addTopLevelItems(elementos);
}

// Returns the lines in the order of the rows on screen; after "Filtrar" that means only the
// filtered ones.
QStringList lineasDe(const QTreeWidget* arbol)
{
    QStringList lineas;
    for (int i = 0; i < arbol->topLevelItemCount(); ++i)
        lineas << arbol->topLevelItem(i)->data(0, kLinea).toString();
    return lineas;
}

ui::DateEdit* fecha(const char* nombre, QWidget* parent)
{
    auto* edit = new ui::DateEdit(parent);
    edit->setObjectName(QLatin1String(nombre));
    edit->setDate(QDate::currentDate());
    edit->setFixedWidth(110);
    return edit;
}

} // namespace

TVerConsultasAnteriores::TVerConsultasAnteriores(QWidget* parent)
    : ui::FormBase(QStringLiteral("VerConsultasAnteriores"), parent)
{
    setObjectName(QStringLiteral("TVerConsultasAnteriores"));
    setWindowTitle(QStringLiteral(" Citas / Consultas Anteriores"));
    setModal(true);
    // The widgets must exist before llenar, which writes to the lists and the date edits.
    construir();
    claimTable(*Datos->Consulta);
    claimTable(*Datos->AgendaConsulta);
    // The code is copied once, so a later "Filtrar" still asks for the same patient even if
    // Pacientes has moved to another row.
    m_codigo = Datos->PacientesCODIGO_PACIENTE->AsString();
    ui::guard([this] { llenar(false); });
}

TVerConsultasAnteriores::~TVerConsultasAnteriores() = default;

void TVerConsultasAnteriores::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);
    raiz->setSpacing(8);

    const Qt::Alignment izquierda = Qt::AlignLeft;
    auto* consultas = new QGroupBox(QStringLiteral(" Consultas "), this);
    auto* cajaConsultas = new QVBoxLayout(consultas);
    ListaConsultas = lista(
        "ListaConsultas",
        {{"Fecha", 80, izquierda}, {"Doctor", 210, izquierda}, {"Motivo de la Consulta", 259, izquierda}},
        consultas);
    cajaConsultas->addWidget(ListaConsultas);
    raiz->addWidget(consultas);

    auto* citas = new QGroupBox(QStringLiteral(" Citas "), this);
    auto* cajaCitas = new QVBoxLayout(citas);
    ListaCitas =
        lista("ListaCitas",
              {{"Hora", 50, izquierda}, {"Fecha", 90, Qt::AlignHCenter}, {"Doctor", 420, izquierda}}, citas);
    cajaCitas->addWidget(ListaCitas);
    raiz->addWidget(citas);

    auto* filtro = new QGridLayout;
    Calendario1 = fecha("Calendario1", this);
    Calendario2 = fecha("Calendario2", this);
    Calendario3 = fecha("Calendario3", this);
    Calendario4 = fecha("Calendario4", this);
    const struct
    {
        const char* texto;
        ui::DateEdit* edit;
    } fechas[] = {{"De Consulta", Calendario1},
                  {"A Consulta", Calendario2},
                  {"De Cita", Calendario3},
                  {"A Cita", Calendario4}};
    // The four dates take grid columns 0 to 3, with labels in row 0 and edits in row 1. "Filtrar"
    // goes in column 4 and leaves `columna` at 5, an empty column that stretches; "Salir" in
    // column 6 is thereby pushed to the right edge.
    int columna = 0;
    for (const auto& f : fechas) {
        auto* etiqueta = new QLabel(QString::fromUtf8(f.texto), this);
        etiqueta->setBuddy(f.edit);
        filtro->addWidget(etiqueta, 0, columna);
        filtro->addWidget(f.edit, 1, columna);
        ++columna;
    }
    BotonFiltrar = new QPushButton(QStringLiteral("Filtrar"), this);
    BotonFiltrar->setObjectName(QStringLiteral("BotonFiltrar"));
    filtro->addWidget(BotonFiltrar, 1, columna++);
    filtro->setColumnStretch(columna, 1);
    BotonSalir = new ui::FunctionKeyButton(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape), this);
    BotonSalir->setObjectName(QStringLiteral("BotonSalir"));
    filtro->addWidget(BotonSalir, 1, columna + 1);
    raiz->addLayout(filtro);
    connect(BotonFiltrar, &QPushButton::clicked, this, ui::guarded([this] { BotonFiltrarClick(); }));
    connect(BotonSalir, &QPushButton::clicked, this, ui::guarded([this] { BotonSalirClick(); }));
    resize(620, 520);
}

void TVerConsultasAnteriores::llenar(bool conFiltro)
{
    // An empty range asks for all the rows. The two ranges are independent: the first pair of
    // dates limits the consultations, the second the appointments.
    std::optional<RangoFechas> rangoConsultas;
    std::optional<RangoFechas> rangoCitas;
    if (conFiltro) {
        rangoConsultas = RangoFechas{Calendario1->date(), Calendario2->date()};
        rangoCitas = RangoFechas{Calendario3->date(), Calendario4->date()};
    }
    // Both queries finish before either list is touched, so a failure in the second one leaves the
    // two lists as they were.
    const VisitasAnteriores consultas = consultasAnteriores(*Datos, m_codigo, rangoConsultas);
    const VisitasAnteriores citas = citasAnteriores(*Datos, m_codigo, rangoCitas);
    llenarLista(ListaConsultas, consultas.lineas);
    llenarLista(ListaCitas, citas.lineas);
    // After a filter the edits keep the dates that were asked for. Moving them to the rows found
    // would narrow the next search: a filter from the 1st to the 31st that finds rows on the 5th
    // and the 20th would otherwise leave 5 and 20 in the edits.
    if (conFiltro)
        return;
    // The dates of the first and last rows; without rows the edits keep today's date.
    const auto poner = [](ui::DateEdit* edit, const QDate& dia) {
        if (dia.isValid())
            edit->setDate(dia);
    };
    poner(Calendario1, consultas.primera);
    poner(Calendario2, consultas.ultima);
    poner(Calendario3, citas.primera);
    poner(Calendario4, citas.ultima);
}

QStringList TVerConsultasAnteriores::lineasConsultas() const
{
    return lineasDe(ListaConsultas);
}

QStringList TVerConsultasAnteriores::lineasCitas() const
{
    return lineasDe(ListaCitas);
}

void TVerConsultasAnteriores::BotonFiltrarClick()
{
    // A date that cannot be read is quoted back, and the lists stay as they are.
    for (ui::DateEdit* edit : {Calendario1, Calendario2, Calendario3, Calendario4}) {
        // All four dates are checked before anything is queried, and the first unreadable one
        // stops the filter, even if it belongs to the list the person is not interested in.
        if (edit->date().isValid())
            continue;
        MensajeInformacion->PonerMensaje(52, edit->Text().trimmed());
        MensajeInformacion->ShowModal();
        // Set after the message has closed, so the person lands on the date to correct.
        edit->setFocus();
        return;
    }
    llenar(true);
}

void TVerConsultasAnteriores::BotonSalirClick()
{
    close();
}

void TVerConsultasAnteriores::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    centrarSobrePrincipal(this);
}

} // namespace velmora
