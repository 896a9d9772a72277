/*
 * Holds a report's template, data bindings, handlers and parameters, and turns them into output on
 * screen, printer, PDF or Excel. A template has to be loaded first; print() and render() then run
 * checkBindings(), which throws at the first mismatch, before the layout starts. Each output path
 * gets its pages from render(), which calls renderReport() and sees to the dataset's row position.
 * Bindings, handlers and parameters are kept apart from the template and survive a new load, while
 * the rows opened one by one are cleared with it.
 */
#include "platform/report/Report.h"

#include "platform/db/Dataset.h"
#include "platform/image/Picture.h"
#include "platform/os/ProgramFolder.h"
#include "platform/report/ExcelExport.h"
#include "platform/report/Output.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Renderer.h"
#include "platform/report/ReportError.h"
#include "platform/ui/DialogRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>

namespace velmora::report {

namespace {

QString quoted(const QString& text)
{
    return QStringLiteral("«") + text + QStringLiteral("»");
}

struct DeviceName
{
    const char* name;
    Device device;
};

// Read in both directions: setDeviceType() looks up the name, deviceType() the device. A device
// absent from this table cannot be chosen by name and reads back as an empty string.
const DeviceName kDevices[] = {{"Screen", Device::Screen},
                               {"Printer", Device::Printer},
                               {"PDFFile", Device::PDFFile},
                               {"ExcelFile", Device::ExcelFile}};

// Every band of a section, in no particular order.
std::vector<Band*> bandsOf(const Section& section)
{
    std::vector<Band*> bands;
    // A kind left out of this list would escape both the checks of checkBindings() and the search
    // of drillDownsOf(). The sequence must also be the same on each call, because drill-downs are
    // numbered by it.
    for (BandKind kind : {BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Detail,
                          BandKind::Summary, BandKind::PageFooter})
        if (Band* b = section.band(kind))
            bands.push_back(b);
    for (const auto& g : section.groups()) {
        if (g->header())
            bands.push_back(g->header());
        if (g->footer())
            bands.push_back(g->footer());
    }
    return bands;
}

// Puts the pipeline's row back where the window had it when the report started.
class PositionKeeper
{
public:
    explicit PositionKeeper(db::Dataset* data) : m_data(data)
    {
        // A closed dataset has no row to remember, so no bookmark is taken. The pointer is a plain
        // one: the dataset has to outlive this object.
        if (m_data && m_data->Active())
            m_bookmark = m_data->GetBookmark();
    }
    ~PositionKeeper()
    {
        // Active() is asked again because the dataset may have been closed since the constructor
        // ran.
        if (!m_data || !m_bookmark.valid() || !m_data->Active())
            return;
        // A destructor is noexcept by default, so an exception leaving it would end the program.
        // It may also be running because the layout itself threw.
        try {
            m_data->GotoBookmark(m_bookmark);
        } catch (const std::exception&) {
            // The row went away meanwhile: the dataset stays where the report left it.
        }
    }

private:
    db::Dataset* m_data;
    db::Bookmark m_bookmark;
};

// The template's drill-down sub-reports, in a fixed order (bands in kind order, nested ones after
// their parent).
std::vector<Component*> drillDownsOf(const ReportTemplate* tpl)
{
    // A component's place in this list is the index used by DrillDownSpot and m_openedRows. The
    // pointers belong to the template and die with it.
    std::vector<Component*> found;
    if (!tpl)
        return found;
    // A std::function rather than auto, because the lambda calls itself for nested sections.
    std::function<void(const Section&)> visit = [&](const Section& s) {
        for (Band* b : bandsOf(s))
            for (const auto& c : b->components())
                if (c->type() == ComponentType::SubReport) {
                    // The parent is added before its section is visited: if A contains B and C
                    // follows A, the indexes are A 0, B 1, C 2. A sub-report that is no drill-down
                    // gets no index, but those nested in it are still found.
                    if (c->drillDown)
                        found.push_back(c.get());
                    visit(*c->subReport());
                }
    };
    visit(tpl->root());
    return found;
}

// A suffix is added only where there is none: with "pdf", "caja" becomes "caja.pdf", while
// "caja.v2" already has the suffix "v2" and stays as it is.
QString withSuffix(const QString& fileName, const QString& suffix)
{
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + QLatin1Char('.') + suffix : fileName;
}

} // namespace

// --- components ---------------------------------------------------------------------------

void Component::setPicture(const QImage& image)
{
    picture = image;
    // Bytes of an earlier picture must not stay beside an image they do not encode.
    pictureBytes.clear();
}

// Decodes before touching either member, so unreadable bytes throw and leave the former picture in
// place. On success the image and its encoded bytes are kept together.
void Component::setPicture(const QByteArray& jpegOrBmp)
{
    QString reason;
    const QImage image = image::readPicture(jpegOrBmp, &reason);
    if (image.isNull())
        throw ReportError(QStringLiteral("La imagen de %1 no es un JPEG ni un BMP legible (%2).")
                              .arg(quoted(m_name), reason));
    picture = image;
    pictureBytes = jpegOrBmp;
}

// Works as setPicture() does with bytes, and likewise keeps the former picture on failure, but its
// errors name the file instead of the component.
void Component::loadPicture(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(
            QStringLiteral("No se puede leer la imagen %1: %2").arg(quoted(fileName), file.errorString()));
    const QByteArray bytes = file.readAll();
    QString reason;
    const QImage image = image::readPicture(bytes, &reason);
    if (image.isNull())
        throw ReportError(QStringLiteral("La imagen %1 no es un JPEG ni un BMP legible (%2).")
                              .arg(quoted(fileName), reason));
    picture = image;
    pictureBytes = bytes;
}

void Component::clearPicture()
{
    picture = QImage();
    pictureBytes.clear();
}

// --- report -------------------------------------------------------------------------------

Report::Report(QObject* parent) : QObject(parent) {}

Report::~Report() = default;

QString Report::templateFolder()
{
    return os::programPath(QStringLiteral("Datos"));
}

void Report::loadTemplate(const QString& nameOrPath)
{
    // This destroys the old template, so pointers obtained from component(), band(), group() or
    // drillDowns() are no longer valid. Opened rows go too, since their keys are indexes into the
    // old template's drill-downs.
    m_template.reset();
    m_openedRows.clear();
    if (nameOrPath.isEmpty())
        throw TemplateError(QStringLiteral("No se ha indicado la plantilla del informe."), QString());
    const QString path =
        QFileInfo(nameOrPath).isAbsolute() ? nameOrPath : QDir(templateFolder()).filePath(nameOrPath);
    // nameOrPath may be a reference to m_templateFileName itself, through loadTemplate() without
    // arguments, so it is not used after this assignment. The path is stored before reading: if
    // the read fails, the name is kept although there is no template.
    m_templateFileName = path;
    m_template = readTemplateFile(path);
}

void Report::bindPipeline(const QString& name, db::Dataset* dataSet)
{
    // Binding a name again replaces its dataset. The map holds a QPointer, so it does not own the
    // dataset.
    if (dataSet)
        m_pipelines.insert(name, dataSet);
    else
        m_pipelines.remove(name);
}

db::Dataset* Report::pipeline(const QString& name) const
{
    // Null both for a name never bound and for a dataset destroyed since it was bound, because the
    // QPointer clears itself.
    return m_pipelines.value(name).data();
}

Component* Report::findComponent(const QString& name) const
{
    return m_template ? m_template->component(name) : nullptr;
}

Band* Report::findBand(const QString& name) const
{
    return m_template ? m_template->band(name) : nullptr;
}

// Also throws when no template is loaded, since findComponent() returns null then.
Component* Report::component(const QString& name) const
{
    if (Component* c = findComponent(name))
        return c;
    throw ReportError(QStringLiteral("La plantilla de informe %1 no tiene el componente %2.")
                          .arg(quoted(m_templateFileName), quoted(name)));
}

Band* Report::band(const QString& name) const
{
    if (Band* b = findBand(name))
        return b;
    throw ReportError(QStringLiteral("La plantilla de informe %1 no tiene la banda %2.")
                          .arg(quoted(m_templateFileName), quoted(name)));
}

Group* Report::group(const QString& name) const
{
    if (Group* g = m_template ? m_template->group(name) : nullptr)
        return g;
    throw ReportError(QStringLiteral("La plantilla de informe %1 no tiene el grupo %2.")
                          .arg(quoted(m_templateFileName), quoted(name)));
}

void Report::setDrillDownsExpanded(bool on)
{
    // Without this, rows opened singly would still count as open after collapsing everything.
    m_openedRows.clear();
    for (Component* c : drillDownsOf(m_template.get()))
        c->expanded = on;
}

// Negative numbers are ignored. A spot with drill-down 1 and occurrence 4 puts 4 in the set under
// key 1, so drillDownRowOpen(1, 4) is true and drillDownRowOpen(1, 3) false. Opening the same row
// twice changes nothing.
void Report::openDrillDown(const DrillDownSpot& spot)
{
    if (spot.drillDown >= 0 && spot.occurrence >= 0)
        m_openedRows[spot.drillDown].insert(spot.occurrence);
}

bool Report::drillDownRowOpen(int index, int occurrence) const
{
    const auto it = m_openedRows.find(index);
    return it != m_openedRows.end() && it->contains(occurrence);
}

std::vector<Component*> Report::drillDowns() const
{
    return drillDownsOf(m_template.get());
}

// An empty handler removes the name; a template that names it in beforePrint then fails
// checkBindings().
void Report::setHandler(const QString& name, Handler handler)
{
    if (handler)
        m_handlers.insert(name, std::move(handler));
    else
        m_handlers.remove(name);
}

void Report::setParameter(const QString& name, const QVariant& value)
{
    m_parameters.insert(name, value);
}

QVariant Report::parameter(const QString& name) const
{
    return m_parameters.value(name);
}

QVariant Report::parameterValue(const QString& name) const
{
    // Looks for the key, not for a valid value: a parameter set to an empty QVariant still takes
    // precedence over the template's default. parameter(), by contrast, never looks at the
    // defaults.
    auto it = m_parameters.find(name);
    if (it != m_parameters.end())
        return *it;
    return m_template ? m_template->parameterDefaults().value(name) : QVariant();
}

// The comparison is case-sensitive, and an unknown name throws with the current device unchanged.
void Report::setDeviceType(const QString& name)
{
    for (const DeviceName& d : kDevices)
        if (name == QLatin1String(d.name)) {
            m_device = d.device;
            return;
        }
    throw ReportError(QStringLiteral("Dispositivo de salida de informe desconocido: %1.").arg(quoted(name)));
}

QString Report::deviceType() const
{
    for (const DeviceName& d : kDevices)
        if (d.device == m_device)
            return QLatin1String(d.name);
    return {};
}

QString Report::documentName() const
{
    if (!m_documentName.isEmpty())
        return m_documentName;
    if (m_template && !m_template->documentName.isEmpty())
        return m_template->documentName;
    // Last resort after the name set by the program and the template's own: "Informe de Caja.rtm"
    // gives "Informe de Caja". Only the last suffix is dropped, so "a.b.rtm" gives "a.b".
    return QFileInfo(m_templateFileName).completeBaseName();
}

void Report::setNoDataAction(NoDataAction action, const QString& message)
{
    m_noDataAction = action;
    // Calling without a message clears the one set earlier.
    m_noDataMessage = message;
}

void Report::checkBindings() const
{
    if (!m_template)
        throw ReportError(QStringLiteral("El informe no tiene ninguna plantilla cargada."));
    const QString file = quoted(m_template->fileName());
    // Always throws; the lambdas below rely on that when they use a pointer after testing it for
    // null.
    auto fail = [&](const QString& path, const QString& message) {
        throw ReportError(QStringLiteral("Plantilla de informe %1, en %2: %3").arg(file, path, message));
    };
    auto bound = [&](const QString& name, const QString& path) -> db::Dataset* {
        db::Dataset* data = pipeline(name);
        if (!data)
            fail(path, QStringLiteral("el informe no tiene ningún origen de datos %1").arg(quoted(name)));
        if (!data->Active())
            fail(
                path,
                QStringLiteral("el origen de datos %1 (%2) no está abierto").arg(quoted(name), data->name()));
        return data;
    };
    // An empty field name passes, but the pipeline must still be bound and open.
    auto fieldOf = [&](const QString& pipe, const QString& field, const QString& path) {
        db::Dataset* data = bound(pipe, path);
        if (!field.isEmpty() && !data->FindField(field))
            fail(path, QStringLiteral("el origen de datos %1 no tiene el campo %2")
                           .arg(quoted(pipe), quoted(field)));
    };
    auto handler = [&](const QString& name, const QString& path) {
        if (!name.isEmpty() && !m_handlers.contains(name))
            fail(path + QStringLiteral(".beforePrint"),
                 QStringLiteral("el programa no tiene ningún manejador %1").arg(quoted(name)));
    };
    std::function<void(const Section&)> check = [&](const Section& s) {
        // The root section has an empty path, so its error reads "pipeline" instead of starting
        // with a dot.
        if (!s.pipeline.isEmpty())
            bound(s.pipeline,
                  s.path().isEmpty() ? QStringLiteral("pipeline") : s.path() + QStringLiteral(".pipeline"));
        for (const auto& g : s.groups())
            fieldOf(g->pipeline, g->field, g->path() + QStringLiteral(".field"));
        for (Band* b : bandsOf(s)) {
            handler(b->beforePrint, b->path());
            for (const auto& c : b->components()) {
                handler(c->beforePrint, c->path());
                // A component without a pipeline is not tied to a dataset, so its field name is
                // not checked here.
                if (!c->pipeline.isEmpty())
                    fieldOf(c->pipeline, c->field, c->path());
                if (c->type() == ComponentType::SubReport)
                    check(*c->subReport());
            }
        }
    };
    check(m_template->root());
}

// Needs a loaded template, which print() ensures by calling checkBindings() first. A report with
// no main pipeline does not count as empty, so it prints even under PrintNothing.
bool Report::mainPipelineEmpty() const
{
    const QString& name = m_template->root().pipeline;
    db::Dataset* data = name.isEmpty() ? nullptr : pipeline(name);
    return data && data->IsEmpty();
}

std::unique_ptr<RenderedDocument> Report::render(ExportSink* sink)
{
    // Repeated even after print() has checked: render() is also called directly and from an open
    // preview, by which time a dataset may have been closed.
    checkBindings();
    const Section& root = m_template->root();
    // Null for a current-record report or one without a pipeline, in which case no bookmark is
    // taken. The object lives until renderReport() has returned or thrown, so the row is put back
    // in both cases.
    PositionKeeper keep(root.currentRecordOnly || root.pipeline.isEmpty() ? nullptr
                                                                          : pipeline(root.pipeline));
    return renderReport(*this, sink);
}

PrintOutcome Report::print(QWidget* parent)
{
    checkBindings();
    // Tested before the device is looked at, so no printer or file dialog appears for a report
    // that will print nothing.
    if (m_noDataAction == NoDataAction::PrintNothing && mainPipelineEmpty())
        return PrintOutcome::NoData;
    switch (m_device) {
    case Device::Screen:
        return printToScreen(parent);
    case Device::Printer:
        return printToPrinter(parent);
    case Device::PDFFile:
        return printToPdf(parent);
    case Device::ExcelFile:
        return printToExcel(parent);
    }
    return PrintOutcome::Cancelled;
}

// Does not call checkBindings(), yet the printer branch reads the page setup from m_template, so
// the template must still be loaded.
PrintOutcome Report::printRendered(const RenderedDocument& doc, QWidget* parent)
{
    switch (m_device) {
    case Device::Screen: {
        // No drill-down opener is set here, unlike in printToScreen(), so this preview is not
        // given a way to lay the report out again.
        PreviewWindow preview(doc, parent);
        ui::DialogRunner::exec(preview);
        return PrintOutcome::Printed;
    }
    case Device::Printer: {
        QPrinter printer(QPrinter::HighResolution);
        if (!choosePrinter(printer, m_template->page(), documentName(), doc.pageCount(), parent))
            return PrintOutcome::Cancelled;
        printPages(doc, printer);
        return PrintOutcome::Printed;
    }
    case Device::PDFFile: {
        const QString fileName = pdfFileName(parent);
        if (fileName.isEmpty())
            return PrintOutcome::Cancelled;
        writePdf(doc, fileName);
        return PrintOutcome::Printed;
    }
    case Device::ExcelFile:
        // The given pages are not used: printToExcel() runs a new layout, so the datasets must
        // still be bound and open.
        return printToExcel(parent);
    }
    return PrintOutcome::Cancelled;
}

PrintOutcome Report::printToScreen(QWidget* parent)
{
    std::unique_ptr<RenderedDocument> doc = render();
    if (!doc)
        return PrintOutcome::NoData;
    // Declared after doc, so it is destroyed before the pages it was given.
    PreviewWindow preview(*doc, parent);
    // A click on a collapsed document's row lays the report out again with that row open.
    preview.setDrillDownOpener([this](const DrillDownSpot& spot) {
        // Opened rows add up from click to click, and they remain after the preview closes, until
        // a template is loaded or setDrillDownsExpanded() is called.
        openDrillDown(spot);
        return render();
    });
    ui::DialogRunner::exec(preview);
    return PrintOutcome::Printed;
}

PrintOutcome Report::printToPrinter(QWidget* parent)
{
    // The printer is chosen first: nothing is laid out when the person cancels.
    QPrinter printer(QPrinter::HighResolution);
    // The page count is passed as 0 because nothing has been laid out yet; printRendered() can
    // pass the real one.
    if (!choosePrinter(printer, m_template->page(), documentName(), 0, parent))
        return PrintOutcome::Cancelled;
    std::unique_ptr<RenderedDocument> doc = render();
    if (!doc)
        return PrintOutcome::NoData;
    printPages(*doc, printer);
    return PrintOutcome::Printed;
}

QString Report::pdfFileName(QWidget* parent) const
{
    // A name set by the program is used exactly as given; only one chosen in the dialog may get a
    // suffix.
    if (!m_outputFileName.isEmpty())
        return m_outputFileName;
    const QString fileName = ui::DialogRunner::saveFileName(
        parent, QStringLiteral("Guardar el informe como PDF"), {}, QStringLiteral("Documento PDF (*.pdf)"));
    return fileName.isEmpty() ? fileName : withSuffix(fileName, QStringLiteral("pdf"));
}

PrintOutcome Report::printToPdf(QWidget* parent)
{
    // The name is settled before the layout, so cancelling the dialog costs no rendering and runs
    // no handlers.
    const QString fileName = pdfFileName(parent);
    if (fileName.isEmpty())
        return PrintOutcome::Cancelled;
    std::unique_ptr<RenderedDocument> doc = render();
    if (!doc)
        return PrintOutcome::NoData;
    writePdf(*doc, fileName);
    return PrintOutcome::Printed;
}

PrintOutcome Report::printToExcel(QWidget* parent)
{
    QString fileName = m_outputFileName;
    if (fileName.isEmpty()) {
        fileName = ui::DialogRunner::saveFileName(parent, QStringLiteral("Guardar el informe como Excel"), {},
                                                  QStringLiteral("Libro de Excel (*.xlsx)"));
        if (fileName.isEmpty())
            return PrintOutcome::Cancelled;
        fileName = withSuffix(fileName, QStringLiteral("xlsx"));
    }
    // Has to exist before render(), because it is the sink that receives the detail lines while
    // they are laid out.
    ExcelExport excel(fileName);
    std::unique_ptr<RenderedDocument> doc = render(&excel);
    if (!doc)
        return PrintOutcome::NoData;
    // Reached only after a complete layout: with no document, or when render() throws, finish() is
    // not called.
    excel.finish();
    return PrintOutcome::Printed;
}

} // namespace velmora::report
