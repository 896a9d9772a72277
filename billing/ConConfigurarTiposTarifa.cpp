/*
 * Builds a one-field editing window over the rows of Companias and leaves the record handling to
 * its base class. The constructor claims the table, hooks the numbering to it, builds the controls
 * and only then ties them to the current row. The button handlers hand callbacks to the base: one
 * gives a new row its code, the others put the questions and carry out the deletion. The code is
 * filled in by the program, so the person types only the name.
 */
#include "billing/ConConfigurarTiposTarifa.h"

#include "billing/Companias.h"
#include "core/ConMain.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace velmora {

TConfigurarTiposTarifa::TConfigurarTiposTarifa(QWidget* parent)
    : TVentanaCatalogo(QStringLiteral("ConfigurarTiposTarifa"), &TDatos::Companias,
                       QStringLiteral("Tipos de Tarifa"), QStringLiteral(" Tipo de Tarifa: %1/%2 "), parent)
{
    setObjectName(QStringLiteral("TConfigurarTiposTarifa"));
    setWindowTitle(QStringLiteral(" Configurar Tipos de Tarifa"));
    claimTable(*Datos->Companias);
    // A type created at the same moment on another workstation with the same code makes this one
    // take the next code instead of staying unsaved.
    m_numeracion = std::make_unique<CodigoNuevoSinDuplicados>(*Datos->Companias, QStringLiteral("COMPANIA"),
                                                              [] { return siguienteCodigoCompania(*Datos); });

    // Has to run before seguirRegistro(): CampoNombre is null until the controls are built.
    construir();
    seguirRegistro(Datos->CompaniasSource, CampoNombre);

    // With no types yet there is no row to type into, so the cursor is not moved and editing
    // starts switched off. Otherwise the window opens on the first row.
    db::Table& companias = *Datos->Companias;
    if (!companias.IsEmpty())
        companias.First();
    activarEdicion(!companias.IsEmpty());
    actualizarCabecera();

    // This window and the company listing stay closed to the menu while it is open.
    reservarAccion(15);
    reservarAccion(33);
}

TConfigurarTiposTarifa::~TConfigurarTiposTarifa()
{
    // The numbering object belongs to the base class and works on a table this window does not
    // own. Resetting it here ends it before the base part of the window is destroyed.
    m_numeracion.reset();
}

void TConfigurarTiposTarifa::construir()
{
    QVBoxLayout* raiz = crearRaiz();

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    raiz->addWidget(GroupBox1);
    crearCampos(GroupBox1, Datos->CompaniasSource, Disposicion::RotuloEncima,
                {{.control = &CampoNombre,
                  .nombre = "CampoNombre",
                  .rotulo = {"Nombre"},
                  .dato = "NOMBRE",
                  .descripcion = "Nombre identificativo del tipo de tarifa. Máximo 30 caracteres."}});

    raiz->addLayout(crearOrdenes(
        {{&BotonNuevo, "BotonNuevo", "Nuevo", Qt::Key_F4,
          "Botón utilizado para crear un nuevo tipo de tarifa. La tecla de función asignada es F4",
          [this] { BotonNuevoClick(); }},
         {&BotonBorrar, "BotonBorrar", "Borrar", Qt::Key_F9,
          "Botón utilizado para borrar el tipo de tarifa que hay en pantalla. La tecla de función asignada "
          "es F9",
          [this] { BotonBorrarClick(); }},
         navegacion(Paso::Anterior, "Botón utilizado para moverse al anterior tipo de tarifa de la base de "
                                    "datos. La tecla de función asignada es F6"),
         navegacion(Paso::Siguiente, "Botón utilizado para moverse al siguiente tipo de tarifa de la base de "
                                     "datos. La tecla de función asignada es F7"),
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));
}

void TConfigurarTiposTarifa::BotonNuevoClick()
{
    nuevoRegistro([] { Datos->CompaniasCOMPANIA->setAsInteger(siguienteCodigoCompania(*Datos)); },
                  CampoNombre);
}

void TConfigurarTiposTarifa::BotonBorrarClick()
{
    // The deletion gets its confirmation as a callback, so borrarTipoTarifa() decides when to ask.
    // The header is counted again only when borrarRegistro() returns true.
    if (borrarRegistro([] { MensajePregunta->PonerMensaje(40); }, [] { MensajePregunta->PonerMensaje(41); },
                       [this](const std::function<bool()>& confirmar) {
                           borrarTipoTarifa(*Datos, formName(), confirmar);
                       }))
        actualizarCabecera();
}

} // namespace velmora
