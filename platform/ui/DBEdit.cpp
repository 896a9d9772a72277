/*
 * Ties a line edit and a label to a field of a data source. The edit leaves loading and writing to
 * its binding, whose link holds the source and the field name, and shares its focus and mouse
 * events with a selection helper. What the binding reports as changed goes out as the edit's own
 * signal and then to that helper. The label has a link alone and reloads its text when the link
 * reports new data.
 */
#include "platform/ui/DBEdit.h"

namespace velmora::ui {

// Lines of text fields are as long as the field; numbers sit on the right.
class DBEditBinding : public LineEditBinding
{
public:
    explicit DBEditBinding(QLineEdit* edit) : LineEditBinding(edit)
    {
        connect(&link(), &FieldLink::stateChanged, this, [this] { adjustToField(); });
    }

    void adjustToField()
    {
        const db::Field* field = this->field();
        // Setting the length again would reset the text, and with it the selection.
        const bool text = field && field->DataType() == db::FieldType::String && field->Size() > 0;
        // A String field of size 30 caps the typing at 30 characters. A number, a field without a
        // size or no field gets 32767, QLineEdit's default, which also lifts the cap left by an
        // earlier field.
        const int length = text ? field->Size() : 32767;
        if (m_edit->maxLength() != length)
            m_edit->setMaxLength(length);
        const bool numeric = field && db::isNumericType(field->DataType());
        const Qt::Alignment alignment = (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        if (m_edit->alignment() != alignment)
            m_edit->setAlignment(alignment);
    }
};

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent), m_binding(new DBEditBinding(this)),
      m_entry(
          this,
          [this] {
              // Asked at the time of the call, so the answer follows a later change of field.
              // m_binding is declared before m_entry and is therefore set first.
              const db::Field* field = m_binding->field();
              return field && db::isNumericType(field->DataType());
          },
          [this] { return m_binding->hasPendingEdit(); })
{
    // Qt runs these two in the order they are connected: listeners of changed() are served before
    // the selection helper.
    connect(m_binding, &TextBinding::changed, this, &DBEdit::changed);
    // Another row, or the field's value read back, is a number to type over again.
    connect(m_binding, &TextBinding::changed, this, [this] { m_entry.shown(); });
}

DBEdit::DBEdit(db::DataSource* source, const QString& fieldName, QWidget* parent) : DBEdit(parent)
{
    setDataField(fieldName);
    setDataSource(source);
}

void DBEdit::setDataSource(db::DataSource* source)
{
    m_binding->link().setDataSource(source);
}

db::DataSource* DBEdit::dataSource() const
{
    return m_binding->link().dataSource();
}

void DBEdit::setDataField(const QString& fieldName)
{
    m_binding->link().setFieldName(fieldName);
}

QString DBEdit::dataField() const
{
    return m_binding->link().fieldName();
}

db::Field* DBEdit::Field() const
{
    return m_binding->field();
}

void DBEdit::setReadOnly(bool on)
{
    m_binding->setReadOnly(on);
}

bool DBEdit::isReadOnly() const
{
    return m_binding->isReadOnly();
}

void DBEdit::focusInEvent(QFocusEvent* event)
{
    // The base goes first, so that its own focus handling cannot undo a selection the helper
    // makes; listeners of entered() find both done.
    QLineEdit::focusInEvent(event);
    m_entry.focusIn(event);
    Q_EMIT entered();
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    m_entry.focusOut();
    QLineEdit::focusOutEvent(event);
    Q_EMIT exited();
}

void DBEdit::mousePressEvent(QMouseEvent* event)
{
    // A true result means the helper has used up the press, and the base must not see it: it would
    // place the cursor and drop the selection.
    if (!m_entry.mousePress(event))
        QLineEdit::mousePressEvent(event);
}

void DBEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_entry.mouseMove(event))
        QLineEdit::mouseMoveEvent(event);
}

void DBEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // Unlike press and move, the release reaches the base in every case.
    m_entry.mouseRelease(event);
    QLineEdit::mouseReleaseEvent(event);
}

// ---- data text ------------------------------------------------------------------------------

DBText::DBText(QWidget* parent) : QLabel(parent), m_link(this)
{
    connect(&m_link, &FieldLink::dataChanged, this, &DBText::load);
}

DBText::DBText(db::DataSource* source, const QString& fieldName, QWidget* parent) : DBText(parent)
{
    setDataField(fieldName);
    setDataSource(source);
}

void DBText::setDataSource(db::DataSource* source)
{
    m_link.setDataSource(source);
}

void DBText::setDataField(const QString& fieldName)
{
    m_link.setFieldName(fieldName);
}

db::Field* DBText::Field() const
{
    return m_link.field();
}

void DBText::load()
{
    const db::Field* field = m_link.field();
    // Without a field the label is emptied, so no text of an earlier row or field stays behind.
    setText(field ? field->DisplayText() : QString());
}

} // namespace velmora::ui
