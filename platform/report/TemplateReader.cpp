/*
 * Turns the JSON text of a report template into a tree of sections, bands, groups and components,
 * and stops at the first value it cannot accept. The bytes are parsed as JSON, then the reader
 * descends from section to band to component, and back into a section for a sub-report. Each JSON
 * object is read through a wrapper that records the keys taken, so leftovers are reported once it
 * is finished. The default font and the parameters must be read before the sections that rely on
 * them, and the group names used by totals are checked after the whole tree exists.
 */
#include "platform/image/Picture.h"
#include "platform/report/ReportError.h"
#include "platform/report/Template.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QSet>

namespace velmora::report {

namespace {

// Slack for the fit checks in readComponent, so that rounding in sums of decimal sizes does not
// reject a component that ends exactly at an edge.
constexpr double kTolerance = 0.01; // millimetres

// One named paper size; the name is compared exactly, case included, with the template's "size".
struct PaperSize
{
    const char* name;
    QPageSize::PageSizeId id;
};

// "Custom" is not listed because readPage takes its measures from the template. The error text in
// readPage repeats these names, so a size added here has to be added there too.
const PaperSize kPaperSizes[] = {
    {"A3", QPageSize::A3}, {"A4", QPageSize::A4},         {"A5", QPageSize::A5},
    {"A6", QPageSize::A6}, {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal},
};

QString quoted(const QString& text)
{
    return QStringLiteral("«") + text + QStringLiteral("»");
}

} // namespace

// Builds the template objects from the JSON tree, checking every value on the way. Each error
// names the path of the offending value.
class TemplateReader
{
public:
    // A reader serves a single read(): the names and group references it collects are not cleared,
    // so reading the same named elements again would report them as duplicates.
    explicit TemplateReader(QString fileName) : m_fileName(std::move(fileName)) {}

    std::unique_ptr<ReportTemplate> read(const QJsonObject& top);

private:
    // One JSON object being read: remembers which keys were used so unknown ones are reported.
    class Obj
    {
    public:
        // Keeps a reference to the reader, which must outlive it, and its own copy of the JSON
        // object. The path is empty for the top object.
        Obj(TemplateReader& reader, QJsonObject object, QString path)
            : r(reader), o(std::move(object)), p(std::move(path))
        {
        }
        const QString& path() const { return p; }
        // Builds the path shown in errors: "height" inside "bands.detail" gives
        // "bands.detail.height", while at the top level the key stands alone.
        QString at(const QString& key) const { return p.isEmpty() ? key : p + QLatin1Char('.') + key; }
        // Looks without marking the key as used: a key that is only tested here and not taken is
        // still reported by finish().
        bool has(const QString& key) const { return o.contains(key); }
        QStringList keys() const { return o.keys(); }
        // The getters below go through here, so reading a key is what makes it known to finish().
        // A missing key gives an undefined value, which is not the same as a JSON null: null
        // counts as present and fails the type checks of the getters.
        QJsonValue take(const QString& key)
        {
            used.insert(key);
            return o.value(key);
        }

        // `required` only rejects a missing key. An empty text passes, so callers that need some
        // content check for it themselves.
        QString string(const QString& key, const QString& fallback = {}, bool required = false)
        {
            const QJsonValue v = take(key);
            if (v.isUndefined()) {
                if (required)
                    r.fail(at(key), QStringLiteral("falta este valor (texto)"));
                return fallback;
            }
            if (!v.isString())
                r.fail(at(key), QStringLiteral("debe ser un texto"));
            return v.toString();
        }
        // `min` is inclusive and applies to values found in the file; the fallback is returned
        // unchecked.
        double number(const QString& key, double fallback, double min, bool required = false)
        {
            const QJsonValue v = take(key);
            if (v.isUndefined()) {
                if (required)
                    r.fail(at(key), QStringLiteral("falta este valor (número)"));
                return fallback;
            }
            if (!v.isDouble())
                r.fail(at(key), QStringLiteral("debe ser un número"));
            const double d = v.toDouble();
            if (d < min)
                r.fail(at(key), QStringLiteral("debe ser como mínimo %1").arg(min));
            return d;
        }
        bool boolean(const QString& key, bool fallback)
        {
            const QJsonValue v = take(key);
            if (v.isUndefined())
                return fallback;
            if (!v.isBool())
                r.fail(at(key), QStringLiteral("debe ser true o false"));
            return v.toBool();
        }
        // Maps a text to one of the listed values. The names tried are gathered on the way, so
        // that when none matches the message can list them all.
        template <typename E>
        E choice(const QString& key, E fallback, std::initializer_list<std::pair<const char*, E>> options)
        {
            const QJsonValue v = take(key);
            if (v.isUndefined())
                return fallback;
            QStringList names;
            for (const auto& [name, value] : options) {
                // toString() gives an empty text for a value that is not a string, so a number or
                // a null matches no option and ends in the error below.
                if (v.toString() == QLatin1String(name))
                    return value;
                names << QStringLiteral("\"%1\"").arg(QLatin1String(name));
            }
            // No return is needed after this, since fail() is declared as not returning.
            r.fail(at(key), QStringLiteral("debe ser uno de %1").arg(names.join(QStringLiteral(", "))));
        }
        QColor color(const QString& key, const QColor& fallback)
        {
            const QJsonValue v = take(key);
            if (v.isUndefined())
                return fallback;
            const QColor c = QColor::fromString(v.toString());
            if (!v.isString() || !c.isValid())
                r.fail(at(key), QStringLiteral("no es un color (\"#rrggbb\" o un nombre como \"black\")"));
            return c;
        }
        // The child starts with its own empty set of used keys: taking it here accounts for the
        // key in the parent only, and whoever reads the child must call finish() on it as well.
        std::optional<Obj> object(const QString& key, bool required = false)
        {
            const QJsonValue v = take(key);
            if (v.isUndefined()) {
                if (required)
                    r.fail(at(key), QStringLiteral("falta este objeto"));
                return std::nullopt;
            }
            if (!v.isObject())
                r.fail(at(key), QStringLiteral("debe ser un objeto { ... }"));
            return Obj(r, v.toObject(), at(key));
        }
        // A missing list reads as an empty one. The type of the elements is left to the caller,
        // who knows the path of each.
        QJsonArray array(const QString& key)
        {
            const QJsonValue v = take(key);
            if (v.isUndefined())
                return {};
            if (!v.isArray())
                r.fail(at(key), QStringLiteral("debe ser una lista [ ... ]"));
            return v.toArray();
        }
        // Must come after the last getter, because any key not taken by then counts as unknown.
        // This also catches keys that belong to another kind of component, such as "stretch" on a
        // label.
        void finish() const
        {
            for (auto it = o.begin(); it != o.end(); ++it)
                if (!used.contains(it.key()))
                    r.fail(at(it.key()), QStringLiteral("propiedad desconocida"));
        }

