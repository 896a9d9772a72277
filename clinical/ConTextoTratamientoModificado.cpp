#include "clinical/ConTextoTratamientoModificado.h"

#include "clinical/DatosPacienteTexto.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReglasDatos.h"
#include "platform/db/CursorState.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/EditBinding.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

QString plantillaTratamientoConsulta(bool sinDatosEmpresa)
{
    return sinDatosEmpresa ? QStringLiteral("Informe Tratamiento Consulta.rtm")
                           : QStringLiteral("Informe Tratamiento Consulta2.rtm");
}

void prepararImpresionTratamientoConsulta(report::Report& informe, TDatos& datos)
{
    // The row by its key: another treatment of the same name is not printed with it.
    db::Table& lista2 = *datos.AuxLista2;
    const QVariantList fila{datos.AuxLista2NUMERO_DIAGNOSTICO->Value(), datos.AuxLista2ORDEN->Value()};
    lista2.setFiltered(false);
    lista2.setIndexName({});
    lista2.SetRange(fila, fila);
    informe.loadTemplate(plantillaTratamientoConsulta(sinDatosEmpresa(datos)));
    informe.bindPipeline(QStringLiteral("AuxLista2"), datos.AuxLista2);
    informe.bindPipeline(QStringLiteral("Empresas"), datos.Empresas);
}

TTextoTratamientoModificado::TTextoTratamientoModificado(QWidget* parent)
    : TTextoTratamiento(QStringLiteral("ConTextoTratamientoModificado"), &TDatos::AuxLista2,
                        Datos->AuxLista2Source, parent)
{
    setObjectName(QStringLiteral("TTextoTratamientoModificado"));
    claimTable(*Datos->AuxLista2);
    claimTable(*Datos->Empresas);
    claimTable(*Datos->Pacientes); // the patient's data filled into the text
    raiz()->addLayout(crearOrdenes(
        {{&BotonImprimir, "BotonImprimir", "Imprimir", Qt::Key_F3,
          "Botón utilizado para imprimir el tratamiento. La tecla de función asignada es F3",
          [this] { BotonImprimirClick(); }},
         navegacion(Paso::Salir,
                    "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")},
        false));

    // The standard text becomes the patient's own.
    if (!Datos->AuxLista2->IsEmpty())
        llenarDatosPaciente(*Texto, *Datos);

    if (ConsultaSoloLectura) {
        // Closed by another user: shown only, the editor over the bar's place.
        CampoDiagnostico->setReadOnly(true);
        Texto->setReadOnly(true);
        PanelFuentes->setEnabled(false);
        PanelFuentes->hide();
        BotonVademecum->hide();
        BotonImprimir->setEnabled(false);
    }
}

TTextoTratamientoModificado::~TTextoTratamientoModificado() = default;

bool TTextoTratamientoModificado::eventFilter(QObject* watched, QEvent* event)
{
    // What the person types (not the filling of the placeholders) is a change to a consultation
    // closed by him.
    if ((watched == Texto || watched == CampoDiagnostico) && event->type() == QEvent::KeyPress &&
        ConsultaCerradaPropia && !ConsultaSoloLectura) {
        const auto* tecla = static_cast<QKeyEvent*>(event);
        if (!tecla->text().isEmpty() || tecla->key() == Qt::Key_Backspace || tecla->key() == Qt::Key_Delete)
            TratamientosModificados = 1;
    }
    return TTextoTratamiento::eventFilter(watched, event);
}

void TTextoTratamientoModificado::BotonImprimirClick()
{
    // The text is printed as it is on the screen: what was typed is stored first.
    if (!ui::commitFocusedEdit(this))
        return;
    guardarPendiente();
    db::CursorState estado(*Datos->AuxLista2, db::CursorState::KeepRow);
    report::Report informe;
    prepararImpresionTratamientoConsulta(informe, *Datos);
    informe.setDeviceType(QStringLiteral("Screen"));
    informe.print(this);
}

} // namespace velmora
