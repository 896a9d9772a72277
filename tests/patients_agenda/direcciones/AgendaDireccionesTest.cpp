// The address book and its search, driven by keys and clicks as a person uses them, on each
// engine: entries without a name are never stored, a duplicate name and a search without result
// give their messages, typed text is searched through a bound value, the search's pick is shown.
#include "DireccionesFixture.h"
#include "core/ConMensajeInformacion.h"
#include "patients_agenda/ConAgendaDirecciones.h"
#include "patients_agenda/ConBusquedaDirecciones.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

class AgendaDireccionesTest : public DireccionesTest
{
protected:
    // The window works on the tables of the base fixture, so it is closed before the base takes
    // its own things down.
    void TearDown() override
    {
        cerrar(ventana);
        DireccionesTest::TearDown();
    }

    // Adds the row through the table and not the window, so a test can start from a filled book.
    // In the notes variant the two hospital columns hold the numbers searched as "Colegiado".
    void direccion(const QString& nombre, const QString& especialidad = {}, const QString& hospital = {},
                   const QString& hospital2 = {})
    {
        addRow(*datos->AgendaEspecialidades, {{"DOCTOR", nombre},
                                              {"ESPECIALIDAD", nulo(especialidad)},
                                              {"HOSPITAL", nulo(hospital)},
                                              {"HOSPITAL2", nulo(hospital2)}});
    }

