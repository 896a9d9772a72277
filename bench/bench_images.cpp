// The exploration pictures on large stores.
// - ExplorationWindow: the exploration window opened for a patient with 20 pictures, one picture
//   shown with its 10 markers, and closed. Ours runs on 1,000,000 rows in Imagenes2 and in
//   Exploraciones, Baseline on 1,000: the ratio stays near 1 when the window reads only the
//   patient's rows.
// - ExportSearch: the export's search by words over 100,000 patients' pictures (Ours) against the
//   same SQL run through SQLite's own statement (Baseline).
// - PictureImportJpeg, PictureImportEmf, PictureImportWmf: a new patient picture loaded from a
//   file of 24 megapixels (a 6000 x 4000 photograph, or a drawing whose frame is that size) as the
//   exploration window loads it: read and checked by decoding it fitted to the display, copied
//   into the data folder, its row stored (Ours); against decoding the same file whole with its
//   library alone (Baseline): libjpeg into a buffer of its pixels, libemf2svg's SVG drawn by Qt
//   SVG, libwmf's own renderer (its gd device).
// - PictureReadJpeg, PictureReadEmf, PictureReadWmf: the same files read whole, as the export
//   reads a picture to burn its masks in (Ours), against the same baselines.
#include "bench/LibwmfBaseline.h"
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
#include "platform/image/Picture.h"
#include "platform/os/AtomicFile.h"
#include "platform/ui/FormBase.h"
#include "platform/ui/TCopyFile.h"
#include "tests/support/Metafiles.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <emf2svg.h>
#include <jpeglib.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

using namespace velmora;

// Written by carpetaDatos and checked by ventanaExploracion: the window's list has to hold exactly
// this many pictures.
constexpr int kImagenesPaciente = 20;
// All of these markers go on picture 1 of the patient, so showing that one picture has to bring up
// every one of them.
constexpr int kIndicativos = 10;
// The other patients' codes start at 1000 and reach 20999 with 1,000,000 rows, so none of them
// falls on this code.
const QString kPaciente = QStringLiteral("0000000001");
const QDate kFecha(2026, 12, 10);

// A data folder with `filas` pictures and `filas` markers of other patients besides the patient's
// 20 pictures and the 10 markers of its consultation, built once per run.
QString carpetaDatos(int filas)
{
    // The folder's name carries the row count, so each size has a store of its own.
    return bench::FilledFolder::withLocalInside(
        QStringLiteral("imagenes-%1").arg(filas), [filas](db::Database& compartida, const QString& carpeta) {
            QImage dibujo(800, 600, QImage::Format_RGB888);
            dibujo.fill(Qt::white);
            // Encoded once and written under 20 names, so making the patient's files costs one
            // compression.
            const QByteArray jpeg = image::writeJpeg(dibujo);
            // One key ties the consultation's row to its 10 markers. It has to be made from the
            // same date and patient that ventanaExploracion later selects, or the window would
            // show no markers.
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
            // Fifty pictures for each patient: row 49 is picture 50 of patient 1000, and row 50 is
            // picture 1 of patient 1001. Number and patient together never repeat. Only the rows
            // are made; no file is written for them.
            for (int i = 0; i < filas; ++i)
                imagenes.add({1 + i % 50, QStringLiteral("LESION %1").arg(i), QString::number(1000 + i / 50),
                              QStringLiteral("otra%1.jpg").arg(i)});
            // These rows come after the other patients' ones, and each has a real file beside the
            // store, since the window opens a picture.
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
            // Each row steps the date back one day and starts again after 3000, so row 50 is
            // patient 1001 at 50 days before kFecha. Row 0 shares the date kFecha with the
            // patient's consultation, but with another patient's code.
            for (int i = 0; i < filas; ++i)
                marcas.add({claveExploracion(kFecha.addDays(-(i % 3000)), QString::number(1000 + i / 50)),
                            i % 500, i % 400, QStringLiteral("NEVUS"), 1 + i % 50, QStringLiteral("SI")});
            for (int i = 0; i < kIndicativos; ++i)
                marcas.add({clave, 20 * i, 20, QStringLiteral("NEVUS"), 1, QStringLiteral("SI")});
            marcas.finish();
        });
}

