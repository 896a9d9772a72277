// The diagnoses and treatments of a consultation: opening its window reads the whole catalogue
// once and the consultation's own rows by their key. Each case is a pair, <Case>/Ours and
// <Case>/Baseline; bench/run prints ours / baseline.
//
// ConsultationListsOpen: the window opens on a consultation (3 diagnoses, 5 treatments) of a
// catalogue of 2,000 diagnoses with 5 treatments each, its lists built and shown, and closes
// (the save writes nothing new). Ours with 1,000,000 rows of other consultations in
// TratamientosPacientes, Baseline with 1,000: the ratio stays near 1 when the consultation's rows
// are read by their key and never by a scan.
//
// ConsultationListsPerLine: the same opening, its time divided by the catalogue's lines (its
// diagnoses and treatments). Ours on 10,000 catalogue treatments (2,000 diagnoses), Baseline on
// 1,000 (200 diagnoses): the ratio stays near 1 when the cost grows in step with the catalogue.
#include "bench/ProgramaBench.h"
#include "clinical/ConTratamientoConsulta.h"
#include "clinical/TratamientosConsulta.h"
#include "core/BulkInsert.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/ReglasDatos.h"
#include "core/TableDefinitions.h"
#include "platform/db/Table.h"
#include "platform/ui/FormBase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace velmora;

constexpr int kTratamientosPorDiagnostico = 5;
const QString kPaciente = QStringLiteral("00001");
const QDate kFecha(2024, 5, 6);

// A data folder with `diagnosticos` catalogue diagnoses of 5 treatments each, the patient, his
// consultation (3 diagnoses, 5 treatments) and `ajenas` rows of other consultations in
// TratamientosPacientes; built once per run (in VELMORA_BENCH_DATA when set).
QString carpetaDatos(int diagnosticos, int ajenas)
{
    return bench::FilledFolder::withLocalInside(
        QStringLiteral("tratamientos-%1-%2").arg(diagnosticos).arg(ajenas),
        [diagnosticos, ajenas](db::Database& compartida, const QString&) {
            const QString clave = claveTratamientoConsulta(kFecha, kPaciente);
            const auto tabla = [](const char* nombre) {
                return findTableDefinition(QString::fromLatin1(nombre))->table;
            };
            {
                BulkInsert filas(compartida, tabla("Diagnosticos"),
                                 {QStringLiteral("NUMERO_DIAGNOSTICO"), QStringLiteral("DIAGNOSTICO")});
                for (int i = 1; i <= diagnosticos; ++i)
                    filas.add({QString::number(i), QStringLiteral("Diagnóstico %1").arg(i)});
                filas.finish();
            }
            {
                BulkInsert filas(compartida, tabla("Tratamientos"),
                                 {QStringLiteral("NUMERO_DIAGNOSTICO"), QStringLiteral("TRATAMIENTO"),
                                  QStringLiteral("NOMBRE_TRATAMIENTO"), QStringLiteral("MEMO_TRATAMIENTO")});
                int numero = 0;
                for (int i = 1; i <= diagnosticos; ++i)
                    for (int t = 0; t < kTratamientosPorDiagnostico; ++t) {
                        ++numero;
                        filas.add({QString::number(i), QString::number(numero),
                                   QStringLiteral("Tratamiento %1").arg(numero),
                                   QStringLiteral("<p>Pauta <b>%1</b> para $NOMBRE#</p>").arg(numero)});
                    }
                filas.finish();
            }
            {
                BulkInsert filas(compartida, tabla("Pacientes"),
                                 {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NOMBRE"),
                                  QStringLiteral("APELLIDOS")});
                filas.add({kPaciente, QStringLiteral("Ana"), QStringLiteral("Núñez")});
                filas.finish();
            }
            {
                BulkInsert filas(compartida, tabla("Consulta"),
                                 {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("FECHA"),
                                  QStringLiteral("NUMERO_TRATAMIENTO")});
                filas.add({kPaciente, kFecha, clave});
                filas.finish();
            }
            {
                BulkInsert filas(compartida, tabla("DiagnosticosPacientes"),
                                 {QStringLiteral("NUMERO_TRATAMIENTO"), QStringLiteral("NUMERO_DIAGNOSTICO"),
                                  QStringLiteral("DIAGNOSTICO")});
                for (int i = 1; i <= 3; ++i)
                    filas.add({clave, QString::number(i), QStringLiteral("Diagnóstico %1").arg(i)});
                filas.finish();
            }
            {
                BulkInsert filas(compartida, tabla("TratamientosPacientes"),
                                 {QStringLiteral("NUMERO_TRATAMIENTO"), QStringLiteral("NUMERO_DIAGNOSTICO"),
                                  QStringLiteral("TRATAMIENTO"), QStringLiteral("NOMBRE_TRATAMIENTO"),
                                  QStringLiteral("MEMO_TRATAMIENTO")});
                for (int t = 1; t <= 5; ++t)
                    filas.add({clave, QStringLiteral("1"), QString::number(t),
                               QStringLiteral("Propio %1").arg(t), QStringLiteral("<p>Texto propio</p>")});
                // Other consultations, their keys around this one's.
                for (int i = 0; i < ajenas; ++i)
                    filas.add({QStringLiteral("%1").arg(i / 5, 16, 10, QLatin1Char('0')),
                               QString::number(i % 7 + 1), QString::number(i % 5 + 1),
                               QStringLiteral("Ajeno"), QStringLiteral("<p>Texto ajeno</p>")});
                filas.finish();
            }
        });
}

