/*
 * Edits the price of one concept in a company's tariff, with a price box that checks what is
 * typed. The chosen concept and company live in the shared Busquedas row: the concept list is
 * bound to it, and both the price lookup and the saving read their keys from there. Picking a
 * concept loads its stored price into the box, and accepting reads any pending typing, checks the
 * concept and stores the price. The box keeps a flag for typing not yet read, so a number is
 * parsed at most once, either when the focus leaves or on accepting.
 */
#include "billing/ConNuevaTarifa.h"

#include "billing/BotonesDialogo.h"
#include "billing/Tarifas.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Table.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/EditBinding.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("NuevaTarifa");

} // namespace

// ---- price box --------------------------------------------------------------------------------

CampoPrecio::CampoPrecio(QWidget* parent) : ui::CurrencyEdit(parent)
{
    // QLineEdit emits textEdited only for changes made by the person, so a price set from code
    // does not count as typed.
    connect(this, &QLineEdit::textEdited, this, [this] { m_tecleado = true; });
}

void CampoPrecio::ponerDecimales(const QString& formatoDosDecimales)
{
    const bool tres = activo(TresDecimales);
    setDecimalPlaces(tres ? 3 : 2);
    // The three-decimal switch overrides the caller's format, which is used only with two
    // decimals.
    setDisplayFormat(tres ? QStringLiteral(",0.000") : formatoDosDecimales);
}

void CampoPrecio::ponerPrecio(double precio)
{
    // The one place where the flag is cleared: from here on the held value, not the text, is the
    // truth.
    m_tecleado = false;
    setValue(precio);
}

bool CampoPrecio::leerTecleado()
{
    // A price nobody typed over is not parsed back from its displayed text, so the held value
    // stays exactly as it was set.
    if (!m_tecleado)
        return true;
    const QString texto = numberText();
    const std::optional<double> precio = leerImporte(texto);
    if (!precio) {
        QWidget* ventana = window();
        ui::DialogRunner::message(QMessageBox::Warning, ventana, ventana->windowTitle(),
                                  textoNumeroErroneo(texto));
        // The flag stays set, so the same wrong text is refused again at the next attempt instead
        // of passing as read.
        return false;
    }
    // Shows the parsed number in the box's format and clears the flag, so accepting after the
    // focus has left does not read it twice.
    ponerPrecio(*precio);
    return true;
}

void CampoPrecio::focusOutEvent(QFocusEvent* event)
{
    // The focus that goes to another window (a message, a list) comes back: nothing is read yet.
    const bool aOtraVentana =
        event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    // The order of the tests matters: leerTecleado may show a message, so it runs only for a real
    // loss of focus with typing pending.
    if (!aOtraVentana && m_tecleado && !leerTecleado()) {
        // Goes straight to QLineEdit, past the CurrencyEdit handler, since the text has already
        // been refused and reported here.
        QLineEdit::focusOutEvent(event);
        // The box takes the focus back and the click that moved it away does not act.
        ui::noteFailedCommit(this);
        return;
    }
    ui::CurrencyEdit::focusOutEvent(event);
}

// ---- dialog -----------------------------------------------------------------------------------

TNuevaTarifa::TNuevaTarifa(QWidget* parent) : ui::FormBase(kFormulario, parent)
{
    setObjectName(QStringLiteral("TNuevaTarifa"));
    setWindowTitle(activo(ModoCertificados) ? QStringLiteral(" Nueva/Modificar asignación")
                                            : QStringLiteral(" Nueva/Modificar Tarifa"));
    setModal(true);
    // The widgets must exist before the lines below fill and connect them.
    construir();

    CampoCompania->setText(Datos->CompaniasNOMBRE->AsString().toUpper());
    // The dialog opens on the row selected in the tariffs window; on an empty tariff it keeps
    // the concept last chosen, at price 0.
    db::Table& tarifas = *Datos->TarifasCompanias;
    if (!tarifas.IsEmpty()) {
        CampoPesetas->ponerPrecio(Datos->TarifasCompaniasPRECIO->AsFloat());
        // The concept list is bound to BUSCAR_PRUEBA, so writing the row's concept there is what
        // selects it in the list.
        Datos->Busquedas->Edit();
        Datos->BusquedasBUSCAR_PRUEBA->setValue(Datos->TarifasCompaniasCODIGO_PRUEBA->Value());
        Datos->Busquedas->Post();
    } else {
        CampoPesetas->ponerPrecio(0.0);
    }
    // A pick by the person; the list has written the key by then.
    connect(RxDBLookupCombo1, &QComboBox::activated, this, ui::guarded([this] { RxDBLookupCombo1Change(); }));
}

TNuevaTarifa::~TNuevaTarifa() = default;

