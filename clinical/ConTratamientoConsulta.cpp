#include "clinical/ConTratamientoConsulta.h"

#include "clinical/CatalogoTratamientos.h"
#include "clinical/ConHistoriaActual.h"
#include "clinical/ConTratamiento.h"
#include "clinical/RegistrosConsulta.h"
#include "clinical/TratamientosConsulta.h"
#include "clinical/VisoresModificaciones.h"
#include "core/ConMain.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/ReclamoTabla.h"
#include "patients_agenda/BusquedaPacientes.h"
#include "platform/db/CursorState.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <vector>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("TratamientoConsulta");
const QString kFormatoFecha = QStringLiteral("dd/MM/yyyy");

// A line of a check list with the ORDEN of its scratch row.
QListWidgetItem* nuevaLinea(QListWidget* lista, const LineaLista& linea)
{
    auto* item = new QListWidgetItem(linea.texto, lista);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(linea.marcada ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, linea.orden);
    return item;
}

bool marcada(const QListWidgetItem* item)
{
    return item && item->checkState() == Qt::Checked;
}

} // namespace

TTratamientoConsulta::TTratamientoConsulta(QWidget* parent) : TTratamientoConsulta(parent, false) {}

TTratamientoConsulta::TTratamientoConsulta(QWidget* parent, bool instantanea)
    : TVentanaFicha(instantanea ? QStringLiteral("TratamientoConsultaP") : kFormulario, &TDatos::AuxLista,
                    parent),
      m_instantanea(instantanea)
{
    setObjectName(instantanea ? QStringLiteral("TTratamientoConsultaP")
                              : QStringLiteral("TTratamientoConsulta"));
    setWindowTitle(QStringLiteral(" Diagnóstico/Tratamientos del paciente "));
    // The snapshot's viewer leaves the consultation's own window closed.
    TratamientoConsultaAbierto = instantanea ? 0 : 1;
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });
    if (FicheroLog == QLatin1String("SI") && !instantanea)
        Datos->AnotarFicheroF(QStringLiteral("Tratamiento Consulta"), QStringLiteral("Abrir"));
    const std::vector<db::Table*> tablas = instantanea
                                               ? std::vector<db::Table*>{Datos->Pacientes,
                                                                         Datos->ConsultaP,
                                                                         Datos->Diagnosticos,
                                                                         Datos->Tratamientos,
                                                                         Datos->DiagnosticosPacientesP,
                                                                         Datos->TratamientosPacientesP,
                                                                         Datos->AuxLista,
                                                                         Datos->AuxLista2}
                                               : std::vector<db::Table*>{Datos->Pacientes,
                                                                         Datos->Consulta,
                                                                         Datos->Diagnosticos,
                                                                         Datos->Tratamientos,
                                                                         Datos->DiagnosticosPacientes,
                                                                         Datos->TratamientosPacientes,
                                                                         Datos->AuxLista,
                                                                         Datos->AuxLista2};
    for (db::Table* tabla : tablas)
        claimTable(*tabla);

    construir();

    const QString paciente = PacienteActual(*Datos);
    const QVariantList nombre =
        Datos->Pacientes
            ->Lookup(QStringLiteral("CODIGO_PACIENTE"), {paciente}, QStringLiteral("NOMBRE;APELLIDOS"))
            .toList();
    Panel->setText(nombre.value(0).toString() + QLatin1Char(' ') + nombre.value(1).toString() +
                   QStringLiteral(". ") + (instantanea ? FechaConsultaP : FechaConsultaActiva));

    if (instantanea) {
        // ConsultaP on the snapshot; its lists are read, never written.
        const QDate fecha = QDate::fromString(FechaConsultaP, kFormatoFecha);
        const QString numero = situarInstantanea(*Datos, paciente, fecha, AutoConsultaP)
                                   ? Datos->ConsultaPNUMERO_TRATAMIENTO->AsString()
                                   : QString();
        m_listas = std::make_unique<ListasTratamientoConsulta>(*Datos, numero, AutoConsultaP);
    } else {
        // Consulta on the consultation, as the daily consultation leaves it.
        db::Table& consulta = *Datos->Consulta;
        const QDate fecha = QDate::fromString(FechaConsultaActiva, kFormatoFecha);
        if (consulta.IsEmpty() || Datos->ConsultaCODIGO_PACIENTE->AsString() != paciente ||
            Datos->ConsultaFECHA->AsDate() != fecha) {
            consulta.setIndexName({});
            consulta.SetRange({paciente, fecha}, {paciente, fecha});
        }
        // Another user's closed consultation gets nothing written, not even its key. The lists
        // write only into this consultation, as it is stored when they write.
        m_listas = std::make_unique<ListasTratamientoConsulta>(
            *Datos, paciente, fecha, numeroTratamientoConsulta(*Datos, !ConsultaSoloLectura));
    }
    FilaTratamientoBuscado = -1;
    if (ConsultaSoloLectura && BotonNuevo)
        BotonNuevo->setEnabled(false);
    CargarListas();
}

