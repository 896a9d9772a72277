/*
 * Holds the process-wide switch that makes commands explain themselves, and keeps each control's
 * description on the control as a dynamic property. A handler calls intercept first and acts only
 * when it returns false. Switching the mode emits changed but sets no cursors; applyHelpCursors
 * has to be called for each window.
 */
#include "platform/ui/InformationMode.h"

#include "platform/ui/Balloon.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"

#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QVariant>

namespace velmora::ui {

namespace {
const char* const kDescriptionProperty = "velmoraDescription";
}

InformationMode& InformationMode::instance()
{
    static InformationMode mode;
    return mode;
}

bool InformationMode::isOn()
{
    return instance().m_on;
}

void InformationMode::setOn(bool on)
{
    InformationMode& mode = instance();
    // Setting the same state again emits nothing. On a real change the value is stored before the
    // signal, so a listener that calls isOn gets the new state.
    if (mode.m_on == on)
        return;
    mode.m_on = on;
    Q_EMIT mode.changed(on);
}

void InformationMode::toggle()
{
    setOn(!isOn());
}

bool InformationMode::intercept(QWidget* control, const QString& text)
{
    Balloon* balloon = Balloon::of(control);
    if (balloon && balloon->isShowing())
        balloon->hideBalloon();
    if (!isOn())
        return false;
    if (balloon)
        balloon->showAt(control, text);
    // True even when no balloon was found: while the mode is on the command must not run, whether
    // or not its text could be shown.
    return true;
}

bool InformationMode::intercept(QWidget* control)
{
    return intercept(control, description(control));
}

void InformationMode::setDescription(QWidget* control, const QString& text)
{
    control->setProperty(kDescriptionProperty, text);
}

QString InformationMode::description(const QWidget* control)
{
    return control ? control->property(kDescriptionProperty).toString() : QString();
}

bool InformationMode::showsHelpCursor(const QWidget* control)
{
    // Plain panels are QFrames of no more special kind; labels, scroll areas and the like are
    // QFrames too, so the panel test is on the exact class.
    return qobject_cast<const QLabel*>(control) || qobject_cast<const QPushButton*>(control) ||
           qobject_cast<const DBGrid*>(control) || qobject_cast<const QListView*>(control) ||
           qobject_cast<const CheckListBox*>(control) || qobject_cast<const CurrencyEdit*>(control) ||
           qobject_cast<const DBLookupComboBox*>(control) || qobject_cast<const QTabWidget*>(control) ||
           control->metaObject() == &QFrame::staticMetaObject;
}

void InformationMode::applyHelpCursors(QWidget* window, bool on)
{
    if (!window)
        return;
    for (QWidget* control : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Dialogs owned by the window are its direct children too; isWindow leaves them out.
        if (control->isWindow() || !showsHelpCursor(control))
            continue;
        if (on)
            control->setCursor(Qt::WhatsThisCursor);
        else
            control->unsetCursor();
    }
}

} // namespace velmora::ui
