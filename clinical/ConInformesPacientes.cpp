/*
 * Manages the reports of one consultation: lists them, adds one from a type, opens one for editing
 * and deletes one. TVentanaInformes holds the shared part, where choosing a report both moves the
 * window's table to it and stores its name in the saved searches. Opening and deleting work from
 * that stored name, so code that refills or reselects the list must also call elegirInforme. An
 * edited text makes a round trip: from the report's record to the buffer InformesAux, through the
 * editor, and back to the record. Writes to the consultation go through escribirEnConsulta, which
 * closes the window when the consultation has changed underneath; its callers must then stop.
 */
#include "clinical/ConInformesPacientes.h"

#include "clinical/ConInformePaciente.h"
#include "clinical/Informes.h"
#include "clinical/RegistrosConsulta.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "patients_agenda/BusquedaPacientes.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogRunner.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The one key under which elegirInforme stores the choice and informeGuardado reads it back; both
// must use the same.
const QString kBuscarInforme = QStringLiteral("BUSCAR_INFORME");

} // namespace

TVentanaInformes::TVentanaInformes(const QString& formulario, db::Table* TDatos::*tabla, QWidget* parent)
    : TVentanaFicha(formulario, tabla, parent)
{
}

void TVentanaInformes::crearLista(QVBoxLayout* raiz, int lineas, const char* abajo, int estiramiento)
{
    Panel = new QLabel(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont negrita = Panel->font();
    negrita.setBold(true);
    Panel->setFont(negrita);
    raiz->addWidget(Panel);

    auto* caja = new QGroupBox(QStringLiteral(" Lista de informes seleccionados "), this);
    caja->setObjectName(QStringLiteral("CajaInformes"));
    crearCampos(caja, nullptr, Disposicion::RotuloEncima,
                {{.control = {&ListaInformes, [](QWidget* padre) { return new QListWidget(padre); }},
                  .nombre = "ListaInformes",
                  .descripcion = "Lista donde se muestran todos los informes realizados al paciente.",
                  .vecinos = {.abajo = QString::fromLatin1(abajo)}}});
    raiz->addWidget(caja, estiramiento);
    ListaInformes->setSelectionMode(QAbstractItemView::SingleSelection);
    // The height is fixed in whole lines plus the frame at top and bottom. With a font height of
    // 16 and a frame of 1, five lines take 5 * 20 + 2 = 102 pixels.
    const int linea = ListaInformes->fontMetrics().height() + 4;
    ListaInformes->setFixedHeight(lineas * linea + 2 * ListaInformes->frameWidth());
}

// Locate leaves Pacientes standing on the patient, while Lookup only fetches the two names. A
// patient that is not found gives blank names rather than an error.
void TVentanaInformes::mostrarPaciente(const QString& cola)
{
    const QString paciente = PacienteActual(*Datos);
    Datos->Pacientes->Locate(QStringLiteral("CODIGO_PACIENTE"), {paciente});
    const QVariantList nombre =
        Datos->Pacientes
            ->Lookup(QStringLiteral("CODIGO_PACIENTE"), {paciente}, QStringLiteral("NOMBRE;APELLIDOS"))
            .toList();
    Panel->setText(nombre.value(0).toString() + QLatin1Char(' ') + nombre.value(1).toString() + cola);
}

// What the list shows as selected, which can differ from informeGuardado until elegirInforme has
// run.
QString TVentanaInformes::informeElegido() const
{
    const QListWidgetItem* item = ListaInformes->currentItem();
    return item ? item->text() : QString();
}

QString TVentanaInformes::informeGuardado() const
{
    return busquedaGuardada(*Datos, kBuscarInforme).toString();
}

// An empty name leaves the table where it is and stores a null value, so informeGuardado then
// returns an empty string and neither opening nor deleting acts on an earlier choice.
void TVentanaInformes::elegirInforme(const QString& nombre)
{
    if (!nombre.isEmpty())
        tabla().Locate(QStringLiteral("NOMBRE_INFORME"), {nombre});
    guardarBusqueda(*Datos, kBuscarInforme, nombre.isEmpty() ? QVariant() : QVariant(nombre));
}

// The buffer is emptied and given its single row before the editor is built, because the editor's
// constructor already looks for that row to fill in the patient's data. The caller reads the
// edited text from the same row once the editor has closed.
void TVentanaInformes::abrirEditor(const QString& nombre, const db::Field& texto)
{
    db::Table& aux = *Datos->InformesAux;
    borrarFilasVisibles(aux);
    aux.Append();
    Datos->InformesAuxMEMO_INFORME->setValue(texto.Value());
    aux.Post();

    TInformePaciente editor(this);
    editor.setWindowTitle(QStringLiteral(" Informe : ") + nombre);
    ui::DialogRunner::exec(editor);
}

TInformesPacientes::TInformesPacientes(QWidget* parent)
    : TVentanaInformes(QStringLiteral("InformesPacientes"), &TDatos::InformesPacientes, parent)
{
    setObjectName(QStringLiteral("TInformesPacientes"));
    setWindowTitle(QStringLiteral(" Informes del paciente "));
    // Patient and date are fixed here and passed to each write, so a later change of the globals
    // does not redirect this window's reports to another consultation.
    m_paciente = PacienteActual(*Datos);
    // The global holds the date as text: "05/03/2024" is 5 March 2024. Text in another form gives
    // an invalid date.
    m_fecha = QDate::fromString(FechaConsultaActiva, QStringLiteral("dd/MM/yyyy"));
    // The daily consultation holds these while the window is open; opened alone, it holds them.
    for (db::Table* tabla : {Datos->Pacientes, Datos->Informes, Datos->InformesPacientes, Datos->Contadores,
                             Datos->Busquedas, Datos->InformesAux})
        claimTable(*tabla);
    if (FicheroLog == QLatin1String("SI"))
        Datos->AnotarFicheroF(QStringLiteral("Informes Pacientes"), QStringLiteral("Abrir"));

    auto* raiz = new QVBoxLayout(this);
    // Five lines of reports.
    crearLista(raiz, 5, "ListaTiposInformes", 0);
    auto* cajaTipos = new QGroupBox(QStringLiteral(" Lista de Tipos de informes "), this);
    cajaTipos->setObjectName(QStringLiteral("CajaTipos"));
    crearCampos(cajaTipos, nullptr, Disposicion::RotuloEncima,
                {{.control = {&ListaTiposInformes, [](QWidget* padre) { return new QListWidget(padre); }},
                  .nombre = "ListaTiposInformes",
                  .descripcion = "Lista donde se muestran todos los informes existentes en el programa.",
                  .vecinos = {.arriba = "ListaInformes"}}});
    raiz->addWidget(cajaTipos, 1);
    raiz->addLayout(crearOrdenes(
        {{&BotonAnadir, "BotonAnadir", "Añadir Informe", Qt::Key_F2,
          "Botón utilizado para añadir el informe, seleccionado en la lista inferior, al paciente. La tecla "
          "de función asignada es F2",
          [this] { BotonAnadirClick(); }},
         {&BotonModificar, "BotonModificar", "Ver/Modificar Informe", Qt::Key_F5,
          "Botón utilizado para ver o modificar el texto de un informe, seleccionado en la lista superior, "
          "en un editor. La tecla de función asignada es F5",
          [this] { BotonModificarClick(); }},
         {&BotonBorrar, "BotonBorrar", "Borrar Informe", Qt::Key_F9,
          "Botón utilizado para borrar un informe de la lista del paciente. La tecla de función asignada es "
          "F9",
          [this] { BotonBorrarClick(); }},
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));

    ListaTiposInformes->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(ListaInformes, &QListWidget::itemClicked, this, ui::guarded([this] { ListaInformesClick(); }));
    // Follows selection by keyboard, which itemClicked does not report. The focus test passes over
    // row changes made while the list is not in use. A mouse click may reach the handler by both
    // signals, which just chooses the same report twice.
    connect(ListaInformes, &QListWidget::currentRowChanged, this, [this](int) {
        if (ListaInformes->hasFocus())
            ui::guard([this] { ListaInformesClick(); });
    });

    mostrarPaciente();
    // "Ver/Modificar Informe" stays enabled, since a read-only consultation can still have its
    // reports opened for viewing.
    if (ConsultaSoloLectura) {
        BotonAnadir->setEnabled(false);
        BotonBorrar->setEnabled(false);
    }
    resize(520, 470);
    // Comes last because it needs both lists, and it replaces whatever report name an earlier
    // window left stored.
    CargarListas();
}

TInformesPacientes::~TInformesPacientes() = default;

// Rereads both lists from the tables, so a type that has just been used or freed moves between
// them.
void TInformesPacientes::CargarListas(const QString& elegido)
{
    ListaTiposInformes->clear();
    ListaTiposInformes->addItems(tiposLibres(*Datos));

    // Clearing and refilling change the current row. With the list focused, those signals would
    // run ListaInformesClick halfway through and store a passing choice.
    const QSignalBlocker silencio(ListaInformes);
    ListaInformes->clear();
    const QStringList informes = nombresInformes(*Datos->InformesPacientes);
    ListaInformes->addItems(informes);
    // With reports A, B and C, asking for B selects B, and asking for a missing one selects C.
    // With no reports the index is -1 and value() returns an empty name.
    const QString nombre = informes.contains(elegido) ? elegido : informes.value(informes.size() - 1);
    if (!nombre.isEmpty())
        ListaInformes->setCurrentRow(int(informes.indexOf(nombre)));
    // Called directly because the list's signals are blocked here; it also clears the stored
    // choice when there are no reports.
    elegirInforme(nombre);
}

void TInformesPacientes::ListaInformesClick()
{
    elegirInforme(informeElegido());
}

void TInformesPacientes::BotonAnadirClick()
{
    const QListWidgetItem* tipo = ListaTiposInformes->currentItem();
    if (!tipo) {
        MensajeInformacion->PonerMensaje(44);
        MensajeInformacion->ShowModal();
        return;
    }
    const QString nombre = tipo->text();
    AltaInforme alta = AltaInforme::SinTipo;
    // False means the window has already been told to close, so the lists and the change flag are
    // left alone.
    if (!escribirEnConsulta([&] { alta = anadirInforme(*Datos, m_paciente, m_fecha, nombre); }))
        return;
    // Raised for a report really added; the other outcomes of anadirInforme only refresh the
    // lists.
    if (alta == AltaInforme::Anadido)
        InformesModificados = 1;
    // Another workstation may have added the type or deleted it: the lists show the store.
    CargarListas(alta == AltaInforme::Anadido ? nombre : informeElegido());
    ListaInformes->setFocus();
}

// Takes the record into edit, lends its text to the editor through the buffer and stores the
// result. In a read-only consultation the first and last steps are skipped and the editor just
// shows the text.
void TInformesPacientes::BotonModificarClick()
{
    const QString nombre = informeGuardado();
    if (nombre.isEmpty()) {
        MensajeInformacion->PonerMensaje(45);
        MensajeInformacion->ShowModal();
        return;
    }
    db::Table& informes = *Datos->InformesPacientes;
    // Moves to the stored report again before its text is read, and gives up if it is no longer in
    // the table.
    if (!informes.Locate(QStringLiteral("NOMBRE_INFORME"), {nombre}))
        return;
    // The report stays in edit, its record lock taken, until its text is stored back: a report
    // another workstation holds is not opened, so nothing typed is lost.
    const bool guardar = !ConsultaSoloLectura;
    if (guardar)
        informes.Edit();
    // Releases the record on each way out, exceptions included. It does nothing when the record is
    // no longer in edit, as after escribirEnConsulta has cancelled it.
    const auto soltar = qScopeGuard([&informes] {
        if (editando(informes))
            informes.Cancel();
    });

    abrirEditor(nombre, *Datos->InformesPacientesMEMO_INFORME);

    if (guardar) {
        // The field can take the value because the record has been in edit since before the editor
        // opened.
        Datos->InformesPacientesMEMO_INFORME->setValue(Datos->InformesAuxMEMO_INFORME->Value());
        escribirEnConsulta([this] { guardarInforme(*Datos, m_paciente, m_fecha); });
    }
}

void TInformesPacientes::BotonBorrarClick()
{
    const QString nombre = informeGuardado();
    // Repeats the read-only test that disabled the button, so a direct call deletes nothing
    // either.
    if (nombre.isEmpty() || ConsultaSoloLectura)
        return;
    MensajePregunta->PonerMensaje(14);
    MensajePregunta->ShowModal();
    // Answer 1 is the one that goes on to delete; any other leaves the report.
    if (RespuestaMensaje != 1)
        return;
    bool borrado = false;
    if (!escribirEnConsulta([&] { borrado = borrarInforme(*Datos, m_paciente, m_fecha, nombre); }))
        return;
    if (borrado)
        InformesModificados = 1;
    // With no name given, the last remaining report becomes the chosen one, so the stored name
    // does not keep pointing at the deleted report.
    CargarListas();
}

// Catches just the errors avisarConsultaCambiada recognises and announces; others are rethrown
// unchanged for the window's error handling. The pending edit is cancelled before close(), so
// closing finds nothing left to store.
bool TInformesPacientes::escribirEnConsulta(const std::function<void()>& escribir)
{
    try {
        escribir();
    } catch (const std::exception& error) {
        if (!avisarConsultaCambiada(error))
            throw;
        // Nothing typed is stored on the way out either.
        if (editando(tabla()))
            tabla().Cancel();
        close();
        return false;
    }
    return true;
}

// The closing note pairs with the one written by the constructor and comes after the base class
// has finished its own closing work.
void TInformesPacientes::FormClose()
{
    TVentanaFicha::FormClose();
    if (FicheroLog == QLatin1String("SI"))
        Datos->AnotarFicheroF(QStringLiteral("Informes Pacientes"), QStringLiteral("Cerrar"));
}

} // namespace velmora
