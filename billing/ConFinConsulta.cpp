/*
 * Runs the charge window of a consultation: its lines, their total and the receipt. The lines are
 * rows of CosteConsulta, and m_cobro finds them, adds and deletes them, totals them and makes the
 * charge, while the window calls other windows, shows messages and enables buttons. Two variants,
 * told apart by VentanaCobro, share this code. After an operation the handlers refresh the total
 * and the buttons, because the charge may have changed state. abrir() must claim the tables before
 * m_cobro is placed on the lines, and closing releases m_cobro.
 */
#include "billing/ConFinConsulta.h"

#include "billing/ComisionesCobro.h"
#include "billing/ReciboConsulta.h"
#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/ReclamoTabla.h"
#include "core/Usuarios.h"
#include "platform/db/CursorState.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/TDrawDBGrid.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace velmora {

namespace {

// A free function because the name is needed for the base class, which is constructed before
// m_ventana has a value.
QString nombreFormulario(VentanaCobro ventana)
{
    return ventana == VentanaCobro::Agenda ? QStringLiteral("FinConsulta2") : QStringLiteral("FinConsulta");
}

} // namespace

TFinConsulta::TFinConsulta(QWidget* parent) : TFinConsulta(VentanaCobro::ConsultaDiaria, parent) {}

TFinConsulta::TFinConsulta(VentanaCobro ventana, QWidget* parent)
    : ui::FormBase(nombreFormulario(ventana), parent), m_ventana(ventana), m_cobro(*Datos, ventana)
{
    setObjectName(ventana == VentanaCobro::Agenda ? QStringLiteral("TFinConsulta2")
                                                  : QStringLiteral("TFinConsulta"));
    construir();
    // Has to follow construir(): it writes into the labels, the grid and the buttons created
    // there.
    abrir();
}

TFinConsulta2::TFinConsulta2(QWidget* parent) : TFinConsulta(VentanaCobro::Agenda, parent) {}

