#include "core/PacienteActual.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "core/Usuarios.h"

#include <QSqlQuery>

namespace velmora {

namespace {

// The scratch table is local to the workstation: it is read and written through its own rows,
// whatever filter a window left on the shared cursor.
QString filaUsuario()
{
    return filtroUsuario(UsuarioActual);
}

} // namespace

QString PacienteActual(TDatos& datos)
{
    // Read from the local store, whatever filter or position a window left on the shared cursor.
    QSqlQuery consulta = datos.Database2->exec(
        QStringLiteral("SELECT CODIGO_PACIENTE FROM AuxAgendaConsulta WHERE USUARIO = ?"), {UsuarioActual});
    const QString valor = consulta.next() ? consulta.value(0).toString() : QString();
    consulta.finish();
    return valor;
}

void ponerPacienteActual(TDatos& datos, const QString& codigo)
{
    const QString anterior = PacienteActual(datos);
    db::Table& tabla = *datos.AuxAgendaConsulta;
    const bool abierta = tabla.Active();
    if (!abierta)
        tabla.Open();
    const QString filtro = tabla.Filter();
    const bool filtrada = tabla.Filtered();
    tabla.setFilter(filaUsuario());
    tabla.setFiltered(true);
    if (tabla.IsEmpty()) {
        tabla.Append();
        datos.AuxAgendaConsultaUSUARIO->setAsString(UsuarioActual);
    } else {
        tabla.Edit();
    }
    datos.AuxAgendaConsultaCODIGO_PACIENTE->setAsString(codigo);
    tabla.Post();
    tabla.setFilter(filtro);
    tabla.setFiltered(filtrada);
    if (!abierta)
        tabla.Close();
    if (codigo != anterior)
        AvisoPacienteActual::avisar(codigo);
}

AvisoPacienteActual& AvisoPacienteActual::instancia()
{
    static AvisoPacienteActual aviso;
    return aviso;
}

void AvisoPacienteActual::avisar(const QString& codigo)
{
    Q_EMIT instancia().cambiado(codigo);
}

} // namespace velmora
