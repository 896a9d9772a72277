#pragma once

// A run of the program on each engine as the login leaves it for the schedule configuration: a
// new shared store (SQLite, and PostgreSQL when VELMORA_TEST_PGSQL is set) and local store, the
// data module with its rules, the message dialogs, the table registry behind the windows'
// claims, and the users ANA and LUIS with ANA logged in.
#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajeInformacion2.h"
#include "core/ConMensajePregunta.h"
#include "core/ConMensajePregunta2.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReglasDatos.h"
#include "core/Usuarios.h"
#include "platform/db/DbTestSupport.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/FormBase.h"
#include "platform/ui/InformationMode.h"

#include <QDir>
#include <QSqlQuery>
#include <memory>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace velmora::test {

class ConfiguracionTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        createSharedStore(*db);
        createLocalDataFolder(folder.localDataDir());
        auto local = std::make_unique<db::Database>(QStringLiteral("Database2"));
        local->openSqlite(QDir(folder.localDataDir()).filePath(QString::fromLatin1(kLocalStoreFile)));
        datos = std::make_unique<TDatos>(openStore(), std::move(local));
        Datos = datos.get();
        instalarReglasDatos(*datos);
        ponerEdicionDeSerie();
        FicheroLog = QStringLiteral("NO");
        RespuestaMensaje = 0;
        ui::InformationMode::setOn(false);
        ui::FormBase::setTableClaims(&m_reclamos);
        informacion = std::make_unique<TMensajeInformacion>();
        pregunta = std::make_unique<TMensajePregunta>();
        informacion2 = std::make_unique<TMensajeInformacion2>();
        pregunta2 = std::make_unique<TMensajePregunta2>();
        MensajeInformacion = informacion.get();
        MensajePregunta = pregunta.get();
        MensajeInformacion2 = informacion2.get();
        MensajePregunta2 = pregunta2.get();
        anadirUsuario(QStringLiteral("ANA"), false);
        anadirUsuario(QStringLiteral("LUIS"), false);
        entrarComo(QStringLiteral("ANA"));
    }

    void TearDown() override
    {
        if (datos) {
            ui::ApplicationErrors::clearHandler();
            ui::InformationMode::setOn(false);
            MensajeInformacion = nullptr;
            MensajePregunta = nullptr;
            MensajeInformacion2 = nullptr;
            MensajePregunta2 = nullptr;
            informacion.reset();
            pregunta.reset();
            informacion2.reset();
            pregunta2.reset();
            ui::FormBase::setTableClaims(nullptr);
            Datos = nullptr;
            datos.reset();
            UsuarioActual.clear();
            ponerEdicionDeSerie();
        }
        EngineTest::TearDown();
    }

    void anadirUsuario(const QString& nombre, bool configurarAgenda)
    {
        db::Table& t = *datos->Doctores;
        const bool abierta = t.Active();
        if (!abierta)
            t.Open();
        const bool filtrada = t.Filtered();
        t.setFiltered(false);
        t.Append();
        datos->DoctoresDOCTOR->setAsString(nombre);
        datos->DoctoresACTIVO->setAsBoolean(false);
        datos->DoctoresCONFIGURAR_AGENDA->setAsBoolean(configurarAgenda);
        t.Post();
        t.setFiltered(filtrada);
        if (!abierta)
            t.Close();
    }

    // The login of `usuario`: the per-user tables open and filtered to the user's rows.
    void entrarComo(const QString& usuario)
    {
        UsuarioActual = usuario;
        for (db::Table* t :
             {datos->Doctores, datos->AuxAgendaConsulta, datos->AuxAgendaDoctor, datos->SistemaCalendario})
            t->Open();
        completarFilasUsuarios(*datos);
        filtrarTablasUsuario(*datos, usuario);
    }

    db::Database& compartida() { return *datos->Database1; }

    qint64 contar(const QString& sql, const QVariantList& valores = {})
    {
        return compartida().scalar(sql, valores).toLongLong();
    }
    qint64 huecos(const QString& doctor, int mes, int anio)
    {
        return contar(
            QStringLiteral("SELECT COUNT(*) FROM ConfiguracionAgenda WHERE MES=? AND ANIO=? AND DOCTOR=?"),
            {mes, anio, doctor});
    }
    qint64 huecosDia(const QString& doctor, int dia, int mes, int anio)
    {
        return contar(
            QStringLiteral(
                "SELECT COUNT(*) FROM ConfiguracionAgenda WHERE MES=? AND ANIO=? AND DIA=? AND DOCTOR=?"),
            {mes, anio, dia, doctor});
    }
    qint64 filasSistema(const QString& doctor, int mes, int anio)
    {
        return contar(
            QStringLiteral("SELECT COUNT(*) FROM SistemaAgenda WHERE MES=? AND ANIO=? AND DOCTOR=?"),
            {mes, anio, doctor});
    }
    QStringList horasDia(const QString& doctor, int dia, int mes, int anio)
    {
        QStringList horas;
        QSqlQuery q = compartida().exec(
            QStringLiteral(
                "SELECT HORA FROM ConfiguracionAgenda WHERE MES=? AND ANIO=? AND DIA=? AND DOCTOR=? "
                "ORDER BY HORA"),
            {mes, anio, dia, doctor});
        while (q.next())
            horas << q.value(0).toString();
        q.finish();
        return horas;
    }
    // A row of a table with the grid's fields (slots, cancelled hours or appointments).
    void anadirFila(const QString& tabla, const QString& doctor, int dia, int mes, int anio,
                    const QString& hora)
    {
        compartida().exec(
            QStringLiteral("INSERT INTO %1 (MES, ANIO, DIA, HORA, DOCTOR) VALUES (?,?,?,?,?)").arg(tabla),
            {mes, anio, dia, hora, doctor});
        compartida().noteLocalChange();
    }

    std::unique_ptr<TDatos> datos;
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