// Stands in for the running program during one benchmark: it opens both stores, owns the data
// module and points the program's globals at it. Only one can be alive at a time, since a second
// would replace Datos and the claims, and its destructor would clear them for both.
struct Programa
{
    explicit Programa(const QString& carpeta)
    {
        auto compartida = std::make_unique<db::Database>(QStringLiteral("Database1"));
        compartida->openFolder(carpeta);
        auto local = std::make_unique<db::Database>(QStringLiteral("Database2"));
        // The local store lies inside the data folder, under Datos, where withLocalInside is asked
        // to make it.
        local->openSqlite(QDir(carpeta).filePath(QStringLiteral("Datos/") + QLatin1String(kLocalStoreFile)));
        // The data module takes over both connections; after this line the two local pointers are
        // null.
        datos = std::make_unique<TDatos>(std::move(compartida), std::move(local));
        // A plain pointer to what this object owns, valid only until the destructor clears it.
        Datos = datos.get();
        ponerEdicionDeSerie();
        instalarReglasDatos(*datos);
        ui::FormBase::setTableClaims(&reclamos);
        datos->LiberarRegistro();
        RutaDatos = carpeta;
        // The patient in hand is kept per user: without one, the window finds no patient.
        UsuarioActual = QStringLiteral("BENCH");
    }
    // The body runs before the members are destroyed, so the forms let go of reclamos and the
    // global lets go of the data module while both still exist.
    ~Programa()
    {
        ui::FormBase::setTableClaims(nullptr);
        Datos = nullptr;
    }
    std::unique_ptr<TDatos> datos;
    bench::Claims reclamos;
};

// The stores and the patient's consultation are made ready once, outside the time; each round then
// times a window from its construction to its destruction.
void ventanaExploracion(benchmark::State& state, int filas)
{
    Programa programa(carpetaDatos(filas));
    TDatos& datos = *programa.datos;
    datos.AuxAgendaConsulta->Open();
    ponerPacienteActual(datos, kPaciente);
    datos.Consulta->Open();
    // Both ends are equal, so the range leaves the one consultation that carpetaDatos stored for
    // this patient and date.
    datos.Consulta->SetRange({kPaciente, kFecha}, {kPaciente, kFecha});
    datos.Consulta->First();
    // The active date is kept as text, here 10/12/2026, and has to be the day of the consultation
    // just selected.
    FechaConsultaActiva = kFecha.toString(QStringLiteral("dd/MM/yyyy"));
    int imagenes = 0;
    int marcas = 0;
    for (auto _ : state) {
        TExploracion ventana;
        ventana.show();
        ventana.mostrarImagen(ventana.ListaImagenesE->item(0));
        // repaint draws at once, where update would only queue the drawing and leave it out of the
        // time.
        ventana.repaint();
        // Counted while the window is still open; the values of the last round are checked after
        // the loop.
        imagenes = ventana.ListaImagenesE->count();
        marcas = int(ventana.formas().size());
        ventana.close();
    }
    // A window that found nothing would be quick and give a fine ratio, so wrong counts turn the
    // result into an error.
    if (imagenes != kImagenesPaciente || marcas != kIndicativos)
        state.SkipWithError(qPrintable(QStringLiteral("%1 pictures, %2 markers").arg(imagenes).arg(marcas)));
    state.counters["rows"] = filas;
}

// In the baseline the words become the pattern %LESION 99%, which matches the numbers 99, 990 to
// 999, 9900 to 9999 and 99000 to 99999: 1 + 10 + 100 + 1000 = 1111 rows.
constexpr int kImagenesBusqueda = 100000;
const QString kPalabras = QStringLiteral("lesion 99");

