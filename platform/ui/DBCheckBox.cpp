/*
 * Ties a check box and a group of radio buttons to a database field, with the field deciding what
 * is marked. Each control has a FieldLink whose dataChanged signal runs load(), which turns the
 * field's value into marks. A click goes the other way: it puts the link into edit mode, writes
 * the field under guard() and then takes the marks from the field again. If the write throws, the
 * marks go back to what the field holds.
 */
#include "platform/ui/DBCheckBox.h"

#include "platform/ui/ApplicationErrors.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace velmora::ui {

// ---- check box ------------------------------------------------------------------------------

DBCheckBox::DBCheckBox(QWidget* parent) : QCheckBox(parent), m_link(this)
{
    connect(&m_link, &FieldLink::dataChanged, this, &DBCheckBox::load);
}

DBCheckBox::DBCheckBox(const QString& caption, db::DataSource* source, const QString& fieldName,
                       QWidget* parent)
    : DBCheckBox(parent)
{
    setText(caption);
    setDataField(fieldName);
    setDataSource(source);
}

void DBCheckBox::setDataSource(db::DataSource* source)
{
    m_link.setDataSource(source);
}

void DBCheckBox::setDataField(const QString& fieldName)
{
    m_link.setFieldName(fieldName);
}

db::Field* DBCheckBox::Field() const
{
    return m_link.field();
}

void DBCheckBox::setValues(const QString& checked, const QString& unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
    // The same field value can mean another mark under the new texts.
    load();
}

bool DBCheckBox::fieldChecked(const db::Field& field) const
{
    if (field.DataType() == db::FieldType::Boolean)
        return field.AsBoolean();
    // Any text other than m_checked counts as unchecked, not just m_unchecked; case does not
    // matter.
    return field.AsString().compare(m_checked, Qt::CaseInsensitive) == 0;
}

void DBCheckBox::load()
{
    const db::Field* field = m_link.field();
    // Without a field the box is unchecked.
    const bool checked = field && fieldChecked(*field);
    if (checked == isChecked())
        return;
    m_loading = true;
    setChecked(checked);
    m_loading = false;
    Q_EMIT changed();
}

// Qt calls this on a click to move the mark. Returning without the base call leaves the mark
// alone, which is how a read-only or unbound box ignores clicks.
void DBCheckBox::nextCheckState()
{
    if (m_loading) {
        QCheckBox::nextCheckState();
        return;
    }
    db::Field* field = m_link.field();
    if (m_readOnly || !m_link.canModify() || !field)
        return;
    // Noted before edit(), because a dataChanged during the write can run load() and move the
    // mark.
    const bool wasChecked = isChecked();
    const bool written = guard([&] {
        m_link.edit();
        if (field->DataType() == db::FieldType::Boolean)
            field->setAsBoolean(!wasChecked);
        else
            field->setAsString(wasChecked ? m_unchecked : m_checked);
    });
    if (!written) {
        load();
        return;
    }
    m_loading = true;
    // The mark comes from the field and not from !wasChecked, so the box shows what was really
    // stored.
    setChecked(fieldChecked(*field));
    m_loading = false;
    Q_EMIT changed();
}

// ---- radio group ----------------------------------------------------------------------------

DBRadioGroup::DBRadioGroup(QWidget* parent)
    : QGroupBox(parent), m_link(this), m_group(new QButtonGroup(this)), m_layout(new QGridLayout(this))
{
    m_group->setExclusive(false); // the field decides which button is on, never a click alone
    connect(m_group, &QButtonGroup::idClicked, this, &DBRadioGroup::clicked);
    connect(&m_link, &FieldLink::dataChanged, this, &DBRadioGroup::load);
}

DBRadioGroup::DBRadioGroup(const QString& caption, db::DataSource* source, const QString& fieldName,
                           QWidget* parent)
    : DBRadioGroup(parent)
{
    setTitle(caption);
    setDataField(fieldName);
    setDataSource(source);
}