void TNuevaTarifa::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    raiz->setSpacing(8);

    auto* datosTarifa = new QGridLayout;
    Label2 =
        new QLabel(activo(ModoCertificados) ? QStringLiteral("Tarifa") : QStringLiteral("Compañía"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    CampoCompania = new QLineEdit(this);
    CampoCompania->setObjectName(QStringLiteral("CampoCompania"));
    CampoCompania->setReadOnly(true);
    // Display only: the company comes from the tariffs window and cannot be changed here, so the
    // focus skips it.
    CampoCompania->setFocusPolicy(Qt::NoFocus);
    Label1 = new QLabel(QStringLiteral("Concepto"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    RxDBLookupCombo1 = new ui::DBLookupComboBox(this);
    RxDBLookupCombo1->setObjectName(QStringLiteral("RxDBLookupCombo1"));
    // Two tables meet in this list: its rows come from Pruebas, while the picked CODIGO_PRUEBA
    // goes into BUSCAR_PRUEBA of Busquedas.
    RxDBLookupCombo1->setDataSource(Datos->BusquedasSource);
    RxDBLookupCombo1->setDataField(QStringLiteral("BUSCAR_PRUEBA"));
    RxDBLookupCombo1->setListSource(Datos->PruebasSource);
    RxDBLookupCombo1->setLookupField(QStringLiteral("CODIGO_PRUEBA"));
    RxDBLookupCombo1->setLookupDisplay(QStringLiteral("NOMBRE_PRUEBA"));
    RxDBLookupCombo1->setMinimumWidth(380);
    datosTarifa->addWidget(Label2, 0, 0);
    datosTarifa->addWidget(CampoCompania, 0, 1);
    datosTarifa->addWidget(Label1, 1, 0);
    datosTarifa->addWidget(RxDBLookupCombo1, 1, 1);
    raiz->addLayout(datosTarifa);

    GrupoPrecio = new QGroupBox(QStringLiteral(" Precio "), this);
    GrupoPrecio->setObjectName(QStringLiteral("GrupoPrecio"));
    auto* precio = new QHBoxLayout(GrupoPrecio);
    EtiquetaEuros = new QLabel(QStringLiteral("Euros"), GrupoPrecio);
    EtiquetaEuros->setObjectName(QStringLiteral("EtiquetaEuros"));
    CampoPesetas = new CampoPrecio(GrupoPrecio);
    CampoPesetas->setObjectName(QStringLiteral("CampoPesetas"));
    CampoPesetas->ponerDecimales(QStringLiteral(",0.00"));
    CampoPesetas->setFixedWidth(140);
    precio->addWidget(EtiquetaEuros);
    precio->addWidget(CampoPesetas);
    precio->addStretch();
    raiz->addWidget(GrupoPrecio);

    std::tie(BotonAceptar, BotonCancelar) = anadirBotonesDialogo(
        this, raiz, QStringLiteral("Aceptar"), QStringLiteral("Cancelar"), [this] { BotonAceptarClick(); },
        [this] { BotonCancelarClick(); });

    setTabOrder(RxDBLookupCombo1, CampoPesetas);
    setTabOrder(CampoPesetas, BotonAceptar);
    setTabOrder(BotonAceptar, BotonCancelar);
}

void TNuevaTarifa::RxDBLookupCombo1Change()
{
    guardarBusquedas(*Datos);
    const QVariant concepto = Datos->BusquedasBUSCAR_PRUEBA->Value();
    const QVariant compania = Datos->BusquedasBUSCAR_COMPANIA->Value();
    double precio = 0.0;
    // With either key missing there is no tariff row to look for, and the box shows 0.
    if (!concepto.isNull() && !compania.isNull()) {
        // The concept list keeps the concept table on the chosen concept.
        Datos->Pruebas->Locate(QStringLiteral("CODIGO_PRUEBA"), {concepto});
        const QVariant guardado = Datos->TarifasCompanias->Lookup(
            QStringLiteral("COMPANIA;CODIGO_PRUEBA"), {compania, concepto}, QStringLiteral("PRECIO"));
        // A lookup without a match gives a value that converts to 0.0, so a concept with no tariff
        // row starts at price 0.
        precio = guardado.toDouble();
    }
    // Replaces the price of the previous concept, along with anything typed for it and not yet
    // read.
    CampoPesetas->ponerPrecio(precio);
}

void TNuevaTarifa::BotonAceptarClick()
{
    // The button can be triggered from the keyboard without the box losing the focus, so pending
    // typing is read here too. A wrong number stops before anything is stored.
    if (!CampoPesetas->leerTecleado()) {
        CampoPesetas->setFocus(Qt::OtherFocusReason);
        return;
    }
    guardarBusquedas(*Datos);
    const QVariant concepto = Datos->BusquedasBUSCAR_PRUEBA->Value();
    const QVariant compania = Datos->BusquedasBUSCAR_COMPANIA->Value();
    // Checked against the concepts themselves, because BUSCAR_PRUEBA may be null or hold a key
    // that no longer exists.
    if (!conceptoExiste(*Datos, concepto)) {
        ui::DialogRunner::message(
            QMessageBox::Information, this, windowTitle(),
            QStringLiteral("Elija el concepto de facturación al que corresponde el precio."));
        RxDBLookupCombo1->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (compania.isNull())
        return;
    // The dialog closes only after the price is stored; an exception here skips accept.
    guardarPrecio(*Datos, compania.toInt(), concepto.toInt(), CampoPesetas->value());
    accept();
}

void TNuevaTarifa::BotonCancelarClick()
{
    reject();
}

} // namespace velmora
