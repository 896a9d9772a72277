#pragma once

#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/SubWindowActivation.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <memory>
#include <vector>

class QMdiArea;
class QMdiSubWindow;

namespace velmora::db {
class Table;
}

namespace velmora::ui {

class Balloon;
class FunctionKeyButton;

// How windows claim the shared tables; the table registry fills it in. Without one, a claim
// opens a closed table and a release does nothing.
class TableClaims
{
public:
    virtual ~TableClaims() = default;
    virtual void claim(db::Table& table, const QString& claimName) = 0;
    virtual void release(db::Table& table, const QString& claimName) = 0;
};

// The window that holds `widget`: the nearest FormBase around it, else its top-level window.
QWidget* formOf(QWidget* widget);

// The base of the program's windows, child windows and modal dialogs alike.
// - It claims tables under its form name and releases them when it closes. Several windows of
//   one kind claim under one name: each one's claim counts, and a table is released under that
//   name only when the last of them gives it back, so closing one never closes the others' data.
// - A window that keeps its own view of shared tables (keepOwnView) gets back, each time it comes
//   to the front after another such window showed its own, the conditions and the row it left.
// - Keys reach it before its controls: the function key of an enabled FunctionKeyButton clicks
//   it; Esc closes the window when no button has that key.
// - Enter moves to the next field and Down opens a closed look-up combo (KeyboardFilter).
// - Closing writes the focused control's typing first; when that fails the window stays.
class FormBase : public QDialog
{
    Q_OBJECT

public:
    // `formName`: the name the window claims its tables under, as a rule its class name
    // without the leading "T".
    explicit FormBase(const QString& formName, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~FormBase() override;

    QString formName() const { return m_formName; }

    // Claims `table` under the form name and remembers it, to be released when the window
    // closes. Throws the registry's errors (a missing or damaged table).
    void claimTable(db::Table& table);
    // Releases a claimed table now.
    void releaseTable(db::Table& table);
    QList<db::Table*> claimedTables() const;

    // Makes what the window shows of `table` (its index, range, filter and current row) its own,
    // though other windows keeping their own view of it share the cursor: each time one of them
    // takes the table (keepOwnView, takeOwnView), the view the cursor holds is kept for the window
    // it belonged to, and given back to it when it takes the table again; when the window that
    // holds the table closes, the window that held it before gets its view back at once. Call it
    // before the window sets its own conditions on the table.
    void keepOwnView(db::Table& table);
    // Puts back this window's view of the tables it keeps its own, when another window showed
    // its own since; done as the window becomes the active one, and by any command first.
    void takeOwnView();
    // Whether the cursor of `table` holds this window's view: it keeps no view of its own of the
    // table, or no other window keeping its own took the table since this one did.
    bool holdsOwnView(const db::Table& table) const;

    static void setTableClaims(TableClaims* claims);
    static TableClaims* tableClaims();

    // The window's balloon hint.
    Balloon* balloon();

    // Makes `handler` the application exception handler (see ApplicationErrors).
    void installExceptionHandler(ExceptionHandler handler);

    // Shows the window as a child window of `area`; closing the window closes its frame, and
    // the window is freed with it.
    QMdiSubWindow* showChild(QMdiArea* area);

    // The key preview: called for every key pressed in the window before its control sees it.
    // Returns true when the key was used. Calls FormKeyDown first.
    bool previewKey(QKeyEvent* event);
    // The enabled, visible button of this window bound to the key of `event`.
    FunctionKeyButton* functionKeyButton(const QKeyEvent* event) const;
    // Whether the window is running its closing steps.
    bool isClosing() const { return m_closing; }

    void done(int result) override;

protected:
    // The window's own key handling, before the function keys and Esc; return true when used.
    virtual bool FormKeyDown(QKeyEvent*) { return false; }
    // Whether the window itself uses `event`, a shortcut of the main window's menu, where the
    // focus is now (a list's own Ctrl+C): the main window's shortcuts otherwise come before the
    // focused control's own use of a key.
    virtual bool FormOwnsShortcut(const QKeyEvent*) const { return false; }
    // Asked before the window closes; false keeps it open.
    virtual bool FormCloseQuery() { return true; }
    // Runs while the window closes, before its remaining claims are released.
    virtual void FormClose() {}

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class KeyboardFilter;
    struct Claim
    {
        QPointer<db::Table> table;
    };
    struct OwnView;
    // The closing steps shared by close() and done(); false when the window stays open.
    bool runClose();
    void releaseAll();
    void releaseClaim(db::Table* table);
    void leaveOwnViews();
    OwnView* ownView(const db::Table* table) const;
    // This window's view becomes the one the table shows; the window that held it keeps its own.
    void holdView(db::Table& table);
    void saveView(db::Table& table);
    void restoreView(db::Table& table);

    QString m_formName;
    QList<Claim> m_claims;
    std::vector<std::unique_ptr<OwnView>> m_ownViews;
    SubWindowActivation m_activation;
    QPointer<Balloon> m_balloon;
    bool m_closing = false;
    bool m_closed = false;
};

// The application's key filter: Enter moves to the next field in single-line edits, check and
// radio boxes, combos and date pickers (not in memos, rich text, buttons or grids, nor in an
// open list), Down opens a closed look-up combo, then the window's key preview runs. The
// shortcut of an enabled action of the main window comes before the focused control's own use
// of the key, unless the window base around the control uses the key itself. It also stops a
// click from acting while a control that could not write its typing takes the focus back.
// Installed once, by the first window.
class KeyboardFilter : public QObject
{
    Q_OBJECT

public:
    static void install();
    static bool installed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardFilter() = default;
};

} // namespace velmora::ui
