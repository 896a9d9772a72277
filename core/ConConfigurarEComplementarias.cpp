/*
 * Builds and runs the window that edits one catalogue table, ExploracionesC, under one of two
 * vocabularies: examinations, or works when ModoDental is active. The constructor picks the
 * wording, claims the table, sets up the numbering of new records, builds the controls and then
 * starts following the current record. From there the button handlers hand most of the work to the
 * base class, passing it small functions that hold what is particular to this table. The steps of
 * the constructor depend on their order, because the later ones use controls that construir
 * creates.
 */
#include "core/ConConfigurarEComplementarias.h"

#include "core/CatalogosConfiguracion.h"
#include "core/ConMain.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The wording of the window: examinations, or works with the dental switch.
struct Textos
{
    // The strings are UTF-8 literals, so they go through QString::fromUtf8 before they reach a
    // widget.
    const char* titulo;
    const char* vacio;
    // Holds the two placeholders of the header, position and total: with %1 = 3 and %2 = 12 the
    // examination text reads " Exploración Complementaria: 3/12 ".
    const char* registro;
    const char* nuevo;
    const char* descripcionNuevo;
    const char* descripcionBorrar;
    const char* descripcionAnterior;
    const char* descripcionSiguiente;
    const char* descripcionInicio;
    const char* descripcionFinal;
    const char* descripcionBuscar;
    const char* descripcionNombre;
};

// Filled by position, so the order of the strings must match the order of the fields in Textos.
// Two strings swapped would still compile and put the wrong text on a button. kTrabajos depends on
// the same order.
const Textos kExploraciones{
    "Configurar Exploraciones complementarias",
    "Exploraciones Complementarias",
    " Exploración Complementaria: %1/%2 ",
    "Nueva",
    "Botón utilizado para crear una nueva exploración. La tecla de función asignada es F4",
    "Botón utilizado para borrar la exploración que hay en pantalla. La tecla de función asignada es F9",
    "Botón utilizado para moverse a la exploración anterior. La tecla de función asignada es F6",
    "Botón utilizado para moverse a la exploración siguiente. La tecla de función asignada es F7",
    "Botón utilizado para moverse a la primera exploración de la base de datos. La tecla de función asignada "
    "es F5",
    "Botón utilizado para moverse a la última exploración de la base de datos. La tecla de función asignada "
    "es F8",
    "Botón utilizado para buscar exploraciones complementarias en la base de datos. La tecla de función "
    "asignada es F2",
    "Nombre de la exploración complementaria. Máximo 40 caracteres.",
};

const Textos kTrabajos{
    " Configurar Trabajos",
    " Configurar Trabajos",
    " Trabajo: %1/%2 ",
    "Nuevo",
    "Botón utilizado para crear un nuevo tipo de trabajo. La tecla de función asignada es F4",
    "Botón utilizado para borrar el trabajo que hay en pantalla. La tecla de función asignada es F9",
    "Botón utilizado para moverse al trabajo anterior. La tecla de función asignada es F6",
    "Botón utilizado para moverse al trabajo siguiente. La tecla de función asignada es F7",
    "Botón utilizado para moverse al primer trabajo de la base de datos. La tecla de función asignada es F5",
    "Botón utilizado para moverse al último trabajo de la base de datos. La tecla de función asignada es F8",
    "Botón utilizado para buscar trabajos en la base de datos. La tecla de función asignada es F2",
    "Nombre del trabajo. Máximo 40 caracteres.",
};

// A free function rather than a method, because the constructor needs the wording for its base
// class arguments, before the object itself is built. It returns a reference to one of two
// constants that live as long as the program, so nothing is copied.
const Textos& textos()
{
    return activo(ModoDental) ? kTrabajos : kExploraciones;
}

} // namespace

TConfigurarEComplementarias::TConfigurarEComplementarias(QWidget* parent)
    : TVentanaCatalogo(QStringLiteral("ConfigurarEComplementarias"), &TDatos::ExploracionesC,
                       QString::fromUtf8(textos().vacio), QString::fromUtf8(textos().registro), parent)
{
    setObjectName(QStringLiteral("TConfigurarEComplementarias"));
    setWindowTitle(QString::fromUtf8(textos().titulo));
    // Comes before the numbering object and the controls, which work on this same table.
    claimTable(*Datos->ExploracionesC);
    // A type created at the same moment on another workstation with the same number makes this
    // one take the next number instead of staying unsaved.
    m_numeracion = std::make_unique<CodigoNuevoSinDuplicados>(
        *Datos->ExploracionesC, QStringLiteral("CODIGO_EXPLORACIONC"),
        [] { return siguienteCodigoExploracionC(*Datos); });

    // Must precede the next calls: it fills CampoNombre, which seguirRegistro receives by value,
    // and BotonBuscar, which activarEdicion uses.
    construir(activo(ModoDental));
    seguirRegistro(Datos->ExploracionesCSource, CampoNombre);

    // An empty table opens with editing off. Inside the constructor body this call already reaches
    // the override of this class, so the search button is switched as well.
    activarEdicion(!Datos->ExploracionesC->IsEmpty());
    actualizarCabecera();
}

