/*
 * Edits the history text of the active consultation, or shows a stored snapshot of it without
 * letting it change. The origin given to the constructor picks the table and the data source, and
 * decides together with ConsultaSoloLectura whether the window is read-only. While it is editable,
 * a hook on the table's AfterEdit checks that nobody else has closed the consultation; the
 * resulting exception reaches the handler installed by the constructor, which turns the window
 * read-only. Text can also come from an RTF file, either imported by hand or captured on opening,
 * and printing first stores what is pending.
 */
#include "clinical/ConHistoriaActual.h"

#include "clinical/HistoriaClinica.h"
#include "clinical/RegistrosConsulta.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/ReclamoTabla.h"
#include "core/ReglasDatos.h"
#include "platform/db/CursorState.h"
#include "platform/db/Table.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/ProgramFolder.h"
#include "platform/report/Report.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/Rtf.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Names the window to its base class and is also the name under which printing claims its tables.
const QString kFormulario = QStringLiteral("HistoriaActual");

// The patient in hand as the window names it.
struct DatosPaciente
{
    QString nombre;
    QString apellidos;
    QDate nacimiento;
};

DatosPaciente datosPaciente()
{
    // The values come back in the order of the field names, so the indexes below must follow that
    // list. If the result holds no values, value() yields empty names and an invalid date instead
    // of failing.
    const QVariant fila =
        Datos->Pacientes->Lookup(QStringLiteral("CODIGO_PACIENTE"), {PacienteActual(*Datos)},
                                 QStringLiteral("NOMBRE;APELLIDOS;FECHA_NACIMIENTO"));
    const QVariantList valores = fila.toList();
    return {valores.value(0).toString(), valores.value(1).toString(), valores.value(2).toDate()};
}

} // namespace

// Gives the window its outer layout with the bold title label on top and hands the label back
// through titulo. Both belong to the window; the caller adds its own content below and sets the
// text.
QVBoxLayout* crearRaizHistoria(QWidget& ventana, QLabel*& titulo)
{
    auto* raiz = new QVBoxLayout(&ventana);
    raiz->setContentsMargins(8, 6, 8, 8);
    raiz->setSpacing(4);
    titulo = new QLabel(&ventana);
    titulo->setObjectName(QStringLiteral("Panel"));
    titulo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont negrita = titulo->font();
    negrita.setBold(true);
    titulo->setFont(negrita);
    raiz->addWidget(titulo);
    return raiz;
}

// The table is chosen from the parameter because the base class is built before m_origen has a
// value. The later order matters too: construir() creates the controls that soloLectura()
// disables, and capturar() reads the state that soloLectura() leaves.
THistoriaActual::THistoriaActual(QWidget* parent, Origen origen)
    : TVentanaFicha(kFormulario, origen == Origen::Instantanea ? &TDatos::ConsultaP : &TDatos::Consulta,
                    parent),
      m_origen(origen)
{
    const bool instantanea = origen == Origen::Instantanea;
    setObjectName(QStringLiteral("THistoriaActual"));
    setWindowTitle(QStringLiteral(" Historia actual del paciente "));
    if (FicheroLog == QLatin1String("SI"))
        Datos->AnotarFicheroF(QStringLiteral("Historia Actual"), QStringLiteral("Abrir"));
    installExceptionHandler([this](const std::exception& error, QWidget*) {
        if (dynamic_cast<const ConsultaCerradaPorOtro*>(&error)) {
            // The edit found the consultation closed by another user: from now on it is only shown.
            avisarConsultaCambiada(error);
            soloLectura();
            return;
        }
        ErrorAplicacion(error);
    });
    claimTable(*Datos->Pacientes);
    claimTable(tabla());

    construir();

    const DatosPaciente paciente = datosPaciente();
    const bool notas = activo(ModoNotasAgenda);
    Panel->setText(tituloHistoriaActual(paciente.nombre, paciente.apellidos,
                                        instantanea ? FechaConsultaP : FechaConsultaActiva,
                                        paciente.nacimiento, notas));
    // In this mode a missing birth date only brings up message 129; the window still opens.
    if (notas && !paciente.nacimiento.isValid()) {
        MensajeInformacion->PonerMensaje(129);
        MensajeInformacion->ShowModal();
    }

    // A read-only window takes no typing, so it leaves the table's AfterEdit alone.
    if (ConsultaSoloLectura || instantanea)
        soloLectura(); // closed by another user, or a snapshot
    else
        vigilarCierreAjeno();
    connect(Texto, &ui::DBRichEdit::changed, this, [this] { TextoChange(); });
    // Guarded so that a capture file that cannot be read does not stop the window from being
    // built.
    ui::guard([this] { capturar(); });
}

