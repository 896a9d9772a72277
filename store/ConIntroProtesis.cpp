/*
 * Builds and runs the dialogs that add a prosthesis line to a document. The lists write their
 * choices straight into the shared Busquedas record, while quantity, price and texts stay in the
 * dialog's own boxes. On accepting, the figures are checked, the pending Busquedas edit is posted,
 * linea() joins both sources into one value and the subclass's guardar stores it. Choosing another
 * prosthesis resets the boxes, and the patient search feeds its pick back through the same record.
 */
#include "store/ConIntroProtesis.h"

#include "core/ConMain.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/MarcoBusqueda.h"
#include "platform/db/CursorState.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DialogRunner.h"
#include "store/DialogoLinea.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <optional>

namespace velmora {

namespace {

// Tells whether Busquedas has a record to read. An empty table counts only while it is not in
// Browse state, since a row being inserted already holds values before it is posted.
bool conBusquedas()
{
    db::Table& busquedas = *Datos->Busquedas;
    return busquedas.Active() && !(busquedas.IsEmpty() && busquedas.State() == db::DataSetState::Browse);
}

// Gives an invalid QVariant when there is no record, so callers need no check of their own before
// reading a choice.
QVariant valorBusqueda(db::Field* campo)
{
    return conBusquedas() ? campo->Value() : QVariant();
}

// A list of rows read by a query of the dialog's own, in the order `orden` gives.
db::Query* consultaPropia(QObject* padre, const QString& tabla, const QString& orden)
{
    // The query belongs to `padre` and is destroyed with it; callers keep only a plain pointer.
    auto* consulta = new db::Query(*Datos->Database1, {}, padre);
    consulta->setSQL(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(tabla, orden));
    consulta->Open();
    return consulta;
}

// A cursor of the dialog's own over the stored table of `compartida`, in the order of `indice`
// ("" for the key): the shared cursor keeps its index, range, filter and row.
db::Table* cursorPropio(QObject* padre, const db::Table& compartida, const QString& indice)
{
    auto* cursor = new db::Table(compartida.database(), compartida.definition(), padre);
    // The index is chosen before opening, so the cursor starts on the first row of that order.
    cursor->setIndexName(indice);
    cursor->Open();
    return cursor;
}

// Also true when the focus is in a child of the control, as a combo box may hand it to an inner
// widget. A null control or no focus at all gives false.
bool dentroDe(const QWidget* control)
{
    const QWidget* foco = QApplication::focusWidget();
    return foco && control && (foco == control || control->isAncestorOf(foco));
}

} // namespace

TDialogoProtesis::TDialogoProtesis(const QString& clase, const QString& titulo, bool precio, QWidget* parent)
    : ui::FormBase(clase.mid(1), parent), m_precio(precio)
{
    // The object name keeps the whole class name, while the base above receives it without its
    // first letter: "TIntroProtesis" becomes "IntroProtesis".
    setObjectName(clase);
    setWindowTitle(titulo);
    setModal(true);
    NumeroDecimales = almacen::decimalesImporte();
    // Patients and users are read by queries of the dialog's own: the shared Pacientes and
    // Doctores (limited to the logged-in user) are not touched.
    claimTable(*Datos->Busquedas);
    claimTable(*Datos->Materiales);

    // The patients through cursors of the dialog's own over Pacientes, in key order and by
    // surname and name (INDICE_APELLIDOS, then the code): they read rows a few at a time when a
    // list drops down or a patient is looked up, so opening costs the same with any number of
    // patients.
    m_pacientesPorCodigo = cursorPropio(this, *Datos->Pacientes, QString());
    m_pacientesPorNombre = cursorPropio(this, *Datos->Pacientes, QStringLiteral("INDICE_APELLIDOS"));
    m_doctores = consultaPropia(this, QStringLiteral("Doctores"), QStringLiteral("DOCTOR"));

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    raiz->setSpacing(8);
    auto* grupo = new QGroupBox(QStringLiteral(" Prótesis "), this);
    grupo->setObjectName(QStringLiteral("GrupoProtesis"));
    auto* rejilla = new QGridLayout(grupo);
    int fila = 0;
    // Adds one captioned row and moves `fila` on, so the order of the calls is the order on
    // screen. The caption is handed back through `etiqueta` only when asked for, as the patient
    // and doctor captions need it later.
    auto rotulo = [grupo, rejilla, &fila](const QString& texto, QWidget* control,
                                          QLabel** etiqueta = nullptr) {
        auto* label = new QLabel(texto, grupo);
        label->setBuddy(control);
        rejilla->addWidget(label, fila, 0);
        rejilla->addWidget(control, fila, 1, Qt::AlignLeft);
        ++fila;
        if (etiqueta)
            *etiqueta = label;
    };
    // Puts two controls in one grid cell; the right one takes the spare width.
    auto par = [grupo](QWidget* izquierda, QWidget* derecha) {
        auto* contenedor = new QWidget(grupo);
        auto* caja = new QHBoxLayout(contenedor);
        caja->setContentsMargins(0, 0, 0, 0);
        caja->addWidget(izquierda);
        caja->addWidget(derecha, 1);
        return contenedor;
    };
    auto* fuenteMateriales = Datos->MaterialesSource;
    // Both prosthesis lists store CODIGO in the same BUSCAR_MATERIAL field and differ only in the
    // column they show, so a choice in one is the choice of the other.
    ComboCodigo = lista(QStringLiteral("ComboCodigo"), QStringLiteral("BUSCAR_MATERIAL"), fuenteMateriales,
                        QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), 100);
    ComboDescripcion = lista(QStringLiteral("ComboDescripcion"), QStringLiteral("BUSCAR_MATERIAL"),
                             fuenteMateriales, QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"), 260);
    rotulo(QStringLiteral("Prótesis"), par(ComboCodigo, ComboDescripcion));
    for (ui::DBLookupComboBox* combo : {ComboCodigo, ComboDescripcion})
        connect(combo, &ui::DBLookupComboBox::changed, this, ui::guarded([this] { protesisCambiada(); }));

    CurrencyEdit1 = new CampoCifra(CampoCifra::Entero, grupo);
    CurrencyEdit1->setObjectName(QStringLiteral("CurrencyEdit1"));
    rotulo(QStringLiteral("Cantidad"), CurrencyEdit1);
    // Without a price CurrencyEdit2 stays null, which is why it is tested before use elsewhere.
    if (precio) {
        CurrencyEdit2 = new CampoCifra(CampoCifra::Precio, grupo);
        CurrencyEdit2->setObjectName(QStringLiteral("CurrencyEdit2"));
        rotulo(QStringLiteral("Precio"), CurrencyEdit2);
    }
    Edit1 = new QLineEdit(grupo);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(10);
    Edit1->setFixedWidth(120);
    rotulo(QStringLiteral("Pieza/s"), Edit1);
    Edit2 = new QLineEdit(grupo);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // One box serves two fields: up to 10 characters of "Albarán" in a delivery, up to 20 of
    // "Color" in an order. linea() must make the same distinction.
    Edit2->setMaxLength(precio ? 10 : 20);
    Edit2->setFixedWidth(precio ? 120 : 200);
    rotulo(precio ? QStringLiteral("Albarán") : QStringLiteral("Color"), Edit2);

    // The two patient lists need a cursor each because their rows come in different orders; both
    // still store CODIGO_PACIENTE in BUSCAR_PACIENTE2.
    auto* fuentePorCodigo = new db::DataSource(m_pacientesPorCodigo, this);
    auto* fuentePorNombre = new db::DataSource(m_pacientesPorNombre, this);
    ComboCodigoP = lista(QStringLiteral("ComboCodigoP"), QStringLiteral("BUSCAR_PACIENTE2"), fuentePorCodigo,
                         QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("CODIGO_PACIENTE"), 100);
    ComboNombreP = lista(QStringLiteral("ComboNombreP"), QStringLiteral("BUSCAR_PACIENTE2"), fuentePorNombre,
                         QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("APELLIDOS;NOMBRE"), 260);
    rotulo(QStringLiteral("Paciente"), par(ComboCodigoP, ComboNombreP), &EtiquetaPaciente);
    ComboDoctor =
        lista(QStringLiteral("ComboDoctor"), QStringLiteral("BUSCAR_DOCTOR"),
              new db::DataSource(m_doctores, this), QStringLiteral("DOCTOR"), QStringLiteral("DOCTOR"), 260);
    rotulo(QStringLiteral("Doctor"), ComboDoctor, &EtiquetaDoctor);
    // QLabel has no double-click signal, so eventFilter watches these two captions for it.
    for (QLabel* etiqueta : {EtiquetaPaciente, EtiquetaDoctor})
        etiqueta->installEventFilter(this);
    rejilla->setColumnStretch(1, 1);
    raiz->addWidget(grupo);

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    BotonAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    BotonCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BotonCancelar->setObjectName(QStringLiteral("BotonCancelar"));
    for (QPushButton* boton : {BotonAceptar, BotonCancelar}) {
        // Otherwise Enter in a box could press a button of the dialog and close it before the line
        // is complete.
        boton->setAutoDefault(false);
        botones->addWidget(boton);
    }
    connect(BotonAceptar, &QPushButton::clicked, this, ui::guarded([this] { BotonAceptarClick(); }));
    connect(BotonCancelar, &QPushButton::clicked, this, ui::guarded([this] { BotonCancelarClick(); }));
    raiz->addLayout(botones);

    // The first user by name is proposed, whoever is logged in.
    const QStringList usuarios = almacen::doctores(*Datos);
    // With no users at all the field is cleared, so a doctor left from an earlier use is not
    // proposed.
    ponerBusqueda(*Datos->BusquedasBUSCAR_DOCTOR,
                  usuarios.isEmpty() ? QVariant() : QVariant(usuarios.first()));
    // Remembered before the user can choose, so that protesisCambiada can tell a real change from
    // a notice about the prosthesis already shown.
    m_protesisMostrada = valorBusqueda(Datos->BusquedasBUSCAR_MATERIAL);
    CurrencyEdit1->ponerNumero(1);
    // If the prosthesis is not found, the price comes from a default Protesis.
    if (CurrencyEdit2)
        CurrencyEdit2->ponerNumero(
            almacen::protesis(*Datos, m_protesisMostrada).value_or(almacen::Protesis{}).precio);
    ComboCodigo->setFocus();
}

TDialogoProtesis::~TDialogoProtesis() = default;

// Ties a list to Busquedas: `campo` is the field it writes, `clave` the column of `fuente` stored
// there and `mostrado` the column or columns shown, separated by semicolons.
ui::DBLookupComboBox* TDialogoProtesis::lista(const QString& nombre, const QString& campo,
                                              db::DataSource* fuente, const QString& clave,
                                              const QString& mostrado, int ancho)
{
    auto* combo = new ui::DBLookupComboBox(this);
    combo->setObjectName(nombre);
    combo->setDataSource(Datos->BusquedasSource);
    combo->setDataField(campo);
    combo->setListSource(fuente);
    combo->setLookupField(clave);
    combo->setLookupDisplay(mostrado);
    combo->setMinimumWidth(ancho);
    return combo;
}

void TDialogoProtesis::protesisCambiada()
{
    const QVariant elegida = valorBusqueda(Datos->BusquedasBUSCAR_MATERIAL);
    // Both lists are connected here, so one choice may be notified twice. Going from 12 to 15, the
    // first call resets the line and a second finds 15 already remembered and returns, leaving
    // what was typed since untouched.
    if (elegida == m_protesisMostrada)
        return;
    m_protesisMostrada = elegida;
    CurrencyEdit1->ponerNumero(1);
    Edit1->clear();
    Edit2->clear();
    if (CurrencyEdit2)
        CurrencyEdit2->ponerNumero(almacen::protesis(*Datos, elegida).value_or(almacen::Protesis{}).precio);
}

// Joins the choices in Busquedas with the contents of the boxes. It reads the figures as they
// stand, so BotonAceptarClick calls leer() on them first.
almacen::LineaProtesis TDialogoProtesis::linea() const
{
    almacen::LineaProtesis linea;
    linea.codigo = valorBusqueda(Datos->BusquedasBUSCAR_MATERIAL);
    linea.cantidad = almacen::numeroEntero(CurrencyEdit1->value());
    linea.pieza = Edit1->text();
    // m_precio is the same flag that decided whether CurrencyEdit2 was created, so the box exists
    // in this branch.
    if (m_precio) {
        linea.precio = CurrencyEdit2->value();
        linea.albaran = Edit2->text();
    } else {
        linea.color = Edit2->text();
    }
    linea.paciente = valorBusqueda(Datos->BusquedasBUSCAR_PACIENTE2);
    linea.doctor = valorBusqueda(Datos->BusquedasBUSCAR_DOCTOR).toString();
    return linea;
}

void TDialogoProtesis::BotonAceptarClick()
{
    // The first figure that cannot be read gets the focus and stops everything before anything is
    // posted or stored. The null price box of an order is skipped.
    for (CampoCifra* campo : {CurrencyEdit1, CurrencyEdit2}) {
        if (campo && !campo->leer()) {
            campo->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // The choices are posted before the line is stored, so they remain in Busquedas even if
    // guardar then finds no prosthesis.
    if (editando(*Datos->Busquedas))
        Datos->Busquedas->Post();
    // Only SinMaterial keeps the dialog open; after other outcomes it closes as accepted.
    if (guardar(linea()) == almacen::Efecto::SinMaterial) {
        ui::DialogRunner::message(QMessageBox::Warning, this, windowTitle().trimmed(),
                                  QStringLiteral("Elija una prótesis del catálogo para la línea."));
        ComboCodigo->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

void TDialogoProtesis::BotonCancelarClick()
{
    // Cancelling gives up the line but not the choices: they are posted, so Busquedas is not left
    // in edit and the next opening starts from them.
    if (editando(*Datos->Busquedas))
        Datos->Busquedas->Post();
    reject();
}

void TDialogoProtesis::buscarPaciente(ui::DBLookupComboBox* desde)
{
    // The search hands the patient picked over as the patient in hand, which it writes at each
    // pick. Only such a pick changes the line's patient: left without one, the patient in hand is
    // whoever another window left there, and the line keeps the patient the dialog shows.
    std::optional<QString> elegido;
    // Listens to the patient in hand only while the search runs. Each write of CODIGO_PACIENTE
    // replaces the one before, so the last pick counts.
    const QMetaObject::Connection eleccion =
        connect(Datos->AuxAgendaConsulta, &db::Dataset::fieldChanged, this, [&elegido](db::Field* campo) {
            if (campo->FieldName().compare(QLatin1String("CODIGO_PACIENTE"), Qt::CaseInsensitive) == 0)
                elegido = campo->AsString();
        });
    {
        // The connection ends with this block even if the search throws, because the lambda holds
        // a reference to the local `elegido`. Destruction runs backwards: Pacientes is put back
        // first, then the connection is cut.
        const auto fin = qScopeGuard([eleccion] { disconnect(eleccion); });
        // The search moves the shared Pacientes; it is put back where it stood.
        db::CursorState pacientes(*Datos->Pacientes, db::CursorState::KeepRow);
        ejecutarVentana(QStringLiteral("TBusquedaPacientes"), this);
    }
    // Both no pick and an empty code leave the patient of the line as it was.
    if (elegido && !elegido->isEmpty())
        ponerBusqueda(*Datos->BusquedasBUSCAR_PACIENTE2, *elegido);
    (desde == ComboCodigoP ? static_cast<QWidget*>(ComboNombreP) : static_cast<QWidget*>(ComboCodigo))
        ->setFocus(Qt::OtherFocusReason);
}

bool TDialogoProtesis::FormKeyDown(QKeyEvent* event)
{
    // Combinations with a modifier are left to the normal handling.
    if (event->modifiers() != Qt::NoModifier)
        return false;
    if (event->key() == Qt::Key_Escape) {
        // Moving the focus first takes it out of the box or list in use before the dialog is
        // cancelled.
        BotonCancelar->setFocus(Qt::OtherFocusReason);
        BotonCancelar->click();
        return true;
    }
    if (event->key() == Qt::Key_F2) {
        // F2 counts only inside one of the patient lists; elsewhere it falls through and is
        // reported as not handled.
        for (ui::DBLookupComboBox* combo : {ComboCodigoP, ComboNombreP})
            if (dentroDe(combo)) {
                ui::guard([this, combo] { buscarPaciente(combo); });
                return true;
            }
    }
    return false;
}

bool TDialogoProtesis::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == EtiquetaPaciente || watched == EtiquetaDoctor)) {
        // Clearing writes an empty value to the field in Busquedas, from which linea() later takes
        // the patient or doctor.
        ui::guard([watched, this] {
            ponerBusqueda(watched == EtiquetaPaciente ? *Datos->BusquedasBUSCAR_PACIENTE2
                                                      : *Datos->BusquedasBUSCAR_DOCTOR,
                          QVariant());
        });
        // The double click stops here; other events go on to the base filter.
        return true;
    }
    return ui::FormBase::eventFilter(watched, event);
}

// ---- the order's dialog ----

TIntroProtesis::TIntroProtesis(QWidget* parent)
    : TDialogoProtesis(QStringLiteral("TIntroProtesis"), QStringLiteral(" Introducir línea en el pedido"),
                       false, parent)
{
}

// The outcome goes back unchanged, since BotonAceptarClick decides from it whether the dialog
// closes.
almacen::Efecto TIntroProtesis::guardar(const almacen::LineaProtesis& linea)
{
    return almacen::anadirLineaPedidoProtesis(*Datos, linea);
}

} // namespace velmora
