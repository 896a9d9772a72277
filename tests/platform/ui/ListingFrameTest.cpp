// The listing windows' frame: one output choice among four boxes, its keys, and the
// information mode switched off.
#include "UiTestSupport.h"

#include "platform/ui/CheckListBox.h"
#include "platform/ui/FormBase.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/ListingFrame.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;
using ui::ListingFrame;

namespace {

// Clicks the boxes in turn and counts the ticks after each click, so that both the device reported
// and the one-choice rule are checked at each step.
TEST(ListingFrame, FourBoxesActAsOneChoice)
{
    ui::InformationMode::setOn(true);
    ListingFrame frame;
    EXPECT_FALSE(ui::InformationMode::isOn()) << "opening a listing switches the information mode off";
    EXPECT_EQ(frame.opciones()->title(), QStringLiteral(" Opciones de Impresión "));
    EXPECT_EQ(frame.BPantalla->text(), QStringLiteral("&Pantalla "));
    EXPECT_EQ(frame.BImpresora->text(), QStringLiteral("&Impresora "));
    EXPECT_EQ(frame.BExcell->text(), QStringLiteral("&Excel "));
    EXPECT_EQ(frame.BPDF->text(), QStringLiteral("P&DF "));
    EXPECT_TRUE(frame.BPantalla->isChecked());
    EXPECT_EQ(frame.outputDevice(), QStringLiteral("Screen"));

    // PDF comes twice on purpose. A plain check box would lose its tick at the second click, while
    // here the choice has to stay.
    const struct
    {
        QCheckBox* box;
        const char* device;
    } clicks[] = {{frame.BPDF, "PDFFile"},
                  {frame.BPDF, "PDFFile"},
                  {frame.BExcell, "ExcelFile"},
                  {frame.BImpresora, "Printer"},
                  {frame.BPantalla, "Screen"}};
    for (const auto& c : clicks) {
        c.box->click();
        EXPECT_EQ(frame.outputDevice(), QString::fromLatin1(c.device));
        int ticked = 0;
        // The sum must be exactly 1, which rules out two boxes left ticked as well as none.
        for (QCheckBox* box : {frame.BPantalla, frame.BImpresora, frame.BExcell, frame.BPDF})
            ticked += box->isChecked() ? 1 : 0;
        EXPECT_EQ(ticked, 1);
        EXPECT_TRUE(c.box->isChecked());
    }
}

TEST(ListingFrame, ABoxTickedByAnyMeansBecomesTheOnlyChoice)
{
    ListingFrame frame;
    frame.BExcell->setChecked(true); // by code, not by a click
    EXPECT_EQ(frame.outputDevice(), QStringLiteral("ExcelFile"));
    EXPECT_FALSE(frame.BPantalla->isChecked());

    // The first list holds the captions and the second the names that the boxes take as their
    // objectName, in the same order, so the two must be equally long.
    ui::ChoiceGroup orden(QStringLiteral(" Ordenado por ... "),
                          {QStringLiteral("&Código "), QStringLiteral("De&scripción")},
                          {QStringLiteral("Codigo"), QStringLiteral("Descripcion")});
    QList<int> cambios;
    QObject::connect(&orden, &ui::ChoiceGroup::choiceChanged, [&](int i) { cambios << i; });
    EXPECT_EQ(orden.choice(), 0);
    EXPECT_TRUE(orden.box(0)->isChecked());
    EXPECT_EQ(orden.box(1)->objectName(), QStringLiteral("Descripcion"));
    orden.box(1)->setChecked(true);
    EXPECT_FALSE(orden.box(0)->isChecked());
    orden.box(1)->setChecked(false); // the chosen box cannot be unticked
    EXPECT_TRUE(orden.box(1)->isChecked());
    orden.box(1)->click();
    EXPECT_TRUE(orden.box(1)->isChecked());
    orden.box(0)->click();
    EXPECT_EQ(orden.choice(), 0);
    EXPECT_FALSE(orden.box(1)->isChecked());
    // Of the four operations on the boxes only two change the choice, 0 to 1 and then 1 to 0. The
    // two attempts to untick the chosen box must report nothing.
    EXPECT_EQ(cambios, (QList<int>{1, 0}));
}

// The keys are sent to the form and not to the buttons, so the test passes only if F3 and Esc work
// as shortcuts of the whole window.
TEST(ListingFrame, PrintIsF3AndExitIsEsc)
{
    ui::FormBase form(QStringLiteral("ListadoPrueba"));
    // The form owns the frame and its layout, so both go with it at the end of the test.
    auto* frame = new ListingFrame(&form);
    (new QVBoxLayout(&form))->addWidget(frame);
    EXPECT_EQ(frame->BotonImprimir->text(), QStringLiteral("Imprimir"));
    EXPECT_EQ(frame->BotonImprimir->keyLabel(), QStringLiteral("F3"));
    EXPECT_EQ(frame->BotonSalir->text(), QStringLiteral("Salir"));
    EXPECT_EQ(frame->BotonSalir->keyLabel(), QStringLiteral("Esc"));
    int prints = 0;
    QObject::connect(frame->BotonImprimir, &QPushButton::clicked, &form, [&] { ++prints; });
    // The test makes this connection itself: the frame supplies the button and its key, and the
    // window decides what leaving means.
    QObject::connect(frame->BotonSalir, &QPushButton::clicked, &form, &QWidget::close);
    ASSERT_TRUE(showActive(form));
    QTest::keyClick(&form, Qt::Key_F3);
    EXPECT_EQ(prints, 1);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST(CheckListBox, TellsThePersonsTicksApartFromTheWindows)
{
    ui::CheckListBox list;
    list.addLine(QStringLiteral("Audiometría"));
    list.addLine(QStringLiteral("Espirometría"), true);
    QList<int> clicks;
    // The handler changes the tick while the event is being reported. That inner change must raise
    // no event of its own, or the handler would be entered again and clicks would hold more than
    // one entry.
    QObject::connect(&list, &ui::CheckListBox::clickCheck, [&](int index) {
        clicks << index;
        list.setChecked(index, !list.isChecked(index)); // a read-only window undoes the click
    });
    list.setChecked(0, true); // the window's own change: no event
    EXPECT_TRUE(clicks.isEmpty());
    // A list item announces a change of text in the same way as a change of tick, so the list has
    // to tell the two apart.
    list.item(1)->setText(QStringLiteral("Espirometría forzada")); // not a tick
    EXPECT_TRUE(clicks.isEmpty());
    list.item(1)->setCheckState(Qt::Unchecked); // what a click does
    EXPECT_EQ(clicks, QList<int>{1});
    EXPECT_TRUE(list.isChecked(1));
    EXPECT_EQ(list.lineText(1), QStringLiteral("Espirometría forzada"));
}

} // namespace