THistoriaActual::~THistoriaActual()
{
    // m_vigilada is set only when the hook was installed, so a window that opened read-only
    // restores nothing. The earlier handler is put back as it was saved, so hooks laid one over
    // another must be undone in reverse order.
    if (m_vigilada)
        m_vigilada->AfterEdit = m_afterEditAnterior;
}

void THistoriaActual::soloLectura()
{
    // Shown only: the editor over the bar's place, nothing to import or print.
    Panel2->setEnabled(false);
    Panel2->hide();
    Texto->setReadOnly(true);
    BotonImportar->setEnabled(false);
    // This button's state is also what capturar() takes as the sign that the history may be
    // changed.
    BotonImprimirHistoria->setEnabled(false);
}

void THistoriaActual::vigilarCierreAjeno()
{
    // Another user may close the consultation while the window is open: the first change reads
    // the row again under its lock, and a consultation closed by someone else takes no typing.
    db::Table& consulta = tabla();
    // Patient and date are copied now, so the hook keeps guarding the consultation this window
    // opened even if the current patient or the active date changes. The date is text with the day
    // first: "05/03/2024" is 5 March.
    const QString paciente = PacienteActual(*Datos);
    const QDate fecha = QDate::fromString(FechaConsultaActiva, QStringLiteral("dd/MM/yyyy"));
    m_vigilada = &consulta;
    m_afterEditAnterior = consulta.AfterEdit;
    consulta.AfterEdit = [anterior = m_afterEditAnterior, paciente, fecha](db::Table& t) {
        // The handler found on the table still runs, and runs first, so hooking in here does not
        // switch off its work.
        if (anterior)
            anterior(t);
        // The table is shared, so an edit of a row with another patient or date passes unchecked.
        // For the row of this window exigirModificable throws when someone else has closed the
        // consultation, which breaks off the change.
        if (Datos->ConsultaCODIGO_PACIENTE->AsString() == paciente && Datos->ConsultaFECHA->AsDate() == fecha)
            RegistrosConsulta(*Datos).exigirModificable(Datos->ConsultaUSUARIO->AsString());
    };
}

