#include "platform/ui/FieldWidth.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

namespace velmora::ui {

QChar widestDigit(const QFontMetrics& metrics)
{
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    return widest;
}

int lineEditWidthFor(const QLineEdit& edit, const QString& text)
{
    const QMargins margins = edit.textMargins();
    const QMargins contents = edit.contentsMargins();
    int width = edit.fontMetrics().horizontalAdvance(text) + 2 * 2 + margins.left() + margins.right() +
                contents.left() + contents.right();
    const int height = edit.height() > 0 ? edit.height() : edit.sizeHint().height();
    const int icon = height < 34 ? 16 : 32;
    int buttons = 0;
    for (const QToolButton* button : edit.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (button->isVisibleTo(&edit))
            ++buttons;
    // The edit lays each button out icon + 6 pixels wide after a margin of a quarter of the icon,
    // and keeps that much of its text room free for it.
    width += buttons * (icon / 4 + icon + 6);
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth =
        edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), &edit).width();
}

} // namespace velmora::ui
