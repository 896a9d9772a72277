#pragma once

// What every run of the program in the window tests shares, whatever store lies under it: the
// table registry behind the windows' claims, the message dialogs, and the users of the practice
// with the login of one of them.
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajeInformacion2.h"
#include "core/ConMensajePregunta.h"
#include "core/ConMensajePregunta2.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/Usuarios.h"
#include "platform/db/Table.h"
#include "platform/ui/FormBase.h"

#include <array>
#include <memory>

namespace velmora::test {

// Appends the user `nombre`, not logged in, to the users' table; `campos` sets the further
// fields of the new row. The table's open state and filter are left as they were found.
template <typename Campos> void anadirDoctor(TDatos& datos, const QString& nombre, Campos&& campos)
{
    db::Table& t = *datos.Doctores;
    const bool abierta = t.Active();
    if (!abierta)
        t.Open();
    const bool filtrada = t.Filtered();
    t.setFiltered(false);
    t.Append();
    datos.DoctoresDOCTOR->setAsString(nombre);
    datos.DoctoresACTIVO->setAsBoolean(false);
    campos();
    t.Post();
    t.setFiltered(filtrada);
    if (!abierta)
        t.Close();
}

// The tables the login opens and filters to the user's rows.
inline std::array<db::Table*, 4> tablasDeUsuario(TDatos& datos)
{
    return {datos.Doctores, datos.AuxAgendaConsulta, datos.AuxAgendaDoctor, datos.SistemaCalendario};
}

// The login of `usuario`: every user has his rows, and the per-user tables are open and
// filtered to his, as they stay for the whole session.
inline void iniciarSesion(TDatos& datos, const QString& usuario)
{
    UsuarioActual = usuario;
    for (db::Table* t : tablasDeUsuario(datos))
        t->Open();
    completarFilasUsuarios(datos);
    filtrarTablasUsuario(datos, usuario);
}

// The windows' side of the start-up, over the data module in the global `Datos`.
class ProgramaFixture
{
protected:
    // Windows claim their tables through the data module's registry; the message dialogs are
    // created and published in their globals.
    void abrirDialogos()
    {
        ui::FormBase::setTableClaims(&m_reclamos);
        informacion = std::make_unique<TMensajeInformacion>();
        pregunta = std::make_unique<TMensajePregunta>();
        informacion2 = std::make_unique<TMensajeInformacion2>();
        pregunta2 = std::make_unique<TMensajePregunta2>();
        MensajeInformacion = informacion.get();
        MensajePregunta = pregunta.get();
        MensajeInformacion2 = informacion2.get();
        MensajePregunta2 = pregunta2.get();
    }

    void cerrarDialogos()
    {
        MensajeInformacion = nullptr;
        MensajePregunta = nullptr;
        MensajeInformacion2 = nullptr;
        MensajePregunta2 = nullptr;
        informacion.reset();
        pregunta.reset();
        informacion2.reset();
        pregunta2.reset();
        ui::FormBase::setTableClaims(nullptr);
    }

    std::unique_ptr<TMensajeInformacion> informacion;
    std::unique_ptr<TMensajePregunta> pregunta;
    std::unique_ptr<TMensajeInformacion2> informacion2;
    std::unique_ptr<TMensajePregunta2> pregunta2;

private:
    class Reclamos : public ui::TableClaims
    {
    public:
        void claim(db::Table& table, const QString& name) override { Datos->AbrirTabla(&table, name); }
        void release(db::Table& table, const QString& name) override { Datos->CerrarTabla(&table, name); }
    };
    Reclamos m_reclamos;
};

} // namespace velmora::test