void TFinConsulta::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(8, 8, 8, 8);
    raiz->setSpacing(6);

    GroupBox1 = new QGroupBox(QStringLiteral(" Paciente "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* datosPaciente = new QGridLayout(GroupBox1);
    // Makes the sunken labels that show a value; they are filled later by mostrarPaciente().
    const auto valor = [this](const QString& nombre) {
        auto* etiqueta = new QLabel(GroupBox1);
        etiqueta->setObjectName(nombre);
        etiqueta->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        etiqueta->setMinimumWidth(120);
        return etiqueta;
    };
    CampoNombre = valor(QStringLiteral("CampoNombre"));
    CampoApellidos = valor(QStringLiteral("CampoApellidos"));
    CampoCompania = valor(QStringLiteral("CampoCompania"));
    CampoFecha = valor(QStringLiteral("CampoFecha"));
    EtiquetaCompania = new QLabel(QStringLiteral("Compañía"), GroupBox1);
    EtiquetaCompania->setObjectName(QStringLiteral("EtiquetaCompania"));
    datosPaciente->addWidget(new QLabel(QStringLiteral("Nombre"), GroupBox1), 0, 0);
    datosPaciente->addWidget(CampoNombre, 0, 1);
    datosPaciente->addWidget(new QLabel(QStringLiteral("Apellidos"), GroupBox1), 0, 2);
    datosPaciente->addWidget(CampoApellidos, 0, 3);
    datosPaciente->addWidget(EtiquetaCompania, 1, 0);
    datosPaciente->addWidget(CampoCompania, 1, 1);
    datosPaciente->addWidget(new QLabel(QStringLiteral("Fecha"), GroupBox1), 1, 2);
    datosPaciente->addWidget(CampoFecha, 1, 3);
    datosPaciente->setColumnStretch(3, 1);
    raiz->addWidget(GroupBox1);

    DBGrid1 = new ui::TDrawDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({
        ui::GridColumn{QStringLiteral("DESCRIPCION"), QStringLiteral("Concepto de Facturación"), {}, 360},
        ui::GridColumn{QStringLiteral("PRECIO"), QStringLiteral("Euros"), {}, 110},
    });
    DBGrid1->setEditing(false);
    DBGrid1->setRowSelect(true);
    DBGrid1->setAlwaysShowSelection(true);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    raiz->addWidget(DBGrid1, 1);

    auto* pie = new QHBoxLayout;
    XXX = new QLabel(QStringLiteral("XXX"), this);
    XXX->setObjectName(QStringLiteral("XXX"));
    QFont negrita = XXX->font();
    negrita.setBold(true);
    XXX->setFont(negrita);
    // This label starts hidden, and whether it is visible is the only record of a mode switched
    // with Alt+Insert. The state is passed to the receipt in BotonImprimirClick(), and while the
    // label is visible FormCloseQuery() refuses to close the window.
    XXX->hide();
    pie->addWidget(XXX);
    pie->addStretch();
    Label6 = new QLabel(m_ventana == VentanaCobro::Agenda ? QStringLiteral(" Total Euros: ")
                                                          : QStringLiteral(" Total Euros:  "),
                        this);
    Label6->setObjectName(QStringLiteral("Label6"));
    CampoPesetas = new QLabel(this);
    CampoPesetas->setObjectName(QStringLiteral("CampoPesetas"));
    CampoPesetas->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    CampoPesetas->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CampoPesetas->setMinimumWidth(130);
    CampoPesetas->setFont(negrita);
    pie->addWidget(Label6);
    pie->addWidget(CampoPesetas);
    raiz->addLayout(pie);

    auto* botones = new QHBoxLayout;
    botones->setSpacing(8);
    const auto boton = [&](const QString& nombre, const QString& titulo, Qt::Key tecla) {
        return ui::addFunctionKeyButton(this, botones, nombre, titulo, QKeySequence(tecla));
    };
    BotonNuevo = boton(QStringLiteral("BotonNuevo"), QStringLiteral("Añadir Concepto"), Qt::Key_F2);
    BotonModificarPrueba =
        boton(QStringLiteral("BotonModificarPrueba"), QStringLiteral("Modif. Concepto"), Qt::Key_F4);
    BotonProxConsulta =
        boton(QStringLiteral("BotonProxConsulta"), QStringLiteral("Próxima Cita"), Qt::Key_F5);
    BotonImprimir = boton(QStringLiteral("BotonImprimir"), QStringLiteral("Cobro"), Qt::Key_F3);
    botones->addStretch();
    BotonSalir = boton(QStringLiteral("BotonSalir"), QStringLiteral("Salir"), Qt::Key_Escape);
    raiz->addLayout(botones);

    const auto al = [this](QAbstractButton* b, void (TFinConsulta::*accion)()) {
        connect(b, &QAbstractButton::clicked, this, ui::guarded([this, accion] { (this->*accion)(); }));
    };
    al(BotonNuevo, &TFinConsulta::BotonNuevoClick);
    al(BotonModificarPrueba, &TFinConsulta::BotonModificarPruebaClick);
    al(BotonProxConsulta, &TFinConsulta::BotonProxConsultaClick);
    al(BotonImprimir, &TFinConsulta::BotonImprimirClick);
    al(BotonSalir, &TFinConsulta::BotonSalirClick);
    resize(620, 420);
}

void TFinConsulta::abrir()
{
    // NumeroDecimales is a global shared with other code, so it is set at each opening, before the
    // first total is shown.
    NumeroDecimales = activo(TresDecimales) ? 3 : 2;
    if (activo(ModoCertificados))
        EtiquetaCompania->setText(QStringLiteral("Tarifa"));

    for (db::Table* tabla : {Datos->Consulta, Datos->Busquedas, Datos->Pruebas, Datos->TarifasCompanias,
                             Datos->CosteConsulta, Datos->ComisionesDoctores})
        claimTable(*tabla);
    // The commission agents' table is claimed only in the mode that uses it.
    if (modoComisionistas())
        claimTable(*Datos->ComisionesConsulta);

    // Looks up the company of the current patient, because mostrarPaciente() takes the company
    // name from the row where this cursor stands.
    db::Table& companias = *Datos->Companias;
    if (companias.Active())
        companias.FindKey({Datos->PacientesCOMPANIA->Value()});

    const QString doctor = CobroConsulta::doctorDelCobro(*Datos, m_ventana);
    // Only the daily-consultation variant can be read-only; the one opened from the agenda ignores
    // ConsultaSoloLectura.
    m_soloLectura = m_ventana == VentanaCobro::ConsultaDiaria && ConsultaSoloLectura != 0;
    // A consultation closed by another user shows the lines of its author.
    m_cobro.situar(m_soloLectura ? Datos->ConsultaUSUARIO->AsString() : doctor);
    // The title names the doctor of the charge even in read-only mode, where the lines shown are
    // those of the consultation's author.
    setWindowTitle(QStringLiteral(" Cobro de la Consulta") + QStringLiteral(" [") + doctor +
                   QStringLiteral("] "));

    // The grid is connected after situar(), so the lines it first shows are already those of this
    // charge.
    DBGrid1->setDataSource(Datos->CosteConsultaSource);
    mostrarPaciente();
    ponerBotones();
    CalcularTotal();
}

// Chooses between two ways of handling commissions. When it is false, each line adds or takes back
// its own commission as it is stored or deleted. When it is true, the lines leave commissions
// alone and the agents are chosen after "Cobro".
bool TFinConsulta::modoComisionistas() const
{
    return activo(ModoComisiones);
}

void TFinConsulta::mostrarPaciente()
{
    CampoNombre->setText(Datos->PacientesNOMBRE->AsString());
    CampoApellidos->setText(Datos->PacientesAPELLIDOS->AsString());
    // Reads the name only from an open table; with Companias closed the label stays blank. The
    // date below comes from a charge line, so it is blank while there are none.
    CampoCompania->setText(Datos->Companias->Active() ? Datos->CompaniasNOMBRE->AsString() : QString());
    CampoFecha->setText(m_cobro.hayLineas()
                            ? Datos->CosteConsultaFECHA->AsDate().toString(QStringLiteral("dd/MM/yyyy"))
                            : QString());
}

// Derives the buttons from the stored state of the charge. Open without lines, only "Añadir
// Concepto" of these three works; open with lines, all three; already charged, only "Cobro", which
// prints the receipt again. In read-only mode all three are off. "Próxima Cita" and "Salir" do not
// depend on the charge.
void TFinConsulta::ponerBotones()
{
    const bool lineas = m_cobro.hayLineas();
    const bool abierta = !m_cobro.cobrada();
    BotonNuevo->setEnabled(!m_soloLectura && abierta);
    BotonModificarPrueba->setEnabled(!m_soloLectura && lineas && abierta);
    BotonImprimir->setEnabled(!m_soloLectura && lineas);
}

void TFinConsulta::CalcularTotal()
{
    CampoPesetas->setText(m_cobro.textoTotal());
    // The patient labels are refreshed with the total because the date shown depends on there
    // being a line: it appears with the first one and goes with the last.
    mostrarPaciente();
}

void TFinConsulta::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    CalcularTotal();
}

