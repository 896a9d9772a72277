/*
 * Asks for a range of years, has it confirmed and passes it to borrarCitasAntiguas, which does the
 * actual deleting. Meanwhile a timer keeps an explanatory text moving through a label by calling
 * desplazar. The constructor has to fill m_lineas and create the label before the first step, and
 * closing the form stops the timer.
 */
#include "patients_agenda/ConBorrarCitas.h"

#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "patients_agenda/GeneracionHuecos.h"
#include "platform/ui/ApplicationErrors.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Shared by the label's height and by desplazar, so the space and the number of lines drawn stay
// equal.
constexpr int kLineasVisibles = 6;

// The range is set before any value is given: a new QSpinBox only goes from 0 to 99, so a year put
// in earlier would be cut to 99. It also means both years reach BotonContinuarClick already
// between 1995 and 2100.
QSpinBox* anio(QWidget* padre, const char* nombre)
{
    auto* campo = new QSpinBox(padre);
    campo->setObjectName(QLatin1String(nombre));
    campo->setRange(1995, 2100);
    campo->setButtonSymbols(QAbstractSpinBox::NoButtons);
    campo->setAlignment(Qt::AlignRight);
    campo->setFixedWidth(60);
    return campo;
}

} // namespace

TBorrarCitas::TBorrarCitas(QWidget* parent)
    : ui::FormBase(QStringLiteral("BorrarCitas"), parent,
                   Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TBorrarCitas"));
    setWindowTitle(QStringLiteral(" Borrar Citas Antiguas"));

    auto* rango = new QGroupBox(QStringLiteral(" Rango de años "), this);
    CurrencyEdit1 = anio(rango, "CurrencyEdit1");
    CurrencyEdit2 = anio(rango, "CurrencyEdit2");
    auto* filaRango = new QHBoxLayout(rango);
    filaRango->addWidget(new QLabel(QStringLiteral("De"), rango));
    filaRango->addWidget(CurrencyEdit1);
    filaRango->addSpacing(12);
    filaRango->addWidget(new QLabel(QStringLiteral("A"), rango));
    filaRango->addWidget(CurrencyEdit2);
    filaRango->addStretch(1);

    // Twelve entries, with blanks between the sentences as line spacing; desplazar walks them as a
    // ring, so the blanks at both ends form the gap between one pass and the next.
    m_lineas = {QString(), QString(),
                QString(), QStringLiteral("  Este proceso borra las citas de la agenda comprendidas"),
                QString(), QStringLiteral("entre el rango de años marcado. NO afecta a las consultas"),
                QString(), QStringLiteral("realizadas para los pacientes entre los años seleccionadas."),
                QString(), QStringLiteral(" Tan sólo vacía de datos la agenda de la consulta. "),
                QString(), QString()};
    SecretPanel1 = new QLabel(this);
    SecretPanel1->setObjectName(QStringLiteral("SecretPanel1"));
    SecretPanel1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    SecretPanel1->setAutoFillBackground(true);
    SecretPanel1->setStyleSheet(QStringLiteral("QLabel { background: #000080; color: white; }"));
    // One pixel more per line plus a margin of 8: a font 15 pixels high gives 6 * 16 + 8 = 104.
    SecretPanel1->setFixedHeight(kLineasVisibles * (fontMetrics().height() + 1) + 8);
    // The minimum width is measured on entry 7, so rearranging m_lineas means choosing this index
    // again.
    SecretPanel1->setMinimumWidth(fontMetrics().horizontalAdvance(m_lineas[7]) + 24);
    Desplazamiento = new QTimer(this);
    Desplazamiento->setInterval(75);
    connect(Desplazamiento, &QTimer::timeout, this, [this] { desplazar(); });

    BotonContinuar = new QPushButton(QStringLiteral("&Continuar"), this);
    BotonContinuar->setObjectName(QStringLiteral("BotonContinuar"));
    BotonSalir = new QPushButton(QStringLiteral("&Salir"), this);
    BotonSalir->setObjectName(QStringLiteral("BotonSalir"));
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(BotonContinuar);
    botones->addWidget(BotonSalir);
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(rango);
    capa->addWidget(SecretPanel1);
    capa->addLayout(botones);

    connect(BotonContinuar, &QPushButton::clicked, this, ui::guarded([this] { BotonContinuarClick(); }));
    connect(BotonSalir, &QPushButton::clicked, this, [this] { close(); });

    CurrencyEdit1->setValue(1995);
    // The range ends with last year by default, so the current year's appointments are included
    // only if the user raises it.
    CurrencyEdit2->setValue(QDate::currentDate().year() - 1);
    // This first step puts text in the label at once instead of after the first 75 ms, and before
    // sizeHint is taken below.
    desplazar();
    Desplazamiento->start();
    setFixedSize(sizeHint());
}

void TBorrarCitas::desplazar()
{
    // The text goes up one line a step and starts again at its end.
    QStringList vistas;
    // The remainder wraps the window round the end: with m_primera at 9 it shows entries 9, 10,
    // 11, 0, 1 and 2. It needs m_lineas to have at least one entry.
    for (int i = 0; i < kLineasVisibles; ++i)
        vistas << m_lineas[(m_primera + i) % m_lineas.size()];
    SecretPanel1->setText(vistas.join(QLatin1Char('\n')));
    m_primera = (m_primera + 1) % m_lineas.size();
}

void TBorrarCitas::BotonContinuarClick()
{
    // The answer comes back through the global RespuestaMensaje, so it is read straight after the
    // question closes, before another message can change it. Anything but 1 leaves the agenda
    // untouched.
    MensajePregunta->PonerMensaje(22);
    MensajePregunta->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    const int desde = CurrencyEdit1->value();
    const int hasta = CurrencyEdit2->value();
    // Every doctor's appointments, slots and cancelled hours of those years go in one unit: an
    // error on the way leaves the agenda as it was.
    borrarCitasAntiguas(*Datos, desde, hasta);
    // Reached only when the deletion returned normally; an exception skips this message and goes
    // out to ui::guarded.
    MensajeInformacion->PonerMensaje(97, CurrencyEdit1->text() + QLatin1Char('-') + CurrencyEdit2->text());
    MensajeInformacion->ShowModal();
}

void TBorrarCitas::FormClose()
{
    Desplazamiento->stop();
}

} // namespace velmora
