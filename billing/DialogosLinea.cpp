/*
 * Holds the two dialogs that add and modify priced lines, for standard budgets, patient budgets
 * and works. DestinoLinea, fixed at construction, decides the labels, whether there is a teeth
 * box, and which function of presupuestos does the writing. The add dialog passes its choices
 * through the shared Busquedas row and writes in BotonAceptarClick, so cancelling adds no line.
 * The modify dialog writes in FormCloseQuery, so its button only closes the window. In both,
 * leerCajas has to succeed before the values of the number boxes are used.
 */
#include "billing/DialogosLinea.h"

#include "billing/BotonesDialogo.h"
#include "billing/ConNuevaTarifa.h"
#include "billing/ConTrabajosConsulta.h"
#include "billing/Presupuestos.h"
#include "billing/Tarifas.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/MarcoBusqueda.h"
#include "core/ReglasDatos.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DialogRunner.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace velmora {

namespace {

// Drops the first character without looking at it: "TDialogoAltaLinea" becomes "DialogoAltaLinea".
// The form base gets this short name, while the object name keeps the full one.
QString sinT(const QString& objeto)
{
    return objeto.mid(1);
}

// Called when anadirLinea or modificarLinea returns false. Works take other branches in both
// dialogs, so 156 is in practice the message for standard budgets.
void avisarAceptado(DestinoLinea destino)
{
    MensajeInformacion->PonerMensaje(destino == DestinoLinea::Paciente ? 141 : 156);
    MensajeInformacion->ShowModal();
}

// A whole-number box: quantity or discount.
CampoPrecio* cajaEntera(QWidget* padre, const QString& nombre)
{
    auto* caja = new CampoPrecio(padre);
    caja->setObjectName(nombre);
    caja->setDecimalPlaces(0);
    caja->setDisplayFormat(QStringLiteral(",0."));
    caja->setFixedWidth(90);
    return caja;
}

// The object name is fixed because each dialog has a single price box; cajaEntera takes a name
// because it serves both quantity and discount.
CampoPrecio* cajaPrecio(QWidget* padre)
{
    auto* caja = new CampoPrecio(padre);
    caja->setObjectName(QStringLiteral("CurrencyEdit2"));
    caja->ponerDecimales(QStringLiteral(",0.00"));
    caja->setFixedWidth(120);
    return caja;
}

// Only creates the label and ties it to its control; the caller still has to place it in the grid.
QLabel* rotulo(QWidget* padre, const QString& texto, const QString& nombre, QWidget* control)
{
    auto* etiqueta = new QLabel(texto, padre);
    etiqueta->setObjectName(nombre);
    etiqueta->setBuddy(control);
    return etiqueta;
}

// Esc moves the focus to `boton` and clicks it.
bool escPulsa(const QKeyEvent* event, QPushButton* boton)
{
    // Esc together with Shift, Ctrl or another modifier does not count and returns false.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    // Focus moves before the click so that the box being edited loses it before the button's
    // handler runs.
    boton->setFocus();
    boton->click();
    return true;
}

bool hayCabecera()
{
    // Active() is tested first, so a closed table is never asked whether it is empty.
    db::Table& cabecera = *Datos->PresupuestosCabecera;
    return cabecera.Active() && !cabecera.IsEmpty();
}

// Reads what each box holds; the first one that holds no number keeps the focus: false.
bool leerCajas(std::initializer_list<CampoPrecio*> cajas)
{
    // Boxes are tried in the order given and those after a failing one are not read, so a caller
    // that gets false must not go on to use their values.
    for (CampoPrecio* caja : cajas)
        if (!caja->leerTecleado()) {
            caja->setFocus(Qt::OtherFocusReason);
            return false;
        }
    return true;
}

} // namespace

// ---- add dialog --------------------------------------------------------------------------------

