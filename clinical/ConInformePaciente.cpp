#include "clinical/ConInformePaciente.h"

#include "clinical/DatosPacienteTexto.h"
#include "clinical/Informes.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Table.h"
#include "platform/os/AtomicFile.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/EditBinding.h"

#include <QKeyEvent>

namespace velmora {

TInformePaciente::TInformePaciente(QWidget* parent)
    : TEditorInforme(QStringLiteral("InformePaciente"), &TDatos::InformesAux, parent)
{
    setObjectName(QStringLiteral("TInformePaciente"));
    setWindowTitle(QStringLiteral(" Informe : "));
    claimTable(*Datos->InformesAux);
    claimTable(*Datos->Empresas);
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });
    construirEditor(Datos->InformesAuxSource, {},
                    "Botón utilizado para imprimir el informe. La tecla de función asignada es F3");

    // The patient's data fill the placeholders each time the report opens, read-only too.
    if (!Datos->InformesAux->IsEmpty())
        llenarDatosPaciente(*Texto, *Datos);

    if (ConsultaSoloLectura) {
        // Closed by another user: shown only, the text over the bar's place.
        Panel2->setEnabled(false);
        Panel2->hide();
        Texto->setReadOnly(true);
        BotonImprimir->setEnabled(false);
    }
}

TInformePaciente::~TInformePaciente() = default;

bool TInformePaciente::eventFilter(QObject* watched, QEvent* event)
{
    // What the person types (not the filling of the placeholders) is a change to a consultation
    // closed by him.
    if (watched == Texto && event->type() == QEvent::KeyPress && ConsultaCerradaPropia &&
        !ConsultaSoloLectura && ui::isEditingKey(static_cast<QKeyEvent*>(event), true))
        InformesModificados = 1;
    return TEditorInforme::eventFilter(watched, event);
}

void TInformePaciente::BotonImprimirClick()
{
    // The report is printed as it is on the screen: what was typed is stored first.
    if (!ui::commitFocusedEdit(this))
        return;
    guardarPendiente();
    report::Report informe;
    prepararImpresionInformePaciente(informe, *Datos);
    informe.setDeviceType(QStringLiteral("Screen"));
    informe.print(this);
}

void TInformePaciente::ErrorAplicacion(const std::exception& error)
{
    if (dynamic_cast<const db::EFOpenError*>(&error) || dynamic_cast<const report::TemplateError*>(&error)) {
        MensajeInformacion->PonerMensaje(41);
        MensajeInformacion->ShowModal();
        return;
    }
    if (dynamic_cast<const os::EWriteError*>(&error)) {
        MensajeInformacion->PonerMensaje(40);
        MensajeInformacion->ShowModal();
        return;
    }
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
