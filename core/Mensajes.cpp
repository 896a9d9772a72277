/*
 * Keeps the program's Spanish information messages and two sets of confirmation questions, and
 * hands them out by number. An information text is stored as pieces, and a lookup joins them with
 * the caller's inserted text into a new InformationMessage; a question is one fixed text. The
 * three tables are numbered independently, so a number means something only together with the
 * function it is passed to. Each table is built on its first use and doesn't change afterwards,
 * and a number that isn't in it gives an empty optional, not an error.
 */
#include "core/Mensajes.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

// A piece of a message line: a fixed text, or (text == nullptr) the caller's inserted text.
struct Piece
{
    // Left implicit so that the tables can list plain string literals as pieces; marked explicit,
    // their brace lists would not compile. Only the pointer is kept, so the text must live as long
    // as the table does. Literals do, a temporary buffer would not. An empty literal is not a null
    // pointer: it adds nothing to the line and doesn't call for the inserted text.
    constexpr Piece(const char* utf8) : text(utf8) {}
    const char* text;
};

using Line = std::vector<Piece>;

// Marks the spot in a line where the caller's text goes. It is recognised by its null pointer, so
// it can stand at the start, in the middle or at the end of a line, and nothing limits a line to
// one: each would receive the same text. Being a constant expression, it is ready before any table
// is built.
constexpr Piece Inserted{nullptr};
// Gives the blank line between two paragraphs of a message. The tables copy it when they are first
// built, and it is itself an object constructed at program start, so lookups belong after static
// initialization, not in the constructor of another global object.
const Line EmptyLine{};

// The title is made of pieces just like the body lines, because a title can carry the inserted
// text too: message 122 reads "Exportadas 12 imágenes" when given "12". The body may be missing
// altogether, as in 203 and 204, which say all they have to say in the title.
struct InformationEntry
{
    // The key that callers pass, not a position in the table: 47 is not there, and after 69 comes
    // 91. It must be unique within the table, since the search stops at the first match and a
    // second entry with the same number would never be shown. Changing a number changes what the
    // callers that use it display.
    int number;
    // One line only, so the pieces of a longer title still come out as a single text.
    Line title;
    // In display order, top to bottom. An empty vector and a vector with one EmptyLine are
    // different things: 203 yields no lines at all, while 139 yields one line with no text.
    std::vector<Line> lines;
};

// Simpler than InformationEntry because a question takes no inserted text and has no separate
// title. A question that had to name a patient or a date would need pieces like those of the
// messages, and a parameter in the functions that return it.
struct QuestionEntry
{
    // Unique within its own table only. Both question tables have a 1, with different texts, and
    // the information messages have another.
    int number;
    // Must point to a literal, as it is stored without a copy. It is UTF-8 and is converted at
    // each lookup.
    const char* text;
};

// Joins the pieces with nothing in between, so the spaces around the inserted text have to be in
// the pieces themselves. The first line of message 2 with "25:10" becomes "  La hora  (25:10)
// introducida no es correcta, ha de", with two spaces after the parenthesis: one ends the piece
// before and the other begins the next. The inserted text is added as it is and not scanned for
// marks, so a "%1" inside it stays a "%1", which would not hold if the line were filled with
// QString::arg.
QString build(const Line& line, const QString& insertedText)
{
    // Starts as a null string and stays so for a line without pieces, so a blank line answers true
    // to both isEmpty and isNull.
    QString text;
    // The test is on the pointer, not on the content. The literals are read as UTF-8 because a
    // letter such as "ó" takes two bytes there; read as Latin-1 it would turn into two wrong
    // characters.
    for (const Piece& piece : line)
        text += piece.text ? QString::fromUtf8(piece.text) : insertedText;
    return text;
}

