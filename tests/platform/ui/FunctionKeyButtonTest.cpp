// Function-key buttons, the information button and the information mode.
#include "UiTestSupport.h"

#include "platform/ui/Balloon.h"
#include "platform/ui/FormBase.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;
using ui::FunctionKeyButton;
using ui::InformationButton;
using ui::InformationMode;

namespace {

// The information mode is static and shared by all windows. It is switched off before and after
// each test, so a test that stops halfway with the mode on cannot turn the next one's commands
// into descriptions.
class FunctionKeyButtonTest : public ::testing::Test
{
protected:
    void SetUp() override { InformationMode::setOn(false); }
    void TearDown() override { InformationMode::setOn(false); }
};

TEST_F(FunctionKeyButtonTest, KeyLabelsFollowTheirKeys)
{
    // Supr is the label in which a key's Spanish name replaces Qt's; Insert keeps its English one.
    // A combination keeps its modifier, as in Ctrl+F10.
    const struct
    {
        QKeySequence key;
        const char* label;
    } cases[] = {
        {QKeySequence(Qt::Key_F4), "F4"},
        {QKeySequence(Qt::Key_Escape), "Esc"},
        {QKeySequence(Qt::Key_Delete), "Supr"},
        {QKeySequence(Qt::Key_Insert), "Insert"},
        {QKeySequence(Qt::CTRL | Qt::Key_F10), "Ctrl+F10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FunctionKeyButton::keyLabelFor(c.key), QString::fromUtf8(c.label)) << c.label;
    FunctionKeyButton button(QStringLiteral("Anular Hora"), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(button.keyLabel(), QStringLiteral("Supr"));
    // A label given with the key wins over the one derived from it, so F5 is shown as Intro.
    button.setFunctionKey(QKeySequence(Qt::Key_F5), QStringLiteral("Intro"));
    EXPECT_EQ(button.keyLabel(), QStringLiteral("Intro"));
}

TEST_F(FunctionKeyButtonTest, PressMovesThreePixelsRightAndDownAndBackOnRelease)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new FunctionKeyButton(QStringLiteral("Nuevo"), QKeySequence(Qt::Key_F4), &window);
    layout->addWidget(button);
    ASSERT_TRUE(showActive(window));
    // Read only after the window is shown, because the layout has placed the button by then.
    const QPoint home = button->pos();
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(button->pos(), home + QPoint(3, 3));
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(button->pos(), home);
}

TEST_F(FunctionKeyButtonTest, InformationButtonStaysShiftedWhileTheModeIsOnAcrossRelayouts)
{
    ui::FormBase form(QStringLiteral("Prueba"));
    auto* layout = new QVBoxLayout(&form);
    auto* ayuda = new InformationButton(QStringLiteral("Ayuda"), &form);
    layout->addWidget(ayuda);
    ASSERT_TRUE(showActive(form));
    const QPoint home = ayuda->pos();
    EXPECT_EQ(ayuda->toolTip(), InformationButton::kHint);

    ayuda->click();
    EXPECT_TRUE(InformationMode::isOn());
    EXPECT_EQ(ayuda->pos(), home + QPoint(3, 2));
    // A layout sets positions of its own and would wipe out a shift that had been applied just
    // once. The button has to add (3, 2) again to whatever place it is given.
    form.resize(form.width() + 40, form.height() + 30); // the layout places it again
    QApplication::processEvents();
    // The new unshifted place is worked out from the current one and not compared with home, since
    // the larger window may have moved it. Switching the mode off must bring the button back
    // exactly there.
    const QPoint relaid = ayuda->pos() - QPoint(3, 2);
    EXPECT_EQ(ayuda->shift(), QPoint(3, 2));
    ayuda->click();
    EXPECT_FALSE(InformationMode::isOn());
    EXPECT_EQ(ayuda->pos(), relaid);
}

TEST_F(FunctionKeyButtonTest, InformationButtonSetsHelpCursorsOnTheWindowsDirectControlsOnly)
{
    ui::FormBase form(QStringLiteral("Prueba"));
    auto* layout = new QVBoxLayout(&form);
    auto* salir = new FunctionKeyButton(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape), &form);
    auto* label = new QLabel(QStringLiteral("Nombre"), &form);
    auto* edit = new QLineEdit(&form);
    auto* panel = new QFrame(&form);
    // The parent is the panel, so this button is not a direct child of the form and the mode must
    // pass over it.
    auto* inner = new FunctionKeyButton(QStringLiteral("Dentro"), QKeySequence(), panel);
    auto* ayuda = new InformationButton(QStringLiteral("Ayuda"), &form);
    for (QWidget* w : std::initializer_list<QWidget*>{salir, label, edit, panel, ayuda})
        layout->addWidget(w);

    ayuda->click();
    EXPECT_EQ(salir->cursor().shape(), Qt::WhatsThisCursor);
    EXPECT_EQ(label->cursor().shape(), Qt::WhatsThisCursor);
    EXPECT_EQ(panel->cursor().shape(), Qt::WhatsThisCursor);
    EXPECT_EQ(edit->cursor().shape(), Qt::IBeamCursor) << "edits keep their cursor";
    // The attribute is tested instead of the cursor shape, because a widget without a cursor of
    // its own reports its parent's, here the help cursor of the panel.
    EXPECT_FALSE(inner->testAttribute(Qt::WA_SetCursor)) << "a button inside a panel keeps its cursor";
    ayuda->click();
    // The cursors have to be unset, not replaced by an arrow, so that the controls follow their
    // parent again.
    EXPECT_FALSE(salir->testAttribute(Qt::WA_SetCursor));
    EXPECT_FALSE(panel->testAttribute(Qt::WA_SetCursor));
}

TEST_F(FunctionKeyButtonTest, CommandShowsItsDescriptionInsteadOfActingWhileTheModeIsOn)
{
    ui::FormBase form(QStringLiteral("Prueba"));
    auto* layout = new QVBoxLayout(&form);
    auto* borrar = new FunctionKeyButton(QStringLiteral("Borrar"), QKeySequence(Qt::Key_F9), &form);
    auto* ayuda = new InformationButton(QStringLiteral("Ayuda"), &form);
    layout->addWidget(borrar);
    layout->addWidget(ayuda);
    const QString description = QStringLiteral("Botón utilizado para borrar el tipo de tarifa que hay en "
                                               "pantalla. La tecla de función asignada es F9");
    int deletions = 0;
    // This is the order a command handler has to keep: ask intercept first and return if it
    // answers true. Work done before that call would also be done while the person only wants the
    // description.
    QObject::connect(borrar, &QPushButton::clicked, &form, [&] {
        if (InformationMode::intercept(borrar, description))
            return;
        ++deletions;
    });
    ASSERT_TRUE(showActive(form));

    ayuda->click();
    // The function key takes the same path as a mouse click, so it too shows the balloon and
    // leaves deletions at 0.
    QTest::keyClick(&form, Qt::Key_F9);
    EXPECT_EQ(deletions, 0);
    ui::Balloon* balloon = ui::Balloon::of(borrar);
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->isShowing());
    EXPECT_EQ(balloon->text(), description);
    EXPECT_EQ(balloon->control(), borrar);

    ayuda->click(); // off: the balloon goes, and the command acts
    EXPECT_FALSE(balloon->isShowing());
    QTest::keyClick(&form, Qt::Key_F9);
    EXPECT_EQ(deletions, 1);
}

TEST_F(FunctionKeyButtonTest, InterceptWithTheModeOffHidesABalloonStillShowing)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    // This text differs from the description set below, so the final check can tell a newly shown
    // balloon from the old one.
    ui::Balloon::of(edit)->showAt(edit, QStringLiteral("El nombre de Usuario NO puede estar vacío."));
    EXPECT_TRUE(ui::Balloon::of(edit)->isShowing());
    InformationMode::setDescription(edit, QStringLiteral("Nombre del usuario."));
    // With the mode off the answer is false, so a command would go on, but the call still has an
    // effect: it hides a message left over from earlier.
    EXPECT_FALSE(InformationMode::intercept(edit));
    EXPECT_FALSE(ui::Balloon::of(edit)->isShowing());
    InformationMode::setOn(true);
    EXPECT_TRUE(InformationMode::intercept(edit));
    EXPECT_EQ(ui::Balloon::of(edit)->text(), QStringLiteral("Nombre del usuario."));
}

TEST_F(FunctionKeyButtonTest, BalloonSitsBesideItsControl)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(edit);
    ASSERT_TRUE(showActive(window));
    ui::Balloon* balloon = ui::Balloon::of(edit);
    balloon->showAt(edit, QStringLiteral("Debe teclear una clave para el usuario."));
    // The balloon's frame is measured in screen coordinates, so the edit's rectangle has to be
    // mapped to them before the two are compared.
    const QRect control(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    const QRect shown = balloon->frameGeometry();
    // Either side is accepted, left or right. The two checks that follow ask that the balloon's
    // height take in the middle line of the control.
    EXPECT_TRUE(shown.left() >= control.right() || shown.right() <= control.left()) << "beside, not over it";
    EXPECT_LE(shown.top(), control.center().y());
    EXPECT_GE(shown.bottom(), control.center().y());
    EXPECT_EQ(ui::Balloon::of(edit), balloon) << "one balloon per window";
}

} // namespace
