#pragma once

#include "platform/report/RenderedDocument.h"
#include "platform/report/Template.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <memory>

class QWidget;

namespace velmora::db {
class Dataset;
}

namespace velmora::report {

class ExportSink;

// Where print() sends the report, named as the listing windows name them.
enum class Device { Screen, Printer, PDFFile, ExcelFile };

// What print() does when the report's pipeline has no rows.
enum class NoDataAction {
    PrintEmptyReport, // headers, title, summary and footers, without detail lines
    PrintNothing,     // no output at all; print() returns NoData
    PrintMessage,     // one page with the headers and the no-data message
};

enum class PrintOutcome {
    Printed,   // the output was produced (for Screen: the preview was shown)
    NoData,    // nothing was printed because there were no rows (NoDataAction::PrintNothing)
    Cancelled, // the person cancelled the printer or file dialog
};

// A printed document or listing: a template loaded at run time, data pipelines bound by name
// to the program's tables and queries, handlers the template names, parameters, and an output
// device. The window's usual sequence:
//
//     report.loadTemplate(QStringLiteral("Informe de Caja.rtm"));   // from the "Datos" folder
//     report.bindPipeline(QStringLiteral("Cajas"), &datos.Cajas);
//     report.component(QStringLiteral("ppLabel1"))->setCaption(title);
//     report.setDeviceType(QStringLiteral("Screen"));
//     report.print();
//
// Rendering runs once into a page list kept on disk: each handler runs once per printed band,
// "Página N de M" needs no second pass, and memory does not grow with the number of pages.
class Report : public QObject
{
    Q_OBJECT

public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    // The folder templates are installed in: "Datos" beside the program.
    static QString templateFolder();

    // Loads a template: a bare file name ("Informe de Caja.rtm") is taken from the "Datos"
    // folder, a path as it is. Throws TemplateError; on error the report keeps no template.
    void loadTemplate(const QString& nameOrPath);
    // The file name the next loadTemplate() reads, as windows set it before loading.
    void setTemplateFileName(const QString& path) { m_templateFileName = path; }
    const QString& templateFileName() const { return m_templateFileName; }
    void loadTemplate() { loadTemplate(m_templateFileName); }
    bool hasTemplate() const { return m_template != nullptr; }
    ReportTemplate* reportTemplate() const { return m_template.get(); }

    // Data pipelines: the names the template uses, bound to open tables or queries. A binding
    // outlives template loads; nullptr removes it.
    void bindPipeline(const QString& name, db::Dataset* dataSet);
    db::Dataset* pipeline(const QString& name) const;

    // Named parts of the loaded template. component(), band() and group() throw ReportError
    // when the template has no such part; the find functions return nullptr.
    Component* component(const QString& name) const;
    Band* band(const QString& name) const;
    Group* group(const QString& name) const;
    Component* findComponent(const QString& name) const;
    Band* findBand(const QString& name) const;
    // Expands (or collapses) every drill-down sub-report, and forgets the rows opened one by one.
    void setDrillDownsExpanded(bool on);
    // Opens one master row's collapsed drill-down, as a click on it in the preview does; the
    // next layout shows that row's sub-report.
    void openDrillDown(const DrillDownSpot& spot);
    // Whether master row `occurrence` of drill-down number `index` was opened by openDrillDown().
    bool drillDownRowOpen(int index, int occurrence) const;
    // The template's drill-down sub-reports; a spot's drill-down is an index into them.
    std::vector<Component*> drillDowns() const;

    // Handlers the template names in "beforePrint"; they outlive template loads.
    void setHandler(const QString& name, Handler handler);
    // Values of the template's declared parameters (titles, date ranges, company data, logo
    // as QImage or JPEG/BMP bytes); they outlive template loads.
    void setParameter(const QString& name, const QVariant& value);
    QVariant parameter(const QString& name) const;

    // "Screen", "Printer", "PDFFile" or "ExcelFile"; any other name throws ReportError.
    void setDeviceType(const QString& name);
    void setDevice(Device device) { m_device = device; }
    Device device() const { return m_device; }
    QString deviceType() const;
    // The file PDFFile and ExcelFile write; empty: the person is asked for one.
    void setOutputFileName(const QString& fileName) { m_outputFileName = fileName; }
    const QString& outputFileName() const { return m_outputFileName; }
    // Printed as the document's name in the preview title, print queue and PDF properties.
    void setDocumentName(const QString& name) { m_documentName = name; }
    QString documentName() const;

    void setNoDataAction(NoDataAction action, const QString& message = {});
    NoDataAction noDataAction() const { return m_noDataAction; }
    const QString& noDataMessage() const { return m_noDataMessage; }

    // Runs the report to its device. Throws TemplateError/ReportError before anything is
    // output when the template, pipelines, fields or handlers do not fit; errors while
    // writing leave no partial file behind.
    PrintOutcome print(QWidget* parent = nullptr);

    // The pages alone, for devices, graphic export and tests. Null when there is nothing to
    // print under NoDataAction::PrintNothing. `sink` receives the printed detail lines.
    std::unique_ptr<RenderedDocument> render(ExportSink* sink = nullptr);
    // Sends pages rendered earlier by render() to the device, as print() would have. Lets a
    // caller lay a document out inside a transaction and show it once the transaction is
    // committed. The Excel device needs the rows while they are laid out, so it renders again.
    PrintOutcome printRendered(const RenderedDocument& doc, QWidget* parent = nullptr);

    // Used by the layout pass.
    Handler handler(const QString& name) const { return m_handlers.value(name); }
    QVariant parameterValue(const QString& name) const;

private:
    void checkBindings() const;
    bool mainPipelineEmpty() const;
    PrintOutcome printToScreen(QWidget* parent);
    PrintOutcome printToPrinter(QWidget* parent);
    PrintOutcome printToPdf(QWidget* parent);
    // The PDF file to write: the output file name, else the person's choice (empty: cancelled).
    QString pdfFileName(QWidget* parent) const;
    PrintOutcome printToExcel(QWidget* parent);

    std::unique_ptr<ReportTemplate> m_template;
    QString m_templateFileName;
    QHash<QString, QPointer<db::Dataset>> m_pipelines;
    QHash<QString, Handler> m_handlers;
    QVariantHash m_parameters;
    Device m_device = Device::Screen;
    QString m_outputFileName;
    QString m_documentName;
    NoDataAction m_noDataAction = NoDataAction::PrintEmptyReport;
    QString m_noDataMessage;
    // Master rows opened one by one, per drill-down index.
    QHash<int, QSet<int>> m_openedRows;
};

} // namespace velmora::report
