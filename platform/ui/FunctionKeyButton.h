#pragma once

#include <QKeySequence>
#include <QPoint>
#include <QPushButton>

class QBoxLayout;
class QGridLayout;

namespace velmora::ui {

// A command button with a small label of its function key ("F10", "Esc", "Supr"). The window
// runs the key only while the button is enabled. A pressed button moves 3 pixels right and
// down and moves back on release.
class FunctionKeyButton : public QPushButton
{
    Q_OBJECT

public:
    static constexpr QPoint kPressShift{3, 3};

    explicit FunctionKeyButton(QWidget* parent = nullptr);
    // `keyLabel` empty: the key's usual label (keyLabelFor).
    FunctionKeyButton(const QString& caption, const QKeySequence& key, QWidget* parent = nullptr,
                      const QString& keyLabel = {});

    QKeySequence functionKey() const { return m_key; }
    void setFunctionKey(const QKeySequence& key, const QString& keyLabel = {});
    QString keyLabel() const { return m_keyLabel; }
    void setKeyLabel(const QString& label);

    // Whether `event` is this button's key.
    bool matches(const QKeyEvent* event) const;
    // What the key does: writes the focused control's typing into its field first (as a click
    // that takes the focus would), then clicks. Returns whether the button acted.
    bool activateByKey();

    // The label shown for a key: "F1".."F12", "Esc", "Supr", "Insert", "Intro", "Ctrl+F10".
    static QString keyLabelFor(const QKeySequence& key);

    // The shift applied on top of the position the layout gives the button.
    QPoint shift() const { return m_pressShift + m_extraShift; }

    QSize sizeHint() const override;
    // Where the key label is painted (the bottom-right corner; empty without a label) and where
    // the caption is centred: the rest of the button, so that the two never run into each other.
    QRect keyLabelRect() const;
    QRect captionRect() const;
    // The widths the caption and the key label need.
    int captionWidth() const;
    int keyLabelWidth() const;

protected:
    // A lasting shift of the button (the information button's while the mode is on).
    void setExtraShift(const QPoint& shift);

    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setPressShift(const QPoint& shift);
    void applyShift(const QPoint& before);

    QKeySequence m_key;
    QString m_keyLabel;
    QPoint m_pressShift;
    QPoint m_extraShift;
    QPoint m_base; // the position the layout (or the window) gave the button
    bool m_selfMove = false;
};

// The information button of a window: toggles the process-wide information mode, hides the
// window's balloon, and sets the help cursors of the window. It stays moved 3 pixels right and
// 2 down while the mode is on.
class InformationButton : public FunctionKeyButton
{
    Q_OBJECT

public:
    static constexpr QPoint kModeShift{3, 2};
    static const QString kHint;

    explicit InformationButton(const QString& caption = {}, QWidget* parent = nullptr);

private:
    void toggleMode();
    void followMode(bool on);
};

// A command of a window's button row: the button `objectName` of `parent`, added to `row`.
FunctionKeyButton* addFunctionKeyButton(QWidget* parent, QBoxLayout* row, const QString& objectName,
                                        const QString& caption, const QKeySequence& key,
                                        const QString& keyLabel = {});

// Lays the buttons of a window's command rows out in `grid`, in order, the visible ones in as few
// rows of at most `perRow` as they need, the rows balanced; a hidden button takes no place.
void arrangeButtonRows(QGridLayout* grid, const QList<QWidget*>& buttons, int perRow);

} // namespace velmora::ui
