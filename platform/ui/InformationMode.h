#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace velmora::ui {

// The information mode: one switch for the whole process. While it is on, the command handlers
// of a window show the description of their control in the window's balloon instead of acting,
// and the window's controls of the kinds below show the help cursor.
class InformationMode : public QObject
{
    Q_OBJECT

public:
    static InformationMode& instance();

    static bool isOn();
    static void setOn(bool on);
    static void toggle();

    // The call each command handler makes first. With the mode on: hides the window's balloon,
    // shows `description` beside `control` and returns true; the handler then does nothing
    // else. With the mode off: hides a balloon still showing and returns false.
    static bool intercept(QWidget* control, const QString& description);
    // The same with the description kept on the control (setDescription).
    static bool intercept(QWidget* control);

    static void setDescription(QWidget* control, const QString& description);
    static QString description(const QWidget* control);

    // Sets (on) or clears (off) the help cursor on the window's direct child controls that
    // show it: labels, push buttons, grids, list and check-list boxes, currency edits, look-up
    // combos, page controls and plain panels. Controls inside panels or pages are left alone.
    static void applyHelpCursors(QWidget* window, bool on);
    static bool showsHelpCursor(const QWidget* control);

Q_SIGNALS:
    void changed(bool on);

private:
    InformationMode() = default;
    bool m_on = false;
};

} // namespace velmora::ui
