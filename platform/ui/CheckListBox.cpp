/*
 * Reports ticks made by the person and keeps quiet about those made by the program. Qt sends
 * itemChanged for any change of a line, so each line stores its last known check state, and the
 * handler compares against it. addLine() and setChecked() raise m_settingChecks while they work,
 * which updates the stored state without a signal.
 */
#include "platform/ui/CheckListBox.h"

namespace velmora::ui {

namespace {
// The check state a line had, to tell a tick from other changes of the line.
constexpr int kKnownStateRole = Qt::UserRole + 100;
} // namespace

CheckListBox::CheckListBox(QWidget* parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* line) {
        const int state = int(line->checkState());
        if (line->data(kKnownStateRole).toInt() == state)
            return;
        // Stored before the signal: this setData() raises itemChanged again, and that nested call
        // must find equal states and return.
        line->setData(kKnownStateRole, state);
        if (!m_settingChecks)
            Q_EMIT clickCheck(row(line));
    });
}

int CheckListBox::addLine(const QString& text, bool checked)
{
    m_settingChecks = true;
    auto* line = new QListWidgetItem(text, this);
    line->setFlags((line->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    line->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    line->setData(kKnownStateRole, int(line->checkState()));
    m_settingChecks = false;
    return count() - 1;
}

QString CheckListBox::lineText(int index) const
{
    const QListWidgetItem* line = item(index);
    return line ? line->text() : QString();
}

bool CheckListBox::isChecked(int index) const
{
    const QListWidgetItem* line = item(index);
    return line && line->checkState() == Qt::Checked;
}

void CheckListBox::setChecked(int index, bool on)
{
    QListWidgetItem* line = item(index);
    // item() gives null for an index outside the list; such a call does nothing.
    if (!line)
        return;
    m_settingChecks = true;
    line->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    m_settingChecks = false;
}

} // namespace velmora::ui