TTratamientoConsulta::~TTratamientoConsulta()
{
    TratamientoConsultaAbierto = 0;
}

void TTratamientoConsulta::construir()
{
    QVBoxLayout* raiz = crearRaizHistoria(*this, Panel);

    GroupBox1 = new QGroupBox(QStringLiteral(" Diagnósticos "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    crearCampos(GroupBox1, nullptr, Disposicion::RotuloEncima,
                {{.control = {&Lista, [](QWidget* padre) { return new QListWidget(padre); }},
                  .nombre = "Lista",
                  .descripcion = QStringLiteral("Muestra todos los diagnósticos existentes en el programa. "
                                                "Seleccione el correspondiente. Para la creación de nuevos "
                                                "diagnósticos: menú Configurar - Opción \"Configurar "
                                                "Diagnósticos/Tratamientos\"."),
                  .vecinos = {.abajo = "Lista2"}}});
    raiz->addWidget(GroupBox1, 3);

    GroupBox2 = new QGroupBox(QStringLiteral(" Tratamientos  "), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    QGridLayout* rejilla = crearCampos(
        GroupBox2, nullptr, Disposicion::RotuloEncima,
        {{.control = {&Lista2, [](QWidget* padre) { return new QListWidget(padre); }},
          .nombre = "Lista2",
          .descripcion = "Muestra todos los tratamientos relacionados con el diagnóstico seleccionado en "
                         "la lista superior. Seleccione el correspondiente.",
          .vecinos = {.arriba = "Lista"}}});
    Progreso = new QProgressBar(GroupBox2);
    Progreso->setObjectName(QStringLiteral("Progreso"));
    Progreso->setTextVisible(false);
    Progreso->setMaximumHeight(8);
    rejilla->addWidget(Progreso, rejilla->rowCount(), 0);
    raiz->addWidget(GroupBox2, 2);

    const Orden buscar{
        &BotonBuscar,
        "BotonBuscar",
        "Buscar",
        Qt::Key_F2,
        "Botón que permite la búsqueda de diagnósticos/tratamientos por el nombre de éstos. La "
        "tecla de función asignada es F2",
        [this] { BotonBuscarClick(); }};
    const Orden salir = navegacion(
        Paso::Salir, "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC");
    if (m_instantanea) {
        // The snapshot's viewer only shows: no new treatment, no information mode.
        raiz->addLayout(crearOrdenes({buscar,
                                      {&BotonVerModificar,
                                       "BotonVerModificar",
                                       "Ver",
                                       Qt::Key_F5,
                                       {},
                                       [this] { BotonVerModificarClick(); }},
                                      salir},
                                     false));
    } else {
        raiz->addLayout(crearOrdenes(
            {buscar,
             {&BotonVerModificar, "BotonVerModificar", "Ver/Modificar", Qt::Key_F5,
              "Botón utilizado para ver o modificar el contenido de un tratamiento en un editor de texto. La "
              "tecla de "
              "función asignada es F5",
              [this] { BotonVerModificarClick(); }},
             {&BotonNuevo, "BotonNuevo", "Nuevo Tratamiento", Qt::Key_F4,
              "Botón utilizado para introducir el nombre de un nuevo tratamiento. La tecla de función "
              "asignada "
              "es F4",
              [this] { BotonNuevoClick(); }},
             salir}));
    }

    for (QListWidget* lista : {Lista, Lista2})
        lista->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(Lista, &QListWidget::currentRowChanged, this, [this] {
        if (!m_llenando)
            ui::guard([this] { ListaClick(); });
    });
    connect(Lista, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_llenando)
            ui::guard([&] { ListaClickCheck(Lista->row(item)); });
    });
    connect(Lista2, &QListWidget::currentRowChanged, this, [this] {
        if (!m_llenando)
            ui::guard([this] { Lista2Click(); });
    });
    connect(Lista2, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_llenando)
            ui::guard([&] { Lista2ClickCheck(Lista2->row(item)); });
    });
    // A click on a line with a checked treatment goes on to Ver/Modificar.
    for (QListWidget* lista : {Lista, Lista2})
        connect(lista, &QListWidget::itemClicked, this, [this] {
            if (BotonVerModificar->isEnabled())
                BotonVerModificar->setFocus();
        });
    resize(620, 560);
}