TDialogoAltaLinea::TDialogoAltaLinea(DestinoLinea destino, const QString& objeto, QWidget* parent)
    : ui::FormBase(sinT(objeto), parent), m_destino(destino)
{
    setObjectName(objeto);
    setWindowTitle(destino == DestinoLinea::Trabajo ? QStringLiteral(" Introducir trabajo")
                                                    : QStringLiteral(" Introducir línea en el presupuesto"));
    setModal(true);
    claimTable(*Datos->Busquedas);
    claimTable(*Datos->Pruebas);
    if (destino == DestinoLinea::Trabajo) {
        claimTable(*Datos->Trabajos);
        // The work is the patient's of the works window that opens the dialog.
        m_paciente = pacienteDeTrabajos(parent);
    }
    // The dialog owns the query through m_doctores; the data source only receives a bare pointer
    // to it, so the query must live as long as the combo reads through that source.
    m_doctores = presupuestos::consultaDoctores(*Datos);
    m_fuenteDoctores.setDataSet(m_doctores.get());

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    GrupoLinea = new QGroupBox(this);
    GrupoLinea->setObjectName(QStringLiteral("GrupoLinea"));
    raiz->addWidget(GrupoLinea);
    auto* rejilla = new QGridLayout(GrupoLinea);

    // The combo lists names from Pruebas but stores the code of the chosen one in BUSCAR_PRUEBA.
    // ComboDescripcionChange and BotonAceptarClick take the concept from that field, not from the
    // combo.
    ComboDescripcion = new ui::DBLookupComboBox(GrupoLinea);
    ComboDescripcion->setObjectName(QStringLiteral("ComboDescripcion"));
    ComboDescripcion->setDataSource(Datos->BusquedasSource);
    ComboDescripcion->setDataField(QStringLiteral("BUSCAR_PRUEBA"));
    ComboDescripcion->setListSource(Datos->PruebasSource);
    ComboDescripcion->setLookupField(QStringLiteral("CODIGO_PRUEBA"));
    ComboDescripcion->setLookupDisplay(QStringLiteral("NOMBRE_PRUEBA"));
    ComboDescripcion->setMaxVisibleItems(8);
    ComboDescripcion->setMinimumWidth(360);
    EtiquetaConcepto =
        rotulo(GrupoLinea,
               destino == DestinoLinea::Estandar ? QStringLiteral("Concepto") : QStringLiteral("Trabajo"),
               QStringLiteral("EtiquetaConcepto"), ComboDescripcion);
    rejilla->addWidget(EtiquetaConcepto, 0, 0);
    rejilla->addWidget(ComboDescripcion, 0, 1, 1, 3);

    CurrencyEdit1 = cajaEntera(GrupoLinea, QStringLiteral("CurrencyEdit1"));
    rejilla->addWidget(
        rotulo(GrupoLinea, QStringLiteral("Cantidad"), QStringLiteral("EtiquetaCantidad"), CurrencyEdit1), 1,
        0);
    rejilla->addWidget(CurrencyEdit1, 1, 1);
    // Edit1 stays null for standard budgets, so each later use tests it first.
    if (destino != DestinoLinea::Estandar) {
        Edit1 = new QLineEdit(GrupoLinea);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        Edit1->setMaxLength(20);
        rejilla->addWidget(
            rotulo(GrupoLinea, QStringLiteral("Pieza/s"), QStringLiteral("EtiquetaPieza"), Edit1), 1, 2);
        rejilla->addWidget(Edit1, 1, 3);
    }

    // Lookup and display are the same column, so BUSCAR_DOCTOR receives the very text shown in the
    // list, which BotonAceptarClick copies into the line.
    ComboDoctor = new ui::DBLookupComboBox(GrupoLinea);
    ComboDoctor->setObjectName(QStringLiteral("ComboDoctor"));
    ComboDoctor->setDataSource(Datos->BusquedasSource);
    ComboDoctor->setDataField(QStringLiteral("BUSCAR_DOCTOR"));
    ComboDoctor->setListSource(&m_fuenteDoctores);
    ComboDoctor->setLookupField(QStringLiteral("DOCTOR"));
    ComboDoctor->setLookupDisplay(QStringLiteral("DOCTOR"));
    ComboDoctor->setMaxVisibleItems(8);
    EtiquetaDoctor =
        rotulo(GrupoLinea, QStringLiteral("Doctor"), QStringLiteral("EtiquetaDoctor"), ComboDoctor);
    // QLabel has no double-click signal, so the dialog watches the label's events and clears the
    // doctor in eventFilter.
    EtiquetaDoctor->installEventFilter(this);
    rejilla->addWidget(EtiquetaDoctor, 2, 0);
    rejilla->addWidget(ComboDoctor, 2, 1, 1, 3);

    CurrencyEdit2 = cajaPrecio(GrupoLinea);
    rejilla->addWidget(
        rotulo(GrupoLinea, QStringLiteral("Precio"), QStringLiteral("EtiquetaPrecio"), CurrencyEdit2), 3, 0);
    rejilla->addWidget(CurrencyEdit2, 3, 1);
    CurrencyEdit3 = cajaEntera(GrupoLinea, QStringLiteral("CurrencyEdit3"));
    rejilla->addWidget(
        rotulo(GrupoLinea, QStringLiteral("Dto.%"), QStringLiteral("EtiquetaDescuento"), CurrencyEdit3), 3,
        2);
    rejilla->addWidget(CurrencyEdit3, 3, 3);
    rejilla->setColumnStretch(3, 1);

    std::tie(BotonAceptar, BotonCancelar) = anadirBotonesDialogo(
        this, raiz, QStringLiteral("Aceptar"), QStringLiteral("Cancelar"), [this] { BotonAceptarClick(); },
        [this] { BotonCancelarClick(); });

    // The concept of last time is proposed again; the doctor is the budget's, else the first user.
    const QVariant concepto =
        Datos->Busquedas->IsEmpty() ? QVariant() : Datos->BusquedasBUSCAR_PRUEBA->Value();
    // The result is not checked: a remembered concept that has since been deleted is simply not
    // found here, and BotonAceptarClick refuses it through conceptoExiste.
    if (!concepto.isNull())
        Datos->Pruebas->Locate(QStringLiteral("CODIGO_PRUEBA"), {concepto});
    // The budget header is consulted only for standard budgets. A patient budget or a work goes
    // straight to the first row of the doctors query, as does a header with no doctor; if that
    // query is empty too, the value stays null.
    QVariant doctor;
    if (destino == DestinoLinea::Estandar && hayCabecera())
        doctor = Datos->PresupuestosCabeceraDOCTOR->Value();
    if (doctor.isNull() && !m_doctores->IsEmpty()) {
        m_doctores->First();
        doctor = m_doctores->FieldByName(QStringLiteral("DOCTOR"))->Value();
    }
    // Written on each opening, whatever BUSCAR_DOCTOR held before.
    ponerBusqueda(*Datos->BusquedasBUSCAR_DOCTOR, doctor);
    // The proposed concept brings no tariff with it: the price stays 0 until the user picks a
    // concept in the list and ComboDescripcionChange looks one up.
    CurrencyEdit1->ponerPrecio(1);
    CurrencyEdit2->ponerPrecio(0);
    CurrencyEdit3->ponerPrecio(0);

    // activated fires only on a user's choice, even of the item already shown, so filling the
    // combo from code leaves the starting values alone while picking the same concept again resets
    // the boxes.
    connect(ComboDescripcion, &QComboBox::activated, this, ui::guarded([this] { ComboDescripcionChange(); }));
    ComboDescripcion->setFocus();
}