void THistoriaActual::construir()
{
    QVBoxLayout* raiz = crearRaizHistoria(*this, Panel);

    auto* caja = new QWidget(this);
    caja->setObjectName(QStringLiteral("CajaHistoria"));
    db::DataSource* fuente = m_origen == Origen::Instantanea ? Datos->ConsultaPSource : Datos->ConsultaSource;
    QGridLayout* rejilla =
        crearCampos(caja, fuente, Disposicion::RotuloEncima,
                    {{.control = {&Texto,
                                  [fuente](QWidget* padre) {
                                      return new ui::DBRichEdit(fuente, QStringLiteral("CONSULTA"), padre);
                                  }},
                      .nombre = "Texto",
                      .celda = {0, 0},
                      .descripcion = "Espacio reservado para editar el historial",
                      .vecinos = {.derecha = "BotonSalir"}}});
    rejilla->setContentsMargins(0, 0, 0, 0);
    // The bar works on the editor, so it can be created only after crearCampos has filled Texto.
    Panel2 = new ui::RichTextToolbar(Texto, caja);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // The bar takes the label's row above the editor.
    rejilla->addWidget(Panel2, 0, 0);
    // Only the editor's row stretches, so extra height goes to the text and not to the bar.
    rejilla->setRowStretch(1, 1);
    raiz->addWidget(caja, 1);

    raiz->addLayout(crearOrdenes(
        {{&BotonImportar, "BotonImportar", "Importar Historia", Qt::Key_F4,
          "Botón utilizado para importar un historial ya realizado o una plantilla(documento.rtf) sobre la "
          "que "
          "realizar el historial. La tecla de función asignada es F4",
          [this] { BotonImportarClick(); }},
         {&BotonImprimirHistoria, "BotonImprimirHistoria", "Imprimir Historia", Qt::Key_F3,
          "Botón que imprime la historia actual activa en pantalla. La tecla de función asignada es F3",
          [this] { BotonImprimirHistoriaClick(); }},
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));
    resize(760, 540);
}

void THistoriaActual::TextoChange()
{
    // A change the person made to a consultation he closed himself is copied to the history of
    // modifications once the window closes.
    if (ConsultaCerradaPropia && Texto->isModified())
        HistoriaModificada = 1;
}

// Replaces the whole text, not just the selection. The result tells BotonImportarClick whether to
// go on to its question.
bool THistoriaActual::cargar(const QString& fichero)
{
    return Texto->replaceContent(ui::richTextFromFile(fichero));
}

void THistoriaActual::capturar()
{
    // Read-only windows arrive here with the print button disabled, so capturarAlAbrir learns that
    // their text must stay as it is. It also gets the present text of the consultation to decide
    // by.
    const bool editable = BotonImprimirHistoria->isEnabled();
    if (!capturarAlAbrir(editable, Datos->ConsultaCONSULTA->AsString()))
        return;
    cargar(ficheroCaptura());
}

void THistoriaActual::BotonImportarClick()
{
    // While a file is captured into every new history, there is nothing to import.
    if (!ficheroCaptura().isEmpty())
        return;
    QString fichero = ui::DialogRunner::openFileName(this, QStringLiteral("Abrir"), os::programFolder(),
                                                     QStringLiteral("*.rtf"));
    if (fichero.isEmpty())
        return;
    // A name typed without an extension gets one unless that very file exists: "plantilla" becomes
    // "plantilla.rtf", while "plantilla.doc" is left alone.
    if (QFileInfo(fichero).suffix().isEmpty() && !QFileInfo::exists(fichero))
        fichero += QStringLiteral(".rtf");
    if (!cargar(fichero))
        return;
    MensajePregunta->PonerMensaje(39);
    MensajePregunta->ShowModal();
    // Asked only after the import has worked. Answer 1 makes the file the one captured from now
    // on, and its absolute path keeps it findable whatever the working folder is.
    if (RespuestaMensaje == 1)
        capturarSiempre(os::programFolder(), QFileInfo(fichero).absoluteFilePath());
}

void THistoriaActual::BotonImprimirHistoriaClick()
{
    // The history is printed as it is on the screen: what was typed is stored first.
    if (!ui::commitFocusedEdit(this))
        return;
    guardarPendiente();
    ReclamoTabla empresas(*Datos->Empresas, kFormulario);
    ReclamoTabla consulta(*Datos->Consulta, kFormulario);
    // Taken before the index and range change, so that the cursor's state can be put back at the
    // end. Locals are destroyed in reverse order, so this happens while both claims are still
    // held.
    db::CursorState estado(*Datos->Consulta, db::CursorState::KeepRow);
    const QDate fecha = QDate::fromString(FechaConsultaActiva, QStringLiteral("dd/MM/yyyy"));
    const QString paciente = PacienteActual(*Datos);
    Datos->Consulta->setIndexName(QString());
    // Equal lower and upper bounds narrow the table to this patient's consultation of that date.
    // The index is set first because a range applies to the fields of the index in use.
    Datos->Consulta->SetRange({paciente, fecha}, {paciente, fecha});
    const DatosPaciente datos = datosPaciente();
    report::Report informe;
    prepararImpresionHistoria(informe, *Datos, plantillaHistoriaActual(sinDatosEmpresa(*Datos)),
                              QStringLiteral("Historia Actual del paciente: ") + datos.nombre +
                                  QLatin1Char(' ') + datos.apellidos);
    informe.setDeviceType(QStringLiteral("Screen"));
    informe.print(this);
}

void THistoriaActual::FormClose()
{
    // Only a change is stored: a history read and closed is left as it was.
    TVentanaFicha::FormClose();
    // Noted after the base class has closed, so an exception while storing leaves no closing
    // entry.
    if (FicheroLog == QLatin1String("SI"))
        Datos->AnotarFicheroF(QStringLiteral("Historia Actual"), QStringLiteral("Cerrar"));
}

// The tests run from the particular to the general: message 17 for a file that cannot be opened,
// 18 for one that cannot be written, then a record locked elsewhere, and the default box for the
// rest. The constructor's handler deals with ConsultaCerradaPorOtro before calling this.
void THistoriaActual::ErrorAplicacion(const std::exception& error)
{
    if (dynamic_cast<const db::EFOpenError*>(&error)) {
        MensajeInformacion->PonerMensaje(17);
        MensajeInformacion->ShowModal();
        return;
    }
    if (dynamic_cast<const os::EWriteError*>(&error)) {
        MensajeInformacion->PonerMensaje(18);
        MensajeInformacion->ShowModal();
        return;
    }
    if (avisarRegistroBloqueado(error))
        return;
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
