// Several workstations on one shared store. N processes of this program, each one a workstation
// logged in as its own user, run the writes of a typical visit through the program's own routines,
// 200 visits each:
//   book     a free hour of one of the doctors (the agenda's booking, Citas::reservar);
//   queue    the patient arrives: the appointment waits and the patient joins the waiting room
//            (SalaEspera::entrarEnEspera, the reason dialog left unanswered);
//   consult  the visit's consultation is opened (RegistrosConsulta::crear);
//   charge   two concepts of the company's tariff, each with its doctor's commission, then "Cobro"
//            with the agenda's receipt laid out (CobroConsulta, sumarComision, prepararRecibo);
//   finish   the appointment is marked finished and the patient leaves the waiting room
//            (SalaEspera::finalizarCita).
// A step that meets a row locked by another workstation ("Record locked by another user.") or a
// store busy past its timeout tries again after a short random pause; those retries are counted.
//
// Prints visits per second and the 95th percentile of each step for every N, each against N = 1
// (the target: throughput growing with N, p95 at the largest N at most twice N = 1's), then checks
// the store: one booking per hour, invoice numbers 1..total without gaps or repeats, one cash row
// per charge, every doctor's commission total equal to what his lines hold. The last column is the
// share of the machine's processors busy during the run (the server included). Exits 1 when a check
// fails or a workstation fails.
//
// The runs go in rounds: each round runs every N once, in turn, forwards in one round and backwards
// in the next, and the figures pool the rounds' samples. A disk's flush time and the machine's load
// drift over seconds; run one N after the other and the ratios would also measure that drift.
//
// Then one workstation runs its visits while another edits patients without a pause (each edit
// takes the row's lock, reads it again, changes the telephone and posts, which also writes the
// patient's history copy): the row "1+E" shows the visiting workstation against N = 1, and how long
// each of the two waited for the store at most (SQLite: a statement waiting for another
// workstation's write; the target is at most 250 ms).
//
//   bench_workstations [--workers 1,4,16] [--visits 200] [--rounds 3] [--no-editing]
//
// The store is PostgreSQL when VELMORA_BENCH_PGSQL is set (see bench/BenchStores.h), else SQLite;
// the default workers are 1, 4 and 16 on PostgreSQL, 1 and 4 on SQLite (one machine's disk). Each N
// of each round starts from a new store, in VELMORA_BENCH_DATA when set, else in a temporary
// folder. Not part of the Google Benchmark pairs: bench/run runs it on its own.
#include "bench/BenchStores.h"
#include "billing/Cobro.h"
#include "billing/ComisionesCobro.h"
#include "billing/ReciboConsulta.h"
#include "clinical/RegistrosConsulta.h"
#include "core/BulkInsert.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReglasDatos.h"
#include "core/TableDefinitions.h"
#include "core/Usuarios.h"
#include "patients_agenda/Citas.h"
#include "patients_agenda/GeneracionHuecos.h"
#include "patients_agenda/SalaEspera.h"
#include "platform/db/Errors.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace {

using namespace velmora;
// CLOCK_MONOTONIC on Linux: one clock for every process of the machine, so the workstations'
// start and end times can be compared.
using Clock = std::chrono::steady_clock;

constexpr int kDoctores = 4;
constexpr int kDiasAgenda = 250; // weekdays whose hours are booked
const QDate kPrimerDia(2026, 1, 5);
constexpr int kCompania = 1;
constexpr int kMaxIntentos = 2000; // a step that meets a lock this many times in a row fails

struct Concepto
{
    int codigo;
    const char* nombre;
    double precio;
    double porcentaje; // every doctor's commission on it
};
constexpr Concepto kConceptos[] = {{1, "CONSULTA", 40.0, 10.0}, {2, "RADIOGRAFÍA", 25.5, 12.5}};

// What is timed: the five steps of a visit, then the parts of the charge (its two lines, their
// commissions, the receipt's preparation, "Cobro").
enum Parte {
    Reservar,
    Esperar,
    Consultar,
    Cobrar,
    Finalizar,
    kPasos,
    Lineas = kPasos,
    Comisiones,
    Recibo,
    Numerar,
    kPartes
};
constexpr std::array<const char*, kPartes> kNombres = {"book",  "queue",       "consult", "charge", "finish",
                                                       "lines", "commissions", "receipt", "Cobro"};

QString nombreDoctor(int i)
{
    return QStringLiteral("DOCTOR %1").arg(i + 1);
}