// Each line is the list of its pieces in order; a line without pieces is an empty line.
// clang-format off
const std::vector<InformationEntry>& informationTable()
{
    // Built once, on the first call, and shared by later ones; the language makes that first
    // construction safe between threads. Entries stand in rising order for the reader, but nothing
    // depends on it: the lookup scans and the number list is sorted. Texts may repeat, as 102 and
    // 117 do, so a message is identified by its number and not by its words. The leading blanks
    // are part of the text and reach the window. Where a sentence ends in Inserted, the caller
    // supplies the rest of it: 97 ends in "entre los años ", so its text has to hold both years.
    static const std::vector<InformationEntry> table = {
        {1, {"Código de paciente duplicado"},
         {{"  Ha sido creado un nuevo paciente con el mismo código"},
          {"de un paciente ya existente en la base de datos."},
          EmptyLine,
          {"  Cambie el código del paciente por otro inexistente."}}},
        {2, {"Formato horario erróneo"},
         {{"  La hora  (", Inserted, ") ", " introducida no es correcta, ha de"},
          {"seguir el formato: hh:mm (h = hora ; m = minutos)."},
          EmptyLine,
          {"  Ejemplos de formatos válidos: 12:25 ; 20:30 ; _9:30 "},
          {"  Ejemplos de formatos erróneos: 1_:25 ; __:30 ; 27:10"}}},
        {3, {"No es posible configurar el mes"},
         {{"  La hora  (", Inserted, ") ", " no matiene el orden lógico de la"},
          {"de la configuración de su agenda. Repase el horario de consulta."},
          EmptyLine,
          {"  Ejemplo válido: Hora inicio mañana 10:30 ; Hora final mañana 13:30 ; Hora inicio tarde 16:00 ; Hora final tarde 19:00."},
          {"  Ejemplo 1 erróneo: Hora inicio mañana 12:30 ; Hora final mañana 10:30"},
          {"  Ejemplo 2 erróneo: Hora inicio mañana 10:30 ; Hora final mañana 15:30 ; Hora inicio tarde 15:00 ; Hora final tarde 19:00."},
          {"  Ejemplo 3 erróneo: Hora inicio mañana 10:30 ; Hora final mañana 14:30 ; Hora inicio tarde 17:00 ; Hora final tarde 16:00."}}},
        {4, {"No es posible anular el día seleccionado"},
         {{"  La fecha  (", Inserted, ") ", " no ha sido configurada previamente."},
          {"  Pulse la opción  - Configurar Mes -  para establecer el horario del mes completo."}}},
        {5, {"No es posible ver el horario del día selccionado"},
         {{"  La fecha  (", Inserted, ") ", " no ha sido configurada previamente."},
          {"  Pulse la opción  - Configurar Mes -  para establecer el horario del mes completo."}}},
        {6, {"No es posible anular la hora de consulta"},
         {{"  Debe seleccionar una hora del horario que se muestra en pantalla."},
          {"  Para seleccionar una hora pinche con el ratón en la "},
          {"que desea borrar o bien seleccione la hora con los cursores."}}},
        {7, {"No hay seleccionada una hora de consulta"},
         {{"  Debe seleccionar una hora del horario de consulta que se muestra en pantalla."},
          {"  Para seleccionar una hora pinche con el ratón o bien"},
          {"con la tecla TABULADOR hasta situarse en la hora deseada."}}},
        {8, {"No hay seleccionado un paciente para citar"},
         {{"  Debe seleccionar un paciente de los disponibles o bien crear uno nuevo pulsando la tecla F4."},
          {"  Para seleccionar un paciente existente pinche con el"},
          {" ratón o con la teclas TABULADOR y CURSORES."}}},
        {9, {"No existen citas previas para este día"},
         {{"  La consulta del día ", Inserted, " no contiene ninguna cita previa"}}},
        {10, {"No es posible reconfigurar el día seleccionado"},
         {{"  La fecha  (", Inserted, ") ", " ya ha sido configurada previamente."},
          {"  Pulse la opción  - Horario -  para modificar el horario del día."}}},
        {11, {"No es posible reconfigurar el día seleccionado"},
         {{"  La fecha  (", Inserted, ") ", " es un sábado o domingo (anulado para el mes completo)."},
          {" Pulse la opción  - Configurar Mes -  para establecer el horario del mes completo."}}},
        {12, {"No es posible insertar una hora libre"},
         {{"  Debe seleccionar una hora de las horas libres que se muestran en pantalla."},
          {"  Para seleccionar una hora pinche con el ratón en la "},
          {"que desea insertar o bien seleccione la hora con los cursores."}}},
        {13, {"No es posible encontrar una hora libre"},
         {{"  Debe configurar la agenda para que el sistema sea "},
          {"capaz de encontrar nuevas horas libres para citar pacientes."},
          {"  Debido a este problema la agenda le permitirá realizar una inserción de cita de forma manual."}}},
        {14, {"Existen datos de citas para el día seleccionado"},
         {{"  La fecha  (", Inserted, ") ", " contiene citas a pacientes ya "},
          {"establecidas. Si continua puede causar pérdidas de alguna cita de consulta."},
          EmptyLine,
          {"  Por ejemplo: si el día estaba configurado de 9 a 2 de la "},
          {"mañana y ya existía una cita a las 9 horas, si anulamos"},
          {"el día y lo volvemos a reconfigurar desde las 10 horas"},
          {"de la mañana, entonces perderemos la posibilidad de"},
          {"acceder a la información de la cita establecida a las"},
          {"9 horas."}}},
        {15, {"Existen datos de citas para el mes seleccionado"},
         {{"  El mes de ", Inserted, " contiene citas a pacientes ya "},
          {"establecidas. Si continua puede causar pérdidas de alguna cita de consulta."},
          EmptyLine,
          {" Por ejemplo: si el mes estaba configurado de 9 a 2 de la"},
          {"mañana y ya existía una cita a las 9 horas, si anulamos"},
          {"el mes y lo volvemos a reconfigurar desde las 10 horas"},
          {"de la mañana, entonces perderemos la posibilidad de"},
          {"acceder a la información de la cita establecida a las"},
          {"9 horas."}}},
        {16, {"No es posible crear una nueva consulta"},
         {{"  Para la fecha ", Inserted, " ya existe una consulta creada."},
          {"  Sólo está permitido crear una consulta por fecha y paciente."},
          {"  Si lo desea puede modificar o anular la consulta ya existente."}}},
        {17, {"Fallo al abrir la historia actual del paciente"},
         {{"  No es posible abrir el fichero que contiene los datos de"},
          {"la historia actual del paciente. Se va a proceder a restaurar dicho fichero, pero sin formato RTF, es decir, en estado puro."},
          {"  El fallo puede deberse al mal estado del fichero o bien a que haya borrado accidentalmente el mismo. "}}},
        {18, {"Fallo al grabar la historia actual del paciente"},
         {{"  No es posible grabar el fichero que contiene los datos de"},
          {"la historia actual del paciente."},
          {"  El fallo puede deberse al insuficiente espacio en el disco duro o en el disquete. "}}},
        {19, {"Debe seleccionar un resultado de búsqueda"},
         {{"  Debe seleccionar un resultado de los que se muestran por pantalla."},
          {"  Para seleccionar un resultado pinche con el"},
          {" ratón o con la teclas TABULADOR y CURSORES."}}},
        {20, {"Fallo al realizar la copia de seguridad"},
         {{"  Se ha producido un fallo mientras se realizaba la copia de seguridad."},
          {"  Este fallo puede estar debido a insuficiente espacio en el disco duro, disquete o bien a un fallo físico en dichos dispositivos."}}},
        {21, {"Fallo al restaurar la copia de seguridad"},
         {{"  Se ha producido un fallo mientras se restauraba la copia de seguridad."},
          {"  Este fallo puede estar debido a un fallo en los ficheros origen o a no estar bien especificado el camino dónde se hallaba la copia de seguridad."}}},
        {22, {"Copia de seguridad realizada con éxito"},
         {{"  Se ha realizado la copia de seguridad en el directorio ", Inserted}}},
        {23, {"Copia de seguridad restaurada con éxito"},
         {{"  Se ha restaurado la copia de seguridad desde el directorio ", Inserted}}},
        {24, {"Disquetera sin disco"},
         {{"  Introduzca un disco en la disquetera que no esté protegido contra escritura."}}},
        {25, {"Fallo al abrir el tratamiento del diagnóstico"},
         {{"  No es posible abrir el fichero que contiene los datos del"},
          {"tratamiento del diagnóstico. Se va a proceder a restaurar dicho fichero, pero sin formato RTF, es decir, en estado puro."},
          {"  El fallo puede deberse al mal estado del fichero o bien a que haya borrado accidentalmente el mismo. "}}},
        {26, {"Fallo al grabar el tratamiento del diagnóstico"},
         {{"  No es posible grabar el fichero que contiene los datos del"},
          {"tratamiento del diagnóstico."},
          {"  El fallo puede deberse al insuficiente espacio en el disco duro o en el disquete. "}}},
        {27, {"Código de Diagnóstico duplicado"},
         {{"  Ha sido creado un nuevo diagnóstico con el mismo"},
          {"código de un diagnóstico ya existente en la base de datos."},
          {"  Cambie el código del diagnóstico por otro inexistente."}}},
        {28, {"Fallo al abrir la imagen"},
         {{"  No es posible abrir el fichero que contiene la imagen"},
          {"que se quiere añadir al catálogo."},
          {"  El fallo puede deberse al mal estado del fichero o a que no sea un formato válido BMP. "},
          {"  Consulte la ayuda de Windows 95 sobre ficheros BMP."}}},
        {29, {"Descripción de compania duplicada"},
         {{"  Ha sido creada una nueva compania con la misma "},
          {"descripción de una ya existente en la base de datos."},
          EmptyLine,
          {"  Cambie la descripcion de la compania por otra inexistente."}}},
        {30, {"Descripción de profesión duplicada"},
         {{"  Ha sido creada una nueva profesión con la misma "},
          {"descripción de una ya existente en la base de datos."},
          EmptyLine,
          {"  Cambie la descripcion de la profesión por otra inexistente."}}},
        {31, {"Clave Incorrecta"},
         {{"  Ha sido introducida una clave de usuario que no concuerda con ninguna clave predefinida. Vuelva a intentarlo. Le restan  ", Inserted, " intentos más."}}},
        {32, {"Clave Incorrecta"},
         {{"  La clave actual del usuario ", Inserted, " es incorrecta. Vuelva a teclearla."}}},
        {33, {"Repetición de Clave Incorrecta"},
         {{"  La clave nueva no concuerda con la repetición de dicha clave. Vuelva a repetirla."}}},
        {34, {"Nombre de doctor duplicado"},
         {{"  Ha sido creada una nuevo doctor con el mismo "},
          {"nombre de un doctor ya existente en la base de datos."},
          EmptyLine,
          {"  Cambie el nombre del doctor por otro inexistente."}}},
        {35, {"El usuario ya está activo"},
         {{"  El usuario ", Inserted, " ya está activo en estos momentos. Debe entrar en el programa como otro usuario o bien desbloquear dicho usuario, pulsando el botón desbloquear."}}},
        // Names no vademecum product: the program starts whichever one is configured.
        {36, {"Fallo al abrir el Vademecum"},
         {{"  No es posible abrir el fichero ejecutable de la aplicación Vademecum."},
          {"  Vaya a la opción del menú: Configurar ---> Vademecum e introduzca el directorio y unidad dónde se encuentra la aplicación Vademecum (viwin32.exe). Si no tiene instalado el programa, instálelo previamente. "}}},
        {37, {"Usuario desbloqueado"},
         {{"  El usuario ha sido desbloqueado."}}},
        {38, {"Código de doctor duplicado"},
         {{"  Ha sido creado un nuevo doctor con el mismo nombre"},
          {"de un doctor ya existente en la base de datos."},
          EmptyLine,
          {"  Cambie el nombre del doctor por otro inexistente."}}},
        {39, {"Debe Cerrar todas las pantallas antes de salir"},
         {{"  Debe cerrar todas las pantallas (ventanas) del programa antes de poder finalizar la ejcución del mismo."}}},
        {40, {"Fallo al grabar el informe actual "},
         {{"  No es posible grabar el fichero que contiene los datos de"},
          {"el informe actual."},
          {"  El fallo puede deberse a que el nombre asignado al informe contiene caracteres especiales, tales como /, &, %,... o al insuficiente espacio en el disco duro. "}}},
        {41, {"Fallo al abrir el informe"},
         {{"  No es posible abrir el fichero que contiene el informe."},
          {"  Se va a proceder a restaurar dicho fichero, pero sin formato RTF, es decir, en estado puro."},
          {"  El fallo puede deberse al mal estado del fichero o bien a que haya borrado accidentalmente el mismo. "}}},
        {42, {"Debe asignar un nombre al informe"},
         {{"  Para grabar el informe, ha de asignarle un nombre cualquiera, que no contenga símbolos especiales, tales como: /, &, ..."}}},
        {43, {"No hay seleccionado ningún informe"},
         {{"  Debe seleccionar un informe para ver/modificarlo."}}},
        {44, {"No hay seleccionado ningún informe"},
         {{"  Debe seleccionar un informe de la lista de Tipos de Informes seleccionados para añadirlo."}}},
        {45, {"No hay seleccionado ningún informe"},
         {{"  Debe seleccionar un informe de la lista de Informes seleccionados para ver/modificarlo."}}},
        {46, {"No existen pacientes citados para hoy"},
         {{"  El usuario: ", Inserted, ", no tiene ninguna cita establecida en la agenda para el día de hoy. "}}},
        {48, {"NO ha rellenado el Usuario Inicial"},
         {{" Para poder continuar ha de fijar un nombre para el Usuario inicial del programa. Dicho usuario se establecerá sin clave, con lo cual es aconsejable que la cambie una vez ejecutado el programa (en la opción de menú: CONFIGURAR ---> USUARIOS Y CLAVES."}}},
        {49, {"Debe seleccionar LISTA CONSULTA"},
         {{" Para poder anular una selección de Diagnóstico/tratamiento efectuado, ha de pinchar en el botón LISTA CONSULTA y seleccionar entonces el Diagnóstico/Tratamiento que desea anular."}}},
        {50, {"Debe seleccionar un diagnóstico/tratamiento"},
         {{" Debe seleccionar de la lista un Diagnóstico o tratamiento."}}},
        {51, {"Debe seleccionar LISTA CONSULTA"},
         {{" Para poder modificar una selección de Diagnóstico/tratamiento efectuado, ha de pinchar en el botón LISTA CONSULTA y seleccionar entonces el Diagnóstico/Tratamiento que desea modificar."}}},
        {52, {"Formato de fecha erróneo"},
         {{"  La fecha  (", Inserted, ") ", " introducida no es correcta, ha de"},
          {"seguir el formato: dd/mm/aa (d = dia ; m = mes ; a = año)."}}},
        {53, {"Registro editado por otro usuario"},
         {{"  El registro de la base de datos que está usted utilizando está siendo editado en estos momentos por otro usuario de la aplicación. Espere unos instantes."}}},
        {54, {"No existen datos para la estadística"},
         {{"  No existen datos que conquerden par realizar la estadística de Diagnósticos."}}},
        {55, {"Formato de Fecha erróneo"},
         {{"  La fecha introducida no tiene un formato de fecha válido."},
          {"Debe tener el formato: dd/mm/aa (d = día ; m = mes ; a = año)."}}},
        {56, {"NO EXISTEN USUARIOS EN EL SISTEMA"},
         {{"  No hay creado ningún usuario en el sistema. Para crear uno o varios, ejecute previamente el programa USUARIOS Velmora. "}}},
        {57, {"No existe ningún Paciente que coincida"},
         {{"  No existe ningún Paciente que coincida con los argumentos de búsqueda."}}},
        {58, {"No existen exploraciones que coincidan"},
         {{"  No existe ninguna exploración complementaria que coincida con los argumentos de búsqueda."}}},
        {59, {"No existen Consultas que coincidan"},
         {{"  No existe ninguna Consulta que coincida con los argumentos del Listado."}}},
        {60, {"No existen Pacientes en Sala de Espera"},
         {{"  En este momento no existen pacientes en Sala de espera."},
          {"  Tambien es posible que no se realizase el proceso en Cita Consulta."}}},
        {61, {"¡Las Claves no Coinciden!"},
         {{"  La Nueva Clave y la Clave Repetida no coinciden."}}},
        {62, {"¡¡Clave Actual Errónea!!"},
         {{"  La Clave Actual es Errónea Introduzca la Clave de nuevo."}}},
        {63, {"¡¡Error en la Nueva Clave!!"},
         {{"  No se permiten Claves nulas y todo Usuario tiene que tener una Clave."}}},
        {64, {"¡¡Clave utilizada por otro usuario!!"},
         {{"  La Clave que ha introducido ya está siendo utilizada por otro usuario. Cambie dicha clave por otra."}}},
        {65, {"No existen Pacientes Citados Hoy"},
         {{"  En este momento no existen pacientes citados."},
          {"  Tambien es posible que no se realizase el proceso en Cita Consulta."}}},
        {66, {"El paciente no tiene asignado una Compañia"},
         {{"  Para Cobrar la Consulta el paciente debe tener una Compañia."},
          {"  Asigne una Compañia en la Gestión de Pacientes."}}},
        {67, {"No se puede Borrar el Usuario "},
         {{"  No se puede Borrar el Usuario con el que entró al programa."},
          {"  Si desea borrar el usuario, salga del programa y entre con un usuario supervisor distinto."}}},
        {68, {"No existe ninguna Dirección que coincida"},
         {{"  No existe ninguna Dirección que coincida con los argumentos de búsqueda."}}},
        {69, {"No se han encontrado Citas del Paciente"},
         {{"  No existe ninguna Cita que coincida con los argumentos de búsqueda."}}},
        {91, {"No existen Compañías para crear las tarifas"},
         {{"  No es posible crear Tarifas sin Compañías."},
          {"  Para crear Compañías acceda a la pantalla de Configuar Compañías."}}},
        {92, {"Valor fuera de Rango"},
         {{"  El valor debe estar comprendido entre -10 y 120."}}},
        {94, {"No existen datos para elaborar el Listado"},
         {{"  No existen datos que concuerden para realizar el listado."}}},
        {95, {"Fallo al abrir el fichero de imagen"},
         {{"  No exite un fichero de imagen llamado ", Inserted}}},
        {96, {"NO existe una consulta para el paciente"},
         {{"  Para la fecha actual y el paciente seleccionado no hay creada una consulta."}}},
        {97, {"Fin de borrado de citas antiguas"},
         {{"  Han sido borradas las citas de la agenda entre los años ", Inserted}}},
        {98, {"No se han encontrado Citas para el Paciente"},
         {{"  No existe ninguna Cita en la agenda para el paciente ", Inserted}}},
        {100, {"Nuevo Vídeo Finalizado"},
         {{"  Ha sido creado un nuevo vídeo : ", Inserted}}},
        {101, {"No existe ningún Tratamiento que coincida"},
         {{"  No existe ningún Diagnóstico/Tratamiento que coincida con los argumentos de búsqueda."}}},
        {102, {"No existe ningún Diagnóstico que coincida"},
         {{"  No existe ningún Diagnóstico que coincida con los argumentos de búsqueda."}}},
        {103, {"No existe ningún Vídeo que coincida"},
         {{"  No existe ningún Vídeo que coincida con los argumentos de búsqueda."}}},
        {104, {"No existe ninguna Imagen que coincida"},
         {{"  No existe ninguna Imagen que coincida con los argumentos de búsqueda."}}},
        {105, {"De la vuelta al papel para la segunda parte"},
         {{" Espere a que salga la primera cara e imprime la segunda parte del informe."}}},
        {106, {"Debe señalar algún entre M/L/S "},
         {{" Los valores correctos son los que pertenezcan a los grupos señalados en la etiqueta: M/L/S"}}},
        {107, {"No se ha encontrado Audiometría"},
         {{"  No se ha encontrado Audiometría en la actual consulta del paciente."}}},
        {108, {"No se han encontrado Exploraciones"},
         {{"  No se han encontrado Exploraciones en la actual consulta del paciente."}}},
        {109, {"No se han encontrado Diagnosticos/Tratamientos"},
         {{"  No se han encontrado Diagnosticos/Tratamientos en la actual consulta del paciente."}}},
        {110, {"No existen datos para elaborar el Listado"},
         {{"  No existen cajas entre estos rangos de fechas."}}},
        {111, {"Debe desactivar XXX"},
         {{"  Para poder cerrar la pantalla de Fin Consulta, usted deberá primero desactivar XXX. Pulse ALT+Insert."}}},
        {112, {"Imagen NO copiada"},
         {{"  La imagen ", Inserted, " no ha podido copiarse en el directorio Datos del programa. Vuelva a intentarlo."}}},
        {113, {"Imagen NO encontrada"},
         {{"  La imagen no ha sido encontrada. Vuelva a cargarla en Configurar/Exploraciones."}}},
        {114, {"Doctor ya EXISTENTE"},
         {{"  El doctor que intenta crear ya existe"},
          EmptyLine,
          {"  Cambie el nombre del doctor por otro inexistente."}}},
        {115, {"El N.I.F. contiene caracteres alfanuméricos"},
         {{"  Para poder calcular la letra del N.I.F., el campo SOLO debe contener números."}}},
        {116, {"No existen datos para elaborar el Listado"},
         {{"  No existen compañías configuradas para relizar el listado."}}},
        {117, {"No existe ningún Diagnóstico que coincida"},
         {{"  No existe ningún Diagnóstico que coincida con los argumentos de búsqueda."}}},
        {118, {"No existe ninguna imágen que coincida"},
         {{"  No existe ninguna imágen que coincida con la descripción."}}},
        {119, {"No existen tarifas para esta compañía"},
         {{"  Tiene que configurar tarifas para esta compañía en concreto."}}},
        {120, {"No existen exploraciones que coincidan"},
         {{"  No existe ninguna exploración complementaria que coincida con los argumentos del Listado."}}},
        {121, {"NO ha seleccionado ninguna imagen"},
         {{"  No ha seleccionado ninguna imagen para su exportación. Pinche con el ratón sobre la lista o bien con botón derecho de ratón active la selección de todas las imágenes."}}},
        {122, {"Exportadas ", Inserted, " imágenes"},
         {{"  Se ha exportado las imágenes correctamente a la carpeta seleccionada."}}},
        {123, {"Consulta Cerrada"},
         {{"  Se ha cerrado la consulta para preservar el cumplimiento de la ley de protección de datos. Las modificaciones efectuadas por el doctor con posterioridad quedarán registradas."}}},
        {124, {"La Consulta ya está Cerrada"},
         {{"  La consulta se cerró con anterioridad, para preservar el cumplimiento de la ley de protección de datos."}}},
        {125, {"Bases de Datos Filtradas"},
         {{"  Las bases de datos de la versión anterior de Cutora se han incorporado a la versión 2004."}}},
        {126, {"NO se encuentra la versión anterior"},
         {{"  No se ha detectado ninguna instalación de la versión anterior de Cutora."}}},
        {127, {"Consultas Cerradas"},
         {{"  Se han cerrado todas las consultas para preservar el cumplimiento de la ley de protección de datos. Las modificaciones efectuadas por el doctor supervisor con posterioridad quedarán registradas."}}},
        {128, {"¡ Paciente sin nº de Telfóno !"},
         {{"  El paciente que pretende crear NO contiene nº de teléfono,móvil."}}},
        {129, {"¡ Paciente SIN Fecha de Nacimiento !"},
         {{"  El paciente no tiene introducida la fecha de nacimiento en su ficha."}}},
        {130, {"No existen trabajos que coincidan"},
         {{"  No existe ningún tipo de trabajo que coincida con los argumentos de búsqueda."}}},
        {132, {"No existen trabajos que coincidan"},
         {{"  No existe ningún tipo de trabajo que coincida con los argumentos del Listado."}}},
        {133, {"No existe ningún material/prótesis que coincida"},
         {{"  No existe ningún material fungible o prótesis que coincida con los argumentos de búsqueda."}}},
        {134, {"No existe laboratorio/proveedor que coincida"},
         {{"  No existe ningún laboratorio o proveedor que coincida con los argumentos de búsqueda."}}},
        {135, {"Código de Laboratorio/Proveedor duplicado"},
         {{"  Ha sido creado un nuevo Laboratorio/Proveedor con el mismo código"},
          {"de un Laboratorio/Proveedor ya existente en la base de datos."},
          EmptyLine,
          {"  Cambie el código del Laboratorio/Proveedor por otro inexistente."}}},
        {136, {"El Pedido ya esta Aceptado"},
         {{"  Si el Pedido ya esta aceptado, no se puede añadir, modificar o eliminar materiales."}}},
        {137, {"No existe ningún pedido que coincida"},
         {{"  No existe ningún pedido que coincida con los argumentos de búsqueda."}}},
        {138, {"Debe Seleccionar Pedidos"},
         {{"Para validar pedidos debe Seleccionar Pedidos  "}}},
        {139, {"No existen Pedidos que validar"},
         {EmptyLine}},
        {140, {"No existe ninguna entrada que coincida"},
         {{"  No existe ninguna entrada que coincida con los argumentos de búsqueda."}}},
        {141, {"El Presupuesto ya esta Aceptado"},
         {{"  Si el Presupuesto ya esta aceptado, no se puede añadir, modificar o eliminar trabajos."}}},
        {142, {"Debe Seleccionar Presupuestos"},
         {{"Para validar presupuestos Debe Seleccionar Presupuestos  "}}},
        {143, {"No existen Presupuestos que validar"},
         {EmptyLine}},
        {144, {"El paciente no tiene trabajos pendientes  "},
         {{"No existen trabajos para Cobrar  "}}},
        {145, {"El trabajo no puede ser modificado  "},
         {{"El trabajo o parte de éste ha sido cobrado  "}}},
        {146, {"El trabajo no puede ser elimininado  "},
         {{"El trabajo o parte de éste ha sido cobrado  "}}},
        {147, {"No existen conceptos para asignarles tarifa"},
         {{"  No es posible asignar tarifas sin conceptos de facturación."},
          {"  Para crear conceptos acceda a la pantalla de Conceptos de Facturación."}}},
        {148, {"No existen Tipos de Tarifas para asignar"},
         {{"  No es posible hacer asignaciones sin tipos de tarifa."},
          {"  Para crear Tipos acceda a la pantalla de Tipos de Tarifa."}}},
        {149, {"No existen Conceptos de Facturación que coincidan"},
         {{"  No existe ningún concepto de facturación que coincida con los argumentos de búsqueda."}}},
        {150, {"El paciente no tiene asignada una Tarifa"},
         {{"  Para Cobrar la Consulta el paciente debe tener una Tarifa asignada."},
          {"  Asigne una Tarifa en la Gestión de Pacientes."}}},
        {151, {"Debe señalar algún grupo entre M o L"},
         {{" Los valores correctos son los que pertenezcan a los grupos señalados en la etiqueta: M o L"}}},
        {152, {"No existe ningún material fungible que coincida"},
         {{"  No existe ningún material fungible que coincida con los argumentos de búsqueda."}}},
        {153, {"No existe proveedor que coincida"},
         {{"  No existe ningún proveedor que coincida con los argumentos de búsqueda."}}},
        {154, {"No existe ninguna salida que coincida"},
         {{"  No existe ninguna salida que coincida con los argumentos de búsqueda."}}},
        {155, {"No existen Citas que coincidan"},
         {{"  No existe ninguna cita que coincida con los argumentos del listado."}}},
        {156, {"El Presupuesto ya esta Aceptado"},
         {{"  Si el Presupuesto ya esta aceptado, no se puede añadir, modificar o eliminar conceptos de facturación."}}},
        {157, {"No existe ningún presupuesto que coincida"},
         {{"  No existe ningún presupuesto que coincida con los argumentos de búsqueda."}}},
        {202, {"Se ha producido un error en la conexión"},
         {{"  Se ha producido un error intentando conectar con el servidor SMTP."}}},
        {203, {"El correo ha sido enviado satisfactoriamente."},
         {}},
        {204, {"Se ha producido un error en el envío del pedido."},
         {}},
        {205, {"Debe cerrar todas las ventas abiertas."},
         {{"  Para poder introducir su clave debe cerrar todas las ventanas abiertas actualmente y volver a intentar introducir una nueva cita."}}},
        {1052, {"Se va a ACTUALIZAR el Ejecutable de Velmora"},
         {{"  Se va a proceder a la actualización del nuevo ejecutable de Velmora. Deberá esperar a que termine el proceso que durará unos minutos."}}},
        {2000, {"Debe configurar primero la fuente de vídeo"},
         {{"  Para poder capturar vídeos deberá primero seleccionar la fuente de vídeo y configurar los parámetros del mismo."}}},
        {2001, {"Vídeo NO Guardado"},
         {{"  El vídeo ", Inserted, " no ha podido copiarse en el directorio Datos del programa. Vuelva a intentarlo."}}},
        {2002, {"CD Grabado con EXITO"},
         {{"  El CD ha sido grabado de forma correcta."}}},
        {2003, {"CD CONTIENE ERRORES"},
         {{"  El CD NO ha sido grabado de forma correcta."}}},
        {20000, {"¡Cierre Velmora antes de APAGAR WINDOWS!"},
         {{"  Debe cerrar el programa Velmora antes de proceder a cerrar windows."}}},
    };
    // Handed out by reference, so a lookup doesn't copy the vectors of every message. The table
    // has static storage, so the reference stays valid after the call.
    return table;
}

