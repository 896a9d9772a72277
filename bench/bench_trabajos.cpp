// The works of a patient against their baselines, measured in the same run. Each case is a pair,
// <Case>/Ours and <Case>/Baseline; bench/run prints ours / baseline.
//
// WorksWindowAndPayment: the works window opened on a patient with 30 works (created, shown, its
// grid's first page drawn), "Entrega" pressed (the works not free of charge filtered, the payment
// dialog made with what they owe, then cancelled) and the window closed. Ours with 1,000,000 works
// in Trabajos, Baseline with 1,000: the ratio stays near 1 when the patient's works are reached by
// their key and never by a scan.
//
// ValidationList: the validation dialog opened on the same patient (his 4 budgets, 3 of them
// accepted, 15 lines pending), its list filled and drawn, and closed. Ours with 1,000,000 budget
// lines (100,000 budgets) in the store, Baseline with 1,000 (100 budgets).
//
// The stores are made once per run (bench::buildOnce); with VELMORA_BENCH_PGSQL set they are on
// PostgreSQL.
#include "bench/BenchStores.h"
#include "bench/FilledFolder.h"
#include "bench/ProgramaBench.h"
#include "billing/ConCobroEfectivo.h"
#include "billing/ConTrabajosConsulta.h"
#include "billing/ConValidarPresupuesto.h"
#include "billing/Presupuestos.h"
#include "billing/VentanasFacturacion.h"
#include "core/BulkInsert.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/ReglasDatos.h"
#include "core/TableDefinitions.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QDate>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace velmora;

constexpr int kPacientes = 1000;
constexpr int kTrabajosDelPaciente = 30;
constexpr int kLineasPorPresupuesto = 10;
constexpr int kPresupuestosDelPaciente = 4; // the first three accepted
constexpr int kPendientesPorPresupuesto = 5;
constexpr int kLineasPendientes = 3 * kPendientesPorPresupuesto;
const QDate kHoy(2024, 5, 6);

QString codigoPaciente(int n)
{
    return QString::number(n).rightJustified(5, QLatin1Char('0'));
}

// The patient in hand: in the middle of the codes, so that a scan would pass other patients' rows
// on both sides.
const QString kPaciente = codigoPaciente(kPacientes / 2);

// Another patient for the n-th row of others, never the one in hand.
QString otroPaciente(int n)
{
    const int p = n % (kPacientes - 1) + 1;
    return codigoPaciente(p >= kPacientes / 2 ? p + 1 : p);
}

void llenar(db::Database& base, int filas)
{
    BulkInsert pacientes(base, bench::tableOf("Pacientes"),
                         {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NOMBRE"),
                          QStringLiteral("APELLIDOS"), QStringLiteral("TELEFONO"),
                          QStringLiteral("COMPANIA")});
    for (int p = 1; p <= kPacientes; ++p)
        pacientes.add({codigoPaciente(p), QStringLiteral("Nombre %1").arg(p),
                       QStringLiteral("Apellido %1").arg(kPacientes - p), QStringLiteral("600 000 %1").arg(p),
                       1});
    pacientes.finish();

    // The patient's 30 works over the last days, every fifth free of charge; the other works
    // spread over the other patients.
    BulkInsert trabajos(base, bench::tableOf("Trabajos"),
                        {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("FECHA"),
                         QStringLiteral("USUARIO"), QStringLiteral("CODIGO_PRUEBA"),
                         QStringLiteral("NOMBRE_PRUEBA"), QStringLiteral("PRECIO"),
                         QStringLiteral("CANTIDAD"), QStringLiteral("TOTAL"), QStringLiteral("PENDIENTE"),
                         QStringLiteral("COBRADO"), QStringLiteral("SIN_CARGO")});
    for (int i = 0; i < filas; ++i) {
        const bool propio = i < kTrabajosDelPaciente;
        const bool libre = i % 5 == 4;
        const double total = libre ? 0.0 : 10.0;
        trabajos.add({propio ? kPaciente : otroPaciente(i), kHoy.addDays(-(i % 300)), QStringLiteral("ANA"),
                      i % 50 + 1, QStringLiteral("Trabajo %1").arg(i % 50 + 1), 10.0, 1, total, total, 0.0,
                      libre ? QVariant(QStringLiteral("SI")) : QVariant()});
    }
    trabajos.finish();

    // The patient's budgets first (half of each one's lines done), then the others' budgets, half
    // of them accepted.
    BulkInsert cabeceras(base, bench::tableOf("PresupuestosCabecera"),
                         {QStringLiteral("NUMERO_PRESUPUESTO"), QStringLiteral("FECHA_PRESUPUESTO"),
                          QStringLiteral("FECHA_VALIDEZ"), QStringLiteral("CODIGO_PACIENTE"),
                          QStringLiteral("TOTAL"), QStringLiteral("CONTADOR_PRESUPUESTO"),
                          QStringLiteral("ACEPTADO"), QStringLiteral("DOCTOR")});
    BulkInsert lineas(base, bench::tableOf("Presupuestos"),
                      {QStringLiteral("NUMERO_PRESUPUESTO"), QStringLiteral("CODIGO_PACIENTE"),
                       QStringLiteral("FECHA"), QStringLiteral("USUARIO"), QStringLiteral("CODIGO_PRUEBA"),
                       QStringLiteral("NOMBRE_PRUEBA"), QStringLiteral("PRECIO"), QStringLiteral("CANTIDAD"),
                       QStringLiteral("TOTAL"), QStringLiteral("DESCUENTO"), QStringLiteral("REALIZADO")});
    const int presupuestos = filas / kLineasPorPresupuesto;
    for (int i = 1; i <= presupuestos; ++i) {
        const QString numero = presupuestos::textoNumero(i);
        const bool propio = i <= kPresupuestosDelPaciente;
        const QString paciente = propio ? kPaciente : otroPaciente(i);
        const bool aceptado = propio ? i < kPresupuestosDelPaciente : i % 2 == 0;
        const QDate fecha = kHoy.addDays(-(i % 3000));
        cabeceras.add({numero, fecha, fecha.addDays(90), paciente, 10.0 * kLineasPorPresupuesto, i,
                       aceptado ? QVariant(QStringLiteral("SI")) : QVariant(), QStringLiteral("ANA")});
        for (int l = 0; l < kLineasPorPresupuesto; ++l)
            lineas.add({numero, paciente, fecha, QStringLiteral("ANA"), l + 1,
                        QStringLiteral("Concepto %1").arg(l + 1), 10.0, 1, 10.0, 0.0,
                        l < kLineasPorPresupuesto - kPendientesPorPresupuesto ? QVariant(QStringLiteral("SI"))
                                                                              : QVariant()});
    }
    cabeceras.finish();
    lineas.finish();
}

