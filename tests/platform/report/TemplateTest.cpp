// Loading templates: the catalogue, missing and malformed files, and content errors that name
// the file and the place inside it.
#include "ReportTestSupport.h"

#include "platform/report/Report.h"
#include "platform/report/ReportError.h"

#include <QSet>

using namespace velmora;
using namespace velmora::test;
using report::Report;
using report::TemplateError;

namespace {

// Checks how a Report takes in a template: a good file gives parts reachable by name, a bad one
// throws a TemplateError that carries the file and the place inside it. The tests pass a bare file
// name to loadTemplate, which resolves it to the path datos() gives, and broken files are put in
// that folder with writeDatos first. Many content errors start from the same valid template with
// one spot spoilt, so the expected path points at that spot. Two tests load twice through one
// Report, because a new load replaces what the report held, even when it fails.
class TemplateTest : public ReportFixture
{
};

// A small valid template with one detail band; `detailComponents` replaces its components.
QByteArray minimalTemplate(const QString& detailComponents = QStringLiteral(
                               R"({"type": "dbText", "name": "ppDBText1", "field": "CONCEPTO",
                                   "x": 0, "y": 0, "width": 40, "height": 5})"))
{
    // %1 takes whole component objects, so a caller may pass two of them with a comma between, as
    // the duplicate name case does. The band is 5 high and the default component fills it exactly;
    // a component of height 5 at y 2 would end at 7 and stick out.
    return QStringLiteral(R"({
  "format": "velmora-report",
  "version": 1,
  "pipeline": "Movimientos",
  "bands": {
    "detail": {"name": "ppDetailBand1", "height": 5, "components": [%1]}
  }
})")
        .arg(detailComponents)
        .toUtf8();
}

// Adds to the set and never clears it, so one set can gather the types of many templates over many
// calls.
void collectTypes(const report::Section& section, QSet<report::ComponentType>& types)
{
    // The kinds are listed by hand: a new kind of band has to be added here, or the components in
    // it are not counted.
    for (report::BandKind kind :
         {report::BandKind::Title, report::BandKind::PageHeader, report::BandKind::ColumnHeader,
          report::BandKind::Detail, report::BandKind::Summary, report::BandKind::PageFooter}) {
        // A section need not have a band of each kind; a missing one comes back null and is passed
        // over.
        if (const report::Band* band = section.band(kind))
            for (const auto& c : band->components()) {
                // Inserted before going down into a sub-report, so the sub-report's own type
                // counts as well as those of its contents.
                types.insert(c->type());
                if (c->subReport())
                    collectTypes(*c->subReport(), types);
            }
    }
    // Group bands are held by their group and not found by kind above, so they need a pass of
    // their own. Either of the two may be null.
    for (const auto& g : section.groups())
        for (const report::Band* band : {g->header(), g->footer()})
            if (band)
                for (const auto& c : band->components())
                    types.insert(c->type());
}

TEST_F(TemplateTest, EveryCatalogueTemplateLoadsAndTogetherTheyUseEveryComponentType)
{
    const QDir catalogue(QStringLiteral(VELMORA_REPORT_TEMPLATES));
    // The names come from the catalogue folder itself, so a template added there is tested without
    // touching this code.
    const QStringList names = catalogue.entryList({QStringLiteral("*.rtm")}, QDir::Files);
    // Stops here if the folder is empty or wrong. Otherwise the loop would do nothing and the last
    // check would blame each component type in turn, hiding the real cause.
    ASSERT_FALSE(names.isEmpty());
    QSet<report::ComponentType> types;
    for (const QString& name : names) {
        // A new Report for each file, so no template can lean on what an earlier one left behind.
        Report report;
        ASSERT_NO_THROW(report.loadTemplate(name)) << name.toStdString();
        EXPECT_EQ(report.templateFileName(), datos(name));
        collectTypes(report.reportTemplate()->root(), types);
    }
    // Counts through the enumeration's numbers, which holds only while they run from 0 without
    // gaps and SubReport is the last; a type placed after it would go unchecked.
    for (int t = 0; t <= int(report::ComponentType::SubReport); ++t)
        EXPECT_TRUE(types.contains(report::ComponentType(t)))
            << "no catalogue template uses "
            << report::componentTypeName(report::ComponentType(t)).toStdString();
}

