/*
 * Shows and edits the articles of the store one record at a time, bound to the shared Materiales
 * table. The constructor claims its tables, construir creates the fields and buttons, and
 * prepararCatalogo passes the base class what its common record handling needs. The base calls
 * back through abrirBusqueda to open the search and through claseMostrada to fit the screen to the
 * kind of article. The edition changes the layout as well as the texts: the kind box exists only
 * with ModoDental, and the stock and VAT fields shift one column to make room for it.
 */
#include "store/ConMaterialFProtesis.h"

#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DialogRunner.h"
#include "store/ConBusquedaMateriales.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

// The last text is the pattern of the position panel: on article 5 of 40 the plain edition reads "
// Material Fungible: 5/40 ". The table goes to the base as a member pointer of TDatos.
TMaterialFProtesis::TMaterialFProtesis(QWidget* parent)
    : TCatalogoAlmacen(QStringLiteral("MaterialFProtesis"), &TDatos::Materiales,
                       segunEdicion("Materiales Fungibles", "Materiales Fungibles / Prótesis"),
                       segunEdicion(" Material Fungible: %1/%2 ", " Material Fungible - Prótesis: %1/%2 "),
                       parent)
{
    setObjectName(QStringLiteral("TMaterialFProtesis"));
    setWindowTitle(segunEdicion(" Materiales Fungibles", " Materiales Fungibles / Prótesis"));
    reservarAccion(37);
    // The window claims the articles and the search table, which holds the article picked in a
    // search, before any control is bound.
    claimTable(*Datos->Materiales);
    claimTable(*Datos->Busquedas);
    construir();
    // The controls passed here exist only after construir, so the order of the two calls matters.
    // CampoFungible stays null outside the dental edition. As this runs in the body of this
    // class's constructor, a virtual call made from it already reaches the claseMostrada below,
    // which needs the stock label and field to exist. The question is message 33 in the dental
    // edition and 43 otherwise.
    prepararCatalogo({.fuente = &TDatos::MaterialesSource,
                      .campoCodigo = QStringLiteral("CODIGO"),
                      .contador = QStringLiteral("CODIGO_MATERIAL"),
                      .campoClase = QStringLiteral("FUNGIBLE"),
                      .elegido = &TDatos::BusquedasBUSCAR_MATERIAL,
                      .ponerPregunta = [] { MensajePregunta->PonerMensaje(activo(ModoDental) ? 33 : 43); }},
                     CampoCodigo, CampoFungible, CampoDescripcion);
}

TMaterialFProtesis::~TMaterialFProtesis() = default;

