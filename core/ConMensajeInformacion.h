#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace velmora {

// The answer of the last message dialog: 1 after "Aceptar", "Continuar" or "Anular", 0 after
// "Cancelar", "Detalles" or a question closed any other way. Callers read it after a question.
extern quint8 RespuestaMensaje;

// 1 while the information dialog's detail lines are hidden.
extern quint8 DetallesOcultos;

// An elliptic button filled with one colour, with bold text and a hand cursor. It takes no
// keyboard focus: the message dialogs handle every key themselves.
class EllipseButton : public QAbstractButton
{
public:
    EllipseButton(const QString& caption, const QColor& fill, const QColor& textColour, QWidget* parent);

    QColor fillColour() const { return m_fill; }
    QColor textColour() const { return m_textColour; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QColor m_fill;
    QColor m_textColour;
};

// A borderless dialog in the tooltip colour shaped as a rounded rectangle (corners 50 × 50) with
// a shadow at its bottom right. The shape is the window's mask, so it needs no compositing
// window manager; the face and its shadow both lie inside the window's size. Centred on the
// desktop whenever it is shown.
class RoundedMessageWindow : public QDialog
{
public:
    static constexpr int kCornerSize = 50;
    static constexpr int kShadowOffset = 5;

    explicit RoundedMessageWindow(QWidget* parent);

    // The window's face: its whole area but the shadow band at the right and bottom.
    QRect faceRect() const;
    // Fixes the window's size and cuts its shape to it.
    void setShapeSize(const QSize& size);

protected:
    enum class ButtonPlace { Left, Right };

    // The highlight-coloured panel across the top, holding the label
    // "EtiquetaMensajeInformacion" (Arial 13 pixels, bold, white, centred); returns the label.
    QLabel* addTitlePanel();
    // A navy elliptic button with white text, on the left or the right below the title panel.
    EllipseButton* addButton(const QString& name, const QString& caption, ButtonPlace place);

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// The information dialog: message N's title on a highlight-coloured panel, "Aceptar" and
// "Detalles", and the detail lines below, shown or hidden by "Detalles". Created once and
// reused, so whether the details are shown carries over to the next message.
class TMensajeInformacion : public RoundedMessageWindow
{
    Q_OBJECT
public:
    static constexpr int kWidth = 398;
    static constexpr int kHeightDetailsHidden = 140;
    static constexpr int kHeightDetailsShown = 264;

    explicit TMensajeInformacion(QWidget* parent = nullptr);

    // Shows message `numero`'s title and detail lines, with `texto` inserted where the message
    // takes it. A number without a message keeps the previous title and leaves the details empty.
    void PonerMensaje(int numero, const QString& texto = {});
    void OcultarDetalles();
    void MostrarDetalles();
    // Shows the dialog modally through the dialog runner; returns its result code.
    int ShowModal();

    QLabel* EtiquetaMensajeInformacion = nullptr;
    EllipseButton* LMDShapeLabelButton1 = nullptr;
    EllipseButton* BotonDetalles = nullptr;
    QPlainTextEdit* MemoDetalles = nullptr;

    void LMDShapeLabelButton1Click();
    void BotonDetallesClick();

protected:
    // Enter acts as "Aceptar", F1 as "Detalles".
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_numeroMensaje = 0;
};

// The information dialog of the run; set by the start-up.
extern TMensajeInformacion* MensajeInformacion;

} // namespace velmora