    // The reference stays good until TearDown or the next call, which replaces the window. EXPECT
    // is used because ASSERT cannot stand in a function that returns a value.
    TAgendaDirecciones& abrir()
    {
        ventana = std::make_unique<TAgendaDirecciones>();
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    // Counts stored rows, so an entry still being typed is not in it until it is posted.
    qint64 entradas() { return cuenta(QStringLiteral("AgendaEspecialidades")); }

    // Runs the search with `opcion` and `texto`, expecting `filas` names, and picks the first.
    void buscar(TAgendaDirecciones& v, QRadioButton* TBusquedaDirecciones::*opcion, const QString& texto,
                const QStringList& nombres)
    {
        ScriptedDialogs dialogos;
        // The handler runs inside the F2 key press below, so it may capture the arguments and
        // locals by reference.
        dialogos.onDialog(QStringLiteral("TBusquedaDirecciones"), [&](QDialog& d) {
            // The option comes as a pointer to member because the dialog does not exist yet when
            // the caller names the button; it is resolved here on the live dialog.
            auto& b = static_cast<TBusquedaDirecciones&>(d);
            EXPECT_TRUE(showActive(b));
            (b.*opcion)->click();
            typeText(b.Edit1, texto);
            b.BotonBuscar->click();
            QStringList hallados;
            for (int i = 0; i < b.Lista->model()->rowCount(); ++i)
                hallados << b.Lista->model()->index(i, 0).data().toString();
            // Compares the whole list in order, so an extra name or another sorting fails as well
            // as a missing one.
            EXPECT_EQ(hallados, nombres);
            if (!nombres.isEmpty()) {
                const QModelIndex primera = b.Lista->model()->index(0, 0);
                // An item view takes mouse events on its viewport, and visualRect gives the row's
                // place in the viewport's coordinates.
                QTest::mouseClick(b.Lista->viewport(), Qt::LeftButton, {},
                                  b.Lista->visualRect(primera).center());
            }
            b.BotonSalir->click();
            // The answer is Rejected even after a pick, yet callers expect the book to show the
            // picked name, so the book must not depend on an accepted result.
            return int(QDialog::Rejected);
        });
        QTest::keyClick(&v, Qt::Key_F2);
        // Fails when F2 opened no search, in which case the checks inside the handler would never
        // have run.
        EXPECT_TRUE(dialogos.allUsed());
    }

    // Held by the fixture and not by the test, so that a test which stops early still has its
    // window closed in TearDown.
    std::unique_ptr<TAgendaDirecciones> ventana;
};

TEST_P(AgendaDireccionesTest, AnEmptyBookOffersOnlyNewAndExitAndANamelessEntryIsNeverStored)
{
    TAgendaDirecciones& v = abrir();
    EXPECT_FALSE(v.Panel1->isEnabled());
    for (QWidget* b :
         std::initializer_list<QWidget*>{v.BotonBuscar, v.BotonBorrar, v.BotonAnterior, v.BotonSiguiente})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(v.BotonNuevo->isEnabled());
    EXPECT_TRUE(v.BotonSalir->isEnabled());

    // The keys used in these tests are F2 to search, F4 for a new entry, F6 and F7 for the
    // previous and next one, F9 to delete and Escape to close.
    QTest::keyClick(&v, Qt::Key_F4);
    EXPECT_TRUE(v.Panel1->isEnabled());
    EXPECT_TRUE(v.CampoNombre->hasFocus());
    // Typing into another field makes the entry a changed one, so closing has something to give
    // up; an untouched new entry would prove less.
    typeText(v.CampoEspecialidad, QStringLiteral("Cardiología"));
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(entradas(), 0) << "closing gives up an entry without a name";
}

TEST_P(AgendaDireccionesTest, MovingOffANewEntryWithoutANameStoresNothing)
{
    direccion(QStringLiteral("ALONSO, PEDRO"));
    TAgendaDirecciones& v = abrir();
    QTest::keyClick(&v, Qt::Key_F4);
    typeText(v.CampoTelefono, QStringLiteral("911000000"));
    QTest::keyClick(&v, Qt::Key_F6);
    EXPECT_EQ(entradas(), 1) << "\"Anterior\" must not store a nameless key";
    // The book must also land on the stored entry and not stay on the abandoned one.
    EXPECT_EQ(v.CampoNombre->text(), QStringLiteral("ALONSO, PEDRO"));

    // A named one is stored when the entry is left.
    QTest::keyClick(&v, Qt::Key_F4);
    typeText(v.CampoNombre, QStringLiteral("BLANCO, EVA"));
    // The same key that dropped the nameless entry now stores this one, so the name alone makes
    // the difference.
    QTest::keyClick(&v, Qt::Key_F6);
    EXPECT_EQ(entradas(), 2);
}

TEST_P(AgendaDireccionesTest, ASecondEntryWithTheSameNameGivesMessage38AndTheFocusGoesToTheName)
{
    direccion(QStringLiteral("GARCÍA, ANA"));
    TAgendaDirecciones& v = abrir();
    QTest::keyClick(&v, Qt::Key_F4);
    typeText(v.CampoNombre, QStringLiteral("GARCÍA, ANA"));
    ScriptedDialogs dialogos;
    // The duplicate is noticed when the entry is posted, which F6 brings about, so the answer has
    // to be waiting before that key.
    dialogos.onMessageNumber(38);
    QTest::keyClick(&v, Qt::Key_F6);
    EXPECT_TRUE(dialogos.allUsed());
    // The focus matters for what follows: the refused entry stays open and its name can be
    // corrected at once.
    EXPECT_TRUE(v.CampoNombre->hasFocus());
    EXPECT_EQ(entradas(), 1);

    // Closing tries to store it again: the same message, and the window stays with the typing.
    dialogos.onMessageNumber(38);
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_TRUE(v.isVisible());
    // The typing is added to the name already there, giving "GARCÍA, ANA MARÍA", which is no
    // longer a duplicate, so the next Escape can store it and close.
    typeText(v.CampoNombre, QStringLiteral(" MARÍA"));
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    // Looks for the full corrected name, because a plain count would not tell which name was
    // stored.
    EXPECT_EQ(cuenta(QStringLiteral("AgendaEspecialidades"), QStringLiteral("WHERE DOCTOR = ?"),
                     {QStringLiteral("GARCÍA, ANA MARÍA")}),
              1);
}

TEST_P(AgendaDireccionesTest, TheSearchFindsByWordsAndTheBookThenFollowsTheNameIndex)
{
    // "logía" occurs in the specialities of the first two entries but not in "Pediatría", and
    // "paz" occurs once in HOSPITAL and once in HOSPITAL2. The last entry has neither column
    // filled and must stay out of both results.
    direccion(QStringLiteral("ALONSO, PEDRO"), QStringLiteral("Dermatología"));
    direccion(QStringLiteral("GARCÍA, ANA"), QStringLiteral("Cardiología"), QStringLiteral("La Paz"));
    direccion(QStringLiteral("O'BRIEN, SEAN"), QStringLiteral("Pediatría"), {}, QStringLiteral("Paz Norte"));
    direccion(QStringLiteral("ZAPATA, LUIS"));
    TAgendaDirecciones& v = abrir();
    // Part of a word in small letters is enough to find a name kept in capitals.
    buscar(v, &TBusquedaDirecciones::BNombre, QStringLiteral("garc"), {QStringLiteral("GARCÍA, ANA")});
    EXPECT_EQ(v.CampoNombre->text(), QStringLiteral("GARCÍA, ANA"));
    // The book must be ordered by name after the pick, so that F7 goes from GARCÍA to the next
    // name, O'BRIEN.
    EXPECT_EQ(datos->AgendaEspecialidades->IndexName(), QStringLiteral("INDICE_NOMBRE"));
    QTest::keyClick(&v, Qt::Key_F7);
    EXPECT_EQ(v.CampoNombre->text(), QStringLiteral("O'BRIEN, SEAN"));

    // Each option looks in its own column; a quote is a character searched for.
    const struct
    {
        QRadioButton* TBusquedaDirecciones::*opcion;
        const char* texto;
        QStringList nombres;
    } casos[] = {
        {&TBusquedaDirecciones::BNombre, "o'brien", {QStringLiteral("O'BRIEN, SEAN")}},
        {&TBusquedaDirecciones::BEspecialidad,
         "logía",
         {QStringLiteral("ALONSO, PEDRO"), QStringLiteral("GARCÍA, ANA")}},
        {&TBusquedaDirecciones::BHospital,
         "paz",
         {QStringLiteral("GARCÍA, ANA"), QStringLiteral("O'BRIEN, SEAN")}},
    };
    // The cases share one window, so each search starts from the entry the case before it left on
    // show.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        // The texts are plain char strings, which also serve the trace; they are read as UTF-8
        // because "logía" has an accent.
        buscar(v, caso.opcion, QString::fromUtf8(caso.texto), caso.nombres);
        // The search helper clicks the first row, so the first expected name is the one the book
        // must show.
        EXPECT_EQ(v.CampoNombre->text(), caso.nombres.first());
    }
}

