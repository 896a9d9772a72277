/*
 * Builds and runs the modal dialog that adds or changes one line of a store document, with the
 * number boxes it uses. The constructor makes just the controls the description asks for, so some
 * pointers stay null and the shared steps test them. In an add dialog the chosen material fills
 * the boxes through materialCambiado; a change dialog takes the key of the current line when it
 * opens, and mostrarLinea shows its figures. Aceptar reads the boxes, then calls the derived
 * class's guardar, then closes. Without a Cancelar button, Esc and the close box take that same
 * path.
 */
#include "store/DialogoLinea.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "platform/db/Errors.h"
#include "platform/db/FieldType.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DialogRunner.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Blank text counts as 0, so an emptied box is accepted. Text the database layer cannot convert
// gives nullopt, which leer turns into the message to the person.
std::optional<double> leerCifra(const QString& texto)
{
    if (texto.trimmed().isEmpty())
        return 0.0;
    try {
        return db::valueFromText(db::FieldType::Float, texto.trimmed()).toDouble();
    } catch (const db::EConvertError&) {
        return std::nullopt;
    }
}

} // namespace

// Other effects return false with nothing shown, so a caller may pass on whatever guardar
// returned.
bool avisarLineaBorrada(almacen::Efecto efecto, const almacen::TipoDocumento& tipo)
{
    if (efecto != almacen::Efecto::LineaBorrada)
        return false;
    ui::ApplicationErrors::handle(
        db::EDBEngineError::recordDeleted(almacen::lineas(*Datos, tipo).definition().name));
    return true;
}

// ---- number box ----

CampoCifra::CampoCifra(Clase clase, QWidget* parent) : ui::CurrencyEdit(parent), m_clase(clase)
{
    if (clase == Entero) {
        setDecimalPlaces(0);
        setDisplayFormat(QStringLiteral(",0.;-,0."));
    } else {
        // The three-decimal switch is read when the box is built; a box already open keeps the
        // decimals it started with.
        const bool tres = activo(TresDecimales);
        setDecimalPlaces(tres ? 3 : 2);
        setDisplayFormat(tres ? QStringLiteral(",0.000") : QStringLiteral(",0.00;-,0.00"));
    }
    setFixedWidth(120);
    // QLineEdit emits textEdited for the person's typing and not for text set by code, so
    // ponerNumero does not mark the box as typed.
    connect(this, &QLineEdit::textEdited, this, [this] { m_tecleado = true; });
}

// Dropping the typed mark makes the next leer return true at once and leave this number as it is.
void CampoCifra::ponerNumero(double numero)
{
    m_tecleado = false;
    setValue(numero);
}

bool CampoCifra::leer()
{
    // A box nobody typed in is not parsed again: its value stays the one ponerNumero gave it.
    if (!m_tecleado)
        return true;
    const QString texto = numberText();
    const std::optional<double> numero = leerCifra(texto);
    // On failure the typed mark stays set, so the same text is tested again at the next reading
    // until it is corrected or replaced.
    if (!numero) {
        QWidget* ventana = window();
        ui::DialogRunner::message(QMessageBox::Warning, ventana, ventana->windowTitle(),
                                  QStringLiteral("«%1» no es un número válido.\nEscriba el número con un "
                                                 "punto antes de los decimales y sin otros signos, por "
                                                 "ejemplo: 12.50")
                                      .arg(texto.trimmed()));
        return false;
    }
    // The box shows the whole number that is stored, not a rounding of its own.
    ponerNumero(m_clase == Entero ? double(almacen::numeroEntero(*numero)) : *numero);
    return true;
}

// Typed text is read when the focus moves to another control. A refused text goes to QLineEdit's
// handler directly, passing over CurrencyEdit's own, and is reported through noteFailedCommit; in
// the other cases CurrencyEdit finishes as usual.
void CampoCifra::focusOutEvent(QFocusEvent* event)
{
    // The focus that goes to another window (a message, a list) comes back: nothing is read yet.
    const bool aOtraVentana =
        event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
    if (!aOtraVentana && m_tecleado && !leer()) {
        QLineEdit::focusOutEvent(event);
        ui::noteFailedCommit(this);
        return;
    }
    ui::CurrencyEdit::focusOutEvent(event);
}