QString TTratamientoConsulta::numeroTratamiento() const
{
    return m_listas->numeroTratamiento();
}

int TTratamientoConsulta::ordenDiagnostico() const
{
    const QListWidgetItem* item = Lista->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TTratamientoConsulta::CargarListas()
{
    enSilencio([this] {
        Lista->clear();
        Lista2->clear();
        const QList<LineaLista> lineas = m_listas->cargar([this](int hechos, int total) {
            Progreso->setMaximum(total);
            Progreso->setValue(hechos);
        });
        for (const LineaLista& linea : lineas)
            nuevaLinea(Lista, linea);
        Progreso->setValue(0);
        if (Lista->count() > 0)
            Lista->setCurrentRow(0);
    });
    Lista->setFocus();
    BotonVerModificar->setEnabled(false);
    if (marcada(Lista->item(0)))
        MostrarTratamientos();
    // The daily consultation's "Espere unos instantes" has served its time.
    if (parentWidget())
        if (auto* espera = parentWidget()->findChild<QWidget*>(QStringLiteral("PanelEspera"),
                                                               Qt::FindDirectChildrenOnly))
            espera->hide();
}

void TTratamientoConsulta::MostrarTratamientos()
{
    mostrarTratamientos(FilaTratamientoBuscado, true);
}

void TTratamientoConsulta::mostrarTratamientos(int elegido, bool enfocar)
{
    int conMarca = -1;
    enSilencio([&] {
        Lista2->clear();
        const int orden = ordenDiagnostico();
        const QList<LineaLista> lineas = orden < 0 ? QList<LineaLista>() : m_listas->tratamientos(orden);
        int fila = -1;
        for (int n = 0; n < lineas.size(); ++n) {
            nuevaLinea(Lista2, lineas.at(n));
            if (lineas.at(n).marcada && conMarca < 0)
                conMarca = n;
            if (elegido >= 0 && lineas.at(n).orden == elegido)
                fila = n;
        }
        if (fila < 0)
            fila = conMarca >= 0 ? conMarca : 0;
        if (Lista2->count() > 0)
            Lista2->setCurrentRow(fila);
    });
    seguirTratamiento();
    if (enfocar && conMarca >= 0 && BotonVerModificar->isEnabled())
        BotonVerModificar->setFocus();
}

void TTratamientoConsulta::seguirTratamiento()
{
    BotonVerModificar->setEnabled(marcada(Lista2->currentItem()));
}

void TTratamientoConsulta::ListaClick()
{
    BotonVerModificar->setEnabled(false);
    const QListWidgetItem* item = Lista->currentItem();
    if (!item)
        return;
    const int orden = ordenDiagnostico();
    if (marcada(item)) {
        m_listas->marcarDiagnostico(orden, true);
        mostrarTratamientos(FilaTratamientoBuscado, false);
    } else {
        // Unchecking a diagnosis unchecks its treatments.
        m_listas->marcarDiagnostico(orden, false);
        Lista2->clear();
    }
}

bool TTratamientoConsulta::aceptarMarca(QListWidget* lista, int fila, quint8& modificados)
{
    QListWidgetItem* item = lista->item(fila);
    if (!item)
        return false;
    if (ConsultaSoloLectura || m_instantanea) {
        // Another user's closed consultation, or a snapshot: the click is undone.
        enSilencio([&] { item->setCheckState(marcada(item) ? Qt::Unchecked : Qt::Checked); });
        return false;
    }
    if (ConsultaCerradaPropia)
        modificados = 1;
    if (lista->currentRow() != fila)
        enSilencio([&] { lista->setCurrentRow(fila); });
    return true;
}

void TTratamientoConsulta::enSilencio(const std::function<void()>& cambio)
{
    const bool antes = m_llenando;
    m_llenando = true;
    const auto fin = qScopeGuard([&] { m_llenando = antes; });
    cambio();
}

void TTratamientoConsulta::ListaClickCheck(int fila)
{
    if (aceptarMarca(Lista, fila, DiagnosticosModificados))
        ListaClick();
}

void TTratamientoConsulta::Lista2Click()
{
    const QListWidgetItem* item = Lista2->currentItem();
    if (!item)
        return;
    m_listas->marcarTratamiento(ordenDiagnostico(), item->data(Qt::UserRole).toInt(), marcada(item));
    seguirTratamiento();
}

void TTratamientoConsulta::Lista2ClickCheck(int fila)
{
    if (aceptarMarca(Lista2, fila, TratamientosModificados))
        Lista2Click();
}

void TTratamientoConsulta::BotonVerModificarClick()
{
    const QListWidgetItem* item = Lista2->currentItem();
    if (!marcada(item))
        return;
    const int tratamiento = item->data(Qt::UserRole).toInt();
    if (!m_listas->situarTratamiento(ordenDiagnostico(), tratamiento))
        return;
    // A snapshot's text is shown read-only and does not print, whatever opened the viewer.
    const quint8 soloLectura = ConsultaSoloLectura;
    if (m_instantanea)
        ConsultaSoloLectura = 1;
    const auto devolver = qScopeGuard([soloLectura] { ConsultaSoloLectura = soloLectura; });
    ejecutarVentana(QStringLiteral("TTextoTratamientoModificado"), this);
    // The line shows the name the consultation gives the treatment now.
    mostrarTratamientos(tratamiento, false);
}

void TTratamientoConsulta::BotonNuevoClick()
{
    QListWidgetItem* item = Lista->currentItem();
    const int orden = ordenDiagnostico();
    const QString diagnostico = orden < 0 ? QString() : m_listas->diagnostico(orden);
    if (ConsultaSoloLectura || m_instantanea || !item || diagnostico.isEmpty())
        return;
    const bool yaMarcado = marcada(item);
    enSilencio([&] { item->setCheckState(Qt::Checked); });
    bool anadido = false;
    // The line goes back to how it was unless the treatment was added.
    const auto deshacer = qScopeGuard([&] {
        if (!anadido && !yaMarcado)
            enSilencio([&] { item->setCheckState(Qt::Unchecked); });
    });

    ReclamoTabla busquedas(*Datos->Busquedas, formName());
    ReclamoTabla contadores(*Datos->Contadores, formName());
    // The catalogue's cursor is shared with its own window: it gets its conditions back.
    db::Table& tratamientos = *Datos->Tratamientos;
    db::CursorState estado(tratamientos);
    tratamientos.setFiltered(false);
    tratamientos.setIndexName({});
    tratamientos.SetRange({diagnostico}, {diagnostico});

    AltaTratamiento alta(*Datos, diagnostico);
    NombreTratamientoAceptado = 0;
    ejecutarVentana(QStringLiteral("TNombretratamiento"), this);
    if (NombreTratamientoAceptado != 1) {
        alta.cancelar();
        return;
    }
    alta.aceptar();
    guardarBusqueda(*Datos, QStringLiteral("BUSCAR_TRATAMIENTO"), alta.numero());
    ejecutarVentana(QStringLiteral("TTextoTratamiento"), this);
    try {
        m_listas->anadirTratamiento(diagnostico, alta.numero());
    } catch (const std::exception& error) {
        // The consultation is gone or closed by another user: the treatment stays in the
        // catalogue, the consultation gets nothing, and the window has nothing left to store.
        if (!avisarConsultaCambiada(error))
            throw;
        m_consultaPerdida = true;
        close();
        return;
    }
    anadido = true;
    // The row stored for the consultation is a change to a consultation closed by its author, and
    // so is the diagnosis it checks.
    if (ConsultaCerradaPropia) {
        TratamientosModificados = 1;
        if (!yaMarcado)
            DiagnosticosModificados = 1;
    }
    m_listas->marcarDiagnostico(orden, true);
    mostrarTratamientos(ordenTratamientoEnLista(*Datos, diagnostico, alta.numero()), true);
}

void TTratamientoConsulta::BotonBuscarClick()
{
    db::Database& base = *Datos->Database1;
    if (!base.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1")
                         .arg(base.identifier(QStringLiteral("Diagnosticos"))))
             .isValid())
        return;
    BusquedaDesdeTratamientoConsulta = 1;
    const auto fin = qScopeGuard([] { BusquedaDesdeTratamientoConsulta = 0; });
    ejecutarVentana(QStringLiteral("TBusquedaDiagnosticosTratamientosConsulta"), this);
}

