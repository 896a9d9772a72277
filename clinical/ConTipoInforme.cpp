#include "clinical/ConTipoInforme.h"

#include "clinical/Informes.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "platform/db/CursorState.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/EditBinding.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmora {

TTipoInforme::TTipoInforme(bool nuevo, QWidget* parent)
    : TVentanaFicha(QStringLiteral("TipoInforme"), &TDatos::Informes, parent)
{
    setObjectName(QStringLiteral("TTipoInforme"));
    setWindowTitle(nuevo ? QStringLiteral(" Crear Informe") : QStringLiteral("Ver/Modificar Informe"));
    claimTable(*Datos->Informes);
    claimTable(*Datos->Empresas);

    auto* raiz = new QVBoxLayout(this);
    auto* caja = new QWidget(this);
    QGridLayout* rejilla =
        crearCampos(caja, Datos->InformesSource, Disposicion::RotuloEncima,
                    {{.control = {&CampoNombreFichero, [](QWidget* padre) { return new QLineEdit(padre); }},
                      .nombre = "CampoNombreFichero",
                      .rotulo = {"Nombre del Informe"},
                      .celda = {0, 0},
                      .vecinos = {.abajo = "Texto"}},
                     {.control = {&Texto,
                                  [](QWidget* padre) {
                                      return new ui::DBRichEdit(Datos->InformesSource,
                                                                QStringLiteral("MEMO_INFORME"), padre);
                                  }},
                      .nombre = "Texto",
                      .celda = {1, 0},
                      .vecinos = {.arriba = "CampoNombreFichero"}}});
    rejilla->setContentsMargins(0, 0, 0, 0);
    PanelFuentes = new ui::RichTextToolbar(Texto, caja);
    PanelFuentes->setObjectName(QStringLiteral("PanelFuentes"));
    // The bar takes the editor's label row.
    rejilla->addWidget(PanelFuentes, 2, 0);
    rejilla->setRowStretch(3, 1);
    raiz->addWidget(caja, 1);
    raiz->addLayout(crearOrdenes(
        {{&BotonImprimir, "BotonImprimir", "Imprimir Informe", Qt::Key_F3,
          "Botón utilizado para imprimir el tipo de informe. La tecla de función asignada es F3",
          [this] { BotonImprimirClick(); }},
         navegacion(Paso::Salir,
                    "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")},
        false));

    CampoNombreFichero->setMaxLength(70);
    CampoNombreFichero->setText(
        nuevo || Datos->Informes->IsEmpty() ? kInformeSinNombre : Datos->InformesNOMBRE_INFORME->AsString());
    // The name is typed in upper case, ñ and accented letters too.
    connect(CampoNombreFichero, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const int cursor = CampoNombreFichero->cursorPosition();
        CampoNombreFichero->setText(texto.toUpper());
        CampoNombreFichero->setCursorPosition(cursor);
    });
    resize(720, 500);
}

TTipoInforme::~TTipoInforme() = default;

void TTipoInforme::showEvent(QShowEvent* event)
{
    TVentanaFicha::showEvent(event);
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
    TVentanaFicha::FormClose();
}

} // namespace velmora