TEST_P(AgendaDireccionesTest, ASearchWithoutMatchGivesMessage68AndTheBookStaysOnItsEntry)
{
    direccion(QStringLiteral("ZAPATA, LUIS"));
    TAgendaDirecciones& v = abrir();
    ScriptedDialogs dialogos;
    dialogos.onDialog(QStringLiteral("TBusquedaDirecciones"), [&](QDialog& d) {
        auto& b = static_cast<TBusquedaDirecciones&>(d);
        EXPECT_TRUE(showActive(b));
        // The quote has to reach the database as a bound value: pasted into the statement it would
        // end the SQL string and give an error instead of message 68.
        typeText(b.Edit1, QStringLiteral("O'Brien"));
        // A second script, because the message opens while the outer handler is still running; it
        // is gone when that handler returns.
        ScriptedDialogs mensaje;
        mensaje.onMessageNumber(68);
        b.BotonBuscar->click();
        EXPECT_TRUE(mensaje.allUsed());
        // The search stays ready for another text instead of leaving the user on the button.
        EXPECT_TRUE(b.Edit1->hasFocus());
        return int(QDialog::Rejected);
    });
    QTest::keyClick(&v, Qt::Key_F2);
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_EQ(v.CampoNombre->text(), QStringLiteral("ZAPATA, LUIS"));
}