// A data folder with `filas` works and `filas` budget lines; built once per run.
bench::FilledFolder carpeta(int filas)
{
    return bench::FilledFolder(QStringLiteral("trabajos-%1").arg(filas),
                               [filas](db::Database& base) { llenar(base, filas); });
}

// The program as the daily consultation leaves it before opening the works: the patient in hand,
// Pacientes on him, the billing windows registered.
struct Run : bench::ProgramRun
{
    explicit Run(const bench::FilledFolder& carpeta) : ProgramRun(carpeta)
    {
        ponerEdicionDeSerie();
        instalarReglasDatos(*datos);
        registrarVentanasFacturacion();
        ModoDental = QStringLiteral("SI");
        UsuarioActual = QStringLiteral("BENCH");
        bench::releaseEarlierClaims(*datos);
        datos->AuxAgendaConsulta->Open();
        ponerPacienteActual(*datos, kPaciente);
        datos->AbrirTabla(datos->Pacientes, QStringLiteral("ConsultaDiaria"));
        datos->Pacientes->setIndexName(QString());
        if (!datos->Pacientes->FindKey({kPaciente}))
            qFatal("the patient is missing");
    }
};

// Answers the payment dialog by reading what the works owe and cancelling; anything else asked
// counts as unexpected.
class CobroCancelado : public ui::DialogScript
{
public:
    CobroCancelado() { ui::DialogRunner::setScript(this); }
    ~CobroCancelado() override { ui::DialogRunner::setScript(nullptr); }

    int answer(ui::DialogRequest& request, QString&) override
    {
        if (request.kind == ui::DialogRequest::Kind::Dialog) {
            if (auto* cobro = qobject_cast<TCobroEfectivo*>(request.dialog)) {
                total = cobro->total();
                return QDialog::Rejected;
            }
            ++inesperados;
            return QDialog::Rejected;
        }
        ++inesperados;
        return request.kind == ui::DialogRequest::Kind::MessageBox ? int(QMessageBox::Ok) : 0;
    }

    double total = 0.0;
    int inesperados = 0;
};

void ventanaYEntrega(benchmark::State& state, int filas)
{
    Run run(carpeta(filas));
    CobroCancelado cobro;
    int filasRejilla = 0;
    for (auto _ : state) {
        auto ventana = std::make_unique<TTrabajosConsulta>();
        ventana->resize(800, 558);
        ventana->show();
        ventana->grab(); // lays out and paints the window, its grid's first page included
        filasRejilla = run.datos->Trabajos->RecordCount();
        ventana->BotonEntregaClick();
        ventana->close();
        ventana.reset();
    }
    // 24 works not free of charge, 10.00 each.
    if (filasRejilla != kTrabajosDelPaciente || cobro.inesperados > 0 || cobro.total != 240.0)
        state.SkipWithError("unexpected works or payment");
    state.counters["works_in_table"] = filas;
}

void listaValidacion(benchmark::State& state, int filas)
{
    Run run(carpeta(filas));
    int pendientes = 0;
    for (auto _ : state) {
        auto ventana = std::make_unique<TValidarPresupuesto>();
        ventana->show();
        ventana->grab();
        pendientes = ventana->Lista->count();
        ventana->close();
        ventana.reset();
    }
    if (pendientes != kLineasPendientes)
        state.SkipWithError("unexpected pending lines");
    state.counters["budget_lines_in_table"] = filas;
}

void registrarCasos()
{
    for (auto* caso : {benchmark::RegisterBenchmark("WorksWindowAndPayment/Ours", ventanaYEntrega, 1000000),
                       benchmark::RegisterBenchmark("WorksWindowAndPayment/Baseline", ventanaYEntrega, 1000),
                       benchmark::RegisterBenchmark("ValidationList/Ours", listaValidacion, 1000000),
                       benchmark::RegisterBenchmark("ValidationList/Baseline", listaValidacion, 1000)})
        caso->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runWindowBenchmarks(argc, argv, registrarCasos);
}