// The queries are made once and only the search is timed. The count goes out as "found", to be
// compared with the baseline's.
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
    // Read-only also means that SQLite does not create a missing file, so a wrong path stops the
    // run here.
    if (sqlite3_open_v2(fichero.toUtf8().constData(), &base, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(fichero));
    // With the program's own upper() and collation, as its connections have them.
    db::registerSpanishText(base);
    sqlite3_stmt* sentencia = nullptr;
    // Prepared once, outside the time, and run again each round. With the ESCAPE clause, an
    // exclamation mark before a percent sign or underscore makes it literal.
    sqlite3_prepare_v2(base, "SELECT * FROM Imagenes2 WHERE UPPER(NOMBRE) LIKE ?1 ESCAPE '!'", -1, &sentencia,
                       nullptr);
    // The column passes through UPPER, so the words have to be in capitals too.
    const QByteArray patron = QByteArray("%") + kPalabras.toUpper().toUtf8() + "%";
    qsizetype halladas = 0;
    for (auto _ : state) {
        sqlite3_bind_text(sentencia, 1, patron.constData(), int(patron.size()), SQLITE_TRANSIENT);
        halladas = 0;
        // Each row's second column is fetched as text (columns count from 0), so that the baseline
        // reads the rows and does not merely count them.
        while (sqlite3_step(sentencia) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(sentencia, 1));
            ++halladas;
        }
        // A statement that has been stepped has to be reset before the next round can bind to it
        // again.
        sqlite3_reset(sentencia);
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(sentencia);
    sqlite3_close(base);
    state.counters["found"] = double(halladas);
}

// ---- picture import -------------------------------------------------------------------------

const QSize kTamanoImportado(6000, 4000);
// Used only in the import's own store, so the rows added there never change the picture counts of
// the other cases.
const QString kPacienteImportacion = QStringLiteral("0000000002");

// An empty store with the patient, of its own: the imported pictures pile up there.
QString carpetaImportacion()
{
    return bench::FilledFolder::withLocalInside(
        QStringLiteral("importacion"), [](db::Database& compartida, const QString&) {
            BulkInsert pacientes(compartida, findTableDefinition(QStringLiteral("Pacientes"))->table,
                                 {QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("NOMBRE")});
            pacientes.add({kPacienteImportacion, QStringLiteral("LUIS")});
            pacientes.finish();
        });
}

// Shades and fine detail in every block, as a camera's picture has.
QByteArray fotografia()
{
    QImage imagen(kTamanoImportado, QImage::Format_RGB888);
    for (int y = 0; y < imagen.height(); ++y) {
        uchar* fila = imagen.scanLine(y);
        for (int x = 0; x < imagen.width(); ++x) {
            // Red grows from left to right and green from top to bottom, both from 0 to 254; at x
            // = 3000 red is 127.
            fila[3 * x] = uchar(x * 255 / imagen.width());
            fila[3 * x + 1] = uchar(y * 255 / imagen.height());
            // Blue changes sharply between neighbours: x = 10, y = 20 gives 1400, which leaves
            // 120. The largest product, about 168 million, still fits an int.
            fila[3 * x + 2] = uchar((x * y * 7) % 256);
        }
    }
    return image::writeJpeg(imagen, 90);
}

// An anatomical chart: 400 outlined shapes in several colours and 40 labels.
template <typename Writer> QByteArray lamina()
{
    // The same calls serve both metafile writers, so the EMF and the WMF hold the same drawing.
    Writer dibujo(kTamanoImportado);
    for (int i = 0; i < 400; ++i) {
        // The limits keep each shape inside the 6000 x 4000 frame: the left edge is at most 5599
        // and the width at most 399, the top at most 3599 and the height at most 399. Shape 200
        // stands at 1800, 3400 and measures 320 x 290.
        const QRect caja(37 * i % 5600, 53 * i % 3600, 120 + i % 280, 90 + i % 310);
        dibujo.pen(Qt::black, 1 + i % 3).brush(QColor::fromHsv(i * 13 % 360, 160, 230));
        if (i % 2 == 0)
            dibujo.ellipse(caja);
        else
            dibujo.rectangle(caja);
    }
    // Four columns 1400 apart, each label 90 lower than the one before: label 5 is at 1500, 650
    // and the last, 39, at 4300, 3710.
    for (int i = 0; i < 40; ++i)
        dibujo.text(QPoint(100 + i % 4 * 1400, 90 * i + 200),
                    QStringLiteral("Músculo pectoral mayor %1").arg(i), 60);
    return dibujo.bytes();
}

