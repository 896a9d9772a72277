// The look-up list: its highlighted line is the row of the key it is given, whatever another
// window does with the table's shared cursor; the person's choice with the mouse or the keys is
// reported; the table's order and filter show in its lines.
#include "UiTestSupport.h"

#include "platform/ui/DBLookupList.h"

#include <QSignalSpy>

using namespace velmora;
using namespace velmora::test;

namespace {

class LookupListTest : public PatientsTest
{
protected:
    void SetUp() override
    {
        PatientsTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so without
        // this test the code would go on with a table that may not have been made.
        if (IsSkipped() || HasFatalFailure())
            return;
        patients->setIndexName(QStringLiteral("INDICE_APELLIDOS"));
        list = std::make_unique<ui::DBLookupList>();
        list->setListTable(*patients, QStringLiteral("CODIGO_PACIENTE"));
        // The name is column 1, the column that lines() and highlighted() read.
        list->setColumns(
            {ui::GridColumn{QStringLiteral("APELLIDOS")}, ui::GridColumn{QStringLiteral("NOMBRE")}});
        list->resize(300, 200);
        ASSERT_TRUE(showActive(*list));
    }
    void TearDown() override
    {
        // The list shows the fixture's table, so it is destroyed before the base class takes the
        // table down.
        list.reset();
        PatientsTest::TearDown();
    }

    // The names on the lines, top to bottom, and the one highlighted.
    QStringList lines() const
    {
        QStringList names;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            names << list->model()->index(row, 1).data().toString();
        return names;
    }
    QString highlighted() const
    {
        // Asks for the selected rows through their name column. An empty text stands for no
        // highlight at all.
        const QModelIndexList rows = list->selectionModel()->selectedRows(1);
        return rows.isEmpty() ? QString() : rows.first().data().toString();
    }
    void click(int row)
    {
        const QModelIndex cell = list->model()->index(row, 0);
        // The rectangle is in viewport coordinates, so the row must be in view for the click to
        // reach it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
    }

    std::unique_ptr<ui::DBLookupList> list;
};

// The steps run in order on one list, each starting from the state the one before it left, so they
// cannot be rearranged freely.
TEST_P(LookupListTest, TheHighlightIsTheKeyWhateverTheSharedCursorDoes)
{
    QSignalSpy picks(list.get(), &ui::DBLookupList::picked);
    EXPECT_EQ(lines(), (QStringList{"ANA", "BLAS", "CARMEN"}));
    EXPECT_EQ(highlighted(), QString()) << "no key yet";

    const struct
    {
        const char* name;
        std::function<void()> act;
        const char* highlighted;
    } steps[] = {
        {"a key", [&] { list->setKeyValue(QStringLiteral("00002")); }, "BLAS"},
        {"the shared cursor moves", [&] { patients->Last(); }, "BLAS"},
        {"a key no row holds", [&] { list->setKeyValue(QStringLiteral("00009")); }, ""},
        {"no key", [&] { list->setKeyValue(QVariant()); }, ""},
        {"the key again",
         [&] {
             // The shared cursor still stands on CARMEN because an earlier step called Last().
             // Giving the list the key of ANA must leave it there.
             list->setKeyValue(QStringLiteral("00001"));
             EXPECT_EQ(patients->FieldByName(QStringLiteral("NOMBRE"))->AsString(), QStringLiteral("CARMEN"))
                 << "the list never moves the shared cursor";
         },
         "ANA"},
        {"the table's filter leaves the row out",
         [&] {
             // The highlight goes because its row is filtered out, but the list has to keep the
             // key: the next step gives none and still expects ANA to light up again.
             patients->setFilter(QStringLiteral("NOMBRE<>'ANA'"));
             patients->setFiltered(true);
         },
         ""},
        {"the filter goes",
         [&] {
             patients->setFiltered(false);
             list->refresh();
         },
         "ANA"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(highlighted(), QString::fromLatin1(step.highlighted));
        // The key and the visible highlight must agree: the key is null exactly in the steps that
        // expect no name.
        EXPECT_EQ(list->highlightedKey().isNull(), QByteArray(step.highlighted).isEmpty());
    }
    EXPECT_TRUE(picks.isEmpty()) << "giving a key is not a choice";
}

TEST_P(LookupListTest, ThePersonsChoiceIsReported)
{
    QSignalSpy picks(list.get(), &ui::DBLookupList::picked);
    list->setKeyValue(QStringLiteral("00001"));
    click(2);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks.at(0).at(0).toString(), QStringLiteral("00003"));
    EXPECT_EQ(highlighted(), QStringLiteral("CARMEN"));

    list->setFocus();
    // Moving with the keys counts as a choice just as a click does, so one Up from CARMEN reports
    // BLAS.
    QTest::keyClick(list.get(), Qt::Key_Up);
    ASSERT_EQ(picks.size(), 2);
    EXPECT_EQ(picks.at(1).at(0).toString(), QStringLiteral("00002"));
    click(1); // the line already chosen: nothing new
    EXPECT_EQ(picks.size(), 2);

    // A line shown without the highlight (its row is not the key's) is chosen by a click too.
    list->setKeyValue(QStringLiteral("00009"));
    // The key 00009 matches no row, so nothing is highlighted. The click must report the row even
    // if the view already held that line as its current one, with no change of line to notice.
    click(1);
    ASSERT_EQ(picks.size(), 3);
    EXPECT_EQ(picks.at(2).at(0).toString(), QStringLiteral("00002"));
    EXPECT_EQ(highlighted(), QStringLiteral("BLAS"));
}

// Changes the order and adds a row while the list is open. The test calls no refresh(), so giving
// the new key after the Post must be enough to bring the row in.
TEST_P(LookupListTest, TheTablesOrderAndNewRowsShow)
{
    patients->setIndexName(QString()); // by code
    patients->Append();
    patients->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(QStringLiteral("00000"));
    patients->FieldByName(QStringLiteral("NOMBRE"))->setAsString(QStringLiteral("ZOE"));
    patients->FieldByName(QStringLiteral("APELLIDOS"))->setAsString(QStringLiteral("ZETA"));
    patients->Post();
    list->setKeyValue(QStringLiteral("00000"));
    // In code order 00000 comes before 00001, which puts the new row first.
    EXPECT_EQ(lines(), (QStringList{"ZOE", "ANA", "BLAS", "CARMEN"}));
    EXPECT_EQ(highlighted(), QStringLiteral("ZOE"));
}

VELMORA_ENGINE_TESTS(LookupListTest);

} // namespace