// The questions that ask for a yes or a no before an action, most of them a deletion. The numbers
// run from 1 to 50 without a gap and then jump to 1000, so a new question can't take its number
// from the size of the table. Some go a step further than a plain confirmation: 23, 24 and 41 warn
// that tariffs exist for what is about to be deleted, and 31 asks for a second yes without naming
// the action, so it only makes sense after another question.
const std::vector<QuestionEntry>& questionTable()
{
    // 41 is the second confirmation before a tariff type is deleted together with its tariffs;
    // its words follow 23 and 24. 26 repeats 10.
    static const std::vector<QuestionEntry> table = {
        {1, "¿Borrar el paciente actualmente activo?"},
        {2, "¿Desea anular el día activo en pantalla?"},
        {3, "¿Desea reconfigurar el mes actual?"},
        {4, "¿Desea anular la cita actual?"},
        {5, "¿Desea modificar la cita actual?"},
        {6, "Código de Paciente NULO, ¿Desea continuar?"},
        {7, "¿Desea reconfigurar el día activo en pantalla?"},
        {8, "¿Desea borrar la consulta seleccionada?"},
        {9, "¿Desea borrar el diagnóstico activo?"},
        {10, "¿Desea borrar la imagen seleccionada?"},
        {11, "¿Desea borrar el indicativo seleccionado?"},
        {12, "¿Borrar el doctor actualmente activo?"},
        {13, "¿Terminar la ejecución del Programa?"},
        {14, "¿Desea borrar el informe seleccionado?"},
        {15, "¿Desea borrar la compañía seleccionada?"},
        {16, "¿Desea borrar la profesión seleccionada?"},
        {17, "¿Desea borrar la exploración seleccionada?"},
        {18, "¿Desea borrar el tratamiento activo?"},
        {19, "¿Desea borrar el Usuario activo?"},
        {20, "¿Paciente sin cita, desea asignarle una cita para crear la Consulta?"},
        {21, "¿Borrar la Dirección actualmente activa?"},
        {22, "¿Borrar las Citas Antiguas?"},
        {23, "¡Existen Tarifas para la Compañia!. ¿Borrar?"},
        {24, "¡Existen Tarifas para el Concepto de Facturación!. ¿Borrar?"},
        {25, "¿Desea borrar el apunte seleccionado?"},
        {26, "¿Desea borrar la imagen seleccionada?"},
        {27, "¿Desea borrar el video seleccionado?"},
        {28, "¿Borrar la modificación actualmente activa?"},
        {29, "¿Cerrar la consulta seleccionada?"},
        {30, "¿Cerrar todas las consultas?"},
        {31, "¿Está realmente seguro?"},
        {32, "¿Continuar con la creación del Paciente?"},
        {33, "¿Desea borrar el material o la prótesis activa?"},
        {34, "¿Borrar el laboratorio/proveedor actualmente activo?"},
        {35, "¿Desea borrar el Pedido seleccionado?"},
        {36, "¿Desea borrar la Entrada seleccionada?"},
        {37, "¿Desea borrar el Presupuesto seleccionado?"},
        {38, "¿Desea borrar el trabajo seleccionado?"},
        {39, "¿Capturar siempre automáticamente?"},
        {40, "¿Desea borrar el tipo de tarifa seleccionado?"},
        {41, "¡Existen Tarifas para el Tipo de Tarifa!. ¿Borrar?"},
        {42, "¿Desea borrar el concepto de facturación seleccionado?"},
        {43, "¿Desea borrar el material fungible activo?"},
        {44, "¿Borrar el proveedor actualmente activo?"},
        {45, "¿Desea borrar la línea del pedido seleccionada?"},
        {46, "¿Desea borrar la línea seleccionada de la entrada?"},
        {47, "¿Desea borrar la línea seleccionada de la salida?"},
        {48, "¿Desea borrar la Salida seleccionada?"},
        {49, "¿Desea borrar la línea seleccionada del presupuesto?"},
        {50, "Ha marcado los 2 tipos de permisos. ¿Desea continuar?"},
        {1000, "¿Grabar el Vídeo a CD?"},
    };
    // The same terms as the information table: shared, constant and built on first use, so callers
    // may keep the reference but can't change an entry.
    return table;
}