// The three files, written once per process.
QString fuenteImportada(const char* nombre)
{
    // Static, so every case shares the folder and its files, and it is removed when the process
    // ends normally.
    static QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QLatin1String(nombre));
    if (!QFile::exists(ruta)) {
        // For lamina.emf this leaves "emf". A name ending in neither jpg nor emf gets the WMF
        // drawing.
        const QByteArray extension = QByteArray(nombre).mid(QByteArray(nombre).lastIndexOf('.') + 1);
        os::writeFileAtomically(ruta, extension == "jpg"   ? fotografia()
                                      : extension == "emf" ? lamina<test::EmfWriter>()
                                                           : lamina<test::WmfWriter>());
    }
    return ruta;
}

// Called inside the timed loops, so Ours and Baseline both pay for reading the file. A file that
// cannot be opened gives an empty array.
QByteArray leer(const QString& ruta)
{
    QFile fichero(ruta);
    return fichero.open(QIODevice::ReadOnly) ? fichero.readAll() : QByteArray();
}

// The source file and the program are made before the loop, so neither counts in the time.
void importacionNuestra(benchmark::State& state, const char* nombre)
{
    const QString fuente = fuenteImportada(nombre);
    Programa programa(carpetaImportacion());
    ui::TCopyFile copia;
    copia.Progress = false;
    for (auto _ : state) {
        const ImagenCargada carga =
            cargarImagen(*programa.datos, OrigenImagen::Paciente, kPacienteImportacion, fuente, copia, {});
        // Checking the result and deleting the copy stay outside the time; the clock has to run
        // again before the next round starts.
        state.PauseTiming();
        if (!carga.copiada) {
            state.SkipWithError("the picture was not copied");
            break;
        }
        // The store keeps the row; the data folder does not keep 24-megapixel copies.
        QFile::remove(rutaImagen(carga.fichero));
        state.ResumeTiming();
    }
}

// Only reads and decodes, with no store and no Programa. A picture that is not sound ends the case
// with the decoder's own reason.
void lecturaNuestra(benchmark::State& state, const char* nombre)
{
    const QString fuente = fuenteImportada(nombre);
    for (auto _ : state) {
        const image::Picture leida = image::decodePicture(leer(fuente));
        if (!leida.sound()) {
            state.SkipWithError(qPrintable(leida.reason));
            break;
        }
        benchmark::DoNotOptimize(leida.image.constBits());
    }
}

