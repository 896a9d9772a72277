#pragma once

#include "platform/ui/EntrySelection.h"
#include "platform/ui/TextBinding.h"

#include <QLabel>
#include <QLineEdit>

namespace velmora::ui {

class DBEditBinding;

// A single-line edit of one field. It shows the field's edit text while focused and its display
// text otherwise; the first keystroke starts the edit of the row and takes its lock (a locked
// row drops the keystroke and reports the error); the typing goes into the field through the
// field's set-text rule when the edit is left; changed() fires on typing and whenever the row
// changes. On a number field it is an amount edit: entering it selects all of its text
// (EntrySelection), so that what is typed replaces the number shown.
class DBEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DBEdit(QWidget* parent = nullptr);
    DBEdit(db::DataSource* source, const QString& fieldName, QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& fieldName);
    QString dataField() const;
    db::Field* Field() const;

    void setReadOnly(bool on);
    bool isReadOnly() const;

Q_SIGNALS:
    void changed();
    void entered();
    void exited();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DBEditBinding* m_binding;
    EntrySelection m_entry;
};

// The display text of one field, read-only.
class DBText : public QLabel
{
    Q_OBJECT

public:
    explicit DBText(QWidget* parent = nullptr);
    DBText(db::DataSource* source, const QString& fieldName, QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    void setDataField(const QString& fieldName);
    db::Field* Field() const;

private:
    void load();

    FieldLink m_link;
};

} // namespace velmora::ui
