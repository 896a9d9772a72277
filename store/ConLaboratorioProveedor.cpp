/*
 * Shows and edits the suppliers one record at a time, bound to the shared tables of Datos. The
 * constructor claims the tables, construir builds the fields and buttons, and prepararCatalogo
 * then gives the base class the column names and controls its common record handling works with.
 * The New, Search and Delete buttons call handlers of the base, which comes back here through
 * abrirBusqueda. The edition decides texts, message numbers and whether the laboratory box exists,
 * so each change has to hold with and without ModoDental.
 */
#include "store/ConLaboratorioProveedor.h"

#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DialogRunner.h"
#include "store/ConBusquedaLaboratorios.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

// What the texts call the record: "Proveedor", or "Laboratorio/Proveedor" in the dental edition.
QString quien()
{
    return activo(ModoDental) ? QStringLiteral("Laboratorio/Proveedor") : QStringLiteral("Proveedor");
}

} // namespace

// The base receives the table as a member pointer and a pattern for the position panel: on record
// 3 of 12 the plain edition reads " Proveedor: 3/12 ". In segunEdicion the first text is the plain
// edition's and the second the dental one's.
TLaboratorioProveedor::TLaboratorioProveedor(QWidget* parent)
    : TCatalogoAlmacen(
          QStringLiteral("LaboratorioProveedor"), &TDatos::Proveedores, QStringLiteral("Proveedores"),
          segunEdicion(" Proveedor: %1/%2 ", " Laboratorio Protésico - Proveedor: %1/%2 "), parent)
{
    setObjectName(QStringLiteral("TLaboratorioProveedor"));
    setWindowTitle(segunEdicion(" Proveedores", " Laboratorios Protésicos / Otros Proveedores"));
    reservarAccion(38);
    // Besides the suppliers, the window uses the search table for the record picked, and the towns
    // and provinces for the address. They are claimed before construir binds controls to their
    // sources.
    claimTable(*Datos->Proveedores);
    claimTable(*Datos->Busquedas);
    claimTable(*Datos->Pueblos);
    claimTable(*Datos->Provincias);
    construir();
    // This has to follow construir: the three controls passed at the end are null until it has
    // run. CampoLaboratorio is still null after it outside the dental edition, so the base must
    // accept a missing kind box. The lambda tests the edition when the question is put, choosing
    // message 34 in the dental edition and 44 otherwise.
    prepararCatalogo({.fuente = &TDatos::ProveedoresSource,
                      .campoCodigo = QStringLiteral("CODIGO_PROVEEDORES"),
                      .contador = QStringLiteral("CODIGO_PROVEEDOR"),
                      .campoClase = QStringLiteral("LABORATORIOS"),
                      .elegido = &TDatos::BusquedasBUSCAR_PROVEEDOR,
                      .ponerPregunta = [] { MensajePregunta->PonerMensaje(activo(ModoDental) ? 34 : 44); }},
                     CampoCodigo, CampoLaboratorio, CampoNombre);
}

TLaboratorioProveedor::~TLaboratorioProveedor() = default;