struct Run : bench::ProgramRun
{
    Run(int diagnosticos, int ajenas) : Run(carpetaDatos(diagnosticos, ajenas)) {}
    explicit Run(const QString& carpeta)
        : ProgramRun(carpeta, QDir(carpeta).filePath(QStringLiteral("Datos")))
    {
        ponerEdicionDeSerie();
        instalarReglasDatos(*datos);
        UsuarioActual = QStringLiteral("BENCH");
        datos->AuxAgendaConsulta->Open();
        ponerPacienteActual(*datos, kPaciente);
        FechaConsultaActiva = kFecha.toString(QStringLiteral("dd/MM/yyyy"));
        // No claim is left from an earlier run; the daily consultation holds Consulta and Pacientes.
        bench::releaseEarlierClaims(*datos);
        for (db::Table* tabla : {datos->Consulta, datos->Pacientes})
            datos->AbrirTabla(tabla, QStringLiteral("ConsultaDiaria"));
        datos->Consulta->SetRange({kPaciente, kFecha}, {kPaciente, kFecha});
    }
};

// Opens and closes the window once; returns the lines it listed.
int abrirYCerrar()
{
    TTratamientoConsulta ventana;
    ventana.show();
    ventana.repaint();
    const int lineas = ventana.Lista->count() + ventana.Lista2->count();
    ventana.close();
    return lineas;
}

void abrir(benchmark::State& state, int diagnosticos, int ajenas)
{
    Run run(diagnosticos, ajenas);
    int lineas = 0;
    for (auto _ : state)
        lineas = abrirYCerrar();
    if (lineas != diagnosticos + kTratamientosPorDiagnostico)
        state.SkipWithError("unexpected lists");
    state.counters["other_rows"] = ajenas;
}

void porLinea(benchmark::State& state, int diagnosticos)
{
    Run run(diagnosticos, 1000);
    const int lineasCatalogo = diagnosticos * (1 + kTratamientosPorDiagnostico);
    for (auto _ : state) {
        QElapsedTimer reloj;
        reloj.start();
        abrirYCerrar();
        state.SetIterationTime(double(reloj.nsecsElapsed()) / 1e9 / lineasCatalogo);
    }
    state.counters["catalogue_treatments"] = diagnosticos * kTratamientosPorDiagnostico;
}

void registrarCasos()
{
    auto medido = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    medido(benchmark::RegisterBenchmark("ConsultationListsOpen/Ours", abrir, 2000, 1000000));
    medido(benchmark::RegisterBenchmark("ConsultationListsOpen/Baseline", abrir, 2000, 1000));
    // A fixed count of openings: left to itself the library would open the window until the
    // per-line times added up to its minimum time, thousands of openings.
    auto porLineaMedido = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMicrosecond)
            ->UseManualTime()
            ->Iterations(10)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    };
    porLineaMedido(benchmark::RegisterBenchmark("ConsultationListsPerLine/Ours", porLinea, 2000));
    porLineaMedido(benchmark::RegisterBenchmark("ConsultationListsPerLine/Baseline", porLinea, 200));
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runWindowBenchmarks(argc, argv, registrarCasos);
}
