#pragma once

#include "platform/db/Errors.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

namespace velmora {

class TDatos;

namespace db {
class Table;
}
namespace ui {
class TCopyFile;
}

// The pictures of the practice and of its patients, and the markers the doctors put on them.
//
// Picture files live directly in the shared data folder (RutaDatos); the tables hold their names:
// `Imagenes` the practice's generic pictures (numbered over the whole catalogue), `Imagenes2` each
// patient's own (numbered per patient). A marker is a row of `Exploraciones`: a numbered, coloured
// circle or rounded square with a text, or a black rectangle that masks a region, placed on one
// picture in one consultation.

// The description typed in the description dialog of a new image or clip, read by the window that
// stores it right after the dialog closes.
extern QString DescripcionImagen;

// Where the exploration window shows a picture: a panel of 578 by 436 pixels with the picture
// area 5 pixels inside it. Pictures are shown from the area's top-left corner, shrunk in
// proportion when they are larger than it (image::fitScale).
inline constexpr QSize kPanelImagen{578, 436};
inline constexpr QSize kAreaImagen{569, 425};
inline constexpr int kMargenImagen = 5;
// The markers: text markers are 18 by 18, masks 40 by 18; a marker's top-left corner is the
// pressed point of the picture area, in panel coordinates.
inline constexpr int kLadoIndicativo = 18;
inline constexpr QSize kTamanoMascara{40, 18};
// The text of a mask's row.
inline constexpr const char* kTextoMascara = "$#@";

// Whose picture a marker is on: DE_PACIENTE "SI" for a patient's picture, "NO" for a generic one.
enum class OrigenImagen { Paciente, Generica };
QString dePaciente(OrigenImagen origen);

// ---- exploration key ------------------------------------------------------------------------

// The key a consultation's markers carry: its date as six digits (day, month, two-digit year)
// followed by the patient code, at most 16 characters.
QString claveExploracion(const QDate& fecha, const QString& paciente);

// The key of the consultation on which `Consulta` stands: written into NUMERO_EXPLORACION the first
// time (under the row's lock, so two workstations opening it together agree on one key) and read
// as stored afterwards. Empty when `Consulta` stands on no row.
QString asegurarClaveExploracion(TDatos& datos);

// The consultation a window places markers for: its patient and date (its key in Consulta) and
// the exploration key its markers carry.
struct ConsultaExploracion
{
    QString paciente;
    QDate fecha;
    QString clave;
};

// The consultation on which `Consulta` stands, its exploration key given first (see
// asegurarClaveExploracion); an empty key when `Consulta` stands on no row.
ConsultaExploracion consultaExploracion(TDatos& datos);

// A marker change on a consultation another user closed after the window read it open: refused,
// nothing written.
class ConsultaExploracionCerrada : public db::EDatabaseError
{
public:
    ConsultaExploracionCerrada();
};

// What a marker change relies on, read again at the moment of writing, inside the caller's write
// transaction: the consultation is found by its key and held to the commit (on PostgreSQL a shared
// hold of its row; an SQLite write transaction holds the whole store), so neither its deletion nor
// its closing by another workstation can come between this check and the marker written with it.
// Throws "Record/Key deleted." when it is gone (also when the row of that key no longer carries
// the markers' exploration key: another consultation took its place) and
// ConsultaExploracionCerrada when a user other than the current one has closed it. The shared
// Consulta cursor is not moved.
void retenerConsultaExploracion(TDatos& datos, const ConsultaExploracion& consulta);

// ---- marker options -------------------------------------------------------------------------

// The colour of the n-th text marker of a picture: red, green, navy, purple, teal, lime, yellow,
// fuchsia, blue for 1 to 9, red from the tenth on.
QColor ColorIndicativo(int n);

// The practice's marker options, the one row of `Indicativos`. Without a row both are false
// (black rounded squares).
struct OpcionesIndicativos
{
    bool variosColores = false;
    bool circulo = false;
    bool operator==(const OpcionesIndicativos&) const = default;
};
OpcionesIndicativos leerIndicativos(TDatos& datos);
// Stores the options: edits the row, or creates it while the table is empty. The check for an
// empty table and the creation run under a lock of the whole table held to the commit, so two
// workstations saving at once never make two rows.
void guardarIndicativos(TDatos& datos, const OpcionesIndicativos& opciones);

// Puts `tabla` on row `fila` (a row id kept by a list item or a marker); false when the row is no
// longer stored (another workstation deleted it).
bool irAFila(db::Table& tabla, qint64 fila);

// ---- markers --------------------------------------------------------------------------------

// A marker as stored: its row, where it lies (panel coordinates of its top-left corner), its text
// ("$#@" for a mask) and what it was placed on: the consultation's key, the picture's number and
// whose picture. A row number may come to be another row's once its row is deleted: the marker
// is its row only while that row still lies where the marker was placed, on the same picture of
// the same consultation.
struct Indicativo
{
    qint64 fila = 0;
    QPoint posicion;
    QString texto;
    QString clave;
    int numero = 0;
    OrigenImagen origen = OrigenImagen::Paciente;
    bool esMascara() const { return texto == QLatin1String(kTextoMascara); }
};

// The markers of picture `numero` in the consultation of key `clave`, in the order they were
// placed.
QList<Indicativo> indicativosDeImagen(TDatos& datos, const QString& clave, int numero, OrigenImagen origen);
// Places a marker (a mask when `texto` is "$#@"); returns it as stored.
Indicativo anadirIndicativo(TDatos& datos, const QString& clave, int numero, OrigenImagen origen,
                            const QPoint& posicion, const QString& texto);
// Deletes `indicativo`, found by its row under the row's lock; one another workstation deleted
// already is no error, and a row that is no longer that marker is left alone.
void borrarIndicativo(TDatos& datos, const Indicativo& indicativo);
// Changes the text of `indicativo`, found as borrarIndicativo finds it; false when the marker is
// no longer stored: nothing is written.
bool cambiarTextoIndicativo(TDatos& datos, const Indicativo& indicativo, const QString& texto);

// ---- pictures -------------------------------------------------------------------------------

// A picture of one of the lists: its number, description and file name, and its row.
struct ImagenGuardada
{
    qint64 fila = 0;
    int numero = 0;
    QString nombre;
    QString fichero;
    // The list item: number, "." and description.
    QString textoLista() const { return QString::number(numero) + QLatin1Char('.') + nombre; }
};
// The pictures of patient `paciente` (Imagenes2) or the generic ones (Imagenes), by number.
QList<ImagenGuardada> imagenesGuardadas(TDatos& datos, OrigenImagen origen, const QString& paciente = {});

// The file of a stored picture: RutaDatos + "/" + its name.
QString rutaImagen(const QString& fichero);

// The name of a chosen file without its folder (the text after the last "\" or "/"), trimmed.
QString nombreDesnudo(const QString& ruta);
// The description proposed for a new picture: the part of its file name before the first ".";
// empty for a name without ".".
QString descripcionPropuesta(const QString& fichero);

// A file name claimed in a folder by creating an empty file of that name exclusively, so that no
// other workstation can claim it too. The claimed file is removed when the object goes unless
// conservar() was called.
class FicheroReservado
{
public:
    FicheroReservado(const FicheroReservado&) = delete;
    FicheroReservado& operator=(const FicheroReservado&) = delete;

