#pragma once

#include "platform/db/Dataset.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QKeyEvent;
class QWidget;

namespace velmora::ui {

// The link of a data-aware control to one field of a data source's dataset: it finds the field,
// relays the dataset's notices, and starts the edit of the current row (which takes the row's
// record lock).
class FieldLink : public QObject
{
    Q_OBJECT

public:
    explicit FieldLink(QObject* parent = nullptr);

    db::DataSource* dataSource() const { return m_source; }
    void setDataSource(db::DataSource* source);
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);

    db::Dataset* dataSet() const;
    // The field, or nullptr when there is no open dataset or it has no such field.
    db::Field* field() const;
    bool active() const;
    bool editing() const;
    // Whether typing may change the field: an open dataset, a stored field that is not
    // read-only.
    bool canModify() const;
    // Puts the dataset in edit mode unless it is editing already. Throws the dataset's errors
    // ("Record locked by another user." when another workstation holds the row).
    void edit();

Q_SIGNALS:
    // The row moved, the dataset opened or closed, or this field changed: reload the control.
    void dataChanged();
    // The dataset's state changed (browse, edit, insert, closed).
    void stateChanged();

private:
    void connectSource();

    QPointer<db::DataSource> m_source;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
};

// A control whose typing reaches its field only when the control is left (or a command runs),
// as the classic data-aware edits do.
class PendingEdit
{
public:
    virtual ~PendingEdit() = default;
    virtual bool hasPendingEdit() const = 0;
    // Writes the typing into the field (through the field's set-text rule). Throws.
    virtual void commitEdit() = 0;
    // Gives up the typing and shows the field's value again.
    virtual void revertEdit() = 0;
    virtual QWidget* editWidget() const = 0;

    // The pending edit of `widget` (the control or a part of it); nullptr when it has none.
    static PendingEdit* of(QWidget* widget);

protected:
    static void registerWidget(QWidget* widget, PendingEdit* edit);
};

// Writes the typing of the focused control of `window` into its field, as leaving the control
// would. A failure goes to the application exception handler, the focus stays on the control,
// and the result is false.
bool commitFocusedEdit(QWidget* window);

// After a control failed to write its typing when it lost the focus: a click in its window must
// not act. Returns true (once) when `window` holds such a control.
bool takeFailedCommit(QWidget* window);
// Used by controls: their typing could not be written when they lost the focus.
void noteFailedCommit(QWidget* control);
void clearFailedCommit(QWidget* control);

// Whether the key would change the text of an edit: printable text, deletions, paste, cut,
// undo and redo. `multiLine`: Enter counts too.
bool isEditingKey(const QKeyEvent* event, bool multiLine = false);
// Whether a typed character suits the field's type (digits and signs for numbers).
bool isValidCharForField(const db::Field* field, QChar c);

} // namespace velmora::ui