TDialogoAltaLinea::~TDialogoAltaLinea() = default;

void TDialogoAltaLinea::ComboDescripcionChange()
{
    // The choice is saved first so that the field read next holds the concept just picked.
    guardarBusquedas(*Datos);
    const QVariant concepto = Datos->BusquedasBUSCAR_PRUEBA->Value();
    // The price stays 0 unless the whole chain holds: standard budget, concept chosen, header with
    // a patient, patient with a company, and a tariff of that company for the concept. A tariff of
    // 45.50 ends up in the box as 45.50; a null result from the query converts to 0.
    double precio = 0;
    if (m_destino == DestinoLinea::Estandar && !concepto.isNull() &&
        !Datos->PresupuestosCabecera->IsEmpty()) {
        const QVariant paciente = Datos->PresupuestosCabeceraCODIGO_PACIENTE->Value();
        const QVariant compania = paciente.isNull()
                                      ? QVariant()
                                      : camposPaciente(*Datos, paciente, QStringLiteral("COMPANIA")).value(0);
        if (!compania.isNull())
            precio = Datos->Database1
                         ->scalar(QStringLiteral("SELECT PRECIO FROM TarifasCompanias WHERE COMPANIA = ? AND "
                                                 "CODIGO_PRUEBA = ?"),
                                  {compania, concepto})
                         .toDouble();
    }
    CurrencyEdit1->ponerPrecio(1);
    CurrencyEdit2->ponerPrecio(precio);
    CurrencyEdit3->ponerPrecio(0);
    if (Edit1)
        Edit1->clear();
}

