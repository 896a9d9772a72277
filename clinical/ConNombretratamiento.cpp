/*
 * Lets the user type the name of the treatment on which Tratamientos stands and reports through
 * NombreTratamientoAceptado whether there is one. The field is bound to the table, so the name
 * goes into the caller's row and is not returned separately.
 */
#include "clinical/ConNombretratamiento.h"

#include "clinical/ConTratamiento.h"
#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/EditBinding.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TNombretratamiento::TNombretratamiento(QWidget* parent)
    : TVentanaFicha(QStringLiteral("Nombretratamiento"), &TDatos::Tratamientos, parent)
{
    setObjectName(QStringLiteral("TNombretratamiento"));
    setWindowTitle(QStringLiteral("Nombre asignado al tratamiento"));
    NombreTratamientoAceptado = 0;
    auto* raiz = new QVBoxLayout(this);
    auto* caja = new QWidget(this);
    crearCampos(caja, Datos->TratamientosSource, Disposicion::RotuloEncima,
                {{.control = &CampoNombre,
                  .nombre = "CampoNombre",
                  .rotulo = {"Nombre Tratamiento"},
                  .dato = "NOMBRE_TRATAMIENTO"}});
    raiz->addWidget(caja);
    raiz->addLayout(crearOrdenes(
        {{&BotonAceptar, "BotonAceptar", "Continuar", {}, {}, [this] { BotonAceptarClick(); }},
         {&BotonCancelar, "BotonCancelar", "Cancelar", Qt::Key_Escape, {}, [this] { BotonCancelarClick(); }}},
        false));
    CampoNombre->setMinimumWidth(CampoNombre->fontMetrics().averageCharWidth() * 50);
}

TNombretratamiento::~TNombretratamiento() = default;

void TNombretratamiento::BotonAceptarClick()
{
    // The name typed reaches the row even when the field still has the focus.
    if (!ui::commitFocusedEdit(this))
        return;
    // The name is read from the table's field just below and not from the control, so text still
    // pending in the control has to be committed first.
    if (ui::PendingEdit* nombre = ui::PendingEdit::of(CampoNombre); nombre && nombre->hasPendingEdit())
        nombre->commitEdit();
    // A name made only of spaces counts as empty. The dialog is accepted even then, so the caller
    // has to look at the flag and not at the dialog's result.
    NombreTratamientoAceptado = Datos->TratamientosNOMBRE_TRATAMIENTO->AsString().trimmed().isEmpty() ? 0 : 1;
    accept();
}

void TNombretratamiento::BotonCancelarClick()
{
    NombreTratamientoAceptado = 0;
    reject();
}

} // namespace velmora
