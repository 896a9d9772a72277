/*
 * Shows a patient's history one consultation at a time, read-only, over either the live
 * consultations or their stored snapshots. One class serves both: `m_instantaneas`, fixed at
 * construction, picks the table, the data source, the tab captions and the buttons. The
 * constructor lays out the controls, fills the tab bar, and then calls MostrarConsulta, which is
 * also what runs when the tab changes. MostrarConsulta moves the table to the tab's consultation;
 * the editor is bound to that table's data source, so its text follows the cursor and is not
 * loaded by hand. Code that moves the table for another purpose must put it back, as printing
 * does.
 */
#include "clinical/ConHistorial.h"

#include "clinical/ConHistoriaActual.h"

#include "clinical/HistoriaClinica.h"
#include "clinical/VisoresModificaciones.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/ReclamoTabla.h"
#include "core/ReglasDatos.h"
#include "platform/db/CursorState.h"
#include "platform/db/Table.h"
#include "platform/os/AtomicFile.h"
#include "platform/report/Report.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/Rtf.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Captions of the live tabs; over the snapshots hojaInstantanea builds the caption from the date
// and the number.
const QString kFormatoFecha = QStringLiteral("dd/MM/yyyy");
const QString kDescripcionCarpeta = QStringLiteral(
    "Muestra la evolución del historial del paciente a lo largo de todas las consultas realizadas.");

// Asking Lookup for two fields gives a list of two values. When the result is not a list, toList()
// is empty and value() supplies blanks, so callers still get two strings.
QStringList nombrePaciente(const QString& codigo)
{
    const QVariantList valores =
        Datos->Pacientes
            ->Lookup(QStringLiteral("CODIGO_PACIENTE"), {codigo}, QStringLiteral("NOMBRE;APELLIDOS"))
            .toList();
    return {valores.value(0).toString(), valores.value(1).toString()};
}

} // namespace

THistorial::THistorial(QWidget* parent) : THistorial(parent, false) {}

// The base class arguments test the parameter and not `m_instantaneas`, because the base is built
// before the member is set. The tabs need the bar made by construir(), and MostrarConsulta needs
// the patient and the tabs, so the steps of the body cannot be swapped freely.
THistorial::THistorial(QWidget* parent, bool instantaneas)
    : TVentanaFicha(instantaneas ? QStringLiteral("HistorialP") : QStringLiteral("Historial"),
                    instantaneas ? &TDatos::ConsultaP : &TDatos::Consulta, parent),
      m_instantaneas(instantaneas)
{
    setObjectName(instantaneas ? QStringLiteral("THistorialP") : QStringLiteral("THistorial"));
    setWindowTitle(QStringLiteral(" Historial del paciente"));
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });
    claimTable(*Datos->Pacientes);
    claimTable(consultas());
    construir();

    // Read once and kept: the tabs, ranges, titles and prints of this window go on using this
    // patient.
    m_paciente = PacienteActual(*Datos);
    // Each tab carries its consultation's date and, over the snapshots, its number.
    QList<std::pair<QDate, int>> hojas;
    if (m_instantaneas) {
        const QList<Instantanea> copias = instantaneasPaciente(*Datos, m_paciente);
        // The start is held at 0 for short lists. With a limit of 30, 35 snapshots start at
        // position 5 and leave the last 30, while 12 would give -18 and start at 0.
        for (qsizetype n = std::max<qsizetype>(0, copias.size() - kHojasHistorial); n < copias.size(); ++n)
            hojas.append({copias.at(n).fecha, copias.at(n).numero});
    } else {
        db::Table& consulta = *Datos->Consulta;
        consulta.setIndexName(QString());
        // A range on the patient alone takes in all his dates, which is what the tabs are made
        // from. MostrarConsulta then narrows the same table to one date.
        consulta.SetRange({m_paciente}, {m_paciente});
        for (const QDate& fecha : fechasHistorial(consulta))
            hojas.append({fecha, 0});
    }
    {
        // Adding the first tab and choosing the last one both change the current tab. No signal
        // leaves the bar until the tabs have their data.
        const QSignalBlocker bloqueo(Carpeta);
        for (const auto& [fecha, numero] : hojas) {
            const int hoja = Carpeta->addTab(m_instantaneas ? hojaInstantanea({fecha, numero, {}})
                                                            : fecha.toString(kFormatoFecha));
            // The date and the number travel with the tab by position, 0 and 1, as fechaHoja and
            // numeroHoja read them. A live tab has number 0, which is not used to find its
            // consultation.
            Carpeta->setTabData(hoja, QVariantList{fecha, numero});
        }
        // Three tabs select index 2, the newest. With no tabs the index is -1, which leaves the
        // bar without a current tab.
        Carpeta->setCurrentIndex(int(hojas.size()) - 1);
    }
    connect(Carpeta, &QTabBar::currentChanged, this, ui::guarded([this] { MostrarConsulta(); }));
    // The last tab was chosen before the slot was connected, so the first showing has to be asked
    // for. Without it the live table would stay ranged on all the patient's dates.
    ui::guard([this] { MostrarConsulta(); });
    // The snapshots print whatever the lock flags say.
    if (ConsultaSoloLectura && !m_instantaneas)
        BotonImprimirHistorial->setEnabled(false);
}

