/*
 * Builds the editor of a treatment's name and rich text, and starts the outside vademecum program.
 * The protected constructor does all the shared work on whichever table and data source it is
 * given, and leaves out the command row. The public constructor delegates to it with Tratamientos
 * and then adds a row holding just the exit button, while a derived window adds its own row
 * through raiz(). The vademecum button ends in the free function abrirVademecum, which needs no
 * window.
 */
#include "clinical/ConTextoTratamiento.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReclamoTabla.h"
#include "platform/db/Table.h"
#include "platform/os/ExternalProgram.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

void abrirVademecum(const QString& formulario)
{
    // The claim lasts until the function returns, so SistemaCalendario is still held while message
    // 36 is on the screen.
    ReclamoTabla calendario(*Datos->SistemaCalendario, formulario);
    // With no row in the table the folder is a null string; the start is tried all the same, and
    // message 36 appears if it fails.
    const QString carpeta = calendario->IsEmpty() ? QString() : Datos->SistemaCalendarioVADEMECUM->AsString();
    if (!os::startProgram(carpeta, QStringLiteral("viwin32.exe")).ok) {
        MensajeInformacion->PonerMensaje(36);
        MensajeInformacion->ShowModal();
    }
}

TTextoTratamiento::TTextoTratamiento(QWidget* parent)
    : TTextoTratamiento(QStringLiteral("TextoTratamiento"), &TDatos::Tratamientos, Datos->TratamientosSource,
                        parent)
{
    // Runs after the shared constructor, so the row lands under the fields: a QVBoxLayout stacks
    // its items in the order they are added.
    raiz()->addLayout(crearOrdenes(
        {navegacion(Paso::Salir,
                    "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")},
        false));
}

TTextoTratamiento::TTextoTratamiento(const QString& formulario, db::Table* TDatos::*tabla,
                                     db::DataSource* fuente, QWidget* parent)
    : TVentanaFicha(formulario, tabla, parent)
{
    setObjectName(QStringLiteral("TTextoTratamiento"));
    setWindowTitle(QStringLiteral(" Descripción del Tratamiento"));
    auto* raiz = new QVBoxLayout(this);
    auto* caja = new QWidget(this);
    QGridLayout* rejilla = crearCampos(
        caja, fuente, Disposicion::RotuloEncima,
        {{.control = &CampoDiagnostico,
          .nombre = "CampoDiagnostico",
          .rotulo = {"Nombre Tratamiento"},
          .dato = "NOMBRE_TRATAMIENTO",
          .celda = {0, 0},
          .vecinos = {.abajo = "Texto"}},
         {.control = {&Texto,
                      [fuente](QWidget* padre) {
                          return new ui::DBRichEdit(fuente, QStringLiteral("MEMO_TRATAMIENTO"), padre);
                      }},
          .nombre = "Texto",
          .celda = {2, 0},
          .vecinos = {.arriba = "CampoDiagnostico"}}});
    rejilla->setContentsMargins(0, 0, 0, 0);

    // The bar and the vademecum button share the row above the editor; with the bar hidden the
    // button moves to its left.
    auto* fila = new QHBoxLayout;
    // The bar acts on Texto, so it can be created only after crearCampos has filled that pointer.
    PanelFuentes = new ui::RichTextToolbar(Texto, caja);
    PanelFuentes->setObjectName(QStringLiteral("PanelFuentes"));
    fila->addWidget(PanelFuentes);
    BotonVademecum = new QPushButton(QStringLiteral("&Vademecum"), caja);
    BotonVademecum->setObjectName(QStringLiteral("BotonVademecum"));
    fila->addWidget(BotonVademecum);
    fila->addStretch();
    rejilla->addLayout(fila, 2, 0);
    rejilla->setRowStretch(5, 1);
    raiz->addWidget(caja, 1);
    alPulsar(BotonVademecum, [this] { BotonVademecumClick(); });
    // The button is hidden rather than left out, so BotonVademecum stays valid for derived windows
    // that use it.
    if (activo(EdicionCutora))
        BotonVademecum->hide();

    OcultarBarra = new QAction(QStringLiteral("&Ocultar barra de herramientas"), this);
    OcultarBarra->setObjectName(QStringLiteral("OcultarBarra"));
    addAction(OcultarBarra);
    // With this policy Qt builds the pop-up menu from the window's own actions, which is why
    // OcultarBarra is added to the window first.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(OcultarBarra, &QAction::triggered, this, ui::guarded([this] { OcultarBarraClick(); }));
    resize(720, 500);
}

TTextoTratamiento::~TTextoTratamiento() = default;

QVBoxLayout* TTextoTratamiento::raiz() const
{
    // Gives the layout the shared constructor installed; a layout of another class would make the
    // cast return null.
    return qobject_cast<QVBoxLayout*>(layout());
}

void TTextoTratamiento::BotonVademecumClick()
{
    // Both treatment editors start it under the same claim name.
    abrirVademecum(QStringLiteral("TextoTratamiento"));
}

void TTextoTratamiento::OcultarBarraClick()
{
    // isHidden() tells only whether the bar itself was hidden, whereas isVisible() is also false
    // while the window is not shown. Hidden gives setVisible(true), shown gives setVisible(false).
    PanelFuentes->setVisible(PanelFuentes->isHidden());
}

} // namespace velmora