// ---- dialog ----

TDialogoLinea::TDialogoLinea(const DescripcionDialogoLinea& descripcion, QWidget* parent)
    : ui::FormBase(descripcion.clase.mid(1), parent), m_descripcion(descripcion)
{
    // The object name is the whole class name, while the base form received it without its first
    // letter: "TIntroArticulos" becomes "IntroArticulos".
    setObjectName(descripcion.clase);
    setWindowTitle(descripcion.titulo);
    setModal(true);
    // NumeroDecimales is global and importeDe rounds line amounts with it, so it has to be set
    // before guardar can run.
    NumeroDecimales = almacen::decimalesImporte();
    // The key is copied now, so moving the shared tables later does not change which line guardar
    // is given. It stays empty in the add dialogs and when there is no current line.
    if (descripcion.tipo)
        m_linea = almacen::lineaActual(*Datos, *descripcion.tipo);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    raiz->setSpacing(8);
    GrupoMaterial = new QGroupBox(descripcion.grupo, this);
    GrupoMaterial->setObjectName(QStringLiteral("GrupoMaterial"));
    auto* rejilla = new QGridLayout(GrupoMaterial);
    int fila = 0;
    // Puts a label and its control on the next grid row. `fila` is held by reference, so the order
    // of the calls is the order on screen; the lambda must not outlive the constructor.
    auto rotulo = [this, rejilla, &fila](const QString& texto, QWidget* control, int columnas = 1) {
        auto* etiqueta = new QLabel(texto, GrupoMaterial);
        etiqueta->setBuddy(control);
        rejilla->addWidget(etiqueta, fila, 0);
        rejilla->addWidget(control, fila, 1, 1, columnas, Qt::AlignLeft);
        ++fila;
    };

    if (descripcion.material) {
        // Both lists store the CODIGO of the chosen row in the same field and differ in the column
        // they show, so either one can be used to choose.
        auto lista = [this](const char* nombre, const char* mostrado, int ancho) {
            auto* combo = new ui::DBLookupComboBox(GrupoMaterial);
            combo->setObjectName(QString::fromLatin1(nombre));
            combo->setDataSource(Datos->BusquedasSource);
            combo->setDataField(QStringLiteral("BUSCAR_MATERIAL"));
            combo->setListSource(Datos->MaterialesSource);
            combo->setLookupField(QStringLiteral("CODIGO"));
            combo->setLookupDisplay(QString::fromLatin1(mostrado));
            combo->setMinimumWidth(ancho);
            connect(combo, &ui::DBLookupComboBox::changed, this, ui::guarded([this] { materialCambiado(); }));
            return combo;
        };
        ComboCodigo = lista("ComboCodigo", "CODIGO", 100);
        ComboDescripcion = lista("ComboDescripcion", "DESCRIPCION", 260);
        auto* materiales = new QWidget(GrupoMaterial);
        auto* fila0 = new QHBoxLayout(materiales);
        fila0->setContentsMargins(0, 0, 0, 0);
        fila0->addWidget(ComboCodigo);
        fila0->addWidget(ComboDescripcion, 1);
        rotulo(QStringLiteral("Material"), materiales);
    }
    CampoCantidad = new CampoCifra(CampoCifra::Entero, GrupoMaterial);
    CampoCantidad->setObjectName(QStringLiteral("CampoCantidad"));
    rotulo(QStringLiteral("Cantidad"), CampoCantidad);
    // Price, discount and VAT boxes or the doctor's list are made, not both. The ones left out
    // stay null, which BotonAceptarClick and doctor() allow for.
    if (descripcion.valorada) {
        CampoPrecio = new CampoCifra(CampoCifra::Precio, GrupoMaterial);
        CampoPrecio->setObjectName(QStringLiteral("CampoPrecio"));
        rotulo(QStringLiteral("Precio"), CampoPrecio);
        CampoDescuento = new CampoCifra(CampoCifra::Entero, GrupoMaterial);
        CampoDescuento->setObjectName(QStringLiteral("CampoDescuento"));
        rotulo(QStringLiteral("Dto.%"), CampoDescuento);
        CampoIva = new CampoCifra(CampoCifra::Entero, GrupoMaterial);
        CampoIva->setObjectName(QStringLiteral("CampoIva"));
        rotulo(QStringLiteral("I.V.A.%"), CampoIva);
    } else {
        ComboDoctor = new QComboBox(GrupoMaterial);
        ComboDoctor->setObjectName(QStringLiteral("ComboDoctor"));
        ComboDoctor->setMinimumWidth(260);
        ComboDoctor->addItems(almacen::doctores(*Datos));
        rotulo(QStringLiteral("Doctor"), ComboDoctor);
    }
    rejilla->setColumnStretch(1, 1);
    raiz->addWidget(GrupoMaterial);

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    BotonAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    // QDialog makes its push buttons auto-default, which lets Enter in a box click one; this turns
    // that off.
    BotonAceptar->setAutoDefault(false);
    botones->addWidget(BotonAceptar);
    connect(BotonAceptar, &QPushButton::clicked, this, ui::guarded([this] { BotonAceptarClick(); }));
    if (descripcion.material) {
        BotonCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
        BotonCancelar->setObjectName(QStringLiteral("BotonCancelar"));
        BotonCancelar->setAutoDefault(false);
        botones->addWidget(BotonCancelar);
        connect(BotonCancelar, &QPushButton::clicked, this, ui::guarded([this] { BotonCancelarClick(); }));
    }
    raiz->addLayout(botones);

    // Done last because materialCambiado writes into the boxes, which must exist by then. It gives
    // the material remembered from last time its figures at once.
    if (descripcion.material) {
        materialCambiado();
        ComboCodigo->setFocus();
    } else {
        CampoCantidad->setFocus();
    }
}