    private:
        TemplateReader& r;
        QJsonObject o;
        QString p;
        QSet<QString> used;
    };

    // The way out for invalid content: the path goes both into the message and into the error's
    // location. Being [[noreturn]], it lets callers use a value right after the check that guards
    // it.
    [[noreturn]] void fail(const QString& path, const QString& message) const
    {
        throw TemplateError(QStringLiteral("Plantilla de informe %1 no válida, en %2: %3")
                                .arg(quoted(m_fileName), path, message),
                            m_fileName, path);
    }

    void readPage(Obj& top, PageSetup& page);
    FontSpec readFont(Obj& owner, const QString& key, const FontSpec& base);
    std::unique_ptr<Section> readSection(Obj& obj, Component* owner, double width);
    std::unique_ptr<Band> readBand(Obj& obj, BandKind kind, double width);
    std::unique_ptr<Component> readComponent(Obj& obj, const Band& band, double width);
    void readPicture(Obj& obj, Component& c);
    void registerName(const QString& name, const QString& path);
    void checkReferences();

    // A group named by a total, with the path to report if that group does not exist.
    struct Reference
    {
        QString name;
        QString path;
    };

    QString m_fileName;
    QString m_currentPipeline; // the pipeline of the section being read
    // Not owned: it points at the template that read() is building, so that nested readers can
    // fill its name tables and look up its parameters.
    ReportTemplate* m_template = nullptr;
    // The base for the font of each text component; read() sets it before any section is read.
    FontSpec m_defaultFont;
    // Groups, bands and components share this one set, so a band and a component cannot have the
    // same name even though the template looks them up in separate tables.
    QSet<QString> m_names;
    // Kept for the end because readSection reads the bands before the groups: a total in the
    // detail or summary band names a group that is not registered yet.
    QList<Reference> m_calcGroupRefs;
};

std::unique_ptr<ReportTemplate> TemplateReader::read(const QJsonObject& top)
{
    auto t = std::unique_ptr<ReportTemplate>(new ReportTemplate);
    // Set before anything nested is read, since the readers below insert into the template through
    // this pointer.
    m_template = t.get();
    t->m_fileName = m_fileName;
    Obj root(*this, top, QString());

    // Format and version are checked first, so that a JSON file of another kind is reported as
    // such and not by the first property it happens to have.
    const QString format = root.string(QStringLiteral("format"), {}, true);
    if (format != QLatin1String("velmora-report"))
        fail(QStringLiteral("format"), QStringLiteral("debe ser \"velmora-report\""));
    // A version of 0 already fails here against the minimum of 1; 1.5 or 2 gets past it and is
    // refused by the comparison below.
    const double version = root.number(QStringLiteral("version"), 0, 1, true);
    if (version != 1)
        fail(QStringLiteral("version"),
             QStringLiteral("versión %1 desconocida (se admite la 1)").arg(version));
    t->documentName = root.string(QStringLiteral("documentName"));
    readPage(root, t->m_page);
    m_defaultFont = readFont(root, QStringLiteral("font"), FontSpec());

    // Has to come before readSection: parameter components and pictures check that the parameter
    // they name is already in m_parameters.
    if (auto params = root.object(QStringLiteral("parameters"))) {
        // Every key is a parameter's name, its value the default.
        for (const QString& key : params->keys()) {
            // Taking each listed key marks it as used, so finish() has nothing left to object to.
            // A null default is accepted, and the parameter still counts as declared.
            const QJsonValue v = params->take(key);
            if (v.isArray() || v.isObject())
                fail(params->at(key),
                     QStringLiteral("el valor por omisión debe ser un texto, un número, true/false o null"));
            t->m_parameters.insert(key, v.toVariant());
        }
        params->finish();
    }

    const PageSetup& page = t->m_page;
    // The top object doubles as the report's own section: "pipeline", "records", "bands" and
    // "groups" sit beside "page" and "font". That is why root.finish() waits until the section is
    // read. With the default page the available width is 210 - 10 - 10 = 190 mm.
    t->m_root = readSection(root, nullptr, page.width - page.marginLeft - page.marginRight);
    root.finish();
    // Only now are the groups of every section and sub-report registered.
    checkReferences();
    return t;
}

// Without a "page" object the defaults of PageSetup stand: A4 upright with margins of 10 mm. The
// width and height left in `page` already take the orientation into account.
void TemplateReader::readPage(Obj& top, PageSetup& page)
{
    auto obj = top.object(QStringLiteral("page"));
    if (!obj)
        return;
    page.sizeName = obj->string(QStringLiteral("size"), QStringLiteral("A4"));
    page.landscape =
        obj->choice(QStringLiteral("orientation"), false, {{"portrait", false}, {"landscape", true}});
    if (page.sizeName == QLatin1String("Custom")) {
        // Both measures are mandatory for a custom size, so the fallback of 0 is never used; the
        // smallest accepted side is 10 mm.
        page.width = obj->number(QStringLiteral("width"), 0, 10, true);
        page.height = obj->number(QStringLiteral("height"), 0, 10, true);
    } else {
        const PaperSize* found = nullptr;
        for (const PaperSize& p : kPaperSizes)
            if (page.sizeName == QLatin1String(p.name))
                found = &p;
        if (!found)
            fail(obj->at(QStringLiteral("size")),
                 QStringLiteral("tamaño de papel desconocido (A3, A4, A5, A6, Letter, Legal o Custom)"));
        // The library gives these sizes upright, A4 as 210 x 297; landscape is applied below.
        const QSizeF mm = QPageSize::size(found->id, QPageSize::Millimeter);
        page.width = mm.width();
        page.height = mm.height();
    }
    // Swaps only when the page is still upright. A custom page given as 300 x 200 with "landscape"
    // keeps its measures, and one given as 200 x 300 becomes 300 x 200.
    if (page.landscape && page.width < page.height)
        std::swap(page.width, page.height);
    // Each side is optional on its own; those left out keep 10 mm.
    if (auto m = obj->object(QStringLiteral("margins"))) {
        page.marginLeft = m->number(QStringLiteral("left"), page.marginLeft, 0);
        page.marginTop = m->number(QStringLiteral("top"), page.marginTop, 0);
        page.marginRight = m->number(QStringLiteral("right"), page.marginRight, 0);
        page.marginBottom = m->number(QStringLiteral("bottom"), page.marginBottom, 0);
        m->finish();
    }
    // More than 10 mm must remain in each direction. This also runs when "margins" is absent: a
    // custom page 30 mm wide fails with the default margins (10 + 10 >= 30 - 10), while one of 31
    // mm passes.
    if (page.marginLeft + page.marginRight >= page.width - 10 ||
        page.marginTop + page.marginBottom >= page.height - 10)
        fail(obj->at(QStringLiteral("margins")), QStringLiteral("los márgenes no dejan sitio para imprimir"));
    obj->finish();
}

// Starts from a copy of `base` and replaces only the properties present, so fonts inherit one
// property at a time: with a document font of size 8, a component that gives just "bold" prints in
// bold at size 8.
FontSpec TemplateReader::readFont(Obj& owner, const QString& key, const FontSpec& base)
{
    FontSpec font = base;
    auto obj = owner.object(key);
    if (!obj)
        return font;
    font.family = obj->string(QStringLiteral("family"), font.family);
    // The trimmed text is tested, so a name made of blanks is refused like an empty one.
    if (font.family.trimmed().isEmpty())
        fail(obj->at(QStringLiteral("family")), QStringLiteral("falta el nombre de la fuente"));
    font.size = obj->number(QStringLiteral("size"), font.size, 1);
    font.bold = obj->boolean(QStringLiteral("bold"), font.bold);
    font.italic = obj->boolean(QStringLiteral("italic"), font.italic);
    font.underline = obj->boolean(QStringLiteral("underline"), font.underline);
    font.strikeOut = obj->boolean(QStringLiteral("strikeOut"), font.strikeOut);
    font.color = obj->color(QStringLiteral("color"), font.color);
    obj->finish();
    return font;
}

// Claims a name for the whole template, sub-reports included. Names are optional: any number of
// elements may go without one, and they are then left out of the lookup tables. The comparison is
// case sensitive.
void TemplateReader::registerName(const QString& name, const QString& path)
{
    if (name.isEmpty())
        return;
    if (m_names.contains(name))
        fail(path, QStringLiteral("el nombre %1 ya lo usa otro elemento de la plantilla").arg(quoted(name)));
    m_names.insert(name);
}

// Reads the report (null owner) or a sub-report. For a sub-report `obj` is the component's own
// object, so finish() is left to the caller, who knows when all its keys have been read. `width`
// is the horizontal room that components in these bands must fit into.
std::unique_ptr<Section> TemplateReader::readSection(Obj& obj, Component* owner, double width)
{
    auto section = std::unique_ptr<Section>(new Section);
    section->m_path = obj.path();
    section->m_owner = owner;
    const bool sub = owner != nullptr;
    section->pipeline = obj.string(QStringLiteral("pipeline"));
    section->currentRecordOnly =
        obj.choice(QStringLiteral("records"), false, {{"all", false}, {"current", true}});
    // A sub-report is read in the middle of an outer band. Without saving and restoring this, data
    // components that follow it in that band would take the sub-report's pipeline as their
    // default.
    const QString outerPipeline = m_currentPipeline;
    m_currentPipeline = section->pipeline;

    if (auto bands = obj.object(QStringLiteral("bands"))) {
        // Ties a key of "bands" to its kind and to the Section member that owns the band, so that
        // one loop can read them all.
        struct Slot
        {
            const char* key;
            BandKind kind;
            std::unique_ptr<Band> Section::*member;
            bool subReportAllowed;
        };
        const Slot slots[] = {
            {"title", BandKind::Title, &Section::m_title, true},
            {"pageHeader", BandKind::PageHeader, &Section::m_pageHeader, false},
            {"columnHeader", BandKind::ColumnHeader, &Section::m_columnHeader, true},
            {"detail", BandKind::Detail, &Section::m_detail, true},
            {"summary", BandKind::Summary, &Section::m_summary, true},
            {"pageFooter", BandKind::PageFooter, &Section::m_pageFooter, false},
        };
        // Bands are read in the order of the table, not of the file, which decides the error
        // reported when several bands have one.
        for (const Slot& slot : slots) {
            const QString key = QLatin1String(slot.key);
            if (!bands->has(key))
                continue;
            // Tested before the band is read, so the message is about the band being there at all
            // and not about something inside it.
            if (sub && !slot.subReportAllowed)
                fail(bands->at(key),
                     QStringLiteral("un subinforme no tiene banda de cabecera ni de pie de página"));
            // has() was true above, so object() either gives an object or throws, and the result
            // can be dereferenced without a test.
            auto bandObj = bands->object(key);
            (*section).*(slot.member) = readBand(*bandObj, slot.kind, width);
        }
        bands->finish();
    }

    const QJsonArray groups = obj.array(QStringLiteral("groups"));
    for (int i = 0; i < groups.size(); ++i) {
        const QString path = obj.at(QStringLiteral("groups[%1]").arg(i));
        if (!groups.at(i).isObject())
            fail(path, QStringLiteral("debe ser un objeto { ... }"));
        Obj g(*this, groups.at(i).toObject(), path);
        auto group = std::unique_ptr<Group>(new Group);
        group->m_path = path;
        group->m_name = g.string(QStringLiteral("name"));
        registerName(group->m_name, g.at(QStringLiteral("name")));
        // The section's pipeline is the default and also the only value accepted by the checks
        // below. The key can therefore only repeat it, and a section without a pipeline cannot
        // have groups.
        group->pipeline = g.string(QStringLiteral("pipeline"), section->pipeline);
        if (group->pipeline.isEmpty())
            fail(g.at(QStringLiteral("pipeline")),
                 QStringLiteral("el grupo necesita el origen de datos que recorre"));
        if (group->pipeline != section->pipeline)
            fail(g.at(QStringLiteral("pipeline")),
                 QStringLiteral("un grupo agrupa las filas del origen de datos de su informe (%1)")
                     .arg(quoted(section->pipeline)));
        group->field = g.string(QStringLiteral("field"), {}, true);
        // The required flag above stops a missing field; this stops an empty one.
        if (group->field.isEmpty())
            fail(g.at(QStringLiteral("field")), QStringLiteral("falta el campo por el que se agrupa"));
        group->newPage = g.boolean(QStringLiteral("newPage"), false);
        if (sub && group->newPage)
            fail(g.at(QStringLiteral("newPage")), QStringLiteral("un subinforme no empieza páginas nuevas"));
        // Header and footer are read while m_currentPipeline is still this section's, so their
        // data components default to the rows being grouped.
        if (auto h = g.object(QStringLiteral("header")))
            group->m_header = readBand(*h, BandKind::GroupHeader, width);
        if (auto f = g.object(QStringLiteral("footer")))
            group->m_footer = readBand(*f, BandKind::GroupFooter, width);
        g.finish();
        // The table keeps a plain pointer to an object owned by the section. It must be taken
        // before the move below empties `group`; the Group itself stays at the same address when
        // its owner moves.
        if (!group->m_name.isEmpty())
            m_template->m_groups.insert(group->m_name, group.get());
        section->m_groups.push_back(std::move(group));
    }
    // Restored only after the groups, whose bands need this section's pipeline too.
    m_currentPipeline = outerPipeline;
    return section;
}

// The kind and the height must be set before the components are read, because readComponent checks
// each one against them.
std::unique_ptr<Band> TemplateReader::readBand(Obj& obj, BandKind kind, double width)
{
    auto band = std::unique_ptr<Band>(new Band);
    band->m_kind = kind;
    band->m_path = obj.path();
    band->m_name = obj.string(QStringLiteral("name"));
    registerName(band->m_name, obj.at(QStringLiteral("name")));
    // Zero is a valid height, but such a band has room for little more than a horizontal line at
    // its top.
    band->height = obj.number(QStringLiteral("height"), 0, 0, true);
    band->visible = obj.boolean(QStringLiteral("visible"), true);
    band->beforePrint = obj.string(QStringLiteral("beforePrint"));
    const QJsonArray comps = obj.array(QStringLiteral("components"));
    for (int i = 0; i < comps.size(); ++i) {
        const QString path = obj.at(QStringLiteral("components[%1]").arg(i));
        if (!comps.at(i).isObject())
            fail(path, QStringLiteral("debe ser un objeto { ... }"));
        Obj c(*this, comps.at(i).toObject(), path);
        band->m_components.push_back(readComponent(c, *band, width));
    }
    obj.finish();
    // As with groups, the pointer stays valid because moving the unique_ptr into the section does
    // not move the band.
    if (!band->m_name.isEmpty())
        m_template->m_bands.insert(band->m_name, band.get());
    return band;
}

// Reads the properties shared by all types first, then those of the type. A property the type does
// not use is not taken, so the final finish() reports it as unknown.
std::unique_ptr<Component> TemplateReader::readComponent(Obj& obj, const Band& band, double width)
{
    using T = ComponentType;
    auto c = std::unique_ptr<Component>(new Component);
    c->m_path = obj.path();
    c->m_type = obj.choice(QStringLiteral("type"), T::Label,
                           {{"label", T::Label},
                            {"dbText", T::DBText},
                            {"memo", T::Memo},
                            {"dbMemo", T::DBMemo},
                            {"richText", T::RichText},
                            {"dbRichText", T::DBRichText},
                            {"image", T::Image},
                            {"dbImage", T::DBImage},
                            {"checkBox", T::CheckBox},
                            {"dbCheckBox", T::DBCheckBox},
                            {"line", T::Line},
                            {"shape", T::Shape},
                            {"dbCalc", T::DBCalc},
                            {"systemVariable", T::SystemVariable},
                            {"parameter", T::Parameter},
                            {"subReport", T::SubReport}});
    // The choice above falls back to a label when the key is missing; this turns that case into an
    // error, so the fallback never reaches a finished component.
    if (!obj.has(QStringLiteral("type")))
        fail(obj.at(QStringLiteral("type")), QStringLiteral("falta el tipo del componente"));
    const T type = c->m_type;
    c->m_name = obj.string(QStringLiteral("name"));
    registerName(c->m_name, obj.at(QStringLiteral("name")));

    const bool isLine = type == T::Line;
    const double x = obj.number(QStringLiteral("x"), 0, 0, true);
    const double y = obj.number(QStringLiteral("y"), 0, 0, true);
    const double w = obj.number(QStringLiteral("width"), 0, 0, true);
    const double h = obj.number(QStringLiteral("height"), 0, 0, true);
    // A line may have no thickness in one direction: a horizontal one can have height 0 and a
    // vertical one width 0.
    if (!isLine && (w <= 0 || h <= 0))
        fail(obj.path(), QStringLiteral("el ancho y el alto deben ser mayores que cero"));
    // Positions are relative to the band. With 190 mm available, x = 150 and width = 40.005 pass
    // thanks to the tolerance, and a width of 40.02 fails.
    if (x + w > width + kTolerance)
        fail(obj.path(),
             QStringLiteral("se sale por la derecha (x + ancho = %1 mm; el ancho disponible es %2 mm)")
                 .arg(x + w, 0, 'f', 2)
                 .arg(width, 0, 'f', 2));
    // Compared with the height given in the template, before any stretching, so a component that
    // can grow must still fit at its starting size.
    if (y + h > band.height + kTolerance)
        fail(obj.path(),
             QStringLiteral("se sale por debajo de su banda (y + alto = %1 mm; la banda mide %2 mm)")
                 .arg(y + h, 0, 'f', 2)
                 .arg(band.height, 0, 'f', 2));
    c->rect = QRectF(x, y, w, h);
    c->visible = obj.boolean(QStringLiteral("visible"), true);
    c->beforePrint = obj.string(QStringLiteral("beforePrint"));

    // Decides which types accept "font" and "align"; check boxes are included.
    const bool textual = type == T::Label || type == T::DBText || type == T::Memo || type == T::DBMemo ||
                         type == T::RichText || type == T::DBRichText || type == T::DBCalc ||
                         type == T::SystemVariable || type == T::Parameter || type == T::CheckBox ||
                         type == T::DBCheckBox;
    const bool dataAware = type == T::DBText || type == T::DBMemo || type == T::DBRichText ||
                           type == T::DBImage || type == T::DBCheckBox || type == T::DBCalc;
    if (textual) {
        c->font = readFont(obj, QStringLiteral("font"), m_defaultFont);
        c->alignment =
            obj.choice(QStringLiteral("align"), Qt::Alignment(Qt::AlignLeft),
                       {{"left", Qt::AlignLeft}, {"center", Qt::AlignHCenter}, {"right", Qt::AlignRight}});
    }
    // Components with data default to the pipeline of the section around them. Where that section
    // has none, each must name its own.
    if (dataAware) {
        c->pipeline = obj.string(QStringLiteral("pipeline"), m_currentPipeline);
        // A count needs no field; every other data-aware component does.
        c->field = obj.string(QStringLiteral("field"), {}, type != T::DBCalc);
        if (c->pipeline.isEmpty())
            fail(obj.at(QStringLiteral("pipeline")),
                 QStringLiteral("falta el origen de datos del componente"));
    }

    switch (type) {
    case T::Label:
        c->caption = obj.string(QStringLiteral("text"), {}, true);
        c->wordWrap = obj.boolean(QStringLiteral("wordWrap"), false);
        break;
    case T::DBText:
        c->displayFormat = obj.string(QStringLiteral("displayFormat"));
        c->wordWrap = obj.boolean(QStringLiteral("wordWrap"), false);
        break;
    case T::Memo: {
        // Taken as a raw value because the list is optional and each element has to be checked as
        // a text.
        const QJsonValue lines = obj.take(QStringLiteral("lines"));
        if (!lines.isUndefined()) {
            if (!lines.isArray())
                fail(obj.at(QStringLiteral("lines")), QStringLiteral("debe ser una lista de textos"));
            QStringList list;
            for (const QJsonValue& l : lines.toArray()) {
                if (!l.isString())
                    fail(obj.at(QStringLiteral("lines")), QStringLiteral("debe ser una lista de textos"));
                list << l.toString();
            }
            // The lines end up joined in `caption`: ["a", "b"] becomes "a", a line break and "b".
            c->setLines(list);
        }
        c->stretch = obj.boolean(QStringLiteral("stretch"), false);
        break;
    }
    case T::RichText:
        c->caption = obj.string(QStringLiteral("text"));
        c->stretch = obj.boolean(QStringLiteral("stretch"), false);
        break;
    case T::DBMemo:
    case T::DBRichText:
        c->stretch = obj.boolean(QStringLiteral("stretch"), false);
        break;
    case T::Image:
    case T::DBImage:
        c->keepAspect = obj.boolean(QStringLiteral("keepAspect"), true);
        c->center = obj.boolean(QStringLiteral("center"), false);
        // Only the fixed image reads a source here; "data" or "file" on a dbImage is reported as
        // unknown.
        if (type == T::Image)
            readPicture(obj, *c);
        break;
    case T::CheckBox:
    case T::DBCheckBox:
        // Each kind takes its own key: "checked" on a dbCheckBox or "trueValue" on a plain one is
        // unknown to finish().
        if (type == T::CheckBox)
            c->checked = obj.boolean(QStringLiteral("checked"), false);
        else
            c->trueValue = obj.string(QStringLiteral("trueValue"), QStringLiteral("SI"));
        c->checkStyle = obj.choice(QStringLiteral("style"), CheckStyle::Check,
                                   {{"check", CheckStyle::Check}, {"cross", CheckStyle::Cross}});
        break;
    case T::Line:
    case T::Shape:
        if (type == T::Line)
            c->linePosition = obj.choice(QStringLiteral("position"), LinePosition::Top,
                                         {{"top", LinePosition::Top},
                                          {"bottom", LinePosition::Bottom},
                                          {"left", LinePosition::Left},
                                          {"right", LinePosition::Right}});
        else {
            c->shape = obj.choice(QStringLiteral("shape"), ShapeKind::Rectangle,
                                  {{"rectangle", ShapeKind::Rectangle},
                                   {"roundRect", ShapeKind::RoundRect},
                                   {"ellipse", ShapeKind::Ellipse}});
            // The default is an invalid colour, which stands for no fill.
            c->brushColor = obj.color(QStringLiteral("brushColor"), QColor());
            c->cornerRadius = obj.number(QStringLiteral("cornerRadius"), 2.0, 0);
        }
        c->penWidth = obj.number(QStringLiteral("penWidth"), 0.75, 0);
        c->penColor = obj.color(QStringLiteral("penColor"), Qt::black);
        c->penStyle = obj.choice(QStringLiteral("penStyle"), Qt::SolidLine,
                                 {{"solid", Qt::SolidLine}, {"dash", Qt::DashLine}, {"dot", Qt::DotLine}});
        break;
    case T::DBCalc:
        c->calc =
            obj.choice(QStringLiteral("calc"), CalcKind::Sum,
                       {{"sum", CalcKind::Sum}, {"count", CalcKind::Count}, {"average", CalcKind::Average}});
        // Completes the check that was relaxed when "field" was read: a count may leave it out, a
        // sum or an average may not.
        if (c->calc != CalcKind::Count && c->field.isEmpty())
            fail(obj.at(QStringLiteral("field")), QStringLiteral("una suma o una media necesita el campo"));
        c->displayFormat = obj.string(QStringLiteral("displayFormat"));
        c->reset = obj.choice(QStringLiteral("reset"), ResetScope::Report,
                              {{"report", ResetScope::Report}, {"group", ResetScope::Group}});
        // Read whatever the reset is, so that a group given without "reset": "group" gets its own
        // message below and not the one for unknown properties.
        c->resetGroup = obj.string(QStringLiteral("group"));
        if (c->reset == ResetScope::Group && c->resetGroup.isEmpty())
            fail(obj.at(QStringLiteral("group")), QStringLiteral("falta el grupo que pone a cero el total"));
        if (c->reset != ResetScope::Group && !c->resetGroup.isEmpty())
            fail(obj.at(QStringLiteral("group")), QStringLiteral("solo vale con \"reset\": \"group\""));
        // Only noted here; checkReferences looks the name up once all the groups have been read.
        if (!c->resetGroup.isEmpty())
            m_calcGroupRefs.append({c->resetGroup, obj.at(QStringLiteral("group"))});
        break;
    case T::SystemVariable:
        c->variable = obj.choice(QStringLiteral("variable"), SystemVariableKind::PageNofM,
                                 {{"pageNumber", SystemVariableKind::PageNumber},
                                  {"pageCount", SystemVariableKind::PageCount},
                                  {"pageNofM", SystemVariableKind::PageNofM},
                                  {"printDate", SystemVariableKind::PrintDate},
                                  {"printTime", SystemVariableKind::PrintTime},
                                  {"printDateTime", SystemVariableKind::PrintDateTime}});
        // A variable has no text of its own, so its format is kept in `caption`.
        c->caption = obj.string(QStringLiteral("format"));
        break;
    case T::Parameter:
        c->parameter = obj.string(QStringLiteral("parameter"), {}, true);
        // Relies on read() having filled m_parameters before the sections.
        if (!m_template->m_parameters.contains(c->parameter))
            fail(obj.at(QStringLiteral("parameter")),
                 QStringLiteral("el parámetro %1 no está declarado en \"parameters\"")
                     .arg(quoted(c->parameter)));
        c->displayFormat = obj.string(QStringLiteral("displayFormat"));
        break;
    case T::SubReport: {
        // Uses the band's kind, which readBand sets before reading its components.
        if (band.kind() == BandKind::PageHeader || band.kind() == BandKind::PageFooter)
            fail(obj.path(),
                 QStringLiteral("un subinforme no puede ir en la cabecera ni en el pie de página"));
        c->drillDown = obj.boolean(QStringLiteral("drillDown"), false);
        // A plain sub-report starts expanded and a drill-down one collapsed, unless the template
        // says otherwise.
        c->expanded = obj.boolean(QStringLiteral("expanded"), !c->drillDown);
        // The sub-report's "pipeline", "records", "bands" and "groups" are keys of this same
        // object, which is finished further down. Its bands are limited to this component's width:
        // in a sub-report 120 mm wide, positions start again at 0 and must end by 120.
        c->m_section = readSection(obj, c.get(), w);
        // A sub-report does not inherit the outer pipeline; it has to name its own.
        if (c->m_section->pipeline.isEmpty())
            fail(obj.at(QStringLiteral("pipeline")),
                 QStringLiteral("falta el origen de datos del subinforme"));
        break;
    }
    }
    obj.finish();
    if (!c->m_name.isEmpty())
        m_template->m_components.insert(c->m_name, c.get());
    return c;
}

// Fills in the picture from text in the template or from a file, or just notes the parameter named
// for it. With none of the three the component is left without a picture.
void TemplateReader::readPicture(Obj& obj, Component& c)
{
    const bool hasData = obj.has(QStringLiteral("data"));
    const bool hasFile = obj.has(QStringLiteral("file"));
    const bool hasParameter = obj.has(QStringLiteral("parameter"));
    if (int(hasData) + int(hasFile) + int(hasParameter) > 1)
        fail(obj.path(),
             QStringLiteral(
                 "una imagen toma sus datos de \"data\", de \"file\" o de \"parameter\", no de varios"));
    QByteArray bytes;
    QString where;
    if (hasData) {
        where = obj.at(QStringLiteral("data"));
        const QString text = obj.string(QStringLiteral("data"));
        // With this option a character outside the Base64 alphabet makes the decoding fail instead
        // of being skipped. toLatin1() turns characters it cannot represent into "?", which is
        // outside the alphabet too.
        auto decoded =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            fail(where, QStringLiteral("no es un texto en Base64 válido"));
        bytes = *decoded;
    } else if (hasFile) {
        where = obj.at(QStringLiteral("file"));
        const QString name = obj.string(QStringLiteral("file"));
        // A relative name is resolved from the template's folder and not from the working
        // directory: "logo.bmp" named in "/a/b/x.rtm" is read from "/a/b/logo.bmp".
        const QString path = QFileInfo(name).isAbsolute() ? name : QFileInfo(m_fileName).dir().filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            fail(where, QStringLiteral("no se puede leer la imagen %1").arg(quoted(path)));
        bytes = file.readAll();
    } else if (hasParameter) {
        // Only the name is kept and checked against the declared parameters; there are no bytes to
        // decode, hence the early return.
        c.parameter = obj.string(QStringLiteral("parameter"));
        if (!m_template->m_parameters.contains(c.parameter))
            fail(obj.at(QStringLiteral("parameter")),
                 QStringLiteral("el parámetro %1 no está declarado en \"parameters\"")
                     .arg(quoted(c.parameter)));
        return;
    }
    // An empty "data" text or an empty file is not an error: the component just has no picture.
    if (bytes.isEmpty())
        return;
    QString reason;
    const QImage image = image::readPicture(bytes, &reason);
    if (image.isNull())
        fail(where, QStringLiteral("la imagen no es un JPEG ni un BMP legible (%1)").arg(reason));
    c.picture = image;
    c.pictureBytes = bytes;
}

// A group from any section of the template satisfies a reference, since the table of groups covers
// them all.
void TemplateReader::checkReferences()
{
    for (const Reference& ref : m_calcGroupRefs)
        if (!m_template->m_groups.contains(ref.name))
            fail(ref.path, QStringLiteral("no hay ningún grupo llamado %1").arg(quoted(ref.name)));
}

std::unique_ptr<ReportTemplate> parseTemplate(const QByteArray& json, const QString& fileName)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        // The parser reports a byte offset; people look for a line and a column.
        const QByteArray before = json.left(error.offset);
        // The line is the number of line breaks before the offset, plus one.
        const int line = int(before.count('\n')) + 1;
        // The bytes after the last line break are decoded first, so an accented letter counts once
        // although it takes two bytes in UTF-8. When there is no line break lastIndexOf() gives -1
        // and mid(0) takes everything.
        const int column = int(QString::fromUtf8(before.mid(before.lastIndexOf('\n') + 1)).size()) + 1;
        const QString location = QStringLiteral("línea %1, columna %2").arg(line).arg(column);
        throw TemplateError(QStringLiteral("Plantilla de informe %1 mal formada, en la %2: %3")
                                .arg(quoted(fileName), location, error.errorString()),
                            fileName, location);
    }
    // Valid JSON can also be a list at the top level, which has no properties to read.
    if (!doc.isObject())
        throw TemplateError(
            QStringLiteral("Plantilla de informe %1 mal formada: debe ser un objeto JSON { ... }")
                .arg(quoted(fileName)),
            fileName, QStringLiteral("línea 1, columna 1"));
    return TemplateReader(fileName).read(doc.object());
}