TEST_F(TemplateTest, NamedPartsAreReachableAndAMissingNameIsAClearError)
{
    Report report;
    report.loadTemplate(QStringLiteral("Listado Movimientos.rtm"));
    report::Component* title = report.component(QStringLiteral("ppLabel1"));
    EXPECT_EQ(title->caption, QStringLiteral("LISTADO DE MOVIMIENTOS"));
    EXPECT_EQ(title->type(), report::ComponentType::Label);
    EXPECT_EQ(report.band(QStringLiteral("ppDetailBand1"))->kind(), report::BandKind::Detail);
    EXPECT_EQ(report.group(QStringLiteral("GrupoDoctor"))->field, QStringLiteral("DOCTOR"));
    // The two lookups differ on an absent name: findComponent answers null, while component
    // throws, so its result can be used without a check.
    EXPECT_EQ(report.findComponent(QStringLiteral("ppNoExiste")), nullptr);
    try {
        report.component(QStringLiteral("ppNoExiste"));
        // FAIL records the failure and returns from the test without throwing, so the catch below
        // cannot swallow it.
        FAIL() << "no error";
    } catch (const report::ReportError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ppNoExiste")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("Listado Movimientos.rtm")));
    }
}

TEST_F(TemplateTest, AMissingTemplateNamesTheFile)
{
    Report report;
    try {
        report.loadTemplate(QStringLiteral("Informe de Caja.rtm"));
        FAIL() << "no error";
    } catch (const TemplateError& e) {
        // The error carries the resolved path, not the bare name given to loadTemplate.
        EXPECT_EQ(e.fileName(), datos(QStringLiteral("Informe de Caja.rtm")));
        EXPECT_TRUE(e.message().contains(datos(QStringLiteral("Informe de Caja.rtm")))) << e.what();
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("No se encuentra la plantilla"))) << e.what();
    }
    EXPECT_FALSE(report.hasTemplate());
}

TEST_F(TemplateTest, AMalformedTemplateNamesTheFileLineAndColumn)
{
    // Line 4 misses the comma after the pipeline's name.
    writeDatos(QStringLiteral("Roto.rtm"), "{\n  \"format\": \"velmora-report\",\n  \"version\": 1,\n"
                                           "  \"pipeline\": \"Movimientos\"\n  \"bands\": {}\n}\n");
    Report report;
    // A good template goes in first, so the last check proves that the failed load dropped it, and
    // not just that the report never had one.
    report.loadTemplate(QStringLiteral("Listado Movimientos.rtm"));
    try {
        report.loadTemplate(QStringLiteral("Roto.rtm"));
        FAIL() << "no error";
    } catch (const TemplateError& e) {
        // The parser stops on line 5, where "bands" follows without the comma.
        EXPECT_TRUE(e.location().startsWith(QStringLiteral("línea 5, columna "))) << e.what();
        EXPECT_TRUE(e.message().contains(datos(QStringLiteral("Roto.rtm")))) << e.what();
        // The location is also part of the message, so a user who sees only the message still
        // learns the line and column.
        EXPECT_TRUE(e.message().contains(e.location())) << e.what();
    }
    // The template loaded before is gone: nothing can print by mistake.
    EXPECT_FALSE(report.hasTemplate());
}

// One broken template. `what` only labels the case in a failure, and `json` is the whole content
// of the file.
struct InvalidCase
{
    const char* what;
    QByteArray json;
    // The exact location expected: members joined by dots, array elements by an index counted from
    // 0, so the second component of the detail band is bands.detail.components[1].
    const char* path;
};

