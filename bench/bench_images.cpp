// The exploration pictures on large stores.
// - ExplorationWindow: the exploration window opened for a patient with 20 pictures, one picture
//   shown with its 10 markers, and closed. Ours runs on 1,000,000 rows in Imagenes2 and in
//   Exploraciones, Baseline on 1,000: the ratio stays near 1 when the window reads only the
//   patient's rows.
// - ExportSearch: the export's search by words over 100,000 patients' pictures (Ours) against the
//   same SQL run through SQLite's own statement (Baseline).
#include "bench/ProgramaBench.h"
#include "core/BulkInsert.h"
#include "core/Consultas.h"
#include "core/DataFolder.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/ReglasDatos.h"
#include "core/TableDefinitions.h"
#include "exams_imaging/ConExploracion.h"
#include "exams_imaging/ExportacionImagenes.h"
#include "exams_imaging/Imagenes.h"
#include "platform/db/Query.h"
#include "platform/db/SpanishText.h"
#include "platform/db/Table.h"
#include "platform/image/Jpeg.h"
#include "platform/os/AtomicFile.h"
#include "platform/ui/FormBase.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

using namespace velmora;

constexpr int kImagenesPaciente = 20;
constexpr int kIndicativos = 10;
const QString kPaciente = QStringLiteral("0000000001");
const QDate kFecha(2026, 12, 10);