// Checks for existence apart from opening, so that a missing file and an unreadable one get
// different messages. Neither error has a location, as there is no place inside the file to name.
std::unique_ptr<ReportTemplate> readTemplateFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists())
        throw TemplateError(
            QStringLiteral("No se encuentra la plantilla de informe %1.").arg(quoted(fileName)), fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("No se puede leer la plantilla de informe %1: %2")
                                .arg(quoted(fileName), file.errorString()),
                            fileName);
    return parseTemplate(file.readAll(), fileName);
}

// Returns null for a band the template leaves out, so callers must test the result. The section
// keeps ownership.
Band* Section::band(BandKind kind) const
{
    switch (kind) {
    case BandKind::Title:
        return m_title.get();
    case BandKind::PageHeader:
        return m_pageHeader.get();
    case BandKind::ColumnHeader:
        return m_columnHeader.get();
    case BandKind::Detail:
        return m_detail.get();
    case BandKind::Summary:
        return m_summary.get();
    case BandKind::PageFooter:
        return m_pageFooter.get();
    // Each group has its own header and footer, so the section has no single band to give; they
    // are reached through groups().
    case BandKind::GroupHeader:
    case BandKind::GroupFooter:
        break;
    }
    return nullptr;
}

// Gives the same words that readComponent accepts as "type".
QString componentTypeName(ComponentType type)
{
    // Indexed by the enum's value, so the order must match ComponentType: Line is 10 and finds
    // "line". A type added to the enum needs its name at the same position.
    static const char* const names[] = {
        "label",    "dbText",     "memo", "dbMemo", "richText", "dbRichText",     "image",     "dbImage",
        "checkBox", "dbCheckBox", "line", "shape",  "dbCalc",   "systemVariable", "parameter", "subReport"};
    return QLatin1String(names[int(type)]);
}

QString bandKindName(BandKind kind)
{
    // Follows the order of BandKind and not that of the bands in a template: Detail is 5, after
    // the two group bands.
    static const char* const names[] = {"title",       "pageHeader", "columnHeader", "groupHeader",
                                        "groupFooter", "detail",     "summary",      "pageFooter"};
    return QLatin1String(names[int(kind)]);
}

} // namespace velmora::report
