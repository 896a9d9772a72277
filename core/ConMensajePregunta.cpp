/*
 * Asks yes/no questions in a borderless window and reports the choice through RespuestaMensaje.
 * QuestionDialog holds the layout, keys, painting and answer handling; a derived dialog
 * contributes the caption of the left button and the source of its texts. A question is set first
 * and then run with ShowModal, which derives the final answer from the result code.
 */
#include "core/ConMensajePregunta.h"

#include "core/Mensajes.h"
#include "platform/ui/DialogRunner.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora {

TMensajePregunta* MensajePregunta = nullptr;

namespace {

const QColor kMediumGrey(160, 160, 164);
const QColor kPaleYellow(255, 255, 176);

} // namespace

// Builds everything the question dialogs share. The child widgets belong to the window through
// their parent and are freed with it.
QuestionDialog::QuestionDialog(const QString& acceptCaption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setFixedSize(kWidth, kHeight);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kMediumGrey);
    setPalette(colours);

    PanelMensaje = new QFrame(this);
    PanelMensaje->setObjectName(QStringLiteral("PanelMensaje"));
    PanelMensaje->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelMensaje->setAutoFillBackground(true);
    QPalette panelColours = PanelMensaje->palette();
    panelColours.setColor(QPalette::Window, kPaleYellow);
    panelColours.setColor(QPalette::WindowText, Qt::black);
    PanelMensaje->setPalette(panelColours);
    // The panel is 377 wide with 8 pixels free on each side, and it ends at 82, above the buttons
    // at 94.
    PanelMensaje->setGeometry(8, 8, kWidth - 16, 74);

    EtiquetaMensaje = new QLabel(PanelMensaje);
    EtiquetaMensaje->setObjectName(QStringLiteral("EtiquetaMensaje"));
    QFont questionFont = EtiquetaMensaje->font();
    questionFont.setPixelSize(13);
    questionFont.setBold(true);
    EtiquetaMensaje->setFont(questionFont);
    EtiquetaMensaje->setAlignment(Qt::AlignCenter);
    EtiquetaMensaje->setWordWrap(true);
    auto* panelLayout = new QVBoxLayout(PanelMensaje);
    panelLayout->setContentsMargins(6, 4, 6, 4);
    panelLayout->addWidget(EtiquetaMensaje);

    LMDShapeLabelButton1 = new EllipseButton(acceptCaption, kPaleYellow, Qt::black, this);
    LMDShapeLabelButton1->setObjectName(QStringLiteral("LMDShapeLabelButton1"));
    LMDShapeLabelButton1->setGeometry(60, 94, 100, 32);
    connect(LMDShapeLabelButton1, &QAbstractButton::clicked, this, [this] { LMDShapeLabelButton1Click(); });

    BotonCancelar = new EllipseButton(QStringLiteral("Cancelar"), kPaleYellow, Qt::black, this);
    BotonCancelar->setObjectName(QStringLiteral("BotonCancelar"));
    // Mirrors the left button: 393 - 160 puts the left edge at 233 and the right edge at 333,
    // leaving the same 60 pixels as on the other side.
    BotonCancelar->setGeometry(kWidth - 160, 94, 100, 32);
    connect(BotonCancelar, &QAbstractButton::clicked, this, [this] { BotonCancelarClick(); });
}

void QuestionDialog::setQuestion(int number, const std::optional<QString>& text)
{
    // The number changes even when there is no text, so the runner can receive a new number
    // together with the previous question's wording.
    m_numeroPregunta = number;
    if (text)
        EtiquetaMensaje->setText(*text);
}

int QuestionDialog::ShowModal()
{
    // Blocks until the dialog closes, so the question must have been set beforehand.
    const int result = ui::DialogRunner::exec(*this, m_numeroPregunta, EtiquetaMensaje->text());
    // The buttons have written the answer already; a script that answers with a bare result
    // code gets the same answer.
    RespuestaMensaje = result == QDialog::Accepted ? 1 : 0;
    return result;
}

void QuestionDialog::LMDShapeLabelButton1Click()
{
    RespuestaMensaje = 1;
    accept();
}

void QuestionDialog::BotonCancelarClick()
{
    reject();
}

void QuestionDialog::reject()
{
    // Written before the base class closes the dialog, so the answer is already in place when the
    // modal run ends.
    RespuestaMensaje = 0;
    QDialog::reject();
}

void QuestionDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Goes through click() so that the key follows the same path as the mouse, ending in
        // accept with the answer 1.
        LMDShapeLabelButton1->click();
        return;
    case Qt::Key_Escape:
        BotonCancelar->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void QuestionDialog::paintEvent(QPaintEvent*)
{
    // A thin edge in place of the hidden window frame keeps the grey box apart from what lies behind.
    QPainter painter(this);
    painter.setPen(kMediumGrey.darker(180));
    // An outline drawn with a one pixel pen reaches one pixel beyond the rectangle's width and
    // height. Taking 1 off each puts the right and bottom edges on the window's last pixels, 392
    // and 136, where they stay visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void QuestionDialog::showEvent(QShowEvent* event)
{
    // Runs before the move because QDialog may position the window itself and would otherwise undo
    // the centring.
    QDialog::showEvent(event);
    if (const QScreen* desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());
}

TMensajePregunta::TMensajePregunta(QWidget* parent) : QuestionDialog(QStringLiteral("Aceptar"), parent)
{
    setObjectName(QStringLiteral("TMensajePregunta"));
}

void TMensajePregunta::PonerMensaje(int numero)
{
    // The lookup may return no text; setQuestion then leaves the label as it was.
    setQuestion(numero, questionText(numero));
}

} // namespace velmora
