#pragma once

#include "core/ConMensajeInformacion.h"

#include <QDialog>
#include <optional>

class QFrame;
class QLabel;

namespace velmora {

// The body shared by the two question dialogs: a borderless grey window with the question on a
// pale yellow panel, a left button that answers yes (1) and "Cancelar" that answers no (0). Any
// other way of closing it (Esc, the window's close) answers no as well, so an answer left by an
// earlier question can never confirm this one.
class QuestionDialog : public QDialog
{
public:
    static constexpr int kWidth = 393;
    static constexpr int kHeight = 137;

    QuestionDialog(const QString& acceptCaption, QWidget* parent);

    // Shows the dialog modally through the dialog runner and leaves the answer in
    // RespuestaMensaje: 1 when it was accepted, 0 otherwise. Returns the result code.
    int ShowModal();

    QFrame* PanelMensaje = nullptr;
    QLabel* EtiquetaMensaje = nullptr;
    EllipseButton* LMDShapeLabelButton1 = nullptr;
    EllipseButton* BotonCancelar = nullptr;

    void LMDShapeLabelButton1Click();
    void BotonCancelarClick();

    // Every way of closing other than the left button ends here.
    void reject() override;

protected:
    // Shows `text` as question `number`; without a text the previous question stays on screen.
    void setQuestion(int number, const std::optional<QString>& text);
    // Enter acts as the left button, Esc as "Cancelar".
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Centred on the desktop whenever it is shown.
    void showEvent(QShowEvent* event) override;

private:
    int m_numeroPregunta = 0;
};

// Yes/no questions answered with "Aceptar" or "Cancelar".
class TMensajePregunta : public QuestionDialog
{
    Q_OBJECT
public:
    explicit TMensajePregunta(QWidget* parent = nullptr);

    void PonerMensaje(int numero);
};

// The question dialog of the run; set by the start-up.
extern TMensajePregunta* MensajePregunta;

} // namespace velmora