TEST_F(TemplateTest, InvalidContentNamesThePathInsideTheFile)
{
    const auto detail = [](const char* components) { return minimalTemplate(QString::fromUtf8(components)); };
    // Some cases depend on numbers or on the exact text. The component at y 2 with height 5 ends
    // at 7 in a band of 5; the one at x 185 with width 10 ends at 195, beyond the right margin of
    // the default page. The misspelt property replaces only the band's height, since the
    // component's own height is not followed by "comp", and the error names the property that is
    // missing, not the one misspelt. Of two equal names the second is blamed.
    const std::vector<InvalidCase> cases = {
        {"unknown format", QByteArray(R"({"format": "otro", "version": 1})"), "format"},
        {"unknown version", QByteArray(R"({"format": "velmora-report", "version": 7})"), "version"},
        {"misspelt property", minimalTemplate().replace("\"height\": 5, \"comp", "\"heigth\": 5, \"comp"),
         "bands.detail.height"},
        {"unknown component type", detail(R"({"type": "barcode", "x": 0, "y": 0, "width": 10, "height": 5})"),
         "bands.detail.components[0].type"},
        {"data text without field",
         detail(R"({"type": "dbText", "name": "a", "x": 0, "y": 0, "width": 10, "height": 5})"),
         "bands.detail.components[0].field"},
        {"component below its band",
         detail(R"({"type": "label", "text": "x", "x": 0, "y": 2, "width": 10, "height": 5})"),
         "bands.detail.components[0]"},
        {"component beyond the right margin",
         detail(R"({"type": "label", "text": "x", "x": 185, "y": 0, "width": 10, "height": 5})"),
         "bands.detail.components[0]"},
        {"bad colour",
         detail(
             R"({"type": "label", "text": "x", "x": 0, "y": 0, "width": 10, "height": 5, "font": {"color": "rojizo"}})"),
         "bands.detail.components[0].font.color"},
        {"number given as text",
         detail(R"({"type": "label", "text": "x", "x": "0", "y": 0, "width": 10, "height": 5})"),
         "bands.detail.components[0].x"},
        {"duplicate name",
         detail(R"({"type": "label", "name": "ppA", "text": "x", "x": 0, "y": 0, "width": 10, "height": 5},
                  {"type": "label", "name": "ppA", "text": "y", "x": 20, "y": 0, "width": 10, "height": 5})"),
         "bands.detail.components[1].name"},
        {"total reset by a group that does not exist",
         detail(R"({"type": "dbCalc", "field": "INGRESO", "reset": "group", "group": "GrupoX",
                    "x": 0, "y": 0, "width": 10, "height": 5})"),
         "bands.detail.components[0].group"},
        {"undeclared parameter",
         detail(R"({"type": "parameter", "parameter": "TITULO", "x": 0, "y": 0, "width": 10, "height": 5})"),
         "bands.detail.components[0].parameter"},
        {"picture that is no picture",
         detail(R"({"type": "image", "data": "aG9sYQ==", "x": 0, "y": 0, "width": 10, "height": 5})"),
         "bands.detail.components[0].data"},
        {"sub-report in the page header",
         QByteArray(
             R"({"format": "velmora-report", "version": 1, "bands": {"pageHeader": {"height": 10, "components": [
            {"type": "subReport", "pipeline": "Lineas", "x": 0, "y": 0, "width": 10, "height": 5}]}}})"),
         "bands.pageHeader.components[0]"},
        {"page footer inside a sub-report",
         detail(R"({"type": "subReport", "pipeline": "Lineas", "x": 0, "y": 0, "width": 100, "height": 5,
                    "bands": {"pageFooter": {"height": 5}}})"),
         "bands.detail.components[0].bands.pageFooter"},
        {"group without field",
         QByteArray(R"({"format": "velmora-report", "version": 1, "pipeline": "Movimientos",
                        "groups": [{"name": "G"}]})"),
         "groups[0].field"},
        {"unknown paper", QByteArray(R"({"format": "velmora-report", "version": 1, "page": {"size": "B7"}})"),
         "page.size"},
    };
    for (const InvalidCase& c : cases) {
        // Adds the case's label to any failure below, as all the cases fail on the same lines.
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file, so it must be written before the load of its own
        // turn.
        writeDatos(QStringLiteral("Mala.rtm"), c.json);
        Report report;
        try {
            report.loadTemplate(QStringLiteral("Mala.rtm"));
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test at the first one.
            ADD_FAILURE() << "no error";
        } catch (const TemplateError& e) {
            // Compared whole, so a path that stops at the component when the fault is in one of
            // its properties also fails.
            EXPECT_EQ(e.location(), QString::fromUtf8(c.path)) << e.what();
            EXPECT_TRUE(e.message().contains(datos(QStringLiteral("Mala.rtm")))) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.path))) << e.what();
        }
    }
}

TEST_F(TemplateTest, WindowChangesLastUntilTheTemplateIsLoadedAgain)
{
    Report report;
    report.loadTemplate(QStringLiteral("Listado Movimientos.rtm"));
    // The changes touch the loaded template in memory and not its file, so reading the same file
    // again brings back the caption and the visible band.
    report.component(QStringLiteral("ppLabel1"))->setCaption(QStringLiteral("OTRO TÍTULO"));
    report.band(QStringLiteral("ppSummaryBand1"))->setVisible(false);
    report.loadTemplate(QStringLiteral("Listado Movimientos.rtm"));
    EXPECT_EQ(report.component(QStringLiteral("ppLabel1"))->caption,
              QStringLiteral("LISTADO DE MOVIMIENTOS"));
    EXPECT_TRUE(report.band(QStringLiteral("ppSummaryBand1"))->visible);
}

TEST_F(TemplateTest, DeviceNamesAreTheOnesListingsUse)
{
    Report report;
    for (const char* name : {"Screen", "Printer", "PDFFile", "ExcelFile"}) {
        report.setDeviceType(QString::fromLatin1(name));
        EXPECT_EQ(report.deviceType(), QString::fromLatin1(name));
    }
    // A name outside the list throws and leaves the device as it was: ExcelFile, the last one set
    // by the loop.
    EXPECT_THROW(report.setDeviceType(QStringLiteral("Pantalla")), report::ReportError);
    EXPECT_EQ(report.deviceType(), QStringLiteral("ExcelFile"));
}

} // namespace