    // Empty when no name could be claimed (the folder cannot be written).
    const QString& nombre() const { return m_nombre; }
    QString ruta() const;
    void conservar() { m_conservar = true; }

protected:
    explicit FicheroReservado(const QString& carpeta);
    ~FicheroReservado();

    enum class Reclamo { Hecho, Ocupado, Rechazado };
    // Claims `candidato`: Ocupado when a file of that name is there already (an older file or
    // another workstation a moment ago), Rechazado on any other refusal (a folder that cannot be
    // written).
    Reclamo reclamar(const QString& candidato);

private:
    QString m_carpeta;
    QString m_nombre;
    bool m_conservar = false;
};

// A free name for a new picture in `carpeta`: the bare name when it is free, else
// "name (2).ext", "name (3).ext"...; every candidate is cut to the `largo` characters the tables
// keep, shortening the part before the extension.
class NombreReservado : public FicheroReservado
{
public:
    static constexpr int kIntentos = 1000;

    NombreReservado(const QString& carpeta, const QString& nombre, int largo);
};

// The outcome of loading a new picture.
struct ImagenCargada
{
    bool copiada = false;
    QString nombreDesnudo; // the chosen file's name: what message 112 names
    QString fichero;       // the name it is stored under
    int numero = 0;
};

// Loads a new picture from file `origen`: refused (not copied) when it is no sound JPEG, BMP, GIF,
// EMF or WMF (see image::decodePicture: damaged or too large); else copied with `copia` under a
// free name claimed in the data folder, described with `pedirDescripcion` (given the proposed
// description, it returns the typed one; empty keeps the proposal) and stored as the next number of
// the patient (Imagenes2) or of the catalogue (Imagenes). A number another workstation took a
// moment before passes to the next one. When the copy or the row fails, neither the file nor the
// row is left.
ImagenCargada cargarImagen(TDatos& datos, OrigenImagen origen, const QString& paciente,
                           const QString& origenFichero, ui::TCopyFile& copia,
                           const std::function<QString(const QString&)>& pedirDescripcion);

// Puts `tabla` (Imagenes or Imagenes2) on picture `imagen`: its row, while that row still holds
// the picture's number and file. False when the picture is no longer stored (deleted at another
// workstation), also when a new picture took its row or its number.
bool irAImagen(db::Table& tabla, const ImagenGuardada& imagen);

// Deletes generic picture `imagen` of `Imagenes` (found by irAImagen under the row's lock) and the
// markers placed on it in every consultation, in one transaction; the markers of patients'
// pictures of the same number stay. The file stays in the data folder. False, and nothing
// deleted, when the picture is no longer stored.
bool borrarImagenGenerica(TDatos& datos, const ImagenGuardada& imagen);

// ---- masks ----------------------------------------------------------------------------------

// The area a mask placed at `posicion` covers in the pixels of a picture of `tamano`: the 40 by
// 18 rectangle as it lay on the display, from (x - 5, y - 5), divided by the display's scale (a
// picture larger than the display area was shown shrunk), cut to the picture.
QRect areaMascara(const QPoint& posicion, const QSize& tamano);

// The positions of the masks on patient picture `numero` of patient `paciente`, in every
// consultation of that patient (and no other).
QList<QPoint> mascarasDeImagen(TDatos& datos, const QString& paciente, int numero);

} // namespace velmora