THistorial::~THistorial() = default;

db::Table& THistorial::consultas() const
{
    return m_instantaneas ? *Datos->ConsultaP : *Datos->Consulta;
}

QStringList THistorial::nombre() const
{
    return nombrePaciente(m_paciente);
}

// An index outside the bar has no data and gives a null date; numeroHoja gives 0 in the same case.
QDate THistorial::fechaHoja(int hoja) const
{
    return Carpeta->tabData(hoja).toList().value(0).toDate();
}

int THistorial::numeroHoja(int hoja) const
{
    return Carpeta->tabData(hoja).toList().value(1).toInt();
}

// Runs before the patient and the tabs are known, so it may create controls but not show a
// consultation. BotonExportar is created over the snapshots alone and stays null otherwise.
void THistorial::construir()
{
    QVBoxLayout* raiz = crearRaizHistoria(*this, Panel);

    Carpeta = new QTabBar(this);
    Carpeta->setObjectName(QStringLiteral("Carpeta"));
    Carpeta->setExpanding(false);
    Carpeta->setUsesScrollButtons(true);
    Carpeta->setDocumentMode(true);
    if (!m_instantaneas) {
        ui::InformationMode::setDescription(Carpeta, kDescripcionCarpeta);
        // The filter is what lets eventFilter see clicks on the tabs before the bar does.
        Carpeta->installEventFilter(this);
    }
    raiz->addWidget(Carpeta);

    db::DataSource* fuente = m_instantaneas ? Datos->ConsultaPSource : Datos->ConsultaSource;
    auto* caja = new QWidget(this);
    caja->setObjectName(QStringLiteral("CajaHistorial"));
    QGridLayout* rejilla = crearCampos(
        caja, fuente, Disposicion::RotuloEncima,
        {{.control = {&Texto,
                      [fuente](QWidget* padre) {
                          return new ui::DBRichEdit(fuente, QStringLiteral("CONSULTA"), padre);
                      }},
          .nombre = "Texto",
          .descripcion =
              m_instantaneas ? QString() : QStringLiteral("Espacio reservado para editar el historial"),
          .vecinos = {.derecha = "BotonSalir"}}});
    rejilla->setContentsMargins(0, 0, 0, 0);
    // The editor is bound to a live table field, so this keeps typing in the window from changing
    // the consultation.
    Texto->setReadOnly(true);
    raiz->addWidget(caja, 1);

    if (m_instantaneas) {
        // The history of modifications has no information mode.
        raiz->addLayout(crearOrdenes({{&BotonImprimirHistorial,
                                       "BotonImprimirHistorial",
                                       "Imprimir Historial",
                                       Qt::Key_F3,
                                       {},
                                       [this] { BotonImprimirHistorialClick(); }},
                                      {&BotonExportar,
                                       "BotonExportar",
                                       "Exportar Historial",
                                       Qt::Key_F2,
                                       {},
                                       [this] { BotonExportarClick(); }},
                                      navegacion(Paso::Salir, {})},
                                     false));
    } else {
        raiz->addLayout(crearOrdenes(
            {{&BotonImprimirHistorial, "BotonImprimirHistorial", "Imprimir Historial", Qt::Key_F3,
              "Botón que imprime el historial activo en pantalla. La tecla de función asignada es F3",
              [this] { BotonImprimirHistorialClick(); }},
             navegacion(
                 Paso::Salir,
                 "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));
    }
    resize(760, 540);
}

// Looks the name up again, moves the table to the tab's consultation and only then builds the
// title, since the diagnosis is read from the current row.
void THistorial::MostrarConsulta()
{
    const QStringList nombre = nombrePaciente(m_paciente);
    const int hoja = Carpeta->currentIndex();
    // A patient without consultations has no tab: the panel shows just the name and the table is
    // not moved.
    if (hoja < 0 || hoja >= Carpeta->count()) {
        Panel->setText(nombre.join(QLatin1Char(' ')));
        return;
    }
    const QDate fecha = fechaHoja(hoja);
    if (m_instantaneas) {
        // The number goes with the date so that snapshots taken on one date can be told apart.
        situarInstantanea(*Datos, m_paciente, fecha, numeroHoja(hoja));
    } else {
        db::Table& consulta = *Datos->Consulta;
        consulta.setIndexName(QString());
        // Equal bounds leave just the rows of this patient on this date. The range set for the
        // previous tab is replaced, not narrowed further.
        consulta.SetRange({m_paciente, fecha}, {m_paciente, fecha});
        consulta.First();
    }
    Panel->setText(tituloHistorial(nombre.value(0), nombre.value(1),
                                   consultas().FieldByName(QStringLiteral("DIAGNOSTICO"))->AsString()));
}

// Prints from a separate cursor over the snapshots, and from the window's own table over the
// consultations. The inner block ends before MostrarConsulta is called, so the guards declared in
// it are already destroyed when the tab's range is set again.
void THistorial::BotonImprimirHistorialClick()
{
    ReclamoTabla empresas(*Datos->Empresas, formName());
    {
        const QStringList nombre = nombrePaciente(m_paciente);
        const QString titulo = QStringLiteral("Historial del paciente: ") + nombre.join(QLatin1Char(' '));
        report::Report informe;
        if (m_instantaneas) {
            // Every snapshot of the patient, walked by a cursor of the print's own: the editor
            // stays on the tab's snapshot.
            db::Table copias(consultas().database(), consultas().definition());
            copias.Open();
            copias.SetRange({m_paciente}, {m_paciente});
            prepararImpresionHistoria(informe, *Datos, plantillaHistorial(sinDatosEmpresa(*Datos)), titulo,
                                      &copias);
            informe.setDeviceType(QStringLiteral("Screen"));
            informe.print(this);
        } else {
            // The report walks the consultation; the editor stays on it.
            ReclamoTabla consulta(consultas(), formName());
            db::CursorState estado(consultas(), db::CursorState::KeepRow);
            prepararImpresionHistoria(informe, *Datos, plantillaHistorial(sinDatosEmpresa(*Datos)), titulo);
            informe.setDeviceType(QStringLiteral("Screen"));
            informe.print(this);
        }
    }
    MostrarConsulta();
}

bool THistorial::eventFilter(QObject* watched, QEvent* event)
{
    // While the information mode is on, a click on the tabs describes them instead of turning
    // the page.
    if (watched == Carpeta && ui::InformationMode::isOn() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonDblClick)) {
        // The press asks for the description; the release and the double click are swallowed
        // without asking again, so one click gives one description and the page does not turn.
        if (event->type() == QEvent::MouseButtonPress)
            ui::InformationMode::intercept(Carpeta);
        return true;
    }
    return TVentanaFicha::eventFilter(watched, event);
}

// The tests run from the specific to the general: an unreadable file ends here silently, a locked
// record ends once its notice has been given, and what is left reaches the default box.
void THistorial::ErrorAplicacion(const std::exception& error)
{
    if (dynamic_cast<const db::EFOpenError*>(&error))
        return;
    if (avisarRegistroBloqueado(error))
        return;
    ui::ApplicationErrors::showDefault(error);
}

THistorialP::THistorialP(QWidget* parent) : THistorial(parent, true) {}

THistorialP::~THistorialP() = default;

// Writes the document held by the editor, so the export covers the snapshot of the current tab,
// whereas printing covers all of the patient's.
void THistorial::BotonExportarClick()
{
    // The method is public, so it checks the mode itself and does not rely on the button being
    // absent.
    if (!m_instantaneas)
        return;
    const QString propuesto = nombre().join(QLatin1Char(' '));
    const QString fichero =
        ui::DialogRunner::saveFileName(this, QStringLiteral("Grabar"), propuesto, QStringLiteral("*.rtf"));
    // An empty name means the dialog was cancelled, and nothing is written.
    if (fichero.isEmpty())
        return;
    // RTF, as "Importar Historia" reads it; the file is replaced whole or left as it was.
    os::writeFileAtomically(fichero, ui::writeRtf(*Texto->document()));
}

} // namespace velmora