TEST_P(AgendaDireccionesTest, InTheNotesVariantColegiadoSearchesBothNumbers)
{
    // Set before the window is built, since the labels are checked as soon as it opens.
    ModoNotasAgenda = QStringLiteral("SI");
    direccion(QStringLiteral("ALONSO, PEDRO"), {}, QStringLiteral("28/12345"));
    direccion(QStringLiteral("GARCÍA, ANA"), {}, {}, QStringLiteral("12345678Z"));
    direccion(QStringLiteral("ZAPATA, LUIS"), {}, QStringLiteral("08/999"));
    TAgendaDirecciones& v = abrir();
    EXPECT_EQ(v.EtiquetaHospital->text(), QStringLiteral("Nº Colegiado"));
    EXPECT_EQ(v.EtiquetaHospital2->text(), QStringLiteral("N.I.F."));
    // The number is found in "28/12345" through HOSPITAL and in "12345678Z" through HOSPITAL2;
    // "08/999" matches in neither column, so ZAPATA must not be listed.
    buscar(v, &TBusquedaDirecciones::BHospital, QStringLiteral("12345"),
           {QStringLiteral("ALONSO, PEDRO"), QStringLiteral("GARCÍA, ANA")});
}

TEST_P(AgendaDireccionesTest, DelInTheProvinceClearsItAndDeletingAsksQuestion21)
{
    addRow(*datos->AgendaEspecialidades, {{"DOCTOR", QStringLiteral("GARCÍA, ANA")}, {"PROVINCIA", 28}});
    TAgendaDirecciones& v = abrir();
    v.CampoProvincia->setFocus();
    // The key goes to the combo itself and not to the window, so it is the field's own handling of
    // Delete that is tested.
    QTest::keyClick(v.CampoProvincia, Qt::Key_Delete);
    // Read from the database without leaving the entry, so Delete must store the empty province at
    // once and not wait for a move.
    EXPECT_TRUE(guardado(QStringLiteral("SELECT PROVINCIA FROM AgendaEspecialidades")).isNull());

    ScriptedDialogs dialogos;
    // Two answers to the same question are used in the order given: the first F9 is refused and
    // the second one deletes.
    dialogos.onMessageNumber(21, QDialog::Rejected).onMessageNumber(21, QDialog::Accepted);
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_EQ(entradas(), 1) << "answered no";
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_TRUE(dialogos.allUsed());
    EXPECT_EQ(entradas(), 0);
    // Deleting the last entry must bring back the state of an empty book, as when the window opens
    // on one.
    EXPECT_FALSE(v.Panel1->isEnabled()) << "nothing left to work on";
}

TEST_P(AgendaDireccionesTest, MovingOverAnEntryAnotherWorkstationEditsNeitherLocksNorComplains)
{
    direccion(QStringLiteral("ALONSO, PEDRO"));
    direccion(QStringLiteral("GARCÍA, ANA"));
    direccion(QStringLiteral("ZAPATA, LUIS"));
    // Another set of tables stands for the second workstation. It must outlive the reference taken
    // from it below.
    std::unique_ptr<TDatos> otro = segundoPuesto();
    db::Table& suya = *otro->AgendaEspecialidades;
    suya.Open();
    ASSERT_TRUE(suya.FindKey({QStringLiteral("GARCÍA, ANA")}));
    // The row stays in edit on the other side until the Cancel at the end of the test.
    suya.Edit();
    TAgendaDirecciones& v = abrir();
    // Nothing is queued yet, so that the later look at seen() covers both moves, onto the busy
    // entry and off it again.
    ScriptedDialogs dialogos; // no message may come
    QTest::keyClick(&v, Qt::Key_F7);
    EXPECT_EQ(v.CampoNombre->text(), QStringLiteral("GARCÍA, ANA"));
    QTest::keyClick(&v, Qt::Key_F7);
    EXPECT_EQ(v.CampoNombre->text(), QStringLiteral("ZAPATA, LUIS"));
    EXPECT_TRUE(dialogos.seen().isEmpty());

    // Typing into it is refused with message 53.
    QTest::keyClick(&v, Qt::Key_F6);
    dialogos.onMessageNumber(53);
    // One character is enough: the entry is claimed when typing begins and not on arrival, which
    // is why moving over it stayed silent.
    typeText(v.CampoTelefono, QStringLiteral("9"));
    EXPECT_TRUE(dialogos.allUsed());
    // Ends the other side's edit while its tables still exist, before the fixture is taken down.
    suya.Cancel();
}

VELMORA_ENGINE_TESTS(AgendaDireccionesTest);

} // namespace
} // namespace velmora::test
