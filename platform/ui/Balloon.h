#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>

class QLabel;

namespace velmora::ui {

// A balloon hint beside a control: field warnings and the descriptions of the information
// mode. A window has one balloon (Balloon::of(window)); showing it beside another control moves
// it there. It floats above the window and stays until it is hidden.
class Balloon : public QFrame
{
    Q_OBJECT

public:
    explicit Balloon(QWidget* window);

    // The balloon of the window that holds `control` (formOf), created on first use.
    static Balloon* of(QWidget* control);

    void showAt(QWidget* control, const QString& text, const QString& title = {});
    void hideBalloon();
    bool isShowing() const { return isVisible(); }
    QString text() const;
    QString title() const;
    QWidget* control() const { return m_control; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QLabel* m_title;
    QLabel* m_text;
    QPointer<QWidget> m_control;
};

} // namespace velmora::ui