// A data folder with `filas` pictures and `filas` markers of other patients besides the patient's
// 20 pictures and the 10 markers of its consultation, built once per run.
QString carpetaDatos(int filas)
{
    return bench::FilledFolder::withLocalInside(
        QStringLiteral("imagenes-%1").arg(filas), [filas](db::Database& compartida, const QString& carpeta) {
            QImage dibujo(800, 600, QImage::Format_RGB888);
            dibujo.fill(Qt::white);
            const QByteArray jpeg = image::writeJpeg(dibujo);
            const QString clave = claveExploracion(kFecha, kPaciente);
            {
                BulkInsert pacientes(compartida, findTableDefinition(QStringLiteral("Pacientes"))->table,
                                     {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NOMBRE")});
                pacientes.add({kPaciente, QStringLiteral("ANA")});
                pacientes.finish();
                BulkInsert consulta(compartida, findTableDefinition(QStringLiteral("Consulta"))->table,
                                    {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("FECHA"),
                                     QStringLiteral("NUMERO_EXPLORACION")});
                consulta.add({kPaciente, kFecha, clave});
                consulta.finish();
            }
            BulkInsert imagenes(compartida, findTableDefinition(QStringLiteral("Imagenes2"))->table,
                                {QStringLiteral("NUMERO_IMAGEN"), QStringLiteral("NOMBRE"),
                                 QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NOMBRE_IMAGEN")});
            for (int i = 0; i < filas; ++i)
                imagenes.add({1 + i % 50, QStringLiteral("LESION %1").arg(i), QString::number(1000 + i / 50),
                              QStringLiteral("otra%1.jpg").arg(i)});
            for (int n = 1; n <= kImagenesPaciente; ++n) {
                const QString fichero = QStringLiteral("foto%1.jpg").arg(n);
                os::writeFileAtomically(QDir(carpeta).filePath(fichero), jpeg);
                imagenes.add({n, QStringLiteral("FOTO %1").arg(n), kPaciente, fichero});
            }
            imagenes.finish();
            BulkInsert marcas(compartida, findTableDefinition(QStringLiteral("Exploraciones"))->table,
                              {QStringLiteral("NUMERO_EXPLORACION"), QStringLiteral("X"), QStringLiteral("Y"),
                               QStringLiteral("TEXTO"), QStringLiteral("NUMERO_IMAGEN"),
                               QStringLiteral("DE_PACIENTE")});
            for (int i = 0; i < filas; ++i)
                marcas.add({claveExploracion(kFecha.addDays(-(i % 3000)), QString::number(1000 + i / 50)),
                            i % 500, i % 400, QStringLiteral("NEVUS"), 1 + i % 50, QStringLiteral("SI")});
            for (int i = 0; i < kIndicativos; ++i)
                marcas.add({clave, 20 * i, 20, QStringLiteral("NEVUS"), 1, QStringLiteral("SI")});
            marcas.finish();
        });
}

struct Programa
{
    explicit Programa(const QString& carpeta)
    {
        auto compartida = std::make_unique<db::Database>(QStringLiteral("Database1"));
        compartida->openFolder(carpeta);
        auto local = std::make_unique<db::Database>(QStringLiteral("Database2"));
        local->openSqlite(QDir(carpeta).filePath(QStringLiteral("Datos/") + QLatin1String(kLocalStoreFile)));
        datos = std::make_unique<TDatos>(std::move(compartida), std::move(local));
        Datos = datos.get();
        ponerEdicionDeSerie();
        instalarReglasDatos(*datos);
        ui::FormBase::setTableClaims(&reclamos);
        datos->LiberarRegistro();
        RutaDatos = carpeta;
        // The patient in hand is kept per user: without one, the window finds no patient.
        UsuarioActual = QStringLiteral("BENCH");
    }
    ~Programa()
    {
        ui::FormBase::setTableClaims(nullptr);
        Datos = nullptr;
    }
    std::unique_ptr<TDatos> datos;
    bench::Claims reclamos;
};

void ventanaExploracion(benchmark::State& state, int filas)
{
    Programa programa(carpetaDatos(filas));
    TDatos& datos = *programa.datos;
    datos.AuxAgendaConsulta->Open();
    ponerPacienteActual(datos, kPaciente);
    datos.Consulta->Open();
    datos.Consulta->SetRange({kPaciente, kFecha}, {kPaciente, kFecha});
    datos.Consulta->First();
    FechaConsultaActiva = kFecha.toString(QStringLiteral("dd/MM/yyyy"));
    int imagenes = 0;
    int marcas = 0;
    for (auto _ : state) {
        TExploracion ventana;
        ventana.show();
        ventana.mostrarImagen(ventana.ListaImagenesE->item(0));
        ventana.repaint();
        imagenes = ventana.ListaImagenesE->count();
        marcas = int(ventana.formas().size());
        ventana.close();
    }
    if (imagenes != kImagenesPaciente || marcas != kIndicativos)
        state.SkipWithError(qPrintable(QStringLiteral("%1 pictures, %2 markers").arg(imagenes).arg(marcas)));
    state.counters["rows"] = filas;
}

constexpr int kImagenesBusqueda = 100000;
const QString kPalabras = QStringLiteral("lesion 99");

void busquedaNuestra(benchmark::State& state)
{
    Programa programa(carpetaDatos(kImagenesBusqueda));
    TConsultas consultas(*programa.datos);
    qsizetype halladas = 0;
    for (auto _ : state)
        halladas = buscarImagenes(*consultas.CImagenes2, kPalabras).size();
    state.counters["found"] = double(halladas);
}

void busquedaBase(benchmark::State& state)
{
    const QString fichero = QDir(carpetaDatos(kImagenesBusqueda)).filePath(QStringLiteral("velmora.sqlite3"));
    sqlite3* base = nullptr;
    if (sqlite3_open_v2(fichero.toUtf8().constData(), &base, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(fichero));
    // With the program's own upper() and collation, as its connections have them.
    db::registerSpanishText(base);
    sqlite3_stmt* sentencia = nullptr;
    sqlite3_prepare_v2(base, "SELECT * FROM Imagenes2 WHERE UPPER(NOMBRE) LIKE ?1 ESCAPE '!'", -1, &sentencia,
                       nullptr);
    const QByteArray patron = QByteArray("%") + kPalabras.toUpper().toUtf8() + "%";
    qsizetype halladas = 0;
    for (auto _ : state) {
        sqlite3_bind_text(sentencia, 1, patron.constData(), int(patron.size()), SQLITE_TRANSIENT);
        halladas = 0;
        while (sqlite3_step(sentencia) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(sentencia, 1));
            ++halladas;
        }
        sqlite3_reset(sentencia);
    }
    sqlite3_finalize(sentencia);
    sqlite3_close(base);
    state.counters["found"] = double(halladas);
}

void registrarCasos()
{
    auto medido = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    medido(benchmark::RegisterBenchmark("ExplorationWindow/Ours", ventanaExploracion, 1000000));
    medido(benchmark::RegisterBenchmark("ExplorationWindow/Baseline", ventanaExploracion, 1000));
    medido(benchmark::RegisterBenchmark("ExportSearch/Ours", busquedaNuestra));
    medido(benchmark::RegisterBenchmark("ExportSearch/Baseline", busquedaBase));
}

} // namespace

int main(int argc, char** argv)
{
    return velmora::bench::runWindowBenchmarks(argc, argv, registrarCasos);
}