void TFinConsulta::BotonNuevoClick()
{
    // A concept needs a company and a tariff to get its price, so without them the matching
    // message is shown and the search is not opened.
    switch (m_cobro.comprobarAlta()) {
    case CobroConsulta::Alta::SinCompanias:
        MensajeInformacion->PonerMensaje(91);
        MensajeInformacion->ShowModal();
        return;
    case CobroConsulta::Alta::SinTarifas:
        MensajeInformacion->PonerMensaje(119);
        MensajeInformacion->ShowModal();
        return;
    case CobroConsulta::Alta::Posible:
        break;
    }
    // Cleared before the search because it is a global: a value left by an earlier search would be
    // taken as a choice made now.
    ConceptoElegido = 0;
    if (ejecutarVentana(QStringLiteral("TBusquedaPruebas"), this, BotonNuevo->text()) < 0)
        return;
    // Both tests are needed: the flag tells that a concept was chosen, and the field must hold its
    // code before it is read as an integer. If the person left without choosing, nothing is stored
    // and only the display is refreshed.
    if (ConceptoElegido && !Datos->BusquedasBUSCAR_PRUEBA->IsNull()) {
        // The line and its commission are stored together, and only while the charge is open as
        // stored: another workstation may have charged the consultation since this one read it.
        try {
            m_cobro.anadirLinea(Datos->BusquedasBUSCAR_PRUEBA->AsInteger(), [this] {
                if (!modoComisionistas())
                    sumarComision(*Datos);
            });
        } catch (const ConsultaYaCobrada& cobrada) {
            mostrarCobrada(cobrada.message());
            return;
        }
    }
    CalcularTotal();
    ponerBotones();
}