TConfigurarEComplementarias::~TConfigurarEComplementarias() = default;

// Creates the name field and the row of buttons, writing the pointers of the new controls into the
// members whose addresses are passed. The buttons appear in the order of the list. The navigation
// buttons take just a step and a description, while the others also bring their own key and
// handler.
void TConfigurarEComplementarias::construir(bool trabajos)
{
    const Textos& t = trabajos ? kTrabajos : kExploraciones;
    const auto texto = [](const char* s) { return QString::fromUtf8(s); };
    QVBoxLayout* raiz = crearRaiz();

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    raiz->addWidget(GroupBox1);
    crearCampos(GroupBox1, Datos->ExploracionesCSource, Disposicion::RotuloEncima,
                {{.control = &CampoNombre,
                  .nombre = "CampoNombre",
                  .rotulo = {"Nombre"},
                  .dato = "NOMBRE_EXPLORACIONC",
                  .descripcion = texto(t.descripcionNombre)}});

    raiz->addLayout(crearOrdenes(
        {{&BotonNuevo, "BotonNuevo", texto(t.nuevo), Qt::Key_F4, texto(t.descripcionNuevo),
          [this] { BotonNuevoClick(); }},
         {&BotonBuscar, "BotonBuscar", "Buscar", Qt::Key_F2, texto(t.descripcionBuscar),
          [this] { BotonBuscarClick(); }},
         navegacion(Paso::Inicio, texto(t.descripcionInicio)),
         navegacion(Paso::Anterior, texto(t.descripcionAnterior)),
         navegacion(Paso::Siguiente, texto(t.descripcionSiguiente)),
         navegacion(Paso::Final, texto(t.descripcionFinal)),
         {&BotonBorrar, "BotonBorrar", "Borrar", Qt::Key_F9, texto(t.descripcionBorrar),
          [this] { BotonBorrarClick(); }},
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));
}

// Extends the base behaviour to the search button, which the base class does not know: with no
// record to find, F2 is off too.
void TConfigurarEComplementarias::activarEdicion(bool activar)
{
    TVentanaCatalogo::activarEdicion(activar);
    BotonBuscar->setEnabled(activar);
}

// The first function gives the appended record its number, using the same
// siguienteCodigoExploracionC that the numbering object calls when a number turns out to be taken,
// so both follow one rule. CampoNombre is passed along as the field that belongs to the new
// record.
void TConfigurarEComplementarias::BotonNuevoClick()
{
    nuevoRegistro(
        [] { Datos->ExploracionesCCODIGO_EXPLORACIONC->setAsInteger(siguienteCodigoExploracionC(*Datos)); },
        CampoNombre);
}

void TConfigurarEComplementarias::BotonBuscarClick()
{
    // Repeats the condition that disables the button, so a direct call of this method on an empty
    // table does nothing.
    if (Datos->ExploracionesC->IsEmpty())
        return;
    // The typed text is saved before the search opens, so the search does not run over a record
    // that is still being edited.
    guardarPendiente();
    // A global flag that has to be set before the window is run, since ejecutarVentana passes no
    // such argument.
    BusquedaDesdeConfiguracion = 1;
    ejecutarVentana(QStringLiteral("TBusquedaPruebasConsulta"), this, QStringLiteral("Buscar"));
    // The current record may have changed during the search, so its position in the header is
    // worked out again.
    actualizarCabecera();
}

// The base class drives the deletion through three functions: the first loads the question, the
// second has nothing to do for this table, and the third deletes the current record and ignores
// the check it is offered. The header is redrawn just when borrarRegistro reports true; otherwise
// the old position stands.
void TConfigurarEComplementarias::BotonBorrarClick()
{
    if (borrarRegistro(
            [] {
                // The question is chosen at the moment of deleting: message 38 for works, 17 for
                // examinations.
                if (activo(ModoDental))
                    MensajePregunta->PonerMensaje(38);
                else
                    MensajePregunta->PonerMensaje(17);
            },
            [] { return; }, [](const std::function<bool()>&) { Datos->ExploracionesC->Delete(); }))
        actualizarCabecera();
}

} // namespace velmora