// Decodes at full size, row by row, in the order of calls libjpeg requires. Both the import and
// the read cases use it as their baseline.
void jpegSolo(benchmark::State& state)
{
    const QString fuente = fuenteImportada("foto.jpg");
    for (auto _ : state) {
        const QByteArray bytes = leer(fuente);
        jpeg_decompress_struct info{};
        jpeg_error_mgr errores{};
        // The error handler has to be in place before the decompressor is created, since creating
        // it can already report an error. The standard one ends the process on a fatal error.
        info.err = jpeg_std_error(&errores);
        jpeg_create_decompress(&info);
        // libjpeg reads straight from this memory without copying it, so bytes has to outlive the
        // decompressor.
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
        jpeg_read_header(&info, TRUE);
        // Reading the header sets a default colour space, so the choice comes after it, and before
        // decompression starts.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        // Three bytes per pixel: 18,000 bytes a row and 72,000,000 for the 4000 rows.
        const size_t paso = size_t(info.output_width) * 3;
        std::vector<JSAMPLE> pixeles(paso * info.output_height);
        // jpeg_read_scanlines advances output_scanline itself, which both moves the row pointer
        // and ends the loop.
        while (info.output_scanline < info.output_height) {
            JSAMPROW fila = pixeles.data() + paso * info.output_scanline;
            jpeg_read_scanlines(&info, &fila, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixeles.data());
    }
}

// Turns the drawing into SVG with libemf2svg and has Qt draw it at the full 6000 x 4000, all
// inside the time.
void emfSolo(benchmark::State& state)
{
    const QString fuente = fuenteImportada("lamina.emf");
    for (auto _ : state) {
        QByteArray bytes = leer(fuente);
        generatorOptions opciones{};
        char sinPrefijo[] = "";
        opciones.nameSpace = sinPrefijo;
        // Asks for the enclosing svg element, so that the output is a whole document that
        // QSvgRenderer can load.
        opciones.svgDelimiter = true;
        char* svg = nullptr;
        size_t largo = 0;
        // The library allocates the text and the caller frees it, on failure too; freeing a null
        // pointer does nothing.
        if (!emf2svg(bytes.data(), size_t(bytes.size()), &svg, &largo, &opciones)) {
            std::free(svg);
            state.SkipWithError("libemf2svg could not read the drawing");
            break;
        }
        // The array only borrows the text, so svg is freed after the drawing is done.
        QSvgRenderer dibujo(QByteArray::fromRawData(svg, qsizetype(largo)));
        QImage imagen(kTamanoImportado, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, and the SVG need not cover them all.
        imagen.fill(Qt::white);
        QPainter pintor(&imagen);
        dibujo.render(&pintor);
        pintor.end();
        std::free(svg);
        benchmark::DoNotOptimize(imagen.constBits());
    }
}

void wmfSolo(benchmark::State& state)
{
    const QString fuente = fuenteImportada("lamina.wmf");
    for (auto _ : state) {
        // A result of 0 means that nothing was drawn, and ends the case with an error in place of
        // a time.
        if (bench::drawWithLibwmf(leer(fuente)) == 0) {
            state.SkipWithError("libwmf could not draw the drawing (are fonts-urw-base35 installed?)");
            break;
        }
    }
}

void registrarCasos()
{
    // Five repetitions of each case, of which only the aggregates, such as mean and median, are
    // reported.
    auto medido = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    // The arguments after the function are passed on to it behind the state: here the row count,
    // further down the name of the source file.
    medido(benchmark::RegisterBenchmark("ExplorationWindow/Ours", ventanaExploracion, 1000000));
    medido(benchmark::RegisterBenchmark("ExplorationWindow/Baseline", ventanaExploracion, 1000));
    medido(benchmark::RegisterBenchmark("ExportSearch/Ours", busquedaNuestra));
    medido(benchmark::RegisterBenchmark("ExportSearch/Baseline", busquedaBase));
    medido(benchmark::RegisterBenchmark("PictureImportJpeg/Ours", importacionNuestra, "foto.jpg"));
    // The import and the read of one format share a baseline, which is registered under both names
    // so that each pair is complete.
    medido(benchmark::RegisterBenchmark("PictureImportJpeg/Baseline", jpegSolo));
    medido(benchmark::RegisterBenchmark("PictureImportEmf/Ours", importacionNuestra, "lamina.emf"));
    medido(benchmark::RegisterBenchmark("PictureImportEmf/Baseline", emfSolo));
    medido(benchmark::RegisterBenchmark("PictureImportWmf/Ours", importacionNuestra, "lamina.wmf"));
    medido(benchmark::RegisterBenchmark("PictureImportWmf/Baseline", wmfSolo));
    medido(benchmark::RegisterBenchmark("PictureReadJpeg/Ours", lecturaNuestra, "foto.jpg"));
    medido(benchmark::RegisterBenchmark("PictureReadJpeg/Baseline", jpegSolo));
    medido(benchmark::RegisterBenchmark("PictureReadEmf/Ours", lecturaNuestra, "lamina.emf"));
    medido(benchmark::RegisterBenchmark("PictureReadEmf/Baseline", emfSolo));
    medido(benchmark::RegisterBenchmark("PictureReadWmf/Ours", lecturaNuestra, "lamina.wmf"));
    medido(benchmark::RegisterBenchmark("PictureReadWmf/Baseline", wmfSolo));
}

} // namespace

// The cases are handed over as a function, for runWindowBenchmarks to register.
int main(int argc, char** argv)
{
    return velmora::bench::runWindowBenchmarks(argc, argv, registrarCasos);
}