void TDialogoAltaLinea::BotonAceptarClick()
{
    // Comes before anything is saved or written, so a box without a number leaves both Busquedas
    // and the budget untouched and the dialog open.
    if (!leerCajas({CurrencyEdit1, CurrencyEdit2, CurrencyEdit3}))
        return;
    guardarBusquedas(*Datos);
    const QVariant concepto = Datos->BusquedasBUSCAR_PRUEBA->Value();
    // Covers an empty choice as well as a code remembered from an earlier time whose concept is
    // gone.
    if (!conceptoExiste(*Datos, concepto)) {
        ui::DialogRunner::message(QMessageBox::Information, this, windowTitle(),
                                  m_destino == DestinoLinea::Estandar
                                      ? QStringLiteral("Elija el concepto de facturación de la línea.")
                                      : QStringLiteral("Elija el trabajo de la línea."));
        ComboDescripcion->setFocus(Qt::OtherFocusReason);
        return;
    }
    presupuestos::Linea linea;
    linea.concepto = concepto.toInt();
    // The name is read from the table by code, so it matches the concept being stored whatever row
    // the shared Pruebas cursor stands on.
    linea.nombre =
        Datos->Database1
            ->scalar(QStringLiteral("SELECT NOMBRE_PRUEBA FROM Pruebas WHERE CODIGO_PRUEBA = ?"), {concepto})
            .toString();
    linea.cantidad = CurrencyEdit1->value();
    linea.precio = CurrencyEdit2->value();
    linea.descuento = CurrencyEdit3->value();
    linea.doctor = Datos->BusquedasBUSCAR_DOCTOR->AsString();
    if (Edit1)
        linea.pieza = Edit1->text();
    // Only a budget line can be turned down for being accepted meanwhile. In that case the user is
    // told and the dialog closes all the same; an exception, in contrast, skips accept() and
    // leaves the dialog open.
    if (m_destino == DestinoLinea::Trabajo)
        presupuestos::anadirTrabajo(*Datos, linea, m_paciente);
    else if (!presupuestos::anadirLinea(*Datos, linea))
        avisarAceptado(m_destino);
    accept();
}

void TDialogoAltaLinea::BotonCancelarClick()
{
    // Adds no line, but a concept already saved by ComboDescripcionChange stays in Busquedas and
    // is proposed next time.
    reject();
}

bool TDialogoAltaLinea::FormKeyDown(QKeyEvent* event)
{
    return escPulsa(event, BotonCancelar);
}

bool TDialogoAltaLinea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EtiquetaDoctor && event->type() == QEvent::MouseButtonDblClick) {
        // This runs straight from Qt's event delivery and not from a guarded slot, so it needs its
        // own guard to keep an exception from escaping into Qt. The null value is what leaves the
        // line without doctor.
        ui::guard([] { ponerBusqueda(*Datos->BusquedasBUSCAR_DOCTOR, QVariant()); });
        return true;
    }
    return ui::FormBase::eventFilter(watched, event);
}

// ---- modify dialog -----------------------------------------------------------------------------