void TTratamientoConsulta::irADiagnostico(int orden, bool siempre)
{
    enSilencio([&] { Lista->setCurrentRow(orden); });
    if (siempre || marcada(Lista->item(orden))) {
        MostrarTratamientos();
    } else {
        Lista2->clear();
        BotonVerModificar->setEnabled(false);
    }
}

bool TTratamientoConsulta::FormKeyDown(QKeyEvent* event)
{
    if (TVentanaFicha::FormKeyDown(event))
        return true;
    // Enter on a checked diagnosis goes on to its treatments.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && Lista->hasFocus() &&
        marcada(Lista->currentItem())) {
        Lista2->setFocus();
        return true;
    }
    return false;
}

bool TTratamientoConsulta::FormCloseQuery()
{
    // Another user's closed consultation, and a snapshot, are only shown: nothing of them is written.
    if (ConsultaSoloLectura || m_instantanea || m_consultaPerdida)
        return true;
    try {
        m_listas->guardar();
    } catch (const std::exception& error) {
        // Gone, or closed by another user, since the window opened: said so, nothing stored, and
        // the window closes. Any other error (a row another workstation holds) keeps it open.
        if (!avisarConsultaCambiada(error))
            throw;
        m_consultaPerdida = true;
    }
    return true;
}

void TTratamientoConsulta::FormClose()
{
    TratamientoConsultaAbierto = 0;
    TVentanaFicha::FormClose();
    if (FicheroLog == QLatin1String("SI") && !m_instantanea)
        Datos->AnotarFicheroF(QStringLiteral("Tratamiento Consulta"), QStringLiteral("Cerrar"));
}

TTratamientoConsultaP::TTratamientoConsultaP(QWidget* parent) : TTratamientoConsulta(parent, true) {}

TTratamientoConsultaP::~TTratamientoConsultaP() = default;

void TTratamientoConsulta::ErrorAplicacion(const std::exception& error)
{
    if (avisarRegistroBloqueado(error))
        return;
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
