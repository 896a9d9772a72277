#include "clinical/ConInformespacientesP.h"

#include "clinical/ConInformePaciente.h"
#include "clinical/Informes.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "patients_agenda/BusquedaPacientes.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kBuscarInformeP = QStringLiteral("BUSCAR_INFORME");
constexpr int kLineas = 11;

} // namespace

TInformespacientesP::TInformespacientesP(QWidget* parent)
    : TVentanaFicha(QStringLiteral("InformespacientesP"), &TDatos::InformesPacientesP, parent)
{
    setObjectName(QStringLiteral("TInformespacientesP"));
    setWindowTitle(QStringLiteral(" Informes del paciente "));
    // The history viewer holds the snapshot's reports ranged while the window is open.
    for (db::Table* tabla : {Datos->Pacientes, Datos->InformesPacientesP, Datos->Contadores, Datos->Busquedas,
                             Datos->InformesAux})
        claimTable(*tabla);

    auto* raiz = new QVBoxLayout(this);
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
                  .descripcion = "Lista donde se muestran todos los informes realizados al paciente."}});
    raiz->addWidget(caja, 1);
    raiz->addLayout(crearOrdenes(
        {{&BotonVer, "BotonVer", "Ver Informe", Qt::Key_F5,
          "Botón utilizado para ver el texto de un informe, seleccionado en la lista, en un editor. La "
          "tecla de función asignada es F5",
          [this] { BotonVerClick(); }},
         navegacion(Paso::Salir,
                    "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")},
        false));

    ListaInformes->setSelectionMode(QAbstractItemView::SingleSelection);
    const int linea = ListaInformes->fontMetrics().height() + 4;
    ListaInformes->setFixedHeight(kLineas * linea + 2 * ListaInformes->frameWidth());
    connect(ListaInformes, &QListWidget::currentRowChanged, this,
            [this](int) { ui::guard([this] { ListaInformesClick(); }); });

    const QString paciente = PacienteActual(*Datos);
    Datos->Pacientes->Locate(QStringLiteral("CODIGO_PACIENTE"), {paciente});
    const QVariantList nombre =
        Datos->Pacientes
            ->Lookup(QStringLiteral("CODIGO_PACIENTE"), {paciente}, QStringLiteral("NOMBRE;APELLIDOS"))
            .toList();
    Panel->setText(nombre.value(0).toString() + QLatin1Char(' ') + nombre.value(1).toString() +
                   QStringLiteral(". "));

    // The snapshot's reports, the current one chosen.
    db::Table& informes = *Datos->InformesPacientesP;
    const QString actual =
        informes.IsEmpty() ? QString() : Datos->InformesPacientesPNOMBRE_INFORME->AsString();
    {
        const QSignalBlocker silencio(ListaInformes);
        ListaInformes->addItems(nombresInformes(informes));
        const auto elegida = ListaInformes->findItems(actual, Qt::MatchExactly);
        if (!elegida.isEmpty())
            ListaInformes->setCurrentItem(elegida.first());
    }
    if (ListaInformes->count() == 0)
        BotonVer->setEnabled(false);
    else
        elegirInforme(actual);
    resize(420, 360);
}

TInformespacientesP::~TInformespacientesP() = default;

void TInformespacientesP::elegirInforme(const QString& nombre)
{
    if (!nombre.isEmpty())
        Datos->InformesPacientesP->Locate(QStringLiteral("NOMBRE_INFORME"), {nombre});
    guardarBusqueda(*Datos, kBuscarInformeP, nombre.isEmpty() ? QVariant() : QVariant(nombre));
}

void TInformespacientesP::ListaInformesClick()
{
    const QListWidgetItem* item = ListaInformes->currentItem();
    elegirInforme(item ? item->text() : QString());
}

void TInformespacientesP::BotonVerClick()
{
    const QString nombre = busquedaGuardada(*Datos, kBuscarInformeP).toString();
    if (nombre.isEmpty()) {
        MensajeInformacion->PonerMensaje(45);
        MensajeInformacion->ShowModal();
        return;
    }
    db::Table& informes = *Datos->InformesPacientesP;
    if (!informes.Locate(QStringLiteral("NOMBRE_INFORME"), {nombre}))
        return;
    // The editor works on a copy in the workstation's buffer; nothing comes back from it.
    db::Table& aux = *Datos->InformesAux;
    borrarFilasVisibles(aux);
    aux.Append();
    Datos->InformesAuxMEMO_INFORME->setValue(Datos->InformesPacientesPMEMO_INFORME->Value());
    aux.Post();

    // A snapshot's report is shown only, whatever opened the viewer.
    const quint8 soloLectura = ConsultaSoloLectura;
    ConsultaSoloLectura = 1;
    const auto devolver = qScopeGuard([soloLectura] { ConsultaSoloLectura = soloLectura; });
    TInformePaciente editor(this);
    editor.setWindowTitle(QStringLiteral(" Informe : ") + nombre);
    ui::DialogRunner::exec(editor);
}

} // namespace velmora
