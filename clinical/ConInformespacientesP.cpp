/*
 * Lists the names of the reports found in InformesPacientesP and opens the chosen one for reading.
 * The constructor builds the controls, fills the list and chooses the report on which the table
 * stands. From then on a change of row goes through ListaInformesClick to elegirInforme, and the
 * button goes through BotonVerClick, which finds the row again by name and hands its memo to the
 * editor. InformesPacientesP has to be ranged before the window is created, because the list is
 * filled once, in the constructor.
 */
#include "clinical/ConInformespacientesP.h"

#include "clinical/Informes.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Table.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QListWidget>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int kLineas = 11;

} // namespace

TInformespacientesP::TInformespacientesP(QWidget* parent)
    : TVentanaInformes(QStringLiteral("InformespacientesP"), &TDatos::InformesPacientesP, parent)
{
    setObjectName(QStringLiteral("TInformespacientesP"));
    setWindowTitle(QStringLiteral(" Informes del paciente "));
    // The history viewer holds the snapshot's reports ranged while the window is open.
    for (db::Table* tabla : {Datos->Pacientes, Datos->InformesPacientesP, Datos->Contadores, Datos->Busquedas,
                             Datos->InformesAux})
        claimTable(*tabla);

    auto* raiz = new QVBoxLayout(this);
    crearLista(raiz, kLineas, nullptr, 1);
    raiz->addLayout(crearOrdenes(
        {{&BotonVer, "BotonVer", "Ver Informe", Qt::Key_F5,
          "Botón utilizado para ver el texto de un informe, seleccionado en la lista, en un editor. La "
          "tecla de función asignada es F5",
          [this] { BotonVerClick(); }},
         navegacion(Paso::Salir,
                    "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")},
        false));

    connect(ListaInformes, &QListWidget::currentRowChanged, this,
            [this](int) { ui::guard([this] { ListaInformesClick(); }); });

    mostrarPaciente(QStringLiteral(". "));

    // The snapshot's reports, the current one chosen.
    db::Table& informes = *Datos->InformesPacientesP;
    // The name is read only when there is a row to read it from; an empty table leaves the list
    // empty and the button disabled below.
    const QString actual =
        informes.IsEmpty() ? QString() : Datos->InformesPacientesPNOMBRE_INFORME->AsString();
    {
        // Without the blocker, filling the list and setting its current line could emit
        // currentRowChanged and run ListaInformesClick halfway; the choice is made once, after the
        // block.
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

void TInformespacientesP::ListaInformesClick()
{
    elegirInforme(informeElegido());
}

void TInformespacientesP::BotonVerClick()
{
    const QString nombre = informeGuardado();
    if (nombre.isEmpty()) {
        MensajeInformacion->PonerMensaje(45);
        MensajeInformacion->ShowModal();
        return;
    }
    db::Table& informes = *Datos->InformesPacientesP;
    // The memo field gives the text of the row on which the table stands, so the table is moved to
    // the chosen name first. A name that is not found ends the click without opening the editor.
    if (!informes.Locate(QStringLiteral("NOMBRE_INFORME"), {nombre}))
        return;
    // A snapshot's report is shown only, whatever opened the viewer: the editor works on a copy
    // in the workstation's buffer and nothing comes back from it.
    const quint8 soloLectura = ConsultaSoloLectura;
    ConsultaSoloLectura = 1;
    // The flag outlives this window, so the guard puts back the value found, also when abrirEditor
    // throws.
    const auto devolver = qScopeGuard([soloLectura] { ConsultaSoloLectura = soloLectura; });
    abrirEditor(nombre, *Datos->InformesPacientesPMEMO_INFORME);
}

} // namespace velmora