void TFinConsulta::BotonModificarPruebaClick()
{
    if (!m_cobro.hayLineas())
        return;
    // The key of the line is kept before the other window opens, so the commission is worked out
    // for this same line wherever the cursor stands afterwards.
    const ClaveLineaCobro linea = ClaveLineaCobro::actual(*Datos);
    // "Aceptar" stores the line with its commission given back and worked out again, or tells why
    // it cannot; after any other way out the commission is worked out again from the percentage
    // in force now, unless the charge was made meanwhile.
    const int resultado =
        ejecutarVentana(QStringLiteral("TModificarCosteConsulta"), this, BotonModificarPrueba->text());
    if (resultado < 0)
        return;
    // Skipped after "Aceptar", where the window already dealt with the commission, and in the
    // agents' mode, where lines carry none.
    if (resultado != QDialog::Accepted && !modoComisionistas())
        CobroConsulta::recalcularComision(*Datos, linea);
    CalcularTotal();
    ponerBotones();
}

void TFinConsulta::BotonProxConsultaClick()
{
    ejecutarVentana(QStringLiteral("TProximaConsulta"), this, BotonProxConsulta->text());
}

void TFinConsulta::BorrarLinea()
{
    // Checked here because deletion comes from the keyboard and has no button that ponerBotones()
    // could disable.
    if (m_soloLectura || !m_cobro.hayLineas())
        return;
    // A line of a charge that has its invoice number is part of a receipt and a cash-book entry:
    // deleting it would leave the charge open again and a second "Cobro" would number and book
    // it twice. The line is tested as stored, under its lock: another workstation may have
    // charged it since this window read it.
    try {
        // The callback undoes what sumarComision() did when the line was added. borrarLinea() runs
        // it as part of the deletion, so the line and its commission go together.
        m_cobro.borrarLinea([this] {
            if (!modoComisionistas())
                restarComision(*Datos);
        });
    } catch (const ConsultaYaCobrada& cobrada) {
        mostrarCobrada(QStringLiteral("No es posible borrar el concepto: la consulta ya está cobrada con la "
                                      "factura Nº %1.")
                           .arg(cobrada.numero()));
        return;
    } catch (const db::EDBEngineError& error) {
        // A line another workstation deleted first: the window shows the lines as stored.
        if (db::isRecordDeleted(error)) {
            CalcularTotal();
            ponerBotones();
        }
        // The error is passed on in both cases; the refresh above only makes the window correct
        // before the person reads it.
        throw;
    }
    CalcularTotal();
    ponerBotones();
}

void TFinConsulta::mostrarCobrada(const QString& texto)
{
    // The buttons and the total are updated before the message, so the window behind it already
    // shows the charge as made.
    ponerBotones();
    CalcularTotal();
    ui::DialogRunner::message(QMessageBox::Information, this, windowTitle(), texto);
}

