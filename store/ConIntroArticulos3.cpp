/*
 * Adds a line to a material output, remembering the user chosen in Busquedas so that the next
 * opening proposes the same one.
 */
#include "store/ConIntroArticulos3.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Table.h"

#include <QComboBox>

namespace velmora {

TIntroArticulos3::TIntroArticulos3(QWidget* parent)
    : TDialogoLinea({QStringLiteral("TIntroArticulos3"), QStringLiteral("Introducir línea en la salida"),
                     QStringLiteral(" Material Salida "), true, false},
                    parent)
{
    // The user chosen last, else (none chosen yet, or no longer a user) the one logged in.
    const QString elegido = Datos->Busquedas->Active() && !Datos->Busquedas->IsEmpty()
                                ? Datos->BusquedasBUSCAR_DOCTOR->AsString()
                                : QString();
    // esUsuario also turns down a remembered name that is no longer in use, and UsuarioActual then
    // takes its place.
    ponerDoctor(esUsuario(elegido) ? elegido : UsuarioActual);
}

almacen::Efecto TIntroArticulos3::guardar()
{
    // Index -1 means no user is selected; the remembered one is then left alone, while the line is
    // still attempted below.
    if (ComboDoctor->currentIndex() >= 0) {
        Datos->Busquedas->Edit();
        Datos->BusquedasBUSCAR_DOCTOR->setAsString(doctor());
        Datos->Busquedas->Post();
    }
    return almacen::anadirLineaSalida(*Datos, materialElegido(), cantidad(), doctor());
}

} // namespace velmora
