#pragma once

#include <QString>
#include <optional>

namespace velmora {

class TDatos;

// The first user of a new installation, made by the first-run wizards: a supervisor with every
// right, so that somebody can log in.

// The field a wizard's check refers to, where its balloon goes.
enum class CampoAsistente { Nombre, Clave, Confirmacion };

struct FalloAsistente
{
    CampoAsistente campo;
    QString titulo; // empty for the wizard's own texts
    QString texto;
};

// The wizard's checks of the typed name, password and confirmation, in order: a name of more than
// blanks, a password and a confirmation that are not blank, the two equal as typed, and (as for
// every user) a password no other user has. `nombre` is left out of that last search: an existing
// user who types his own name and password is not refused. Doctores need not be open.
std::optional<FalloAsistente> comprobarUsuarioInicial(TDatos& datos, const QString& nombre,
                                                      const QString& clave, const QString& confirmacion);

// Appends the user `nombre` (as typed) with `clave` (cut and hashed as every password) and every
// right of a supervisor, unless a user of that name exists. Doctores is opened for it and closed
// again when it was closed. Returns whether the user was made.
bool crearUsuarioInicial(TDatos& datos, const QString& nombre, const QString& clave);

} // namespace velmora
