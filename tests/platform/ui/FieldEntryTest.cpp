// What a person types into a field is what the field holds, however the field was entered: an
// amount field hands its whole text over to the typing (entered by a click anywhere in it, by Tab,
// Shift+Tab or Enter, or by the program), and a masked field that is empty, or empty from some
// point on, takes the typing from its first free position wherever it was clicked.
#include "UiTestSupport.h"

#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FormBase.h"
#include "platform/ui/MaskEdit.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <functional>

using namespace velmora;
using namespace velmora::test;

namespace {

// A window with the field under test after a plain edit the focus starts in.
class EntryForm : public ui::FormBase
{
public:
    EntryForm() : FormBase(QStringLiteral("Prueba"))
    {
        auto* layout = new QVBoxLayout(this);
        before = new QLineEdit(this);
        layout->addWidget(before);
        setLayout(layout);
    }
    // Adds the field after `before` (next in the Tab order) and an edit after it.
    template <class Control> Control* add(Control* control)
    {
        control->setParent(this);
        layout()->addWidget(control);
        after = new QLineEdit(this);
        layout()->addWidget(after);
        return control;
    }
    QLineEdit* before;
    QLineEdit* after = nullptr;
};

// Where a person clicks in a field: the right half of it, or its far left.
QPoint rightHalf(const QWidget* w)
{
    return {w->width() * 3 / 4, w->height() / 2};
}
QPoint farLeft(const QWidget* w)
{
    return {3, w->height() / 2};
}

// The ways into a field.
enum class Entry { ClickRight, ClickLeft, Tab, Backtab, Enter, Program };

const char* entryName(Entry entry)
{
    switch (entry) {
    case Entry::ClickRight:
        return "click in the right half";
    case Entry::ClickLeft:
        return "click at the far left";
    case Entry::Tab:
        return "Tab";
    case Entry::Backtab:
        return "Shift+Tab";
    case Entry::Enter:
        return "Enter";
    case Entry::Program:
        return "focus set by the program";
    }
    return "";
}

constexpr Entry kEntries[] = {Entry::ClickRight, Entry::ClickLeft, Entry::Tab,
                              Entry::Backtab,    Entry::Enter,     Entry::Program};

// Moves the focus into `field` of `form` the way `entry` says, from the edit before it (or, for
// Shift+Tab, the one after it).
::testing::AssertionResult enter(EntryForm& form, QWidget* field, Entry entry)
{
    QWidget* from = entry == Entry::Backtab ? form.after : form.before;
    from->setFocus();
    if (!waitFor([&] { return from->hasFocus(); }))
        return ::testing::AssertionFailure() << "the focus did not reach the edit next to the field";
    switch (entry) {
    case Entry::ClickRight:
        QTest::mouseClick(field, Qt::LeftButton, {}, rightHalf(field));
        break;
    case Entry::ClickLeft:
        QTest::mouseClick(field, Qt::LeftButton, {}, farLeft(field));
        break;
    case Entry::Tab:
        QTest::keyClick(from, Qt::Key_Tab);
        break;
    case Entry::Backtab:
        QTest::keyClick(from, Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case Entry::Enter:
        QTest::keyClick(from, Qt::Key_Return);
        break;
    case Entry::Program:
        field->setFocus();
        break;
    }
    if (!waitFor([&] { return field->hasFocus(); }))
        return ::testing::AssertionFailure() << "the field did not take the focus";
    return ::testing::AssertionSuccess();
}

// ---- amount edits -------------------------------------------------------------------------------

TEST(AmountEntry, WhatIsTypedReplacesTheShownAmountHoweverTheFieldIsEntered)
{
    struct Decimals
    {
        int places;
        const char* format;
        const char* shown;  // 0 on entering
        const char* stored; // 20 after leaving
    };
    for (const Decimals& d :
         {Decimals{2, ",0.00", "0.00", "20.00"}, Decimals{3, ",0.000", "0.000", "20.000"}}) {
        for (const Entry entry : kEntries) {
            SCOPED_TRACE(std::string(entryName(entry)) + ", " + std::to_string(d.places) + " decimals");
            EntryForm form;
            auto* amount = form.add(new ui::CurrencyEdit);
            amount->setDecimalPlaces(d.places);
            amount->setDisplayFormat(QString::fromLatin1(d.format));
            ASSERT_TRUE(showActive(form));
            ASSERT_TRUE(enter(form, amount, entry));
            EXPECT_EQ(amount->text(), QString::fromLatin1(d.shown));
            EXPECT_EQ(amount->selectedText(), amount->text()) << "the whole amount is selected";
            QTest::keyClicks(amount, QStringLiteral("20"));
            EXPECT_EQ(amount->text(), QStringLiteral("20"));
            form.after->setFocus();
            EXPECT_DOUBLE_EQ(amount->value(), 20.0);
            EXPECT_EQ(amount->text(), QString::fromLatin1(d.stored));
        }
    }
}

TEST(AmountEntry, AClickInsideWhatWasTypedInThisVisitPlacesTheCursor)
{
    EntryForm form;
    auto* amount = form.add(new ui::CurrencyEdit);
    amount->setValue(7.5);
    ASSERT_TRUE(showActive(form));
    ASSERT_TRUE(enter(form, amount, Entry::ClickRight));
    QTest::keyClicks(amount, QStringLiteral("25"));
    QTest::mouseClick(amount, Qt::LeftButton, {}, farLeft(amount)); // before the "2"
    EXPECT_FALSE(amount->hasSelectedText());
    QTest::keyClicks(amount, QStringLiteral("1"));
    EXPECT_EQ(amount->text(), QStringLiteral("125"));

    // A second visit starts over: the entering click selects the amount again.
    form.after->setFocus();
    EXPECT_DOUBLE_EQ(amount->value(), 125.0);
    ASSERT_TRUE(enter(form, amount, Entry::ClickLeft));
    QTest::keyClicks(amount, QStringLiteral("3"));
    form.after->setFocus();
    EXPECT_DOUBLE_EQ(amount->value(), 3.0);
}

// A drag that starts with the entering click (a hand that moves a little while clicking) leaves
// the whole amount selected.
TEST(AmountEntry, TheEnteringClickSelectsTheWholeAmountEvenIfTheMouseMoves)
{
    EntryForm form;
    auto* amount = form.add(new ui::CurrencyEdit);
    amount->setValue(1234.5);
    ASSERT_TRUE(showActive(form));
    form.before->setFocus();
    QTest::mousePress(amount, Qt::LeftButton, {}, rightHalf(amount));
    QTest::mouseMove(amount, rightHalf(amount) + QPoint(6, 0));
    QTest::mouseRelease(amount, Qt::LeftButton, {}, rightHalf(amount) + QPoint(6, 0));
    EXPECT_EQ(amount->selectedText(), QStringLiteral("1234.50"));
}

// The amount fields bound to a field of the store: the amount edit and the plain data edit of a
// number field. What is typed replaces the amount shown and is what the row stores; a text field
// keeps the cursor where the click puts it.
class BoundAmountEntryTest : public PatientsTest
{
};

TEST_P(BoundAmountEntryTest, WhatIsTypedIsWhatTheRowStores)
{
    db::Field* saldo = patients->FieldByName(QStringLiteral("SALDO"));
    saldo->DisplayFormat = QStringLiteral("###,##0.00");
    using Crear = std::function<QLineEdit*(db::DataSource*)>;
    const std::pair<const char*, Crear> controls[] = {
        {"DBCurrencyEdit",
         [](db::DataSource* s) { return new ui::DBCurrencyEdit(s, QStringLiteral("SALDO")); }},
        {"DBEdit", [](db::DataSource* s) { return new ui::DBEdit(s, QStringLiteral("SALDO")); }},
    };
    double amount = 20;
    for (const auto& [name, create] : controls) {
        for (const Entry entry : kEntries) {
            SCOPED_TRACE(std::string(name) + ", " + entryName(entry));
            EntryForm form;
            QLineEdit* edit = form.add(create(source.get()));
            ASSERT_TRUE(showActive(form));
            ASSERT_TRUE(enter(form, edit, entry));
            EXPECT_FALSE(edit->text().isEmpty());
            EXPECT_EQ(edit->selectedText(), edit->text());
            amount += 1;
            QTest::keyClicks(edit, QString::number(amount));
            form.after->setFocus();
            patients->Post();
            EXPECT_DOUBLE_EQ(saldo->AsFloat(), amount);
            EXPECT_DOUBLE_EQ(storedValue(QStringLiteral("00001"), QStringLiteral("SALDO")).toDouble(),
                             amount);
        }
    }
}

TEST_P(BoundAmountEntryTest, AnotherRowShownWhileTheAmountHasTheFocusIsSelectedAgain)
{
    EntryForm form;
    auto* edit = form.add(new ui::DBEdit(source.get(), QStringLiteral("SALDO")));
    ASSERT_TRUE(showActive(form));
    ASSERT_TRUE(enter(form, edit, Entry::ClickLeft));
    patients->Next();
    EXPECT_EQ(edit->text(), QStringLiteral("2469"));
    EXPECT_EQ(edit->selectedText(), edit->text());
    QTest::keyClicks(edit, QStringLiteral("9"));
    form.after->setFocus();
    patients->Post();
    EXPECT_DOUBLE_EQ(storedValue(QStringLiteral("00002"), QStringLiteral("SALDO")).toDouble(), 9.0);
}

TEST_P(BoundAmountEntryTest, ATextFieldKeepsTheCursorWhereTheClickPutsIt)
{
    EntryForm form;
    auto* edit = form.add(new ui::DBEdit(source.get(), QStringLiteral("NOMBRE")));
    ASSERT_TRUE(showActive(form));
    ASSERT_TRUE(enter(form, edit, Entry::ClickLeft));
    EXPECT_FALSE(edit->hasSelectedText());
    QTest::keyClicks(edit, QStringLiteral("X"));
    EXPECT_EQ(edit->text(), QStringLiteral("XANA"));
}

VELMORA_ENGINE_TESTS(BoundAmountEntryTest);

// ---- masked edits -------------------------------------------------------------------------------

TEST(MaskedEntry, AClickAnywhereInAnEmptyFieldTypesFromItsFirstPosition)
{
    struct Case
    {
        const char* mask;
        const char* typed;
        const char* edit; // what the field shows afterwards
    };
    const Case cases[] = {
        {"!99/99/9999;1;_", "15031980", "15/03/1980"},
        {"!90:00;1;_", "0930", "09:30"},
        {">LL-000;0;_", "ab123", "AB-123"},
        {"(999) 000-0000;1;_", "9155512345", "(915) 551-2345"},
    };
    for (const Case& c : cases) {
        for (const Entry entry : {Entry::ClickRight, Entry::ClickLeft}) {
            SCOPED_TRACE(std::string(c.mask) + ", " + entryName(entry));
            EntryForm form;
            auto* edit = form.add(new ui::MaskEdit(QString::fromLatin1(c.mask)));
            ASSERT_TRUE(showActive(form));
            ASSERT_TRUE(enter(form, edit, entry));
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            EXPECT_EQ(edit->editText(), QString::fromLatin1(c.edit));
            // A second click into the filled field, once it has the focus, still lands nowhere
            // but the first position when the field was emptied.
            edit->clear();
            QTest::mouseClick(edit, Qt::LeftButton, {}, rightHalf(edit));
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            EXPECT_EQ(edit->editText(), QString::fromLatin1(c.edit));
        }
    }
}

TEST(MaskedEntry, AClickPastWhatWasTypedGoesOnFromItsEndAndAClickInsideItStaysThere)
{
    EntryForm form;
    auto* fecha = form.add(new ui::DateEdit);
    ASSERT_TRUE(showActive(form));
    ASSERT_TRUE(enter(form, fecha, Entry::ClickLeft));
    QTest::keyClicks(fecha, QStringLiteral("1503"));
    QTest::mouseClick(fecha, Qt::LeftButton, {}, rightHalf(fecha));
    QTest::keyClicks(fecha, QStringLiteral("1980"));
    EXPECT_EQ(fecha->editText(), QStringLiteral("15/03/1980"));

    // A click on a digit already there puts the cursor on it, to correct it.
    QTest::mouseClick(fecha, Qt::LeftButton, {}, farLeft(fecha));
    QTest::keyClicks(fecha, QStringLiteral("2"));
    EXPECT_EQ(fecha->editText(), QStringLiteral("25/03/1980"));
    form.after->setFocus();
    EXPECT_EQ(fecha->date(), QDate(1980, 3, 25));
}

} // namespace
