/*
 * Checks what was typed for the first user and then stores that user as one row of Doctores.
 * comprobarUsuarioInicial stops at the first failed check and returns the field to point at, or
 * nothing when the entry is good. crearUsuarioInicial repeats only a test for an existing name, so
 * the checks have to run before it. Both pass the password through cortarClave, so the form tested
 * for being in use is also the one that gets hashed and stored.
 */
#include "core/AsistenteInicio.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "core/Mensajes.h"
#include "core/Usuarios.h"
#include "platform/db/RowExists.h"
#include "platform/db/Table.h"

namespace velmora {

namespace {

// Doctores open for a while: closed again when it was found closed.
class DoctoresAbiertos
{
public:
    // The open state is read before Open() changes it, so a table the caller already had open is
    // left open by the destructor.
    explicit DoctoresAbiertos(db::Table& tabla) : m_tabla(tabla), m_abierta(tabla.Active())
    {
        if (!m_abierta)
            m_tabla.Open();
    }
    ~DoctoresAbiertos()
    {
        if (!m_abierta)
            m_tabla.Close();
    }
    DoctoresAbiertos(const DoctoresAbiertos&) = delete;
    DoctoresAbiertos& operator=(const DoctoresAbiertos&) = delete;

private:
    db::Table& m_tabla;
    bool m_abierta;
};

} // namespace

std::optional<FalloAsistente> comprobarUsuarioInicial(TDatos& datos, const QString& nombre,
                                                      const QString& clave, const QString& confirmacion)
{
    if (nombre.trimmed().isEmpty())
        return FalloAsistente{
            CampoAsistente::Nombre, {}, QStringLiteral("El nombre de Usuario NO puede estar vacío.")};
    if (clave.trimmed().isEmpty())
        return FalloAsistente{
            CampoAsistente::Clave, {}, QStringLiteral("Debe teclear una clave para el usuario.")};
    if (confirmacion.trimmed().isEmpty())
        return FalloAsistente{
            CampoAsistente::Confirmacion, {}, QStringLiteral("Confirme la clave de usuario introducida.")};
    // The comparison uses the full texts, before cortarClave, so a difference only in the part
    // that gets cut off is still refused.
    if (clave != confirmacion)
        return FalloAsistente{
            CampoAsistente::Clave,
            {},
            QStringLiteral("La clave de usuario y la repetición de la misma NO coinciden. Teclee "
                           "de nuevo la clave y confírmela a continuación.")};
    if (comprobarClaveNueva(datos, cortarClave(clave), cortarClave(confirmacion), nombre) ==
        FalloClaveNueva::Usada) {
        // When message 64 is not found the failure is still returned, with empty texts: callers
        // must test the optional, not the text.
        const std::optional<InformationMessage> mensaje = informationMessage(64);
        return FalloAsistente{CampoAsistente::Clave, mensaje ? mensaje->title : QString(),
                              mensaje ? mensaje->lines.join(QLatin1Char(' ')).trimmed() : QString()};
    }
    return std::nullopt;
}

bool crearUsuarioInicial(TDatos& datos, const QString& nombre, const QString& clave)
{
    db::Table& doctores = *datos.Doctores;
    // Constructed before rowExists and Append need the table, and destroyed on every way out,
    // including the early return and the rethrow.
    DoctoresAbiertos abiertos(doctores);
    if (db::rowExists(doctores, QStringLiteral("DOCTOR"), nombre))
        return false;
    const QString cifrada = cifrarClave(cortarClave(clave));
    try {
        doctores.Append();
        datos.DoctoresDOCTOR->setAsString(nombre);
        datos.DoctoresCLAVE->setAsString(cifrada);
        for (db::Field* derecho :
             {datos.DoctoresTARIFAS, datos.DoctoresCONFIGURAR_AGENDA, datos.DoctoresCITAS_CONSULTA,
              datos.DoctoresCONSULTA_DIARIA, datos.DoctoresALMACEN, datos.DoctoresPRESUPUESTOS,
              datos.DoctoresDIAGNOSTICOS_TRATAMIENTOS, datos.DoctoresSUPERVISOR})
            derecho->setAsBoolean(true);
        datos.DoctoresPACIENTES_PROPIOS->setAsBoolean(false);
        if (activo(ModoComisiones))
            datos.DoctoresAPLICAR_COMISION->setAsBoolean(false);
        doctores.Post();
    } catch (...) {
        // A failed assignment or Post can leave the new row half edited. It is cancelled only
        // while the table is still in an editing state, and before DoctoresAbiertos may close the
        // table.
        if (doctores.State() != db::DataSetState::Browse && doctores.State() != db::DataSetState::Inactive)
            doctores.Cancel();
        throw;
    }
    return true;
}

} // namespace velmora