TDialogoCambioLinea::TDialogoCambioLinea(DestinoLinea destino, const QString& objeto, const QString& titulo,
                                         const QString& grupo, QWidget* parent)
    : ui::FormBase(sinT(objeto), parent), m_destino(destino)
{
    setObjectName(objeto);
    setWindowTitle(titulo);
    setModal(true);
    // Standard and patient budget lines share the table Presupuestos; only works live in another
    // one.
    db::Table& fila = destino == DestinoLinea::Trabajo ? *Datos->Trabajos : *Datos->Presupuestos;
    // Remembered for FormCloseQuery: with no row at opening there is no key, and closing must
    // write nothing even if the table has gained rows since.
    m_hayFila = fila.Active() && !fila.IsEmpty();
    const bool hayFila = m_hayFila;
    // The row is found again by its key when the dialog writes: the shared cursor may stand on
    // another row by then, if this one went away.
    if (hayFila)
        m_clave = fila.FieldByName(QStringLiteral("AUX"))->Value();

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    GrupoLinea = new QGroupBox(grupo, this);
    GrupoLinea->setObjectName(QStringLiteral("GrupoLinea"));
    raiz->addWidget(GrupoLinea);
    auto* rejilla = new QGridLayout(GrupoLinea);
    CurrencyEdit1 = cajaEntera(GrupoLinea, QStringLiteral("CurrencyEdit1"));
    CurrencyEdit2 = cajaPrecio(GrupoLinea);
    CurrencyEdit3 = cajaEntera(GrupoLinea, QStringLiteral("CurrencyEdit3"));
    rejilla->addWidget(
        rotulo(GrupoLinea, QStringLiteral("Cantidad"), QStringLiteral("EtiquetaCantidad"), CurrencyEdit1), 0,
        0);
    rejilla->addWidget(CurrencyEdit1, 0, 1);
    rejilla->addWidget(
        rotulo(GrupoLinea, QStringLiteral("Precio"), QStringLiteral("EtiquetaPrecio"), CurrencyEdit2), 0, 2);
    rejilla->addWidget(CurrencyEdit2, 0, 3);
    rejilla->addWidget(
        rotulo(GrupoLinea, QStringLiteral("Dto.%"), QStringLiteral("EtiquetaDescuento"), CurrencyEdit3), 1,
        0);
    rejilla->addWidget(CurrencyEdit3, 1, 1);
    // As in the add dialog, Edit1 is null for standard budgets, and FormCloseQuery relies on that
    // to leave the teeth out of the change.
    if (destino != DestinoLinea::Estandar) {
        Edit1 = new QLineEdit(GrupoLinea);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        Edit1->setMaxLength(20);
        rejilla->addWidget(
            rotulo(GrupoLinea, QStringLiteral("Pieza/s"), QStringLiteral("EtiquetaPieza"), Edit1), 1, 2);
        rejilla->addWidget(Edit1, 1, 3);
        if (hayFila)
            Edit1->setText(fila.FieldByName(QStringLiteral("PIEZA"))->AsString());
    }
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    BotonAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    // A push button in a dialog is auto-default, so Enter in a box could click it; here that click
    // would save and close.
    BotonAceptar->setAutoDefault(false);
    botones->addWidget(BotonAceptar);
    raiz->addLayout(botones);
    connect(BotonAceptar, &QPushButton::clicked, this, ui::guarded([this] { BotonAceptarClick(); }));

    // Without a row the boxes keep the state they were created with.
    if (hayFila) {
        CurrencyEdit1->ponerPrecio(double(fila.FieldByName(QStringLiteral("CANTIDAD"))->AsInteger()));
        CurrencyEdit2->ponerPrecio(fila.FieldByName(QStringLiteral("PRECIO"))->AsFloat());
        CurrencyEdit3->ponerPrecio(fila.FieldByName(QStringLiteral("DESCUENTO"))->AsFloat());
    }
    CurrencyEdit1->setFocus();
}

TDialogoCambioLinea::~TDialogoCambioLinea() = default;

void TDialogoCambioLinea::BotonAceptarClick()
{
    // Writes nothing itself: closing leads to FormCloseQuery, which reads the boxes and saves.
    // Saving here as well would write the row twice.
    close();
}

bool TDialogoCambioLinea::FormKeyDown(QKeyEvent* event)
{
    // Esc presses Aceptar, so it saves the changes, unlike in the add dialog, where it cancels.
    return escPulsa(event, BotonAceptar);
}

bool TDialogoCambioLinea::FormCloseQuery()
{
    // Checked even when there is no row to write, so a box without a number holds the dialog open
    // in that case too.
    if (!leerCajas({CurrencyEdit1, CurrencyEdit2, CurrencyEdit3}))
        return false;
    if (!m_hayFila)
        return true;
    // A null pieza means the dialog has no teeth box, which is different from a box the user
    // emptied: that one gives an empty text.
    presupuestos::Cambio cambio{.cantidad = CurrencyEdit1->value(),
                                .precio = CurrencyEdit2->value(),
                                .descuento = CurrencyEdit3->value(),
                                .pieza = Edit1 ? QVariant(Edit1->text()) : QVariant()};
    // Whatever way it closes, the dialog saves once, into the row it was opened on; a write
    // refused (a row another workstation holds, or deleted) is reported and leaves every row as
    // it was.
    ui::guard([&] {
        // False has two meanings here: for a work, that its row is no longer found under m_clave
        // (145); for a budget line, that the budget has been accepted (141 for a patient's, 156
        // for a standard one).
        if (m_destino == DestinoLinea::Trabajo) {
            if (!presupuestos::modificarTrabajo(*Datos, cambio, m_clave)) {
                MensajeInformacion->PonerMensaje(145);
                MensajeInformacion->ShowModal();
            }
        } else if (!presupuestos::modificarLinea(*Datos, cambio, m_clave))
            avisarAceptado(m_destino);
    });
    // Reached after a refusal or a reported error as well, so the dialog closes and the typed
    // values are dropped; only an unreadable number box keeps it open.
    return true;
}

} // namespace velmora
