#include "platform/ui/FormBase.h"

#include "platform/db/CursorState.h"
#include "platform/db/Table.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/EditBinding.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/MaskEdit.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHash>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <algorithm>

namespace velmora::ui {

namespace {

TableClaims* g_claims = nullptr;

// How many windows hold each table under each claim name.
QMap<std::pair<const db::Table*, QString>, int>& claimCounts()
{
    static QMap<std::pair<const db::Table*, QString>, int> counts;
    return counts;
}

// The windows keeping their own view of each table, the one whose view the cursor holds last.
QHash<const db::Table*, QList<QPointer<FormBase>>>& viewOrder()
{
    static QHash<const db::Table*, QList<QPointer<FormBase>>> order;
    return order;
}

QList<QPointer<FormBase>>& viewOrderOf(const db::Table* table)
{
    QList<QPointer<FormBase>>& order = viewOrder()[table];
    order.removeAll(QPointer<FormBase>());
    return order;
}

// The window base around `widget`, not looking past the widget's own top-level window: a pop-up
// (an open combo list, a calendar) belongs to no window base.
FormBase* nearestForm(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* form = qobject_cast<FormBase*>(w))
            return form;
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

// The in-place editor of a grid or list.
bool isItemEditor(const QWidget* widget)
{
    const QWidget* viewport = widget->parentWidget();
    return viewport && qobject_cast<const QAbstractItemView*>(viewport->parentWidget());
}

// Makes `frame` the active child window of its area, on top of the others, with the focus in
// its window: on the control that had it last, else on its first control that takes the focus.
void bringToFront(QMdiSubWindow* frame)
{
    QMdiArea* area = frame->mdiArea();
    if (!area)
        return;
    area->setActiveSubWindow(frame);
    frame->raise();
    QWidget* form = frame->widget();
    if (!form || form->isAncestorOf(QApplication::focusWidget()))
        return;
    QWidget* control = form->focusWidget();
    for (QWidget* w = form->nextInFocusChain(); !control && w && w != form; w = w->nextInFocusChain())
        if (form->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(form) &&
            w->isEnabled())
            control = w;
    (control ? control : form)->setFocus(Qt::OtherFocusReason);
}

} // namespace

QWidget* formOf(QWidget* widget)
{
    if (!widget)
        return nullptr;
    if (FormBase* form = nearestForm(widget))
        return form;
    return widget->window();
}

// ---- window base ----------------------------------------------------------------------------

FormBase::FormBase(const QString& formName, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_formName(formName)
{
    KeyboardFilter::install();
}

FormBase::~FormBase()
{
    releaseAll();
}

void FormBase::setTableClaims(TableClaims* claims)
{
    g_claims = claims;
}

TableClaims* FormBase::tableClaims()
{
    return g_claims;
}

void FormBase::claimTable(db::Table& table)
{
    if (g_claims)
        g_claims->claim(table, m_formName);
    else if (!table.Active())
        table.Open();
    for (const Claim& claim : m_claims)
        if (claim.table == &table)
            return;
    m_claims.append({&table});
    ++claimCounts()[{&table, m_formName}];
}

void FormBase::releaseTable(db::Table& table)
{
    for (qsizetype i = 0; i < m_claims.size(); ++i)
        if (m_claims.at(i).table == &table) {
            m_claims.removeAt(i);
            releaseClaim(&table);
            return;
        }
    // Not this window's claim: released only when no window holds it under the name.
    if (g_claims && !claimCounts().contains({&table, m_formName}))
        g_claims->release(table, m_formName);
}

void FormBase::releaseClaim(db::Table* table)
{
    const std::pair<const db::Table*, QString> key{table, m_formName};
    auto count = claimCounts().find(key);
    if (count != claimCounts().end() && --*count > 0)
        return; // another window of the same name still uses it
    claimCounts().remove(key);
    if (g_claims)
        g_claims->release(*table, m_formName);
}

QList<db::Table*> FormBase::claimedTables() const
{
    QList<db::Table*> tables;
    for (const Claim& claim : m_claims)
        if (claim.table)
            tables << claim.table.data();
    return tables;
}

void FormBase::releaseAll()
{
    guard([this] { leaveOwnViews(); });
    const QList<Claim> claims = std::exchange(m_claims, {});
    for (const Claim& claim : claims)
        if (claim.table)
            guard([&] { releaseClaim(claim.table.data()); });
}

// ---- views of their own ---------------------------------------------------------------------

struct FormBase::OwnView
{
    QPointer<db::Table> table;
    std::optional<db::CursorView> saved; // while another window holds the table
};

FormBase::OwnView* FormBase::ownView(const db::Table* table) const
{
    for (const auto& view : m_ownViews)
        if (view->table == table)
            return view.get();
    return nullptr;
}

void FormBase::keepOwnView(db::Table& table)
{
    if (ownView(&table))
        return;
    m_ownViews.push_back(std::make_unique<OwnView>());
    m_ownViews.back()->table = &table;
    holdView(table);
}

void FormBase::holdView(db::Table& table)
{
    QList<QPointer<FormBase>>& order = viewOrderOf(&table);
    if (!order.isEmpty() && order.last() != this && table.Active())
        order.last()->saveView(table);
    order.removeAll(this);
    order.append(this);
}

void FormBase::takeOwnView()
{
    if (m_closing || m_closed)
        return;
    // Every view the cursors hold is kept for its window first: putting back one table's view
    // may move another's (the lines follow the header shown).
    QList<db::Table*> taken;
    for (const auto& view : m_ownViews) {
        db::Table* table = view->table;
        if (!table || !table->Active() || table->Editing())
            continue; // a row being edited stays as it is
        const QList<QPointer<FormBase>>& order = viewOrderOf(table);
        if (!order.isEmpty() && order.last() == this)
            continue;
        holdView(*table);
        taken << table;
    }
    for (db::Table* table : std::as_const(taken))
        restoreView(*table);
}

bool FormBase::holdsOwnView(const db::Table& table) const
{
    if (!ownView(&table))
        return true;
    const QList<QPointer<FormBase>>& order = viewOrderOf(&table);
    return order.isEmpty() || order.last() == this;
}

void FormBase::leaveOwnViews()
{
    // The window that held the table before gets its view back.
    QList<std::pair<FormBase*, db::Table*>> given;
    for (const auto& view : std::exchange(m_ownViews, {})) {
        db::Table* table = view->table;
        QList<QPointer<FormBase>>& order = viewOrderOf(table);
        const bool held = !order.isEmpty() && order.last() == this;
        order.removeAll(this);
        if (order.isEmpty()) {
            viewOrder().remove(table);
            continue;
        }
        if (held && table && table->Active() && !table->Editing())
            given << std::pair{order.last().data(), table};
    }
    for (const auto& [window, table] : std::as_const(given))
        window->restoreView(*table);
}

void FormBase::saveView(db::Table& table)
{
    if (OwnView* view = ownView(&table))
        view->saved = db::CursorView::of(table, db::CursorView::WithRow);
}

void FormBase::restoreView(db::Table& table)
{
    OwnView* view = ownView(&table);
    if (!view || !view->saved)
        return;
    const db::CursorView saved = *std::exchange(view->saved, std::nullopt);
    saved.restore(table);
}

bool FormBase::event(QEvent* event)
{
    // Only a window keeping views of its own (kept from its constructor on) follows activation.
    if (!m_ownViews.empty())
        m_activation.onActivated(*this, *event, [this] { guard([this] { takeOwnView(); }); });
    return QDialog::event(event);
}

Balloon* FormBase::balloon()
{
    if (!m_balloon)
        m_balloon = Balloon::of(this);
    return m_balloon;
}

void FormBase::installExceptionHandler(ExceptionHandler handler)
{
    ApplicationErrors::installHandler(this, std::move(handler));
}

QMdiSubWindow* FormBase::showChild(QMdiArea* area)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A window that set its own size keeps it inside the frame, as far as the area allows.
    const QSize pedido = testAttribute(Qt::WA_Resized) ? size() : QSize();
    QMdiSubWindow* frame = area->addSubWindow(this);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowTitle(windowTitle());
    m_closed = false;
    frame->show();
    if (pedido.isValid()) {
        const QSize bordes = frame->size() - size();
        const QSize tamano = (pedido + bordes).boundedTo(area->viewport()->size());
        frame->resize(tamano.expandedTo(frame->minimumSizeHint()));
        // Placed where the whole window shows.
        const QPoint esquina(std::max(0, std::min(frame->x(), area->viewport()->width() - frame->width())),
                             std::max(0, std::min(frame->y(), area->viewport()->height() - frame->height())));
        frame->move(esquina);
    }
    // Whatever the other windows' state (one maximised, another active), the new window comes to
    // the front with the focus.
    bringToFront(frame);
    return frame;
}

FunctionKeyButton* FormBase::functionKeyButton(const QKeyEvent* event) const
{
    for (FunctionKeyButton* button : findChildren<FunctionKeyButton*>())
        if (button->matches(event) && button->isEnabled() && button->isVisibleTo(this) &&
            nearestForm(button) == this)
            return button;
    return nullptr;
}

bool FormBase::previewKey(QKeyEvent* event)
{
    if (FormKeyDown(event))
        return true;
    QWidget* focus = QApplication::focusWidget();
    if (event->key() == Qt::Key_Escape && focus) {
        // Esc first gives up the changes of a masked edit, or closes a grid's in-place editor.
        if (auto* masked = qobject_cast<MaskEdit*>(focus);
            masked && masked->isMasked() && masked->isModified())
            return false;
        if (isItemEditor(focus))
            return false;
    }
    if (FunctionKeyButton* button = functionKeyButton(event)) {
        button->activateByKey();
        return true;
    }
    // A key that belongs to a disabled button does nothing.
    for (FunctionKeyButton* button : findChildren<FunctionKeyButton*>())
        if (button->matches(event) && nearestForm(button) == this)
            return true;
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return true;
    }
    return false;
}