void TLaboratorioProveedor::construir()
{
    QVBoxLayout* raiz = crearRaiz();
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("CajaLaboratorio"));
    raiz->addWidget(GroupBox1);

    const QString q = quien();
    // Each entry describes one control and carries the address of the member pointer that will
    // receive it; nothing is created yet. A cell gives row, column and, if needed, the columns
    // spanned: the code at {0, 0} and the name at {0, 1, 2} fill the three columns of row 0. The
    // name in dato must match the column of the table.
    std::vector<Campo> campos{
        {.control = &CampoCodigo,
         .nombre = "CampoCodigo",
         .rotulo = {"Código"},
         .dato = "CODIGO_PROVEEDORES",
         .celda = {0, 0},
         .descripcion = segunEdicion(
             "Código que se da al Proveedor. Debe ser distinto para cada uno. Máximo 10 caracteres.",
             "Código que se da al Laboratorio/Proveedor. Debe ser distinto para cada "
             "Laboratorio/Proveedor. Máximo 10 caracteres.")},
        {.control = &CampoNombre,
         .nombre = "CampoNombre",
         .rotulo = {"Nombre"},
         .dato = "DESCRIPCION",
         .celda = {0, 1, 2},
         .descripcion = QStringLiteral("Nombre identificativo del %1. Máximo 70 caracteres.").arg(q)},
        {.control = &CampoNIF,
         .nombre = "CampoNIF",
         .rotulo = {"N.I.F."},
         .dato = "CIF",
         .celda = {1, 0},
         .descripcion = QStringLiteral("Introduzca el C.I.F. del %1.").arg(q)},
        {.control = &CampoDireccion,
         .nombre = "CampoDireccion",
         .rotulo = {"Dirección"},
         .dato = "DIRECCION",
         .celda = {1, 1, 2},
         .descripcion =
             QStringLiteral("Dirección (calle/plaza/avenida y número) del %1. Máximo 50 caracteres.").arg(q)},
        {.control = &CampoTelefono,
         .nombre = "CampoTelefono",
         .rotulo = {"Teléfono"},
         .dato = "TELEFONO",
         .celda = {2, 0},
         .descripcion = QStringLiteral("Teléfono del %1. Máximo 30 caracteres.").arg(q)},
        {.control = &LMDDBEdit1,
         .nombre = "LMDDBEdit1",
         .rotulo = {"Fax"},
         .dato = "FAX",
         .celda = {2, 1},
         .descripcion = QStringLiteral("Fax del %1. Máximo 15 caracteres.").arg(q)},
        {.control = &CampoPoblacion,
         .nombre = "CampoPoblacion",
         .rotulo = {"Población"},
         .dato = "POBLACION",
         .celda = {2, 2},
         .descripcion = QStringLiteral("Población del %1. Máximo 50 caracteres.").arg(q)},
        {.control = &CampoCPostal,
         .nombre = "CampoCPostal",
         .rotulo = {"C. Postal"},
         .dato = "CODIGO_POSTAL",
         .celda = {3, 0},
         .descripcion = QStringLiteral("Código postal de la población del %1. Máximo 5 caracteres.").arg(q)},
        {.control = &CampoProvincia,
         .nombre = "CampoProvincia",
         .rotulo = {"Provincia", "EtiquetaProvincia", &EtiquetaProvincia},
         .dato = "PROVINCIA",
         .celda = {3, 1},
         .descripcion = QStringLiteral("Provincia a la que pertenece la población del %1.").arg(q),
         .lista = {Datos->ProvinciasSource, "PROVINCIA", "NOMBRE"}},
        {.control = &CampoEMail,
         .nombre = "CampoEMail",
         .rotulo = {"E-mail"},
         .dato = "E_MAIL",
         .celda = {3, 2},
         .descripcion =
             QStringLiteral("Dirección de correo electrónico del %1 (varias, separadas por \";\"). "
                            "Máximo 40 caracteres.")
                 .arg(q)}};
    // The box has no dato, so it is not tied to a column here; its column, LABORATORIOS, reaches
    // the base as campoClase in the constructor. It takes a row of its own, so leaving it out
    // moves no other field.
    if (activo(ModoDental))
        campos.push_back({.control = &CampoLaboratorio,
                          .nombre = "CampoLaboratorio",
                          .rotulo = {"Laboratorio Protésico "},
                          .celda = {4, 0, 2},
                          .descripcion = "Selección de Laboratorio Protésico o Proveedor."});
    // The controls come into being here, and the member pointers named in campos are filled. Code
    // that touches CampoProvincia or EtiquetaProvincia has to stay below this call.
    QGridLayout* rejilla =
        crearCampos(GroupBox1, Datos->ProveedoresSource, Disposicion::RotuloEncima, campos);
    // Equal factors share the spare width evenly among the three columns.
    for (int columna = 0; columna < 3; ++columna)
        rejilla->setColumnStretch(columna, 1);
    CampoProvincia->setMaxVisibleItems(8);
    // The province is underlined: its double click clears it.
    QFont subrayada = EtiquetaProvincia->font();
    // The font is a copy, so the underline reaches the label only with the setFont that follows.
    subrayada.setUnderline(true);
    EtiquetaProvincia->setFont(subrayada);

    // The stretch takes the spare height, which keeps the buttons at the bottom when the window
    // grows.
    raiz->addStretch();
    // New, Search and Delete bring their own key and handler, while the movement and exit buttons
    // are made by navegacion from a Paso. The key named in each description is plain text, so
    // changing a key means changing its text in both editions too.
    raiz->addLayout(crearOrdenes(
        {{&BotonNuevo, "BotonNuevo", "Nuevo", Qt::Key_F4,
          segunEdicion(
              "Botón utilizado para crear un nuevo proveedor. La tecla de función asignada es F4",
              "Botón utilizado para crear un nuevo laboratorio protésico o proveedor. La tecla de función "
              "asignada es F4"),
          [this] { BotonNuevoClick(); }},
         {&BotonBuscar, "BotonBuscar", "Buscar", Qt::Key_F2,
          segunEdicion("Botón utilizado para buscar un proveedor. La tecla de función asignada es F2",
                       "Botón utilizado para buscar un laboratorio protésico o proveedor. La tecla de "
                       "función asignada "
                       "es F2"),
          [this] { BotonBuscarClick(); }},
         {&BotonBorrar, "BotonBorrar", "Borrar", Qt::Key_F9,
          segunEdicion(
              "Botón utilizado para borrar el proveedor que hay en pantalla. La tecla de función asignada es "
              "F9",
              "Botón utilizado para borrar el laboratorio o proveedor que hay en pantalla. La tecla de "
              "función "
              "asignada es F9"),
          [this] { BotonBorrarClick(); }},
         navegacion(
             Paso::Inicio,
             segunEdicion(
                 "Botón utilizado para moverse al primer proveedor. La tecla de función asignada es F5",
                 "Botón utilizado para moverse al primer laboratorio o proveedor. La tecla de función "
                 "asignada es F5")),
         navegacion(
             Paso::Anterior,
             segunEdicion(
                 "Botón utilizado para moverse al anterior proveedor. La tecla de función asignada es F6",
                 "Botón utilizado para moverse al anterior laboratorio o proveedor. La tecla de función "
                 "asignada es F6")),
         navegacion(
             Paso::Siguiente,
             segunEdicion(
                 "Botón utilizado para moverse al siguiente proveedor. La tecla de función asignada es "
                 "F7",
                 "Botón utilizado para moverse al siguiente laboratorio o proveedor. La tecla de función "
                 "asignada es F7")),
         navegacion(
             Paso::Final,
             segunEdicion(
                 "Botón utilizado para moverse al último proveedor. La tecla de función asignada es F8",
                 "Botón utilizado para moverse al último laboratorio o proveedor. La tecla de función "
                 "asignada es F8")),
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));
}

void TLaboratorioProveedor::abrirBusqueda()
{
    // The dialog lives on the stack and is gone when this returns. The result of exec is not used:
    // the field for the supplier picked is BUSCAR_PROVEEDOR, given to the base as elegido.
    TBusquedaLaboratorios busqueda(this);
    ui::DialogRunner::exec(busqueda);
}

} // namespace velmora
