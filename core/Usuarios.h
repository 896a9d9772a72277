#pragma once

#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

namespace velmora {

class TDatos;

// The users of the program are the rows of Doctores. What the login, the user dialogs and the
// main window share: passwords, the per-user filters and rows, and the user's rights.

// What a person types as a password is cut to this many characters, as the field once was.
inline constexpr int kLongitudClave = 8;
QString cortarClave(const QString& tecleada);

// Passwords are stored as salted Argon2id hashes (libsodium's crypto_pwhash_str text) at 19 MiB
// and 2 passes. An empty password stays empty: it means the user has none yet.
QString cifrarClave(const QString& clave);
// Whether `tecleada` (already cut) is the password stored as `guardada`. An empty stored
// password matches only an empty text. A stored text that is not a hash (data kept by an older
// version) is compared as it stands.
bool claveCoincide(const QString& guardada, const QString& tecleada);
// Whether a stored password is still in clear and should be replaced by its hash.
bool claveSinCifrar(const QString& guardada);
// Whether a stored password should be stored again as a fresh hash once its user has typed it:
// kept in clear, or hashed at another cost than today's (hashes of older versions still verify).
bool claveARenovar(const QString& guardada);
// The index of the first of `guardadas`, in list order, that `tecleada` matches as claveCoincide
// does; -1 when none. The hashes are verified on all the cores the process may use at once.
qsizetype primeraClaveCoincidente(const QStringList& guardadas, const QString& tecleada);

// The user whose password is `clave`, searching every row of Doctores whatever its filter
// (the filter is left as it was); nullopt when none. Two users with that password: the first in
// key order. `excepto` names a user left out of the
// search (the one whose password is being changed).
std::optional<QString> usuarioConClave(TDatos& datos, const QString& clave, const QString& excepto = {});

// What is wrong with a new password typed twice (both already cut): nullopt when it can be used.
// No two users share a password: every user but `excepto` is searched.
enum class FalloClaveNueva { NoCoinciden, Vacia, Usada };
std::optional<FalloClaveNueva> comprobarClaveNueva(TDatos& datos, const QString& nueva,
                                                   const QString& repetida,
                                                   const std::optional<QString>& excepto);

// A text put between quotes in a filter text: quotes doubled, so a name is only a value.
QString literalFiltro(const QString& texto);
// "(DOCTOR='name')" and "(USUARIO='name')".
QString filtroDoctor(const QString& usuario);
QString filtroUsuario(const QString& usuario);

// The login's greeting for a clock time.
QString Saludo(const QTime& hora);

// Every user has its row in AuxAgendaConsulta, AuxAgendaDoctor and SistemaCalendario: appends
// the missing ones, looking at every row (a user filter in force is put back afterwards).
// The tables must be open.
void completarFilasUsuarios(TDatos& datos);
// The per-user filters of a login: Doctores on the user's row, and AuxAgendaConsulta,
// AuxAgendaDoctor and SistemaCalendario on the user's rows, appending a missing one.
void filtrarTablasUsuario(TDatos& datos, const QString& usuario);

// The three login forms: the main edition's, the ZEV edition's and the Cutora edition's.
enum class FormularioClave { Principal, ZEV, NUB };
// The edition's login form (ZEV switch, else Cutora switch, else the main one).
FormularioClave formularioClaveEdicion();

// The whole users table for a while: the login filter of Doctores is noted and switched off, and
// put back (filtering on again) when the object goes, however the work ends. The cursor is left
// where the work left it.
class UsuariosSinFiltro
{
public:
    explicit UsuariosSinFiltro(TDatos& datos);
    ~UsuariosSinFiltro();
    UsuariosSinFiltro(const UsuariosSinFiltro&) = delete;
    UsuariosSinFiltro& operator=(const UsuariosSinFiltro&) = delete;

private:
    TDatos& m_datos;
    QString m_filtro;
    bool m_filtrado = false;
};

// The rights of a user, read from its Doctores row.
struct DerechosUsuario
{
    bool supervisor = false;
    bool consultaDiaria = false;
    bool diagnosticosTratamientos = false;
    bool tarifas = false;
    bool almacen = false;
    bool presupuestos = false;
};
// The rights of the current Doctores row.
DerechosUsuario derechosActuales(TDatos& datos);

} // namespace velmora
