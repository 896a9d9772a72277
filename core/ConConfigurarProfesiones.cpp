/*
 * Runs the window that keeps the list of professions, one record at a time, on top of the generic
 * catalogue window. The constructor claims the table, prepares the protection against repeated
 * codes, builds the controls and ties the name field to the current record. Adding and deleting
 * are passed to the base class together with short functions that supply the code, the question
 * and the deletion for this table. Navigation and leaving need no handler here, as the base class
 * supplies their buttons.
 */
#include "core/ConConfigurarProfesiones.h"

#include "core/CatalogosConfiguracion.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace velmora {

TConfigurarProfesiones::TConfigurarProfesiones(QWidget* parent)
    : TVentanaCatalogo(QStringLiteral("ConfigurarProfesiones"), &TDatos::Profesiones,
                       QStringLiteral("Profesiones"), QStringLiteral(" Profesión: %1/%2 "), parent)
{
    setObjectName(QStringLiteral("TConfigurarProfesiones"));
    setWindowTitle(QStringLiteral(" Configurar Profesiones"));
    claimTable(*Datos->Profesiones);
    // The table has no key to refuse a code twice: a profession added at the same moment on
    // another workstation under the same code makes this one take the next code.
    m_sinRepetir = std::make_unique<CodigoNuevoNoRepetido>(*Datos->Profesiones, QStringLiteral("PROFESION"),
                                                           [] { return siguienteCodigoProfesion(*Datos); });

    // Creates CampoNombre, so it has to run before seguirRegistro takes that pointer.
    construir();
    seguirRegistro(Datos->ProfesionesSource, CampoNombre);

    // With no professions yet, the window opens with editing off until one is added.
    activarEdicion(!Datos->Profesiones->IsEmpty());
    actualizarCabecera();
}

TConfigurarProfesiones::~TConfigurarProfesiones() = default;

// Binds a single visible field, NOMBRE. The code in PROFESION has no control here, so the user
// neither sees nor types it; it is set when a record is created.
void TConfigurarProfesiones::construir()
{
    QVBoxLayout* raiz = crearRaiz();

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    raiz->addWidget(GroupBox1);
    crearCampos(GroupBox1, Datos->ProfesionesSource, Disposicion::RotuloEncima,
                {{.control = &CampoNombre,
                  .nombre = "CampoNombre",
                  .rotulo = {"Nombre"},
                  .dato = "NOMBRE",
                  .descripcion = "Nombre de la profesión. Máximo 30 caracteres."}});

    raiz->addLayout(crearOrdenes(
        {{&BotonNuevo, "BotonNuevo", "Nueva", Qt::Key_F4,
          "Botón utilizado para crear una nueva profesión en la base de datos. La tecla de función asignada "
          "es F4",
          [this] { BotonNuevoClick(); }},
         navegacion(Paso::Inicio,
                    "Botón utilizado para moverse a la primera profesión de la base de datos. La "
                    "tecla de función asignada es F5"),
         navegacion(Paso::Anterior,
                    "Botón utilizado para moverse a la anterior profesión de la base de datos. "
                    "La tecla de función asignada es F6"),
         navegacion(Paso::Siguiente, "Botón utilizado para moverse a la siguiente profesión de la base de "
                                     "datos. La tecla de función asignada es F7"),
         navegacion(Paso::Final, "Botón utilizado para moverse a la última profesión de la base de datos. La "
                                 "tecla de función asignada es F8"),
         {&BotonBorrar, "BotonBorrar", "Borrar", Qt::Key_F9,
          "Botón utilizado para borrar la profesión que hay en pantalla de la base de datos. La tecla de "
          "función asignada es F9",
          [this] { BotonBorrarClick(); }},
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));
}

// The code is assigned through the function handed to nuevoRegistro. The same
// siguienteCodigoProfesion serves m_sinRepetir, so a code taken again after a clash follows the
// same rule as the first one.
void TConfigurarProfesiones::BotonNuevoClick()
{
    nuevoRegistro([] { Datos->ProfesionesPROFESION->setAsInteger(siguienteCodigoProfesion(*Datos)); },
                  CampoNombre);
}

// Message 16 is the question asked. The empty second function means this table has no extra step,
// and the third deletes the current record without using the check it receives. When
// borrarRegistro returns false the header is left as it was, since the count it shows has not been
// changed by this call.
void TConfigurarProfesiones::BotonBorrarClick()
{
    if (borrarRegistro([] { MensajePregunta->PonerMensaje(16); }, [] { return; },
                       [](const std::function<bool()>&) { Datos->Profesiones->Delete(); }))
        actualizarCabecera();
}

} // namespace velmora
