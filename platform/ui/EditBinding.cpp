/*
 * Connects controls to dataset fields and sees that held-back typing is written before a command
 * goes on. FieldLink looks its field up afresh on each call and turns the data source's signals
 * into its own two. A control that delays its writing registers a PendingEdit as a property of its
 * widget, where commitFocusedEdit finds it from the focused part. A write that fails on leaving is
 * remembered by noteFailedCommit until takeFailedCommit uses it up or clearFailedCommit drops it.
 */
#include "platform/ui/EditBinding.h"

#include "platform/ui/ApplicationErrors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace velmora::ui {

namespace {

const char* const kPendingEditProperty = "velmoraPendingEdit";
// One slot for the whole program: a later failure replaces an earlier one, and the QPointer
// empties itself if the control is destroyed.
QPointer<QWidget> g_failedControl;

} // namespace

// ---- field link -----------------------------------------------------------------------------

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

void FieldLink::setDataSource(db::DataSource* source)
{
    m_source = source;
    connectSource();
    Q_EMIT stateChanged();
    Q_EMIT dataChanged();
}

void FieldLink::setFieldName(const QString& name)
{
    m_fieldName = name;
    Q_EMIT stateChanged();
    Q_EMIT dataChanged();
}

void FieldLink::connectSource()
{
    // Without this, a source that was replaced would go on driving this link.
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    if (!m_source)
        return;
    m_connections << connect(m_source, &db::DataSource::recordChanged, this, &FieldLink::dataChanged);
    m_connections << connect(m_source, &db::DataSource::stateChanged, this, &FieldLink::stateChanged);
    m_connections << connect(m_source, &db::DataSource::fieldChanged, this, [this](db::Field* changed) {
        const db::Field* own = field();
        // Look-up and calculated fields follow the stored fields they are made from.
        if (own && (changed == own || own->kind() != db::Field::Kind::Data))
            Q_EMIT dataChanged();
    });
    // QPointers are cleared before destroyed() is emitted, so listeners that ask for field() here
    // already get nullptr.
    m_connections << connect(m_source, &QObject::destroyed, this, [this] {
        Q_EMIT stateChanged();
        Q_EMIT dataChanged();
    });
}

db::Dataset* FieldLink::dataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

db::Field* FieldLink::field() const
{
    db::Dataset* dataSet = this->dataSet();
    if (!dataSet || !dataSet->Active() || m_fieldName.isEmpty())
        return nullptr;
    return dataSet->FindField(m_fieldName);
}

bool FieldLink::active() const
{
    const db::Dataset* dataSet = this->dataSet();
    return dataSet && dataSet->Active();
}

bool FieldLink::editing() const
{
    const db::Dataset* dataSet = this->dataSet();
    return dataSet &&
           (dataSet->State() == db::DataSetState::Edit || dataSet->State() == db::DataSetState::Insert);
}

bool FieldLink::canModify() const
{
    const db::Field* field = this->field();
    // A non-null field implies a live m_source, so the last test needs no null check of its own.
    return field && !field->ReadOnly && field->kind() == db::Field::Kind::Data && m_source->Enabled();
}

void FieldLink::edit()
{
    db::Dataset* dataSet = this->dataSet();
    if (!dataSet)
        throw db::EDatabaseError(QStringLiteral("Missing data source"));
    // Insert counts as editing too, so Edit() is not called on a row being added.
    if (!editing())
        dataSet->Edit();
}

// ---- pending edits --------------------------------------------------------------------------

PendingEdit* PendingEdit::of(QWidget* widget)
{
    // The control itself, or the control a part belongs to (a date edit's line edit).
    for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QVariant value = w->property(kPendingEditProperty);
        // The nearest registered widget wins, even one registered with nullptr: its variant is
        // valid and ends the search.
        if (value.isValid())
            return static_cast<PendingEdit*>(value.value<void*>());
    }
    return nullptr;
}

void PendingEdit::registerWidget(QWidget* widget, PendingEdit* edit)
{
    // Stored as void* from exactly PendingEdit*, the type of() casts back to; a pointer to the
    // control's own class could differ under multiple inheritance.
    widget->setProperty(kPendingEditProperty, QVariant::fromValue(static_cast<void*>(edit)));
}

bool commitFocusedEdit(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    // A null window accepts the focus in any window.
    if (!focus || (window && focus->window() != window->window()))
        return true;
    PendingEdit* edit = PendingEdit::of(focus);
    if (!edit || !edit->hasPendingEdit())
        return true;
    try {
        edit->commitEdit();
        return true;
    } catch (...) {
        ApplicationErrors::handleCurrent();
        if (QWidget* control = edit->editWidget())
            control->setFocus(Qt::OtherFocusReason);
        // FormBase::runClose stops on this, before FormCloseQuery is asked.
        return false;
    }
}

// The timer has the control as its context, so it does not fire for a control deleted meanwhile.
void noteFailedCommit(QWidget* control)
{
    g_failedControl = control;
    // The control takes the focus back once the event that moved it away is done.
    QTimer::singleShot(0, control, [control] { control->setFocus(Qt::OtherFocusReason); });
}

void clearFailedCommit(QWidget* control)
{
    // Another control's record stays.
    if (g_failedControl == control)
        g_failedControl = nullptr;
}

bool takeFailedCommit(QWidget* window)
{
    // A press in another window leaves the record for the window it belongs to.
    if (!g_failedControl || !window || g_failedControl->window() != window->window())
        return false;
    g_failedControl = nullptr;
    return true;
}

bool isEditingKey(const QKeyEvent* event, bool multiLine)
{
    // Tested before the modifiers, which would turn down Ctrl+V.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
        event->matches(QKeySequence::DeleteEndOfWord) || event->matches(QKeySequence::DeleteStartOfWord) ||
        event->matches(QKeySequence::DeleteEndOfLine) || event->matches(QKeySequence::DeleteCompleteLine))
        return true;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return multiLine;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return false;
    default:
        break;
    }
    // Shift is not listed: Shift+A gives "A" and counts, Ctrl+A does not.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

bool isValidCharForField(const db::Field* field, QChar c)
{
    if (!field)
        return true;
    switch (field->DataType()) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::AutoInc:
        // Position is not checked: "4-" passes character by character.
        return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
    case db::FieldType::Float:
    case db::FieldType::Currency:
        // Lets "1.5e-3" through, but no comma.
        return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
               c == QLatin1Char('e') || c == QLatin1Char('E');
    default:
        return true;
    }
}

} // namespace velmora::ui
