#include "clinical/ConInformePaciente.h"

#include "clinical/DatosPacienteTexto.h"
#include "clinical/Informes.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "platform/db/Table.h"
#include "platform/os/AtomicFile.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/EditBinding.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace velmora {

TInformePaciente::TInformePaciente(QWidget* parent)
    : TVentanaFicha(QStringLiteral("InformePaciente"), &TDatos::InformesAux, parent)
{
    setObjectName(QStringLiteral("TInformePaciente"));
    setWindowTitle(QStringLiteral(" Informe : "));
    claimTable(*Datos->InformesAux);
    claimTable(*Datos->Empresas);
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });

    auto* raiz = new QVBoxLayout(this);
    auto* caja = new QWidget(this);
    QGridLayout* rejilla =
        crearCampos(caja, Datos->InformesAuxSource, Disposicion::RotuloEncima,
                    {{.control = {&Texto,
                                  [](QWidget* padre) {
                                      return new ui::DBRichEdit(Datos->InformesAuxSource,
                                                                QStringLiteral("MEMO_INFORME"), padre);
                                  }},
                      .nombre = "Texto",
                      .celda = {0, 0},
                      .vecinos = {.derecha = "BotonSalir"}}});
    rejilla->setContentsMargins(0, 0, 0, 0);
    Panel2 = new ui::RichTextToolbar(Texto, caja);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // The bar takes the editor's label row.
    rejilla->addWidget(Panel2, 0, 0);
    rejilla->setRowStretch(1, 1);
    raiz->addWidget(caja, 1);
    raiz->addLayout(crearOrdenes(
        {{&BotonImprimir, "BotonImprimir", "Imprimir Informe", Qt::Key_F3,
          "Botón utilizado para imprimir el informe. La tecla de función asignada es F3",
          [this] { BotonImprimirClick(); }},
         navegacion(Paso::Salir,
                    "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")},
        false));
    resize(720, 500);

    // The patient's data fill the placeholders each time the report opens, read-only too.
    if (!Datos->InformesAux->IsEmpty()) {
        const QString guardado = Datos->InformesAuxMEMO_INFORME->AsString();
        const QString lleno = SustituirDatosPaciente(
            guardado, datosPacienteTexto(*Datos, PacienteActual(*Datos)), QDate::currentDate());
        if (lleno != guardado && Texto->replaceContent(lleno))
            if (ui::PendingEdit* pendiente = ui::PendingEdit::of(Texto);
                pendiente && pendiente->hasPendingEdit())
                pendiente->commitEdit();
    }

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
    return TVentanaFicha::eventFilter(watched, event);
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
