/*
 * Binds six edits to the current row of Pacientes and lets the way the window is left decide what
 * becomes of the typing. The edits write into the row through PacientesSource; BotonAceptarClick
 * posts it, while BotonCancelarClick merely rejects and leaves the dropping to FormClose. After a
 * successful Post, FormClose finds no edit to cancel, so it needs no record of which button was
 * pressed.
 */
#include "exams_imaging/ConConsultaFichaPaciente.h"

#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/EditBinding.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TConsultaFichaPaciente::TConsultaFichaPaciente(QWidget* parent)
    : TVentanaFicha(QStringLiteral("ConsultaFichaPaciente"), &TDatos::Pacientes, parent)
{
    setObjectName(QStringLiteral("TConsultaFichaPaciente"));
    setWindowTitle(QStringLiteral("Datos del Paciente"));
    auto* raiz = new QVBoxLayout(this);
    auto* caja = new QWidget(this);
    // crearCampos receives the address of each member pointer and fills it in, so the members can
    // be used only after this call, as CampoCodigo is just below.
    crearCampos(
        caja, Datos->PacientesSource, Disposicion::RotuloDelante,
        {{.control = &CampoCodigo,
          .nombre = "CampoCodigo",
          .rotulo = {"Código"},
          .dato = "CODIGO_PACIENTE",
          .celda = {0, 0}},
         {.control = &CampoNIF, .nombre = "CampoNIF", .rotulo = {"N.I.F."}, .dato = "NIF", .celda = {0, 2}},
         {.control = &CampoNombre,
          .nombre = "CampoNombre",
          .rotulo = {"Nombre"},
          .dato = "NOMBRE",
          .celda = {1, 0, 3}},
         {.control = &CampoApellidos,
          .nombre = "CampoApellidos",
          .rotulo = {"Apellidos"},
          .dato = "APELLIDOS",
          .celda = {2, 0, 3}},
         {.control = &CampoDomicilio,
          .nombre = "CampoDomicilio",
          .rotulo = {"Domicilio"},
          .dato = "DIRECCION",
          .celda = {3, 0, 3}},
         {.control = &CampoFechaNacimiento,
          .nombre = "CampoFechaNacimiento",
          .rotulo = {"Fecha Nacimiento"},
          .dato = "FECHA_NACIMIENTO",
          .celda = {4, 0}}});
    CampoCodigo->setReadOnly(true);
    // Read-only still lets an edit take the focus; without this the cursor could land on the code
    // by Tab or click.
    CampoCodigo->setFocusPolicy(Qt::NoFocus);
    raiz->addWidget(caja);
    raiz->addLayout(crearOrdenes({{&BotonAceptar,
                                   QStringLiteral("BotonAceptar"),
                                   QStringLiteral("Aceptar"),
                                   {},
                                   {},
                                   [this] { BotonAceptarClick(); }},
                                  {&BotonCancelar,
                                   QStringLiteral("BotonCancelar"),
                                   QStringLiteral("Cancelar"),
                                   QKeySequence(Qt::Key_Escape),
                                   {},
                                   [this] { BotonCancelarClick(); }}},
                                 false));
}

void TConsultaFichaPaciente::BotonAceptarClick()
{
    // The focused edit may hold text that has not reached the row yet. If it cannot be taken over,
    // the window stays open and nothing is posted.
    if (!ui::commitFocusedEdit(this))
        return;
    db::Table& pacientes = *Datos->Pacientes;
    // An untouched card has nothing to post and simply closes. If Post throws, accept() is not
    // reached and the window stays open.
    if (editando(pacientes))
        pacientes.Post();
    accept();
}

void TConsultaFichaPaciente::BotonCancelarClick()
{
    reject();
}

void TConsultaFichaPaciente::FormClose()
{
    db::Table& pacientes = *Datos->Pacientes;
    if (editando(pacientes))
        pacientes.Cancel();
}

} // namespace velmora
