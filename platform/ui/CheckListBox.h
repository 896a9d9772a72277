#pragma once

#include <QListWidget>

namespace velmora::ui {

// A list of lines with a check mark each, filled by the window. clickCheck() tells that the
// person ticked or unticked a line (not the window's own changes), so a window can undo it.
class CheckListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit CheckListBox(QWidget* parent = nullptr);

    int addLine(const QString& text, bool checked = false);
    int lineCount() const { return count(); }
    QString lineText(int index) const;
    bool isChecked(int index) const;
    void setChecked(int index, bool on);
    // The focused line; -1 when none.
    int itemIndex() const { return currentRow(); }
    void setItemIndex(int index) { setCurrentRow(index); }

Q_SIGNALS:
    void clickCheck(int index);

private:
    bool m_settingChecks = false;
};

} // namespace velmora::ui