TDialogoLinea::~TDialogoLinea() = default;

// Null when Busquedas is closed, or is empty and merely browsing. An empty table that is being
// inserted into does hold a choice, in the row not yet posted, so that case reads the field.
QVariant TDialogoLinea::materialElegido() const
{
    db::Table& busquedas = *Datos->Busquedas;
    if (!busquedas.Active() || (busquedas.IsEmpty() && busquedas.State() == db::DataSetState::Browse))
        return {};
    return Datos->BusquedasBUSCAR_MATERIAL->Value();
}

// A null code, or one that is not a consumable, leaves the boxes untouched. For a material at
// 12.50 with 21% VAT a valued dialog shows 1, 12.50, 0 and 21; an output dialog just sets the
// quantity to 1.
void TDialogoLinea::materialCambiado()
{
    const std::optional<almacen::ValoresLinea> figuras = almacen::valoresMaterial(*Datos, materialElegido());
    if (!figuras)
        return;
    if (m_descripcion.valorada)
        ponerValores(*figuras);
    else
        CampoCantidad->ponerNumero(1);
}

// For valued dialogs only: the price, discount and VAT boxes are used without a null test. An
// output dialog calls cantidad() and doctor() instead.
almacen::ValoresLinea TDialogoLinea::valores() const
{
    return {almacen::numeroEntero(CampoCantidad->value()), CampoPrecio->value(),
            almacen::numeroEntero(CampoDescuento->value()), almacen::numeroEntero(CampoIva->value())};
}

// Same condition as valores(): the four boxes must exist. Typing not yet read is lost in each of
// them.
void TDialogoLinea::ponerValores(const almacen::ValoresLinea& valores)
{
    CampoCantidad->ponerNumero(valores.cantidad);
    CampoPrecio->ponerNumero(valores.precio);
    CampoDescuento->ponerNumero(valores.descuento);
    CampoIva->ponerNumero(valores.iva);
}