// A second, short set of questions with numbers of its own. Number 1 here repeats question 6 of
// the other table word for word, while number 1 there asks whether to delete a patient, so passing
// a number to the wrong function gives a valid but different question and no error.
const std::vector<QuestionEntry>& question2Table()
{
    // 3 says "aceptarlo" without naming what is accepted, so it relies on a question such as 2 or
    // 4 having been put first.
    static const std::vector<QuestionEntry> table = {
        {1, "Código de Paciente NULO, ¿Desea continuar?"},
        {2, "¿Aceptar el pedido seleccionado?"},
        {3, "¿Está realmente seguro de aceptarlo?"},
        {4, "¿Aceptar el presupuesto seleccionado?"},
    };
    // Has the same type as the other question table, which lets lookUpQuestion serve both.
    return table;
}
// clang-format on

std::optional<QString> lookUpQuestion(const std::vector<QuestionEntry>& table, int number)
{
    // Goes through the table from the start, so the order of the entries doesn't matter and gaps
    // in the numbering need no care. A binary search would be wrong as soon as someone added an
    // entry out of order. With some fifty entries at most, and one lookup per question shown, the
    // scan costs nothing that a user would notice.
    const auto entry = std::find_if(table.begin(), table.end(),
                                    [number](const QuestionEntry& e) { return e.number == number; });
    // The end iterator points to no entry, so this must come before entry->text is read. Zero and
    // negative numbers end here as well, since no entry has them.
    if (entry == table.end())
        return std::nullopt;
    // The result is a new QString, independent of the table, so the caller may alter it freely.
    return QString::fromUtf8(entry->text);
}

