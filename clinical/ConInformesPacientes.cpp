#include "clinical/ConInformesPacientes.h"

#include "clinical/ConInformePaciente.h"
#include "clinical/Informes.h"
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

const QString kBuscarInforme = QStringLiteral("BUSCAR_INFORME");

} // namespace

TInformesPacientes::TInformesPacientes(QWidget* parent)
    : TVentanaFicha(QStringLiteral("InformesPacientes"), &TDatos::InformesPacientes, parent)
{
    setObjectName(QStringLiteral("TInformesPacientes"));
    setWindowTitle(QStringLiteral(" Informes del paciente "));
    // The daily consultation holds these while the window is open; opened alone, it holds them.
    for (db::Table* tabla : {Datos->Pacientes, Datos->Informes, Datos->InformesPacientes, Datos->Contadores,
                             Datos->Busquedas, Datos->InformesAux})
        claimTable(*tabla);
    if (FicheroLog == QLatin1String("SI"))
        Datos->AnotarFicheroF(QStringLiteral("Informes Pacientes"), QStringLiteral("Abrir"));

    auto* raiz = new QVBoxLayout(this);
    Panel = new QLabel(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont negrita = Panel->font();
    negrita.setBold(true);
    Panel->setFont(negrita);
    raiz->addWidget(Panel);

    auto* cajaInformes = new QGroupBox(QStringLiteral(" Lista de informes seleccionados "), this);
    cajaInformes->setObjectName(QStringLiteral("CajaInformes"));
    crearCampos(cajaInformes, nullptr, Disposicion::RotuloEncima,
                {{.control = {&ListaInformes, [](QWidget* padre) { return new QListWidget(padre); }},
                  .nombre = "ListaInformes",
                  .descripcion = "Lista donde se muestran todos los informes realizados al paciente.",
                  .vecinos = {.abajo = "ListaTiposInformes"}}});
    raiz->addWidget(cajaInformes);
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

    for (QListWidget* lista : {ListaInformes, ListaTiposInformes})
        lista->setSelectionMode(QAbstractItemView::SingleSelection);
    // Five lines of reports.
    const int linea = ListaInformes->fontMetrics().height() + 4;
    ListaInformes->setFixedHeight(5 * linea + 2 * ListaInformes->frameWidth());
    connect(ListaInformes, &QListWidget::itemClicked, this, ui::guarded([this] { ListaInformesClick(); }));
    connect(ListaInformes, &QListWidget::currentRowChanged, this, [this](int) {
        if (ListaInformes->hasFocus())
            ui::guard([this] { ListaInformesClick(); });
    });

    const QString paciente = PacienteActual(*Datos);
    Datos->Pacientes->Locate(QStringLiteral("CODIGO_PACIENTE"), {paciente});
    const QVariantList nombre =
        Datos->Pacientes
            ->Lookup(QStringLiteral("CODIGO_PACIENTE"), {paciente}, QStringLiteral("NOMBRE;APELLIDOS"))
            .toList();
    Panel->setText(nombre.value(0).toString() + QLatin1Char(' ') + nombre.value(1).toString());
    if (ConsultaSoloLectura) {
        BotonAnadir->setEnabled(false);
        BotonBorrar->setEnabled(false);
    }
    resize(520, 470);
    CargarListas();
}

TInformesPacientes::~TInformesPacientes() = default;

QString TInformesPacientes::informeElegido() const
{
    const QListWidgetItem* item = ListaInformes->currentItem();
    return item ? item->text() : QString();
}

void TInformesPacientes::elegirInforme(const QString& nombre)
{
    if (!nombre.isEmpty())
        Datos->InformesPacientes->Locate(QStringLiteral("NOMBRE_INFORME"), {nombre});
    guardarBusqueda(*Datos, kBuscarInforme, nombre.isEmpty() ? QVariant() : QVariant(nombre));
}

void TInformesPacientes::CargarListas(const QString& elegido)
{
    ListaTiposInformes->clear();
    ListaTiposInformes->addItems(tiposLibres(*Datos));

    const QSignalBlocker silencio(ListaInformes);
    ListaInformes->clear();
    const QStringList informes = nombresInformes(*Datos->InformesPacientes);
    ListaInformes->addItems(informes);
    const QString nombre = informes.contains(elegido) ? elegido : informes.value(informes.size() - 1);
    if (!nombre.isEmpty())
        ListaInformes->setCurrentRow(int(informes.indexOf(nombre)));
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
    const AltaInforme alta =
        anadirInforme(*Datos, PacienteActual(*Datos),
                      QDate::fromString(FechaConsultaActiva, QStringLiteral("dd/MM/yyyy")), nombre);
    if (alta == AltaInforme::Anadido)
        InformesModificados = 1;
    // Another workstation may have added the type or deleted it: the lists show the store.
    CargarListas(alta == AltaInforme::Anadido ? nombre : informeElegido());
    ListaInformes->setFocus();
}

void TInformesPacientes::BotonModificarClick()
{
    const QString nombre = busquedaGuardada(*Datos, kBuscarInforme).toString();
    if (nombre.isEmpty()) {
        MensajeInformacion->PonerMensaje(45);
        MensajeInformacion->ShowModal();
        return;
    }
    db::Table& informes = *Datos->InformesPacientes;
    if (!informes.Locate(QStringLiteral("NOMBRE_INFORME"), {nombre}))
        return;
    // The report stays in edit, its record lock taken, until its text is stored back: a report
    // another workstation holds is not opened, so nothing typed is lost.
    const bool guardar = !ConsultaSoloLectura;
    if (guardar)
        informes.Edit();
    const auto soltar = qScopeGuard([&informes] {
        if (editando(informes))
            informes.Cancel();
    });

    db::Table& aux = *Datos->InformesAux;
    borrarFilasVisibles(aux);
    aux.Append();
    Datos->InformesAuxMEMO_INFORME->setValue(Datos->InformesPacientesMEMO_INFORME->Value());
    aux.Post();

    TInformePaciente editor(this);
    editor.setWindowTitle(QStringLiteral(" Informe : ") + nombre);
    ui::DialogRunner::exec(editor);

    if (guardar) {
        Datos->InformesPacientesMEMO_INFORME->setValue(Datos->InformesAuxMEMO_INFORME->Value());
        informes.Post();
    }
}

void TInformesPacientes::BotonBorrarClick()
{
    const QString nombre = busquedaGuardada(*Datos, kBuscarInforme).toString();
    if (nombre.isEmpty() || ConsultaSoloLectura)
        return;
    MensajePregunta->PonerMensaje(14);
    MensajePregunta->ShowModal();
    if (RespuestaMensaje != 1)
        return;
    db::Table& informes = *Datos->InformesPacientes;
    if (informes.Locate(QStringLiteral("NOMBRE_INFORME"), {nombre})) {
        informes.Delete();
        InformesModificados = 1;
    }
    CargarListas();
}

void TInformesPacientes::FormClose()
{
    TVentanaFicha::FormClose();
    if (FicheroLog == QLatin1String("SI"))
        Datos->AnotarFicheroF(QStringLiteral("Informes Pacientes"), QStringLiteral("Cerrar"));
}

} // namespace velmora
