#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace velmora::report {

class Section;

// A loaded report template: page settings, bands, components, groups and sub-reports, read
// from a ".rtm" file. Windows reach its bands, components and groups by name and change them
// before printing (captions, visibility, display formats, pictures, drill-down expansion);
// the changes last until the template is loaded again. Sizes and positions are millimetres.

struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double size = 10.0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;

    bool operator==(const FontSpec& other) const = default;
};

enum class BandKind {
    Title,
    PageHeader,
    ColumnHeader,
    GroupHeader,
    GroupFooter,
    Detail,
    Summary,
    PageFooter
};

enum class ComponentType {
    Label,
    DBText,
    Memo,
    DBMemo,
    RichText,
    DBRichText,
    Image,
    DBImage,
    CheckBox,
    DBCheckBox,
    Line,
    Shape,
    DBCalc,
    SystemVariable,
    Parameter,
    SubReport,
};

enum class CalcKind { Sum, Count, Average };
enum class ResetScope { Report, Group }; // a total restarts with its (sub-)report or its group
enum class SystemVariableKind { PageNumber, PageCount, PageNofM, PrintDate, PrintTime, PrintDateTime };
enum class LinePosition { Top, Bottom, Left, Right };
enum class ShapeKind { Rectangle, RoundRect, Ellipse };
enum class CheckStyle { Check, Cross };

using Handler = std::function<void()>;

class Component
{
public:
    ComponentType type() const { return m_type; }
    const QString& name() const { return m_name; }
    // Where the component sits in its file, e.g. "bands.detail.components[2]".
    const QString& path() const { return m_path; }

    // What windows change before or while printing.
    void setCaption(const QString& text) { caption = text; }
    void setLines(const QStringList& lines) { caption = lines.join(QLatin1Char('\n')); }
    void setVisible(bool on) { visible = on; }
    void setDisplayFormat(const QString& format) { displayFormat = format; }
    void setChecked(bool on) { checked = on; }
    void setPicture(const QImage& image);
    void setPicture(const QByteArray& jpegOrBmp); // throws ReportError when unreadable
    void loadPicture(const QString& fileName);    // throws ReportError when missing or unreadable
    void clearPicture();
    void setExpanded(bool on) { expanded = on; } // drill-down sub-reports
    Section* subReport() const { return m_section.get(); }

    Handler BeforePrint; // runs once each time its band prints, before the component is laid out

    // Properties as the template gives them; public so code can adjust any of them.
    QRectF rect; // x, y, width, height in millimetres, relative to the band
    bool visible = true;
    QString beforePrint; // name of a handler registered on the report
    FontSpec font;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wordWrap = false;
    bool stretch = false; // grows its band to show all of its text
    QString caption;      // label text, memo text, rich text (HTML), variable format
    QString pipeline;
    QString field;
    QString displayFormat;
    QString parameter;

    // Pictures: the template's own picture, or one set by code.
    QImage picture;
    QByteArray pictureBytes; // the stored bytes the picture came from (kept for the page list)
    bool keepAspect = true;
    bool center = false;

    bool checked = false;
    QString trueValue; // a text field's value that ticks a data check box
    CheckStyle checkStyle = CheckStyle::Check;

    LinePosition linePosition = LinePosition::Top;
    double penWidth = 0.75; // points
    QColor penColor = Qt::black;
    Qt::PenStyle penStyle = Qt::SolidLine;
    ShapeKind shape = ShapeKind::Rectangle;
    QColor brushColor; // invalid: not filled
    double cornerRadius = 2.0;

    CalcKind calc = CalcKind::Sum;
    ResetScope reset = ResetScope::Report;
    QString resetGroup;

    SystemVariableKind variable = SystemVariableKind::PageNofM;

    bool drillDown = false;
    bool expanded = false;

private:
    friend class TemplateReader;
    ComponentType m_type = ComponentType::Label;
    QString m_name;
    QString m_path;
    std::unique_ptr<Section> m_section;
};

class Band
{
public:
    BandKind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    const QString& path() const { return m_path; }
    void setVisible(bool on) { visible = on; }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    Handler BeforePrint; // runs once each time the band is about to print; may hide it

    double height = 0; // millimetres; grows with stretching components
    bool visible = true;
    QString beforePrint; // name of a handler registered on the report

private:
    friend class TemplateReader;
    BandKind m_kind = BandKind::Detail;
    QString m_name;
    QString m_path;
    std::vector<std::unique_ptr<Component>> m_components;
};

// Rows grouped on a field: a header before each run of equal values, a footer after it.
class Group
{
public:
    const QString& name() const { return m_name; }
    const QString& path() const { return m_path; }
    Band* header() const { return m_header.get(); }
    Band* footer() const { return m_footer.get(); }

    QString pipeline;
    QString field;
    bool newPage = false; // each group after the first starts a new page

private:
    friend class TemplateReader;
    QString m_name;
    QString m_path;
    std::unique_ptr<Band> m_header;
    std::unique_ptr<Band> m_footer;
};

// The report itself or one of its sub-reports: a data pipeline walked row by row, bands and
// groups. Sub-reports have no page header or footer.
class Section
{
public:
    const QString& path() const { return m_path; }
    Component* owner() const { return m_owner; } // the sub-report component; null for the report
    Band* band(BandKind kind) const;
    const std::vector<std::unique_ptr<Group>>& groups() const { return m_groups; }

    QString pipeline;               // empty: the detail band prints once
    bool currentRecordOnly = false; // print the pipeline's current row only, without moving

private:
    friend class TemplateReader;
    QString m_path;
    Component* m_owner = nullptr;
    std::unique_ptr<Band> m_title, m_pageHeader, m_columnHeader, m_detail, m_summary, m_pageFooter;
    std::vector<std::unique_ptr<Group>> m_groups;
};

struct PageSetup
{
    QString sizeName = QStringLiteral("A4"); // A4, A5, A3, Letter, Legal, or Custom
    bool landscape = false;
    double width = 210.0; // millimetres, after orientation
    double height = 297.0;
    double marginLeft = 10.0;
    double marginTop = 10.0;
    double marginRight = 10.0;
    double marginBottom = 10.0;
};

class ReportTemplate
{
public:
    const QString& fileName() const { return m_fileName; }
    const PageSetup& page() const { return m_page; }
    Section& root() { return *m_root; }
    const Section& root() const { return *m_root; }
    // Declared parameters and their defaults.
    const QVariantHash& parameterDefaults() const { return m_parameters; }

    Component* component(const QString& name) const { return m_components.value(name); }
    Band* band(const QString& name) const { return m_bands.value(name); }
    Group* group(const QString& name) const { return m_groups.value(name); }
    const QHash<QString, Component*>& components() const { return m_components; }
    const QHash<QString, Band*>& bands() const { return m_bands; }

    QString documentName;

private:
    friend class TemplateReader;
    QString m_fileName;
    PageSetup m_page;
    std::unique_ptr<Section> m_root;
    QVariantHash m_parameters;
    QHash<QString, Component*> m_components;
    QHash<QString, Band*> m_bands;
    QHash<QString, Group*> m_groups;
};

// Reads and checks a template file. Throws TemplateError naming the file (missing,
// unreadable), the line and column (malformed JSON) or the path inside it (invalid content).
std::unique_ptr<ReportTemplate> readTemplateFile(const QString& fileName);
// The same from bytes already read; `fileName` names them in errors and resolves picture files.
std::unique_ptr<ReportTemplate> parseTemplate(const QByteArray& json, const QString& fileName);

QString componentTypeName(ComponentType type);
QString bandKindName(BandKind kind);

} // namespace velmora::report