// Works for both entry types, as all it needs from them is a member `number` that converts to int.
// A number entered twice by mistake would appear twice in the list, since nothing is merged here;
// comparing neighbours in the sorted result is therefore enough to find duplicates.
template <typename Entry> QList<int> numbersOf(const std::vector<Entry>& table)
{
    // A list of its own for each call, so that sorting it leaves the constant table alone.
    QList<int> numbers;
    for (const Entry& entry : table)
        numbers.append(entry.number);
    // The tables are written in rising order today, but the sort makes the order of the result
    // hold wherever a new entry is placed.
    std::sort(numbers.begin(), numbers.end());
    // Rising, with the gaps of the table kept: the numbers around 47 come out as 46, 48. A caller
    // walking over the messages should therefore go through this list and not count from the first
    // number to the last.
    return numbers;
}

} // namespace

// Finds the entry and assembles its title and lines, putting `insertedText` wherever the entry has
// an Inserted piece. Message 9 with "03/05" gives the line "  La consulta del día 03/05 no
// contiene ninguna cita previa". In an entry without that piece the text is ignored, and an empty
// text simply closes the gap: message 4 would then read "  La fecha  () " before the rest of its
// sentence. Neither case is reported, so the caller has to know which messages expect a text.
std::optional<InformationMessage> informationMessage(int number, const QString& insertedText)
{
    // Taken by reference; with plain auto each lookup would copy the whole table.
    const auto& table = informationTable();
    // The same scan as lookUpQuestion, written out here because the entry type is another and the
    // whole entry is needed, not one text.
    const auto entry = std::find_if(table.begin(), table.end(),
                                    [number](const InformationEntry& e) { return e.number == number; });
    // The caller can tell an unknown number from a message without lines: the first gives no
    // InformationMessage at all, the second gives one with a title.
    if (entry == table.end())
        return std::nullopt;
    // Filled anew for each call, so two calls with different inserted texts don't affect each
    // other or the table.
    InformationMessage message;
    // Goes through build as the lines do, or the inserted text of message 122 would be lost from
    // its title.
    message.title = build(entry->title, insertedText);
    // Each stored line gives exactly one line of the message, blank ones included, so the
    // paragraphs keep their separation. Message 1 gives four lines, the third of them empty. Lines
    // are not wrapped or joined here, and some are far longer than others, so whoever shows them
    // has to deal with the width.
    for (const Line& line : entry->lines)
        message.lines.append(build(line, insertedText));
    // Reached only when the entry was found, so an optional with a value holds the complete
    // message.
    return message;
}

// Looks in the main set of questions: 13 gives "¿Terminar la ejecución del Programa?", while 51
// gives no value, as the numbers pass from 50 to 1000. Check the optional before using it.
std::optional<QString> questionText(int number)
{
    return lookUpQuestion(questionTable(), number);
}

// Looks in the second set and doesn't fall back to the first: 5 gives no value here although
// questionText has a 5.
std::optional<QString> question2Text(int number)
{
    return lookUpQuestion(question2Table(), number);
}

// Starts at 1 and ends at 20000 with wide gaps in between. It gives the numbers only; the text of
// each comes from informationMessage, which has a value for every number in this list.
QList<int> informationMessageNumbers()
{
    return numbersOf(informationTable());
}

// The numbers questionText answers: 1 to 50, then 1000. It is computed from the table at each
// call, so a new entry appears here without further changes.
QList<int> questionNumbers()
{
    return numbersOf(questionTable());
}

// The numbers question2Text answers, now 1 to 4. They overlap those of questionNumbers, so the two
// lists can't be merged without losing track of which function each number belongs to.
QList<int> question2Numbers()
{
    return numbersOf(question2Table());
}

} // namespace velmora
