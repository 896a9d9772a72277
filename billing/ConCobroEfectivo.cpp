/*
 * Collects one cash payment over the outstanding works. The constructor takes the amount owed
 * once, and from then on the change is worked out against that stored figure. Leaving the amount
 * box and pressing "Aceptar" run the same reading step, so the sum handed to trabajos::cobrar has
 * been parsed and rounded exactly as the change display shows it. Cancelling closes the dialog
 * without reaching cobrar.
 */
#include "billing/ConCobroEfectivo.h"

#include "billing/BotonesDialogo.h"
#include "billing/ConNuevaTarifa.h"
#include "billing/Trabajos.h"
#include "core/Datos.h"
#include "platform/ui/ApplicationErrors.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace velmora {

namespace {

// A display in the look of a LED panel: green figures on black, fixed pitch.
QLabel* pantalla(QWidget* padre, const QString& nombre)
{
    auto* etiqueta = new QLabel(padre);
    etiqueta->setObjectName(nombre);
    QFont fuente = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fuente.setPointSize(16);
    fuente.setBold(true);
    etiqueta->setFont(fuente);
    etiqueta->setStyleSheet(QStringLiteral("background: black; color: #00ff40; padding: 4px;"));
    etiqueta->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    etiqueta->setMinimumWidth(QFontMetrics(fuente).horizontalAdvance(QString(24, QLatin1Char('0'))));
    return etiqueta;
}

} // namespace

TCobroEfectivo::TCobroEfectivo(QWidget* parent) : ui::FormBase(QStringLiteral("CobroEfectivo"), parent)
{
    setObjectName(QStringLiteral("TCobroEfectivo"));
    setWindowTitle(QStringLiteral(" Cobro de Trabajos"));
    setModal(true);
    claimTable(*Datos->Entregas);
    // Read before any figure is shown: the total, the change and the rounding of the amount typed
    // share this number of decimals.
    m_decimales = trabajos::decimalesCobro();

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    auto* rejilla = new QGridLayout;
    LCDLabel1 = pantalla(this, QStringLiteral("LCDLabel1"));
    rejilla->addWidget(new QLabel(QStringLiteral("IMPORTE"), this), 0, 0);
    rejilla->addWidget(LCDLabel1, 0, 1);
    CurrencyEdit1 = new CampoPrecio(this);
    CurrencyEdit1->setObjectName(QStringLiteral("CurrencyEdit1"));
    CurrencyEdit1->ponerDecimales(QStringLiteral(",0.00"));
    CurrencyEdit1->setFixedWidth(160);
    auto* rotulo = new QLabel(QStringLiteral("Entregado"), this);
    rotulo->setBuddy(CurrencyEdit1);
    rejilla->addWidget(rotulo, 1, 0);
    rejilla->addWidget(CurrencyEdit1, 1, 1, Qt::AlignLeft);
    LCDLabel2 = pantalla(this, QStringLiteral("LCDLabel2"));
    rejilla->addWidget(new QLabel(QStringLiteral("CAMBIO"), this), 2, 0);
    rejilla->addWidget(LCDLabel2, 2, 1);
    raiz->addLayout(rejilla);
    std::tie(BotonAceptar, BotonCancelar) = anadirBotonesDialogo(
        this, raiz, QStringLiteral("Aceptar"), QStringLiteral("Cancelar"), [this] { BotonAceptarClick(); },
        [this] { BotonCancelarClick(); });

    m_total = trabajos::pendienteTotal(*Datos);
    LCDLabel1->setText(trabajos::textoTotal(m_total, m_decimales));
    CurrencyEdit1->ponerPrecio(0);
    // Clearing after the zero leaves the box blank; CurrencyEdit1Exit reads a blank box as 0.
    CurrencyEdit1->clear();
    connect(CurrencyEdit1, &QLineEdit::editingFinished, this, ui::guarded([this] { CurrencyEdit1Exit(); }));
    BotonAceptar->setFocus();
}

TCobroEfectivo::~TCobroEfectivo() = default;

// With 50 owed, typing 60 gives a change of 10, and typing 40 gives -10. Text that can't be read
// returns before anything is assigned, so m_entregado and the change display keep their previous
// values.
bool TCobroEfectivo::CurrencyEdit1Exit()
{
    if (CurrencyEdit1->numberText().isEmpty()) {
        m_entregado = 0.0;
    } else {
        if (!CurrencyEdit1->leerTecleado())
            return false;
        m_entregado = TDatos::Redondear(m_decimales, CurrencyEdit1->value());
    }
    LCDLabel2->setText(trabajos::textoCambio(m_entregado - m_total, m_decimales));
    return true;
}

void TCobroEfectivo::BotonAceptarClick()
{
    // Read again here because the button can be pressed before the box has reported its last edit.
    // An unreadable amount leaves the dialog open and nothing is recorded.
    if (!CurrencyEdit1Exit())
        return;
    trabajos::cobrar(*Datos, m_entregado, m_decimales);
    // Reached only when cobrar returns; if it throws, the dialog is not accepted.
    accept();
}

void TCobroEfectivo::BotonCancelarClick()
{
    reject();
}

bool TCobroEfectivo::FormKeyDown(QKeyEvent* event)
{
    // Escape counts only without modifiers; other keys return false as not handled here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BotonCancelarClick();
        return true;
    }
    return false;
}

} // namespace velmora