QString nombrePuesto(int i)
{
    return QStringLiteral("PUESTO %1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

QString codigoPaciente(int puesto, int visita, int visitas)
{
    return QString::number(qint64(puesto) * visitas + visita + 1).rightJustified(10, QLatin1Char('0'));
}

// ---- the store -----------------------------------------------------------------------------------

struct Carpetas
{
    QString raiz;
    QString datos() const { return QDir(raiz).filePath(QStringLiteral("datos")); }
    // The program folder of workstation `i` (its local store and report templates in "Datos").
    QString programa(int i) const { return QDir(raiz).filePath(QStringLiteral("puesto-%1").arg(i + 1)); }
};

std::unique_ptr<TDatos> abrirDatos(const QString& carpetaDatos, const QString& programa)
{
    auto compartida = std::make_unique<db::Database>(QString::fromLatin1(kSharedDatabase));
    compartida->openFolder(carpetaDatos);
    auto local = std::make_unique<db::Database>(QStringLiteral("Database2"));
    local->openSqlite(QDir(programa).filePath(QStringLiteral("Datos/") + QLatin1String(kLocalStoreFile)));
    return std::make_unique<TDatos>(std::move(compartida), std::move(local));
}

void insertarFilas(db::Database& db, const QString& tabla, const QStringList& campos,
                   const QList<QVariantList>& filas)
{
    BulkInsert insercion(db, findTableDefinition(tabla)->table, campos);
    for (const QVariantList& fila : filas)
        insercion.add(fila);
    insercion.finish();
}

// A new data folder for `puestos` workstations of `visitas` visits: the doctors and the
// workstations' users, one company whose two concepts pay every doctor a commission, a patient
// per visit, and a program folder per workstation.
Carpetas prepararAlmacen(int puestos, int visitas)
{
    const QString nombre = QStringLiteral("puestos-%1").arg(puestos);
    Carpetas carpetas{QDir(bench::sharedFolder()).filePath(bench::engineQualified(nombre))};
    QDir(carpetas.raiz).removeRecursively();
    bench::prepareDataFolder(carpetas.datos(), nombre);
    createDataFolder(carpetas.datos());
    const QDir plantillas(QStringLiteral(VELMORA_REPORTS_DIR));
    for (int i = 0; i < puestos; ++i) {
        const QString datosPrograma = QDir(carpetas.programa(i)).filePath(QStringLiteral("Datos"));
        createLocalDataFolder(datosPrograma);
        for (const QString& plantilla : plantillas.entryList({QStringLiteral("*.rtm")}, QDir::Files))
            if (!QFile::copy(plantillas.filePath(plantilla), QDir(datosPrograma).filePath(plantilla)))
                qFatal("cannot copy the report template %s", qPrintable(plantilla));
    }

    const std::unique_ptr<TDatos> datos = abrirDatos(carpetas.datos(), carpetas.programa(0));
    db::Database& db = *datos->Database1;
    {
        db::TransactionGuard transaccion(db);
        QList<QVariantList> usuarios;
        for (int i = 0; i < kDoctores; ++i)
            usuarios << QVariantList{nombreDoctor(i), false};
        for (int i = 0; i < puestos; ++i)
            usuarios << QVariantList{nombrePuesto(i), false};
        insertarFilas(db, QStringLiteral("Doctores"), {QStringLiteral("DOCTOR"), QStringLiteral("ACTIVO")},
                      usuarios);
        insertarFilas(db, QStringLiteral("Companias"), {QStringLiteral("COMPANIA"), QStringLiteral("NOMBRE")},
                      {{kCompania, QStringLiteral("ASISA")}});
        QList<QVariantList> pruebas, tarifas, porcentajes;
        for (const Concepto& c : kConceptos) {
            const QString nombreConcepto = QString::fromUtf8(c.nombre);
            pruebas << QVariantList{c.codigo, nombreConcepto};
            tarifas << QVariantList{kCompania, c.codigo, nombreConcepto, c.precio};
            for (int d = 0; d < kDoctores; ++d)
                porcentajes << QVariantList{kCompania, c.codigo, nombreDoctor(d), c.porcentaje};
        }
        insertarFilas(db, QStringLiteral("Pruebas"),
                      {QStringLiteral("CODIGO_PRUEBA"), QStringLiteral("NOMBRE_PRUEBA")}, pruebas);
        insertarFilas(db, QStringLiteral("TarifasCompanias"),
                      {QStringLiteral("COMPANIA"), QStringLiteral("CODIGO_PRUEBA"),
                       QStringLiteral("NOMBRE_PRUEBA"), QStringLiteral("PRECIO")},
                      tarifas);
        insertarFilas(db, QStringLiteral("ComisionesDoctores"),
                      {QStringLiteral("CODIGO_COMPANIA"), QStringLiteral("CODIGO_CONCEPTO"),
                       QStringLiteral("DOCTOR"), QStringLiteral("COMISION")},
                      porcentajes);
        QList<QVariantList> pacientes;
        for (int p = 0; p < puestos; ++p)
            for (int v = 0; v < visitas; ++v) {
                const QString codigo = codigoPaciente(p, v, visitas);
                pacientes << QVariantList{codigo, QStringLiteral("Nombre %1").arg(v),
                                          QStringLiteral("Apellido %1 %2").arg(p).arg(v), codigo, kCompania};
            }
        insertarFilas(db, QStringLiteral("Pacientes"),
                      {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NOMBRE"),
                       QStringLiteral("APELLIDOS"), QStringLiteral("NUM_HIST_CLINICA"),
                       QStringLiteral("COMPANIA")},
                      pacientes);
        transaccion.commit();
    }
    // The users' own rows and the one-row tables the charge reads.
    for (db::Table* t : {datos->Doctores, datos->AuxAgendaConsulta, datos->AuxAgendaDoctor,
                         datos->SistemaCalendario, datos->Contadores, datos->Empresas, datos->Busquedas})
        t->Open();
    completarFilasUsuarios(*datos);
    for (db::Table* t : {datos->Contadores, datos->Empresas, datos->Busquedas})
        if (t->IsEmpty()) {
            t->Append();
            t->Post();
        }
    if (db.engine() == db::Engine::PostgreSQL)
        db.exec(QStringLiteral("ANALYZE"));
    return carpetas;
}

// ---- one workstation ------------------------------------------------------------------------------

// Runs a step again after a short random pause while it meets a row another workstation holds
// (or, on SQLite, a store that stayed busy past its timeout), counting the retries.
class Reintentos
{
public:
    explicit Reintentos(unsigned semilla) : m_azar(semilla) {}

    template <class Trabajo> auto operator()(Parte parte, Trabajo&& trabajo)
    {
        for (int intento = 0;; ++intento) {
            try {
                return trabajo();
            } catch (const db::EDBEngineError& error) {
                const bool bloqueo = error.code() == db::EDBEngineError::Code::RecordLocked;
                if ((!bloqueo && error.code() != db::EDBEngineError::Code::Busy) ||
                    intento + 1 >= kMaxIntentos)
                    throw;
                ++(bloqueo ? bloqueos : ocupados)[parte];
                // Up to 1, 2, 4 ... 32 ms: a lock is held for a step of another workstation.
                std::uniform_int_distribution<int> pausa(100, 1000 << std::min(intento, 5));
                std::this_thread::sleep_for(std::chrono::microseconds(pausa(m_azar)));
            }
        }
    }

    std::array<qint64, kPartes> bloqueos{};
    std::array<qint64, kPartes> ocupados{};

private:
    std::mt19937 m_azar;
};

struct Visita
{
    QDate dia;
    QString hora;
    QString doctor;
    QString paciente;
};

class Puesto
{
public:
    Puesto(TDatos& datos, int indice, int visitas)
        : m_datos(datos), m_indice(indice), m_visitas(visitas), m_azar(1000u + unsigned(indice)),
          m_reintentos(7000u + unsigned(indice)), m_citas(datos, nombrePuesto(indice)), m_sala(datos),
          m_registros(datos)
    {
        for (QDate dia = kPrimerDia; m_dias.size() < kDiasAgenda; dia = dia.addDays(1))
            if (dia.dayOfWeek() <= 5)
                m_dias << dia;
        for (int minutos : horasDelDia(540, 840, 960, 1260, 30, true))
            m_horas << textoHora(minutos);
    }

    // Runs `trabajo`, adding the time it took to the samples of `parte`.
    template <class Trabajo> auto medir(Parte parte, Trabajo&& trabajo)
    {
        const Clock::time_point antes = Clock::now();
        struct Anotar
        {
            QJsonArray& tiempos;
            Clock::time_point antes;
            ~Anotar() { tiempos.append(double(std::chrono::nanoseconds(Clock::now() - antes).count())); }
        } anotar{m_tiempos[size_t(parte)], antes};
        return trabajo();
    }

    // The visits, each step timed; returns what bench_workstations reports.
    QJsonObject ejecutar()
    {
        const Clock::time_point inicio = Clock::now();
        for (int v = 0; v < m_visitas; ++v) {
            Visita visita;
            visita.paciente = codigoPaciente(m_indice, v, m_visitas);
            medir(Reservar, [&] { reservar(visita); });
            medir(Esperar, [&] { esperar(visita); });
            medir(Consultar, [&] { consultar(visita); });
            medir(Cobrar, [&] { cobrar(visita); });
            medir(Finalizar, [&] { finalizar(visita); });
        }
        const Clock::time_point fin = Clock::now();
        QJsonObject resultado;
        resultado[QStringLiteral("start_ns")] = double(inicio.time_since_epoch().count());
        resultado[QStringLiteral("end_ns")] = double(fin.time_since_epoch().count());
        resultado[QStringLiteral("hours_taken")] = double(m_ocupadas);
        QJsonObject pasos;
        for (int p = 0; p < kPartes; ++p) {
            QJsonObject paso;
            paso[QStringLiteral("ns")] = m_tiempos[size_t(p)];
            paso[QStringLiteral("lock_retries")] = double(m_reintentos.bloqueos[size_t(p)]);
            paso[QStringLiteral("busy_retries")] = double(m_reintentos.ocupados[size_t(p)]);
            pasos[QLatin1String(kNombres[size_t(p)])] = paso;
        }
        resultado[QStringLiteral("steps")] = pasos;
        return resultado;
    }

private:
    [[noreturn]] static void fallo(const QString& texto) { throw db::EDatabaseError(texto); }
    // A free hour of a doctor, as the receptionist picks one on the agenda: an hour another
    // workstation booked meanwhile is given up for another.
    void reservar(Visita& visita)
    {
        for (;;) {
            visita.dia = m_dias.at(int(m_azar() % quint32(m_dias.size())));
            visita.hora = m_horas.at(int(m_azar() % quint32(m_horas.size())));
            visita.doctor = nombreDoctor(int(m_azar() % kDoctores));
            const Citas::Resultado resultado = m_reintentos(Reservar, [&] {
                return m_citas.reservar(visita.dia, visita.hora, visita.doctor, visita.paciente,
                                        [] { return false; });
            });
            if (resultado == Citas::Resultado::Nueva)
                return;
            ++m_ocupadas;
        }
    }

    void esperar(const Visita& visita)
    {
        const SalaEspera::ResultadoEspera espera = m_reintentos(Esperar, [&] {
            return m_sala.entrarEnEspera(visita.dia, visita.hora, visita.doctor,
                                         [](const SalaEspera::Motivo&) {
                                             return SalaEspera::Motivo{{}, {}, true};
                                         });
        });
        if (!espera.citaEncontrada || espera.cola != SalaEspera::Cola::Anadido)
            fallo(QStringLiteral("the patient %1 did not join the waiting room").arg(visita.paciente));
    }

    void consultar(const Visita& visita)
    {
        const RegistrosConsulta::Creacion creacion = m_reintentos(Consultar, [&] {
            return m_registros.crear(visita.paciente, visita.dia, QStringLiteral("Revisión"));
        });
        if (creacion != RegistrosConsulta::Creacion::Creada)
            fallo(QStringLiteral("the consultation of %1 was there already").arg(visita.paciente));
    }

    // What the agenda's charge window does for "Añadir Concepto" twice and "Cobro".
    void cobrar(const Visita& visita)
    {
        // The caller's positions: the appointment, the consultation, the patient and his company.
        if (!m_sala.situarCita(visita.dia, visita.hora, visita.doctor) ||
            !m_registros.situar(visita.paciente, visita.dia) ||
            !m_datos.Pacientes->FindKey({visita.paciente}) ||
            !m_datos.Companias->FindKey({m_datos.PacientesCOMPANIA->Value()}))
            fallo(QStringLiteral("the visit of %1 is not where it was written").arg(visita.paciente));
        CobroConsulta cobro(m_datos, VentanaCobro::Agenda);
        cobro.situar(CobroConsulta::doctorDelCobro(m_datos, VentanaCobro::Agenda));
        for (const Concepto& concepto : kConceptos) {
            if (!medir(Lineas, [&] {
                    return m_reintentos(Lineas, [&] { return cobro.anadirLinea(concepto.codigo); });
                }))
                fallo(QStringLiteral("the tariff has no concept %1").arg(concepto.codigo));
            medir(Comisiones, [&] { m_reintentos(Comisiones, [&] { sumarComision(m_datos); }); });
        }
        std::unique_ptr<report::RenderedDocument> paginas;
        {
            UsuariosSinFiltro usuarios(m_datos);
            db::Table& doctores = *m_datos.Doctores;
            report::Report recibo;
            medir(Recibo, [&] {
                if (!doctores.Locate(QStringLiteral("DOCTOR"), {m_datos.ConsultaUSUARIO->AsString()}))
                    doctores.Locate(QStringLiteral("DOCTOR"), {cobro.doctor()});
                m_datos.Empresas->First();
                prepararRecibo(recibo, m_datos, VentanaCobro::Agenda, false);
            });
            paginas =
                medir(Numerar, [&] { return m_reintentos(Numerar, [&] { return cobro.cobrar(recibo); }); });
        }
        if (!paginas || !cobro.cobrada())
            fallo(QStringLiteral("the charge of %1 was not made").arg(visita.paciente));
        cobro.liberar();
    }

    void finalizar(const Visita& visita)
    {
        const SalaEspera::FinVisita fin = m_reintentos(
            Finalizar, [&] { return m_sala.finalizarCita(visita.dia, visita.hora, visita.doctor); });
        if (!fin.marcada || !fin.fueraDeCola)
            fallo(QStringLiteral("the visit of %1 was not finished").arg(visita.paciente));
    }

    TDatos& m_datos;
    int m_indice;
    int m_visitas;
    std::mt19937 m_azar;
    Reintentos m_reintentos;
    Citas m_citas;
    SalaEspera m_sala;
    RegistrosConsulta m_registros;
    std::array<QJsonArray, kPartes> m_tiempos;
    QList<QDate> m_dias;
    QStringList m_horas;
    qint64 m_ocupadas = 0;
};

// How often and how long at most a workstation's statements waited for the store (SQLite).
void anotarEsperas(QJsonObject& resultado, const db::Database& base)
{
    resultado[QStringLiteral("store_waits")] = double(base.busyWaits());
    resultado[QStringLiteral("longest_store_wait_ms")] = double(base.longestBusyWaitMs());
}

// What a workstation's process does first: opens the store as the program does, logs in as the
// workstation's user and opens the tables the login opens.
std::unique_ptr<TDatos> entrar(const QString& carpetaDatos, int indice)
{
    ponerEdicionDeSerie();
    FicheroLog = QStringLiteral("NO");
    NumeroDecimales = 2;
    std::unique_ptr<TDatos> datos = abrirDatos(carpetaDatos, qEnvironmentVariable("VELMORA_HOME"));
    Datos = datos.get();
    instalarReglasDatos(*datos);
    UsuarioActual = nombrePuesto(indice);
    for (db::Table* t :
         {datos->Doctores, datos->AuxAgendaConsulta, datos->AuxAgendaDoctor, datos->SistemaCalendario})
        t->Open();
    filtrarTablasUsuario(*datos, UsuarioActual);
    return datos;
}

// The worker: logs in, opens the tables the agenda and the charge window hold open, says "ready",
// waits for "go" on its standard input, runs its visits and prints their figures as one JSON line.
int ejecutarPuesto(const QString& carpetaDatos, int indice, int visitas)
{
    try {
        const std::unique_ptr<TDatos> datos = entrar(carpetaDatos, indice);
        for (db::Table* t :
             {datos->AgendaConsulta, datos->AuxPacientes, datos->Consulta, datos->Pacientes, datos->Companias,
              datos->Pruebas, datos->TarifasCompanias, datos->CosteConsulta, datos->ComisionesDoctores,
              datos->Contadores, datos->Empresas, datos->Provincias})
            t->Open();
        datos->Pacientes->setIndexName(QString());
        Puesto puesto(*datos, indice, visitas);

        std::cout << "ready" << std::endl;
        std::string orden;
        if (!std::getline(std::cin, orden) || orden != "go")
            return 2;
        QJsonObject resultado = puesto.ejecutar();
        anotarEsperas(resultado, *datos->Database1);
        std::cout << QJsonDocument(resultado).toJson(QJsonDocument::Compact).toStdString() << std::endl;
        Datos = nullptr;
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "workstation " << indice + 1 << ": " << error.what() << std::endl;
        return 1;
    }
}

// The editing workstation: logs in as the worker does, then from "go" until its standard input
// closes edits its own patients one after another without a pause, as a person typing in the
// patient file would, only faster; prints how many edits it made, their times and its waits.
int ejecutarEditor(const QString& carpetaDatos, int indice, int visitas)
{
    try {
        const std::unique_ptr<TDatos> datos = entrar(carpetaDatos, indice);
        db::Table& pacientes = *datos->Pacientes;
        pacientes.Open();
        pacientes.setIndexName(QString());
        db::Field* telefono = pacientes.FieldByName(QStringLiteral("TELEFONO"));

        std::cout << "ready" << std::endl;
        std::string orden;
        if (!std::getline(std::cin, orden) || orden != "go")
            return 2;
        std::atomic<bool> parar{false};
        std::thread lector([&parar] {
            std::string resto;
            while (std::getline(std::cin, resto)) {
            }
            parar = true;
        });
        Reintentos reintentos(9000u + unsigned(indice));
        QJsonArray tiempos;
        const Clock::time_point inicio = Clock::now();
        for (qint64 n = 0; !parar.load(); ++n) {
            const QString codigo = codigoPaciente(indice, int(n % visitas), visitas);
            const Clock::time_point antes = Clock::now();
            reintentos(Finalizar, [&] {
                if (!pacientes.FindKey({codigo}))
                    throw db::EDatabaseError(QStringLiteral("no patient %1").arg(codigo));
                pacientes.Edit();
                telefono->setAsString(QString::number(600000000 + n));
                pacientes.Post();
            });
            tiempos.append(double(std::chrono::nanoseconds(Clock::now() - antes).count()));
        }
        const double segundos = std::chrono::duration<double>(Clock::now() - inicio).count();
        lector.join();
        QJsonObject resultado;
        resultado[QStringLiteral("edits")] = double(tiempos.size());
        resultado[QStringLiteral("seconds")] = segundos;
        resultado[QStringLiteral("ns")] = tiempos;
        anotarEsperas(resultado, *datos->Database1);
        std::cout << QJsonDocument(resultado).toJson(QJsonDocument::Compact).toStdString() << std::endl;
        Datos = nullptr;
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "editing workstation: " << error.what() << std::endl;
        return 1;
    }
}

// ---- the run --------------------------------------------------------------------------------------

// The machine's processor time so far, busy and in all, from the first line of /proc/stat; the
// run's share of busy time says whether the workstations and the server had the processors to
// themselves or queued for them (every workstation runs on this one machine).
struct TiempoCpu
{
    quint64 ocupado = 0;
    quint64 total = 0;
};

// One N (or N with the editing workstation): its rounds' samples, then what is reported of them.
struct Medida
{
    int puestos = 0;
    bool conEditor = false; // another workstation edited without a pause meanwhile

    // Pooled over the rounds.
    std::array<std::vector<double>, kPartes> tiempos; // ms
    std::vector<double> visitasMs;
    std::vector<double> ediciones; // ms
    qint64 visitasHechas = 0;
    double segundos = 0.0;        // from the first workstation's start to the last one's end
    double segundosEdicion = 0.0; // the editing workstation's
    std::vector<double> visitasPorSegundoRonda;
    TiempoCpu cpu;

    // Summed up by resumir().
    double visitasPorSegundo = 0.0;
    std::array<double, kPartes> p95{}; // ms
    double p95Visita = 0.0;            // ms
    std::array<double, kPartes> maximo{};
    std::array<qint64, kPartes> bloqueos{};
    std::array<qint64, kPartes> ocupados{};
    qint64 horasOcupadas = 0;
    double cpuOcupada = -1.0;  // share of the machine's processors busy during the run, 0..1
    qint64 esperasAlmacen = 0; // statements that waited for the store
    double esperaMaxima = 0.0; // the longest such wait (ms)
    double edicionesPorSegundo = 0.0;
    double p95Edicion = 0.0;                 // ms
    double esperaMaximaEditor = 0.0;         // ms
    std::vector<QStringList> comprobaciones; // a round's checks, one line each
    bool correcto = true;
};

std::optional<TiempoCpu> tiempoCpu()
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> campos = stat.readLine().simplified().split(' ');
    if (campos.size() < 6 || campos.at(0) != "cpu")
        return std::nullopt;
    TiempoCpu t;
    for (qsizetype i = 1; i < campos.size(); ++i) {
        const quint64 v = campos.at(i).toULongLong();
        t.total += v;
        if (i != 4 && i != 5) // idle and iowait
            t.ocupado += v;
    }
    return t;
}

double percentil95(std::vector<double> valores)
{
    if (valores.empty())
        return 0.0;
    std::sort(valores.begin(), valores.end());
    const size_t rango = size_t(std::ceil(0.95 * double(valores.size())));
    return valores[std::max<size_t>(rango, 1) - 1];
}

// What the store holds after the run, against what the workstations did.
void comprobar(const Carpetas& carpetas, qint64 visitas, Medida& medida)
{
    db::Database db(QStringLiteral("Comprobacion"));
    db.openFolder(carpetas.datos());
    const auto numero = [&db](const QString& sql, const QVariantList& valores = {}) {
        return db.scalar(sql, valores).toLongLong();
    };
    QStringList& ronda = medida.comprobaciones.emplace_back(); // this round's lines
    const auto anotar = [&medida, &ronda](bool bien, const QString& texto) {
        ronda << (bien ? QStringLiteral("ok     ") : QStringLiteral("FAILED ")) + texto;
        medida.correcto = medida.correcto && bien;
    };
    const QVariant verdad = db.toSqlByValue(true);

    const qint64 citas = numero(QStringLiteral("SELECT count(*) FROM AgendaConsulta"));
    const qint64 horasRepetidas =
        numero(QStringLiteral("SELECT count(*) FROM (SELECT MES, DIA, ANIO, HORA, DOCTOR FROM AgendaConsulta "
                              "GROUP BY MES, DIA, ANIO, HORA, DOCTOR HAVING count(*) > 1) x"));
    const qint64 pacientesCitados =
        numero(QStringLiteral("SELECT count(DISTINCT CODIGO_PACIENTE) FROM AgendaConsulta"));
    anotar(citas == visitas && horasRepetidas == 0 && pacientesCitados == visitas,
           QStringLiteral("bookings: %1 for %2 visits, %3 hours booked twice, %4 patients booked")
               .arg(citas)
               .arg(visitas)
               .arg(horasRepetidas)
               .arg(pacientesCitados));

    const qint64 finalizadas =
        numero(QStringLiteral("SELECT count(*) FROM AgendaConsulta WHERE FIN_CONSULTA = ?"), {verdad});
    const qint64 consultas = numero(QStringLiteral("SELECT count(*) FROM Consulta"));
    const qint64 enCola = numero(QStringLiteral("SELECT count(*) FROM AuxPacientes"));
    anotar(finalizadas == visitas && consultas == visitas && enCola == 0,
           QStringLiteral("visits: %1 finished, %2 consultations, %3 patients left in the waiting room")
               .arg(finalizadas)
               .arg(consultas)
               .arg(enCola));

    const qint64 lineas = numero(QStringLiteral("SELECT count(*) FROM CosteConsulta"));
    const qint64 sinNumero =
        numero(QStringLiteral("SELECT count(*) FROM CosteConsulta WHERE NUMERO_FACTURA IS NULL"));
    const qint64 facturas =
        numero(QStringLiteral("SELECT count(DISTINCT NUMERO_FACTURA) FROM CosteConsulta"));
    const qint64 primera = numero(QStringLiteral("SELECT min(NUMERO_FACTURA) FROM CosteConsulta"));
    const qint64 ultima = numero(QStringLiteral("SELECT max(NUMERO_FACTURA) FROM CosteConsulta"));
    const qint64 malRepartidas = numero(QStringLiteral(
        "SELECT count(*) FROM (SELECT NUMERO_FACTURA FROM CosteConsulta GROUP BY NUMERO_FACTURA "
        "HAVING count(*) <> 2 OR count(DISTINCT CODIGO_PACIENTE) <> 1) x"));
    const qint64 contador = numero(QStringLiteral("SELECT NUMERO_FACTURA FROM Contadores"));
    anotar(lineas == 2 * visitas && sinNumero == 0 && facturas == visitas && primera == 1 &&
               ultima == visitas && malRepartidas == 0 && contador == visitas,
           QStringLiteral("invoices: numbers %1..%2, %3 distinct for %4 charges, %5 lines (%6 unnumbered), "
                          "%7 invoices not of two lines of one patient, counter at %8")
               .arg(primera)
               .arg(ultima)
               .arg(facturas)
               .arg(visitas)
               .arg(lineas)
               .arg(sinNumero)
               .arg(malRepartidas)
               .arg(contador));

    const qint64 apuntes = numero(QStringLiteral("SELECT count(*) FROM Cajas"));
    const double ingresos = db.scalar(QStringLiteral("SELECT sum(INGRESO) FROM Cajas")).toDouble();
    const double cobrado = db.scalar(QStringLiteral("SELECT sum(PRECIO) FROM CosteConsulta")).toDouble();
    anotar(apuntes == visitas && std::abs(ingresos - cobrado) < 0.005,
           QStringLiteral("cash book: %1 rows for %2 charges, %3 booked for %4 charged")
               .arg(apuntes)
               .arg(visitas)
               .arg(ingresos, 0, 'f', 2)
               .arg(cobrado, 0, 'f', 2));

    const qint64 sinComision =
        numero(QStringLiteral("SELECT count(*) FROM CosteConsulta WHERE COMISION IS NULL"));
    QStringList totales;
    bool iguales = sinComision == 0;
    for (int d = 0; d < kDoctores; ++d) {
        const double total =
            db.scalar(QStringLiteral("SELECT COMISION FROM Doctores WHERE DOCTOR = ?"), {nombreDoctor(d)})
                .toDouble();
        const double enLineas =
            db.scalar(QStringLiteral("SELECT sum(COMISION) FROM CosteConsulta WHERE DOCTOR = ?"),
                      {nombreDoctor(d)})
                .toDouble();
        iguales = iguales && std::abs(total - enLineas) < 0.005;
        totales
            << QStringLiteral("%1 %2/%3").arg(nombreDoctor(d)).arg(total, 0, 'f', 2).arg(enLineas, 0, 'f', 2);
    }
    anotar(iguales, QStringLiteral("commissions (total / in the lines): %1; %2 lines without one")
                        .arg(totales.join(QStringLiteral(", ")))
                        .arg(sinComision));
}

// One round of `medida`'s N (with its `conEditor`, one more workstation edits patients without a
// pause while the others run their visits): adds its samples to the rounds' before it.
bool medir(int visitas, Medida& medida)
{
    const int puestos = medida.puestos;
    const bool conEditor = medida.conEditor;
    const int procesosTotal = puestos + (conEditor ? 1 : 0);
    const Carpetas carpetas = prepararAlmacen(procesosTotal, visitas);
    std::vector<std::unique_ptr<QProcess>> procesos;
    for (int i = 0; i < procesosTotal; ++i) {
        auto proceso = std::make_unique<QProcess>();
        proceso->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("VELMORA_HOME"), carpetas.programa(i));
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        proceso->setProcessEnvironment(entorno);
        proceso->start(QCoreApplication::applicationFilePath(),
                       {i < puestos ? QStringLiteral("--worker") : QStringLiteral("--editor"),
                        QString::number(i), QStringLiteral("--folder"), carpetas.datos(),
                        QStringLiteral("--visits"), QString::number(visitas)});
        procesos.push_back(std::move(proceso));
    }
    const auto fallido = [&](int i, const QString& que) {
        std::cerr << "bench_workstations: workstation " << i + 1 << " " << que.toStdString() << std::endl;
        for (auto& p : procesos)
            p->kill();
        for (auto& p : procesos)
            p->waitForFinished();
        return false;
    };
    for (int i = 0; i < procesosTotal; ++i) {
        QProcess& p = *procesos[size_t(i)];
        while (!p.canReadLine())
            if (!p.waitForReadyRead(5 * 60 * 1000))
                return fallido(i, QStringLiteral("did not get ready"));
        if (p.readLine().trimmed() != "ready")
            return fallido(i, QStringLiteral("did not get ready"));
    }
    const std::optional<TiempoCpu> cpuAntes = tiempoCpu();
    // QProcess writes when its events run: each "go" is sent before waiting for any workstation.
    for (auto& p : procesos) {
        p->write("go\n");
        p->waitForBytesWritten();
    }
    for (int i = 0; i < puestos; ++i) // the editor edits until its input closes
        procesos[size_t(i)]->closeWriteChannel();
    double inicio = 0.0, fin = 0.0;
    for (int i = 0; i < puestos; ++i) {
        QProcess& p = *procesos[size_t(i)];
        if (!p.waitForFinished(60 * 60 * 1000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return fallido(i, QStringLiteral("failed"));
        const QJsonObject r = QJsonDocument::fromJson(p.readAll().trimmed()).object();
        const double a = r.value(QStringLiteral("start_ns")).toDouble(),
                     b = r.value(QStringLiteral("end_ns")).toDouble();
        inicio = i == 0 ? a : std::min(inicio, a);
        fin = std::max(fin, b);
        medida.horasOcupadas += qint64(r.value(QStringLiteral("hours_taken")).toDouble());
        const QJsonObject pasos = r.value(QStringLiteral("steps")).toObject();
        std::vector<double> visita(size_t(visitas), 0.0);
        for (int s = 0; s < kPartes; ++s) {
            const QJsonObject paso = pasos.value(QLatin1String(kNombres[size_t(s)])).toObject();
            const QJsonArray ns = paso.value(QStringLiteral("ns")).toArray();
            for (int v = 0; v < ns.size(); ++v) {
                medida.tiempos[size_t(s)].push_back(ns.at(v).toDouble() / 1e6);
                if (s < kPasos && v < visitas)
                    visita[size_t(v)] += ns.at(v).toDouble() / 1e6;
            }
            medida.bloqueos[size_t(s)] += qint64(paso.value(QStringLiteral("lock_retries")).toDouble());
            medida.ocupados[size_t(s)] += qint64(paso.value(QStringLiteral("busy_retries")).toDouble());
        }
        medida.visitasMs.insert(medida.visitasMs.end(), visita.begin(), visita.end());
        medida.esperasAlmacen += qint64(r.value(QStringLiteral("store_waits")).toDouble());
        medida.esperaMaxima =
            std::max(medida.esperaMaxima, r.value(QStringLiteral("longest_store_wait_ms")).toDouble());
    }
    if (conEditor) {
        QProcess& p = *procesos.back();
        p.closeWriteChannel();
        if (!p.waitForFinished(5 * 60 * 1000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return fallido(puestos, QStringLiteral("failed"));
        const QJsonObject r = QJsonDocument::fromJson(p.readAll().trimmed()).object();
        for (const QJsonValue& ns : r.value(QStringLiteral("ns")).toArray())
            medida.ediciones.push_back(ns.toDouble() / 1e6);
        medida.segundosEdicion += r.value(QStringLiteral("seconds")).toDouble();
        medida.esperaMaximaEditor =
            std::max(medida.esperaMaximaEditor, r.value(QStringLiteral("longest_store_wait_ms")).toDouble());
    }
    const std::optional<TiempoCpu> cpuDespues = tiempoCpu();
    if (cpuAntes && cpuDespues && cpuDespues->total > cpuAntes->total) {
        medida.cpu.ocupado += cpuDespues->ocupado - cpuAntes->ocupado;
        medida.cpu.total += cpuDespues->total - cpuAntes->total;
    }
    const qint64 total = qint64(puestos) * visitas;
    const double segundos = (fin - inicio) / 1e9;
    medida.visitasHechas += total;
    medida.segundos += segundos;
    medida.visitasPorSegundoRonda.push_back(segundos > 0 ? double(total) / segundos : 0.0);
    comprobar(carpetas, total, medida);
    return true;
}

// What is reported of the rounds' samples.
void resumir(Medida& medida)
{
    medida.visitasPorSegundo = medida.segundos > 0 ? double(medida.visitasHechas) / medida.segundos : 0.0;
    for (int s = 0; s < kPartes; ++s) {
        const std::vector<double>& tiempos = medida.tiempos[size_t(s)];
        medida.p95[size_t(s)] = percentil95(tiempos);
        medida.maximo[size_t(s)] = tiempos.empty() ? 0.0 : *std::max_element(tiempos.begin(), tiempos.end());
    }
    medida.p95Visita = percentil95(medida.visitasMs);
    if (medida.conEditor) {
        medida.edicionesPorSegundo =
            medida.segundosEdicion > 0 ? double(medida.ediciones.size()) / medida.segundosEdicion : 0.0;
        medida.p95Edicion = percentil95(medida.ediciones);
    }
    if (medida.cpu.total > 0)
        medida.cpuOcupada = double(medida.cpu.ocupado) / double(medida.cpu.total);
}

QString columna(double valor, double base)
{
    const QString texto = QString::number(valor, 'f', valor < 10 ? 2 : 1);
    if (base <= 0.0)
        return texto.leftJustified(15);
    return QString(texto + QStringLiteral(" (%1)").arg(valor / base, 0, 'f', 2)).leftJustified(15);
}

int ejecutarMedidas(const QList<int>& puestos, int visitas, int rondas, bool conEdicion)
{
    std::vector<Medida> medidas;
    for (int n : puestos)
        medidas.push_back(Medida{.puestos = n});
    if (conEdicion)
        medidas.push_back(Medida{.puestos = 1, .conEditor = true});
    // Forwards, then backwards: over two rounds each N has run as early and as late as the others.
    for (int r = 0; r < rondas; ++r)
        for (size_t i = 0; i < medidas.size(); ++i)
            if (!medir(visitas, medidas[r % 2 == 0 ? i : medidas.size() - 1 - i]))
                return 1;
    bool correcto = true;
    for (Medida& medida : medidas) {
        resumir(medida);
        correcto = correcto && medida.correcto;
    }
    const Medida& base = medidas.front();
    const auto ratio = [&base](const Medida& m, double valor, double enBase) {
        return columna(valor, &m == &base ? 0.0 : enBase);
    };
    std::printf(
        "Workstations on %s: %d visits each, %d doctors, %d round%s. Visits per second, the 95th percentile "
        "of each step in ms, and in brackets their ratio to %d workstation%s.\n",
        qPrintable(bench::engineName()), visitas, kDoctores, rondas, rondas == 1 ? "" : "s", base.puestos,
        base.puestos == 1 ? "" : "s");
    QString cabecera =
        QStringLiteral("  %1  %2").arg(QStringLiteral("N"), 3).arg(QStringLiteral("visits/s"), -15);
    for (int s = 0; s < kPasos; ++s)
        cabecera += QStringLiteral("%1").arg(QLatin1String(kNombres[size_t(s)]), -15);
    cabecera += QStringLiteral("%1 lock retries   hours taken   cpu busy").arg(QStringLiteral("visit"), -15);
    std::printf("%s\n", qPrintable(cabecera));
    const auto etiqueta = [](const Medida& m) {
        return m.conEditor ? QStringLiteral("%1+E").arg(m.puestos) : QString::number(m.puestos);
    };
    for (const Medida& m : medidas) {
        QString linea = QStringLiteral("  %1  ").arg(etiqueta(m), 3) +
                        ratio(m, m.visitasPorSegundo, base.visitasPorSegundo);
        for (int s = 0; s < kPasos; ++s)
            linea += ratio(m, m.p95[size_t(s)], base.p95[size_t(s)]);
        linea += ratio(m, m.p95Visita, base.p95Visita);
        qint64 bloqueos = 0;
        for (qint64 n : m.bloqueos)
            bloqueos += n;
        linea +=
            QStringLiteral(" %1").arg(bloqueos, -16) + QStringLiteral("%1").arg(m.horasOcupadas, -14) +
            (m.cpuOcupada < 0 ? QStringLiteral("?") : QStringLiteral("%1%").arg(qRound(m.cpuOcupada * 100)));
        std::printf("%s\n", qPrintable(linea));
    }
    std::printf(
        "The charge in parts (p95 in ms; a line and its commission are timed each time, twice a visit):\n");
    for (const Medida& m : medidas) {
        QString linea = QStringLiteral("  %1  ").arg(etiqueta(m), 3);
        for (int s = kPasos; s < kPartes; ++s)
            linea += QStringLiteral("%1 ").arg(QLatin1String(kNombres[size_t(s)])) +
                     ratio(m, m.p95[size_t(s)], base.p95[size_t(s)]);
        std::printf("%s\n", qPrintable(linea));
    }
    for (const Medida& m : medidas) {
        QStringList reintentos, maximos;
        for (int s = 0; s < kPartes; ++s) {
            if (m.bloqueos[size_t(s)] || m.ocupados[size_t(s)])
                reintentos << QStringLiteral("%1 %2 locked%3")
                                  .arg(QLatin1String(kNombres[size_t(s)]))
                                  .arg(m.bloqueos[size_t(s)])
                                  .arg(m.ocupados[size_t(s)]
                                           ? QStringLiteral(", %1 busy").arg(m.ocupados[size_t(s)])
                                           : QString());
            if (s < kPasos)
                maximos << QStringLiteral("%1 %2")
                               .arg(QLatin1String(kNombres[size_t(s)]))
                               .arg(m.maximo[size_t(s)], 0, 'f', 1);
        }
        const QByteArray n = etiqueta(m).toUtf8();
        if (rondas > 1) {
            QStringList porRonda;
            for (double v : m.visitasPorSegundoRonda)
                porRonda << QString::number(v, 'f', 1);
            std::printf("  N=%s visits per second by round: %s\n", n.constData(),
                        qPrintable(porRonda.join(QStringLiteral(", "))));
        }
        std::printf("  N=%s retries: %s\n", n.constData(),
                    qPrintable(reintentos.isEmpty() ? QStringLiteral("none")
                                                    : reintentos.join(QStringLiteral("; "))));
        std::printf("  N=%s longest step in ms: %s\n", n.constData(),
                    qPrintable(maximos.join(QStringLiteral(", "))));
        std::printf("  N=%s waits for the store: %lld, the longest %.0f ms\n", n.constData(),
                    static_cast<long long>(m.esperasAlmacen), m.esperaMaxima);
        if (m.conEditor)
            std::printf("  N=%s the editing workstation: %.0f edits per second, p95 %.1f ms, its longest "
                        "wait for the "
                        "store %.0f ms\n",
                        n.constData(), m.edicionesPorSegundo, m.p95Edicion, m.esperaMaximaEditor);
        // A check that reads the same in every round is printed once.
        for (qsizetype c = 0; c < m.comprobaciones.front().size(); ++c) {
            const QString& primera = m.comprobaciones.front().at(c);
            const bool igual = std::all_of(m.comprobaciones.begin(), m.comprobaciones.end(),
                                           [&](const QStringList& r) { return r.value(c) == primera; });
            for (size_t r = 0; r < (igual ? 1 : m.comprobaciones.size()); ++r)
                std::printf("  N=%s %s%s\n", n.constData(),
                            qPrintable(igual ? QString() : QStringLiteral("round %1: ").arg(r + 1)),
                            qPrintable(m.comprobaciones[r].value(c)));
        }
    }
    // The targets: against one workstation, the largest N at least 1.5 times the visits per second,
    // the visit's p95 at most twice and each step's at most three times; no step over 250 ms and
    // no wait for the store over 250 ms, also while another workstation edits without a pause.
    for (const Medida& m : medidas) {
        if (&m == &base)
            continue;
        QStringList fallos;
        if (!m.conEditor && m.visitasPorSegundo < 1.5 * base.visitasPorSegundo)
            fallos << QStringLiteral("visits per second %1 of N=1's")
                          .arg(m.visitasPorSegundo / base.visitasPorSegundo, 0, 'f', 2);
        if (m.p95Visita > 2.0 * base.p95Visita)
            fallos << QStringLiteral("visit p95 %1 times N=1's").arg(m.p95Visita / base.p95Visita, 0, 'f', 2);
        for (int s = 0; s < kPasos; ++s) {
            if (m.p95[size_t(s)] > 3.0 * base.p95[size_t(s)])
                fallos << QStringLiteral("%1 p95 %2 times N=1's")
                              .arg(QLatin1String(kNombres[size_t(s)]))
                              .arg(m.p95[size_t(s)] / base.p95[size_t(s)], 0, 'f', 2);
            if (m.maximo[size_t(s)] > 250.0)
                fallos << QStringLiteral("a %1 of %2 ms")
                              .arg(QLatin1String(kNombres[size_t(s)]))
                              .arg(m.maximo[size_t(s)], 0, 'f', 0);
        }
        if (std::max(m.esperaMaxima, m.esperaMaximaEditor) > 250.0)
            fallos << QStringLiteral("a wait for the store of %1 ms")
                          .arg(std::max(m.esperaMaxima, m.esperaMaximaEditor), 0, 'f', 0);
        std::printf("  N=%s targets: %s\n", etiqueta(m).toUtf8().constData(),
                    qPrintable(fallos.isEmpty()
                                   ? QStringLiteral("met")
                                   : QStringLiteral("missed: ") + fallos.join(QStringLiteral("; "))));
    }
    std::fflush(stdout);
    return correcto ? 0 : 1;
}

QList<int> listaPuestos(const QString& texto)
{
    QList<int> lista;
    for (const QString& parte : texto.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = parte.trimmed().toInt(&ok);
        if (!ok || n < 1)
            qFatal("--workers needs positive numbers separated by commas");
        lista << n;
    }
    return lista;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder; a session without one (a CI job) gets one for the run,
    // which the workstations inherit.
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.emplace().isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    QApplication app(argc, argv); // the receipt is laid out with the display's fonts
    const QStringList argumentos = QCoreApplication::arguments().mid(1);
    const auto valor = [&argumentos](const QString& nombre, const QString& omision) {
        const qsizetype i = argumentos.indexOf(nombre);
        return i >= 0 && i + 1 < argumentos.size() ? argumentos.at(i + 1) : omision;
    };
    const int visitas = valor(QStringLiteral("--visits"), QStringLiteral("200")).toInt();
    if (visitas < 1)
        qFatal("--visits needs a positive number");
    const int rondas = valor(QStringLiteral("--rounds"), QStringLiteral("3")).toInt();
    if (rondas < 1)
        qFatal("--rounds needs a positive number");
    if (argumentos.contains(QStringLiteral("--worker")))
        return ejecutarPuesto(valor(QStringLiteral("--folder"), {}),
                              valor(QStringLiteral("--worker"), {}).toInt(), visitas);
    if (argumentos.contains(QStringLiteral("--editor")))
        return ejecutarEditor(valor(QStringLiteral("--folder"), {}),
                              valor(QStringLiteral("--editor"), {}).toInt(), visitas);
    const QString omision = bench::onPostgres() ? QStringLiteral("1,4,16") : QStringLiteral("1,4");
    try {
        return ejecutarMedidas(listaPuestos(valor(QStringLiteral("--workers"), omision)), visitas, rondas,
                               !argumentos.contains(QStringLiteral("--no-editing")));
    } catch (const std::exception& error) {
        std::cerr << "bench_workstations: " << error.what() << std::endl;
        return 1;
    }
}
