#include "clinical/ConTipoInforme.h"

#include "clinical/Informes.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "platform/db/CursorState.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/EditBinding.h"

#include <QLineEdit>

namespace velmora {

TTipoInforme::TTipoInforme(bool nuevo, QWidget* parent)
    : TEditorInforme(QStringLiteral("TipoInforme"), &TDatos::Informes, parent)
{
    setObjectName(QStringLiteral("TTipoInforme"));
    setWindowTitle(nuevo ? QStringLiteral(" Crear Informe") : QStringLiteral("Ver/Modificar Informe"));
    claimTable(*Datos->Informes);
    claimTable(*Datos->Empresas);
    construirEditor(Datos->InformesSource,
                    {{.control = {&CampoNombreFichero, [](QWidget* padre) { return new QLineEdit(padre); }},
                      .nombre = "CampoNombreFichero",
                      .rotulo = {"Nombre del Informe"},
                      .vecinos = {.abajo = "Texto"}}},
                    "Botón utilizado para imprimir el tipo de informe. La tecla de función asignada es F3");

    CampoNombreFichero->setMaxLength(70);
    CampoNombreFichero->setText(
        nuevo || Datos->Informes->IsEmpty() ? kInformeSinNombre : Datos->InformesNOMBRE_INFORME->AsString());
    // The name is typed in upper case, ñ and accented letters too.
    connect(CampoNombreFichero, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const int cursor = CampoNombreFichero->cursorPosition();
        CampoNombreFichero->setText(texto.toUpper());
        CampoNombreFichero->setCursorPosition(cursor);
    });
}

TTipoInforme::~TTipoInforme() = default;

void TTipoInforme::showEvent(QShowEvent* event)
{
    TEditorInforme::showEvent(event);
    CampoNombreFichero->setFocus();
    CampoNombreFichero->selectAll();
}

void TTipoInforme::guardarNombre()
{
    if (guardarTipoInforme(*Datos, CampoNombreFichero->text()) == NombreTipo::Guardado)
        return;
    MensajeInformacion->PonerMensaje(42);
    MensajeInformacion->ShowModal();
}

void TTipoInforme::BotonImprimirClick()
{
    // The type is printed as it is on the screen: its name and text are stored first.
    if (!ui::commitFocusedEdit(this))
        return;
    guardarNombre();
    db::CursorState estado(*Datos->Informes, db::CursorState::KeepRow);
    report::Report informe;
    prepararImpresionTipoInforme(informe, *Datos, Datos->InformesNOMBRE_INFORME->AsString());
    informe.setDeviceType(QStringLiteral("Screen"));
    informe.print(this);
}

void TTipoInforme::FormClose()
{
    guardarNombre();
    TEditorInforme::FormClose();
}

} // namespace velmora