void DBRadioGroup::setDataSource(db::DataSource* source)
{
    m_link.setDataSource(source);
}

void DBRadioGroup::setDataField(const QString& fieldName)
{
    m_link.setFieldName(fieldName);
}

db::Field* DBRadioGroup::Field() const
{
    return m_link.field();
}

void DBRadioGroup::setItems(const QStringList& captions, const QStringList& values)
{
    // buttons() returns a copy of the list, so removing from the group inside the loop is fine.
    for (QAbstractButton* button : m_group->buttons()) {
        m_group->removeButton(button);
        delete button;
    }
    m_captions = captions;
    m_values = values;
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions.at(i), this);
        // Radio buttons with the same parent switch each other off by default and refuse to be all
        // off, but check(-1) needs exactly that when no item fits the field.
        button->setAutoExclusive(false);
        m_group->addButton(button, i);
    }
    layOut();
    // The old index belongs to the old items; with -1, load() emits changed() if one of the new
    // items matches.
    m_index = -1;
    load();
}

void DBRadioGroup::setColumns(int columns)
{
    m_columns = std::max(1, columns);
    layOut();
}

void DBRadioGroup::layOut()
{
    // This deletes only the layout's items; the buttons themselves stay alive and are placed again
    // below.
    while (QLayoutItem* item = m_layout->takeAt(0))
        delete item;
    const QList<QAbstractButton*> buttons = m_group->buttons();
    // Buttons fill column by column. Five buttons in two columns make (5 + 1) / 2 = 3 rows: 0 to 2
    // go in the first column, 3 and 4 in the second.
    const int rows = int((buttons.size() + m_columns - 1) / m_columns);
    for (int i = 0; i < buttons.size(); ++i)
        m_layout->addWidget(buttons.at(i), rows ? i % rows : 0, rows ? i / rows : 0);
}

int DBRadioGroup::itemIndex() const
{
    return m_index;
}

QRadioButton* DBRadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton*>(m_group->button(index));
}

QString DBRadioGroup::valueOf(int index) const
{
    // An item without a value of its own stands for its caption, so `values` may be shorter than
    // `captions`. The index must not be negative.
    return index < m_values.size() ? m_values.at(index) : m_captions.value(index);
}

void DBRadioGroup::check(int index)
{
    // setChecked() does not raise idClicked, so this cannot lead back into clicked(). Index -1
    // matches no button and clears them all.
    for (QAbstractButton* button : m_group->buttons())
        button->setChecked(m_group->id(button) == index);
    m_index = index;
}

void DBRadioGroup::load()
{
    const db::Field* field = m_link.field();
    int index = -1;
    if (field) {
        const QString text = field->Text();
        // The first item that matches wins when two have the same value; with no match the index
        // stays -1.
        for (int i = 0; i < m_captions.size(); ++i)
            if (valueOf(i).compare(text, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
    }
    const bool differs = index != m_index;
    // Done even when the index is unchanged, since a click may have moved the marks in the
    // meantime.
    check(index);
    if (differs)
        Q_EMIT changed();
}

void DBRadioGroup::clicked(int index)
{
    db::Field* field = m_link.field();
    // Qt has already toggled the button when this runs. As the group is not exclusive, a click on
    // the marked button has turned it off, and check() turns it on again.
    if (index == m_index) {
        check(index);
        return;
    }
    if (m_readOnly || !m_link.canModify() || !field) {
        // The click is refused, so the mark it set is moved back to the current item.
        check(m_index);
        return;
    }
    const bool written = guard([&] {
        m_link.edit();
        field->setText(valueOf(index));
    });
    if (!written) {
        load();
        check(m_index);
        return;
    }
    // If the write already ran load() through dataChanged, m_index is up to date and changed() is
    // not emitted a second time.
    load();
}

} // namespace velmora::ui