void TFinConsulta::BotonImprimirClick()
{
    if (m_soloLectura || !m_cobro.hayLineas())
        return;
    db::Table& pacientes = *Datos->Pacientes;
    // Taken before the index is changed on the next line; in the opposite order it would hold the
    // changed index.
    const db::CursorState estadoPacientes(pacientes);
    pacientes.setIndexName(QString());
    // The tables "Cobro" reads while it numbers and prints.
    ReclamoTabla empresas(*Datos->Empresas, formName());
    // These claims are local objects, so they last until the method ends, whether it returns early
    // or throws. The inner block ends sooner, which means usuarios is gone before the claims are.
    ReclamoTabla contadores(*Datos->Contadores, formName());
    ReclamoTabla provincias(*Datos->Provincias, formName());
    ReclamoTabla permisos(*Datos->Permisos, formName());
    {
        // The receipt names the consultation's author, who may be any user; without an author
        // (an open consultation) it names the doctor of the charge.
        UsuariosSinFiltro usuarios(*Datos);
        db::Table& doctores = *Datos->Doctores;
        if (!doctores.Locate(QStringLiteral("DOCTOR"), {Datos->ConsultaUSUARIO->AsString()}))
            doctores.Locate(QStringLiteral("DOCTOR"), {m_cobro.doctor()});
        if (Datos->Empresas->Active())
            Datos->Empresas->First();

        report::Report recibo;
        // The visibility of XXX is read now, so pressing Alt+Insert after this point does not
        // affect the receipt being prepared.
        prepararRecibo(recibo, *Datos, m_ventana, XXX->isVisible());
        std::unique_ptr<report::RenderedDocument> paginas;
        try {
            // Makes the charge and lays out the receipt in one call, but does not print. If
            // another workstation charged first, the exception leads to the message and nothing is
            // printed here.
            paginas = m_cobro.cobrar(recibo);
        } catch (const ConsultaYaCobrada& cobrada) {
            mostrarCobrada(cobrada.message());
            return;
        } catch (...) {
            // A receipt that could not be laid out follows a charge already made: the buttons
            // show it before the error is told, and "Cobro" prints it again.
            ponerBotones();
            CalcularTotal();
            throw;
        }
        ponerBotones();
        CalcularTotal();
        // Printing waits until the charge is made and the window shows it, so trouble with the
        // printer does not undo the charge. A null result means there are no pages to print.
        if (paginas)
            recibo.printRendered(*paginas, this);
        // The agents are chosen inside this block, while usuarios still exists.
        if (modoComisionistas())
            seleccionarComisionistas(this);
    }
}

void TFinConsulta::BotonSalirClick()
{
    close();
}

bool TFinConsulta::FormKeyDown(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modificadores = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Insert && modificadores == Qt::AltModifier) {
        // Shows or hides the label, which is what switches its mode on and off.
        XXX->setVisible(!XXX->isVisible());
        return true;
    }
    if (event->key() == Qt::Key_Delete && modificadores == Qt::ControlModifier && focusWidget() == DBGrid1) {
        // The wrapper is called at once because this path does not come from a button connection,
        // which would have brought its own ui::guarded.
        ui::guarded([this] { BorrarLinea(); })();
        return true;
    }
    return false;
}

bool TFinConsulta::FormCloseQuery()
{
    // A charge left without lines gives back what the consultation earned, unless another charge
    // of the consultation was made: its earnings stand.
    const QString paciente = Datos->ConsultaCODIGO_PACIENTE->AsString();
    const QDate fecha = Datos->ConsultaFECHA->AsDate();
    // The earnings are annulled only if the agents' mode is on, this charge has no lines and no
    // charge of the same patient and date was made. If one of these fails, nothing is touched.
    if (modoComisionistas() && !m_cobro.hayLineas() && !consultaCobrada(*Datos, paciente, fecha)) {
        UsuariosSinFiltro usuarios(*Datos);
        anularComisionistas(*Datos, paciente, fecha);
    }
    // The window stays open until the person hides the label with Alt+Insert, so the mode cannot
    // be left on by closing.
    if (XXX->isVisible()) {
        MensajeInformacion->PonerMensaje(111);
        MensajeInformacion->ShowModal();
        return false;
    }
    // A next visit fixed meanwhile is written when the patient's row is still being edited.
    db::Table& pacientes = *Datos->Pacientes;
    if (editando(pacientes))
        pacientes.Post();
    return true;
}

void TFinConsulta::FormClose()
{
    // Released here and not in FormCloseQuery(), which still asks m_cobro about its lines and may
    // refuse the close.
    m_cobro.liberar();
}

} // namespace velmora