void TMaterialFProtesis::construir()
{
    QVBoxLayout* raiz = crearRaiz();
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("CajaMaterial"));
    raiz->addWidget(GroupBox1);

    const bool dental = activo(ModoDental);
    // Outside the dental edition there is no kind box, and the stock takes its place.
    const int columnaExistencias = dental ? 1 : 0;
    // The list starts with the fields both editions share at the same place; the rest are appended
    // because their presence or column depends on the edition. Each entry holds the address of a
    // member pointer, filled later by crearCampos.
    std::vector<Campo> campos{
        {.control = &CampoCodigo,
         .nombre = "CampoCodigo",
         .rotulo = {"Código"},
         .dato = "CODIGO",
         .celda = {0, 0},
         .descripcion =
             segunEdicion("Código que se da al material. Debe ser distinto para cada material. Máximo 8 "
                          "caracteres.",
                          "Código que se da al material o a la prótesis. Debe ser distinto para cada "
                          "material. Máximo 8 caracteres.")},
        {.control = &CampoDescripcion,
         .nombre = "CampoDescripcion",
         .rotulo = {"Descripción"},
         .dato = "DESCRIPCION",
         .celda = {0, 1, 2},
         .descripcion =
             segunEdicion("Descripción del material fungible. Máximo 30 caracteres.",
                          "Descripción del material fungible o de la prótesis. Máximo 30 caracteres.")}};
    // Without a dato the box is not bound to a column here; the constructor names FUNGIBLE to the
    // base as campoClase instead.
    if (dental)
        campos.push_back({.control = &CampoFungible,
                          .nombre = "CampoFungible",
                          .rotulo = {"Fungible"},
                          .celda = {1, 0},
                          .descripcion = "Tipo de material. Fungible/Prótesico."});
    // The label is kept in EtiquetaExistencias, unlike those of the other fields, because
    // claseMostrada has to hide it together with its field.
    campos.push_back({.control = &CampoExistencias,
                      .nombre = "CampoExistencias",
                      .rotulo = {"Existencias", "EtiquetaExistencias", &EtiquetaExistencias},
                      .dato = "EXISTENCIAS",
                      .celda = {1, columnaExistencias},
                      .descripcion = segunEdicion("Existencias del material fungible.",
                                                  "Existencias del material fungible o de la prótesis.")});
    // VAT sits right after the stock: column 2 in the dental edition, after the kind box and the
    // stock, and column 1 in the plain one.
    campos.push_back({.control = &CampoIVA,
                      .nombre = "CampoIVA",
                      .rotulo = {"I.V.A."},
                      .dato = "IVA",
                      .celda = {1, columnaExistencias + 1},
                      .descripcion = segunEdicion("I.V.A. del material fungible.",
                                                  "I.V.A. del material fungible o de la prótesis.")});
    campos.push_back({.control = &CampoPrecio,
                      .nombre = "CampoPrecio",
                      .rotulo = {"Precio I.V.A."},
                      .dato = "PRECIO",
                      .celda = {2, 0},
                      .descripcion = segunEdicion("Precio del material fungible.",
                                                  "Precio del material fungible o de la prótesis.")});
    // The previous price is a DBText rather than a DBEdit: it is shown and cannot be typed over.
    campos.push_back(
        {.control = &CampoPrecioAnt,
         .nombre = "CampoPrecioAnt",
         .rotulo = {"Precio Anterior"},
         .dato = "PRECIO_ANTERIOR",
         .celda = {2, 1},
         .descripcion = segunEdicion("Precio anterior del material fungible.",
                                     "Precio anterior del material fungible o de la prótesis.")});
    // From here on the member pointers listed in campos can be used; the settings of
    // CampoPrecioAnt below depend on it.
    QGridLayout* rejilla = crearCampos(GroupBox1, Datos->MaterialesSource, Disposicion::RotuloEncima, campos);
    for (int columna = 0; columna < 3; ++columna)
        rejilla->setColumnStretch(columna, 1);
    // The sunken frame makes the text look like a field among the edit boxes, and the figure is
    // aligned to the right.
    CampoPrecioAnt->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    CampoPrecioAnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    raiz->addStretch();
    // The handlers of New, Search and Delete belong to the base class; navegacion builds the
    // buttons that move or leave from a Paso. The descriptions repeat the keys as text, so a
    // changed key has to be changed there as well.
    raiz->addLayout(crearOrdenes(
        {{&BotonNuevo, "BotonNuevo", "Nuevo", Qt::Key_F4,
          segunEdicion(
              "Botón utilizado para crear un nuevo material fungible. La tecla de función asignada es F4",
              "Botón utilizado para crear un nuevo material fungible o una nueva prótesis. La tecla de "
              "función "
              "asignada es F4"),
          [this] { BotonNuevoClick(); }},
         {&BotonBuscar, "BotonBuscar", "Buscar", Qt::Key_F2,
          segunEdicion(
              "Botón utilizado para buscar un material fungible. La tecla de función asignada es F2",
              "Botón utilizado para buscar un material fungible o una prótesis. La tecla de función asignada "
              "es F2"),
          [this] { BotonBuscarClick(); }},
         {&BotonBorrar, "BotonBorrar", "Borrar", Qt::Key_F9,
          segunEdicion(
              "Botón utilizado para borrar el material fungible que hay en pantalla. La tecla de función "
              "asignada es F9",
              "Botón utilizado para borrar el material fungible o la prótesis que hay en pantalla. La tecla "
              "de "
              "función asignada es F9"),
          [this] { BotonBorrarClick(); }},
         navegacion(
             Paso::Inicio,
             segunEdicion(
                 "Botón utilizado para moverse al primer material fungible. La tecla de función asignada "
                 "es F5",
                 "Botón utilizado para moverse al primer material fungible o prótesis. La tecla de "
                 "función asignada es F5")),
         navegacion(Paso::Anterior,
                    segunEdicion(
                        "Botón utilizado para moverse al anterior material fungible. La tecla de función "
                        "asignada es F6",
                        "Botón utilizado para moverse al anterior material fungible o prótesis. La tecla de "
                        "función asignada es F6")),
         navegacion(Paso::Siguiente,
                    segunEdicion(
                        "Botón utilizado para moverse al siguiente material fungible. La tecla de función "
                        "asignada es F7",
                        "Botón utilizado para moverse al siguiente material fungible o prótesis. La tecla de "
                        "función asignada es F7")),
         navegacion(
             Paso::Final,
             segunEdicion(
                 "Botón utilizado para moverse al último material fungible. La tecla de función asignada "
                 "es F8",
                 "Botón utilizado para moverse al último material fungible o prótesis. La tecla de "
                 "función asignada es F8")),
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));
}

void TMaterialFProtesis::abrirBusqueda()
{
    // The search runs modally on the stack and nothing is read from it afterwards: the field for
    // the article picked is BUSCAR_MATERIAL, which the constructor gave the base as elegido.
    TBusquedaMateriales busqueda(this);
    ui::DialogRunner::exec(busqueda);
}

// The plain edition gives true whatever the argument; the dental one gives true for a consumable
// and false for a prosthesis. Only the display changes, not the stored stock. The VAT field keeps
// its column when the stock is hidden, since the previous price still holds column 1 in the row
// below.
void TMaterialFProtesis::claseMostrada(bool fungible)
{
    // In the dental edition the stock is a consumable's only.
    const bool existencias = !activo(ModoDental) || fungible;
    EtiquetaExistencias->setVisible(existencias);
    CampoExistencias->setVisible(existencias);
}

} // namespace velmora