bool FormBase::runClose()
{
    if (m_closing)
        return false;
    m_closing = true;
    bool closes = commitFocusedEdit(this);
    if (closes) {
        // A question that fails (its error is reported) keeps the window open, as a "no" does.
        bool agreed = false;
        closes = guard([&] { agreed = FormCloseQuery(); }) && agreed;
    }
    if (closes)
        closes = guard([this] { FormClose(); });
    if (closes) {
        releaseAll();
        if (m_balloon)
            m_balloon->hideBalloon();
        m_closed = true;
    }
    m_closing = false;
    return closes;
}

void FormBase::done(int result)
{
    if (!m_closed && !runClose())
        return;
    QDialog::done(result);
}

void FormBase::closeEvent(QCloseEvent* event)
{
    if (!m_closed && !runClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
    if (!event->isAccepted())
        return;
    // A child window takes its frame with it.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
}

void FormBase::showEvent(QShowEvent* event)
{
    m_closed = false; // shown again: the next close runs the closing steps again
    QDialog::showEvent(event);
}

void FormBase::keyPressEvent(QKeyEvent* event)
{
    // Enter is not the default button's key here, and Esc was the window's already.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        QWidget::keyPressEvent(event);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// ---- keyboard filter ------------------------------------------------------------------------

namespace {

KeyboardFilter* g_filter = nullptr;
// A key event travels up the parents of its receiver; it is looked at once.
const QEvent* g_lastEvent = nullptr;
QPointer<QObject> g_lastReceiver;

// Whether `key` is the shortcut of an enabled action of the window around `widget` (the main
// window's menu, whose shortcuts work wherever the focus is in it).
bool isWindowShortcut(QWidget* widget, const QKeyEvent* key)
{
    const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    const QList<QAction*> actions = widget->window()->actions();
    return std::any_of(actions.begin(), actions.end(), [&](const QAction* action) {
        return action->isEnabled() && action->shortcutContext() == Qt::WindowShortcut &&
               action->shortcuts().contains(pressed);
    });
}

bool movesOnEnter(QWidget* widget)
{
    // Qt's own file and input dialogs keep Enter as their default button's key: Enter saves or
    // opens the file typed there.
    if (qobject_cast<QFileDialog*>(widget->window()) || qobject_cast<QInputDialog*>(widget->window()))
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->view() == nullptr || !combo->view()->isVisible();
    if (qobject_cast<QLineEdit*>(widget))
        return !isItemEditor(widget);
    return qobject_cast<QRadioButton*>(widget) || qobject_cast<QCheckBox*>(widget) ||
           qobject_cast<QAbstractSpinBox*>(widget);
}

} // namespace

void KeyboardFilter::install()
{
    if (g_filter || !qApp)
        return;
    g_filter = new KeyboardFilter;
    g_filter->setParent(qApp);
    qApp->installEventFilter(g_filter);
}

bool KeyboardFilter::installed()
{
    return g_filter != nullptr;
}

bool KeyboardFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && takeFailedCommit(widget->window());
    }
    case QEvent::ShortcutOverride: {
        // The control is asked whether it takes the key over from the shortcuts: a shortcut of
        // the main window runs instead, unless the window uses the key itself.
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (!widget || !isWindowShortcut(widget, key))
            return false;
        FormBase* form = nearestForm(widget);
        key->setAccepted(form && form->FormOwnsShortcut(key));
        return true;
    }
    case QEvent::KeyPress:
        break;
    case QEvent::KeyRelease:
        // The press has finished its way up the parents: the next press may be a new event
        // at the same address.
        g_lastEvent = nullptr;
        return false;
    default:
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    if (event == g_lastEvent && g_lastReceiver && widget != g_lastReceiver &&
        widget->isAncestorOf(qobject_cast<QWidget*>(g_lastReceiver.data())))
        return false; // the same key on its way up the parents
    g_lastEvent = event;
    g_lastReceiver = watched;

    auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && movesOnEnter(widget)) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(widget, &tab);
        return true;
    }
    if (plain && key->key() == Qt::Key_Down) {
        if (auto* combo = qobject_cast<DBLookupComboBox*>(widget)) {
            combo->showPopup();
            return true;
        }
    }
    if (FormBase* form = nearestForm(widget))
        return form->previewKey(key);
    return false;
}

} // namespace velmora::ui