int TDialogoLinea::cantidad() const
{
    return almacen::numeroEntero(CampoCantidad->value());
}

QString TDialogoLinea::doctor() const
{
    return ComboDoctor ? ComboDoctor->currentText() : QString();
}

// Compares the whole name with its case, so "doc1" does not match "DOC1". It searches the list on
// screen, so a name ponerDoctor has inserted is found too. ComboDoctor must exist.
bool TDialogoLinea::esUsuario(const QString& nombre) const
{
    return !nombre.isEmpty() &&
           ComboDoctor->findText(nombre, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0;
}

void TDialogoLinea::ponerDoctor(const QString& nombre)
{
    if (nombre.isEmpty()) {
        // With no entry selected the current text is empty, so doctor() gives back the empty name
        // the line had.
        ComboDoctor->setCurrentIndex(-1);
        return;
    }
    // A name that is no longer a user's is shown first in the list, so that it stays what it
    // is unless another is picked.
    if (!esUsuario(nombre))
        ComboDoctor->insertItem(0, nombre);
    ComboDoctor->setCurrentIndex(
        ComboDoctor->findText(nombre, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

// Reads the row the lines table stands on and does not search by key, so it has to run before
// anything moves that table. A key that is not empty also means that m_descripcion.tipo is set.
void TDialogoLinea::mostrarLinea()
{
    if (m_linea.isEmpty())
        return;
    db::Table& filas = almacen::lineas(*Datos, *m_descripcion.tipo);
    auto valor = [&filas](const char* campo) {
        return filas.FieldByName(QString::fromLatin1(campo))->AsFloat();
    };
    ponerValores({almacen::numeroEntero(valor("CANTIDAD")), valor("PRECIO"),
                  almacen::numeroEntero(valor("DESCUENTO")), almacen::numeroEntero(valor("IVA"))});
}

void TDialogoLinea::avisarAceptado(almacen::Efecto efecto)
{
    if (efecto != almacen::Efecto::PedidoAceptado)
        return;
    MensajeInformacion->PonerMensaje(136);
    MensajeInformacion->ShowModal();
}

void TDialogoLinea::BotonAceptarClick()
{
    // Boxes this dialog lacks are null and skipped. The first refused box stops the whole
    // acceptance with nothing stored and takes the focus back.
    for (CampoCifra* campo : {CampoCantidad, CampoPrecio, CampoDescuento, CampoIva}) {
        if (campo && !campo->leer()) {
            campo->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // The choice of material stays for the next time, as the lists write it.
    if (ComboCodigo && editando(*Datos->Busquedas))
        Datos->Busquedas->Post();
    // If guardar throws, the lines below do not run: the dialog is not marked as accepted and
    // stays open with what was typed.
    const almacen::Efecto efecto = guardar();
    // A line gone meanwhile is said so and the dialog closes: there is nothing left to change.
    if (m_descripcion.tipo)
        avisarLineaBorrada(efecto, *m_descripcion.tipo);
    // Set before accept() so that closeEvent lets the dialog go instead of clicking Aceptar a
    // second time.
    m_aceptado = true;
    accept();
}

// Cancelling stores no line, yet the material chosen in the lists is still posted to Busquedas and
// will be offered next time.
void TDialogoLinea::BotonCancelarClick()
{
    if (editando(*Datos->Busquedas))
        Datos->Busquedas->Post();
    reject();
}

bool TDialogoLinea::FormKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    if (BotonCancelar) {
        BotonCancelar->click();
    } else {
        // Moving the focus first makes the box being typed in go through its focusOutEvent, as it
        // would on a mouse click.
        BotonAceptar->setFocus(Qt::OtherFocusReason);
        BotonAceptar->click();
    }
    return true;
}

void TDialogoLinea::closeEvent(QCloseEvent* event)
{
    // A change dialog stores what it shows however it is closed.
    if (!m_aceptado && !BotonCancelar && !isClosing()) {
        event->ignore();
        BotonAceptar->click();
        return;
    }
    ui::FormBase::closeEvent(event);
}

} // namespace velmora
