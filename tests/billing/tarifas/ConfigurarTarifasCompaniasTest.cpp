// The tariffs window and its two dialogs driven as a person does: opening on the first company,
// choosing a company, the price of a concept (with a concept refused when there is none and a
// typed price refused when it is no number), the three-decimal switch, the copy from the pop-up
// menu, the commission percentages kept or put back, Ctrl+Delete, a row in use on another
// workstation, the certificate-centre captions and the information mode.
#include "FilasTarifas.h"
#include "billing/ConAsignacionComision.h"
#include "billing/ConConfigurarTarifasCompanias.h"
#include "billing/ConNuevaTarifa.h"
#include "billing/VentanasFacturacion.h"
#include "core/usuarios/MainFixture.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/UiTestSupport.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace velmora;
using ui::InformationMode;
using velmora::test::anadirComision;
using velmora::test::anadirCompania;
using velmora::test::anadirConcepto;
using velmora::test::anadirTarifa;
using velmora::test::comisiones;
using velmora::test::MainFixture;
using velmora::test::ScriptedDialogs;
using velmora::test::tarifas;
using Filas = std::vector<std::string>;

namespace {

// The keys rise in the order the companies are added, and the window opens on the first company,
// so a test that has Adeslas and chooses nothing works on company 1.
constexpr int kAdeslas = 1;
constexpr int kSanitas = 2;
constexpr int kMapfre = 3;

// Picks the row of `clave` in a look-up list, as a click in its open list does.
void elegir(ui::DBLookupComboBox* lista, const QVariant& clave)
{
    // The rows are searched after the list has been opened and closed, so whatever opening does to
    // them has already happened when count() is read.
    lista->showPopup();
    lista->hidePopup();
    for (int i = 0; i < lista->count(); ++i) {
        if (lista->itemData(i).toInt() == clave.toInt()) {
            lista->setCurrentIndex(i);
            // In Qt setCurrentIndex does not emit activated, which is the signal for a choice made
            // by a person, so it is emitted here for the slots that wait for it.
            Q_EMIT lista->activated(i);
            return;
        }
    }
    // The failure does not stop the test: the caller goes on with the row that was chosen before,
    // so later expectations may fail as a consequence of this one.
    ADD_FAILURE() << "the list has no row " << clave.toInt();
}

// A dialog run by the window, shown and active so that focus and keys act as for a person.
template <class Dialogo> Dialogo& mostrar(QDialog& dialogo)
{
    // The cast is unchecked, so Dialogo has to be the class named in the onDialog call that passed
    // the dialog in.
    auto& d = static_cast<Dialogo&>(dialogo);
    // An ASSERT cannot be used in a function that returns a value. A dialog that fails to become
    // active is reported and still handed back.
    EXPECT_TRUE(test::showActive(d));
    return d;
}

// Each test signs in as JEFE with two users in the store, adds its own companies and tariffs,
// opens the window with abrir() and drives it by keys, list choices and scripted dialogs. The data
// is added before abrir(), because the window chooses its company on opening.
class ConfigurarTarifasTest : public MainFixture
{
protected:
    void SetUp() override
    {
        MainFixture::SetUp();
        // The mode is shared by the whole process, so it is put off both before and after a test.
        // Left on, it would turn button clicks into descriptions.
        InformationMode::setOn(false);
        anadirUsuario(QStringLiteral("ANA"), QStringLiteral("ana1"));
        anadirUsuario(QStringLiteral("JEFE"), QStringLiteral("jefe1"), todosLosDerechos());
        // The names differ from the "Dr. ANA" that anadirComision stores, which lets a test tell a
        // commission line made by the program ("Jefe Pérez") from one the test added itself.
        for (const auto& [doctor, nombre] : {std::pair{"ANA", "Ana Gómez"}, std::pair{"JEFE", "Jefe Pérez"}})
            datos->Database1
                ->exec(QStringLiteral("UPDATE Doctores SET NOMBRE = ? WHERE DOCTOR = ?"),
                       {QString::fromUtf8(nombre), QString::fromLatin1(doctor)})
                .finish();
        entrar(QStringLiteral("JEFE"));
    }

    void TearDown() override
    {
        // A test that left the window open, for instance after a failed ASSERT, has it closed
        // here, so that it gives back its tables while datos still exists.
        if (ventana && ventana->isVisible())
            ventana->close();
        // The window works on the tables of datos, so it is destroyed before the base class takes
        // its turn.
        ventana.reset();
        InformationMode::setOn(false);
        MainFixture::TearDown();
    }

    // The login leaves the users table filtered on the user's row.
    void entrar(const QString& usuario)
    {
        db::Table& doctores = *datos->Doctores;
        // The table is opened and closed under the same name, "ClaveUsuario". The filter is still
        // set after the close, and that is the state the window finds and has to restore.
        datos->AbrirTabla(&doctores, QStringLiteral("ClaveUsuario"));
        doctores.setFiltered(true);
        doctores.setFilter(filtroDoctor(usuario));
        UsuarioActual = usuario;
        datos->CerrarTabla(&doctores, QStringLiteral("ClaveUsuario"));
    }

    // Three companies and three concepts; Adeslas has a tariff of three rows.
    void datosDeTarifas()
    {
        // Sanitas and Mapfre get no tariff on purpose: they serve as the empty case and as targets
        // for copies. The price 20.5 shows the formatting, since the grid has to give "20.50".
        anadirCompania(*datos, kAdeslas, QStringLiteral("Adeslas"));
        anadirCompania(*datos, kSanitas, QStringLiteral("Sanitas"));
        anadirCompania(*datos, kMapfre, QStringLiteral("Mapfre"));
        anadirConcepto(*datos, 1, QStringLiteral("VISITA"));
        anadirConcepto(*datos, 2, QStringLiteral("RADIOGRAFIA"));
        anadirConcepto(*datos, 3, QStringLiteral("ANALITICA"));
        anadirTarifa(*datos, kAdeslas, 1, QStringLiteral("VISITA"), 10.0);
        anadirTarifa(*datos, kAdeslas, 2, QStringLiteral("RADIOGRAFIA"), 20.5);
        anadirTarifa(*datos, kAdeslas, 3, QStringLiteral("ANALITICA"), 30.0);
    }

    // On a second call the new window is built before the old one is destroyed, because the
    // right-hand side runs first. Call cerrar() in between, so that the old window has given up
    // its tables, and do not use a reference from an earlier call afterwards.
    TConfigurarTarifasCompanias& abrir()
    {
        ventana = std::make_unique<TConfigurarTarifasCompanias>();
        EXPECT_TRUE(test::showActive(*ventana));
        return *ventana;
    }

    // Closing hides the window without destroying it, so a test may still read its tables and
    // buttons until the next abrir() or TearDown.
    void cerrar()
    {
        QTest::keyClick(ventana.get(), Qt::Key_Escape);
        EXPECT_FALSE(ventana->isVisible());
    }

    // The key goes to the window itself and not to the control that has the focus. Keys that
    // belong to the grid, such as Ctrl+Delete, are sent to the grid directly.
    void pulsar(Qt::Key tecla) { QTest::keyClick(ventana.get(), tecla); }

    int filasRejilla() const { return ventana->DBGrid1->model()->rowCount(); }
    // Gives the text as shown, with the column's format applied. Use tarifas() to see the number
    // that is stored.
    QString celda(int fila, int columna) const
    {
        return ventana->DBGrid1->model()->index(fila, columna).data().toString();
    }

    // The column name is put into the text because SQL does not take a column as a bound
    // parameter. There is no WHERE, so the table is treated as a single row of current search
    // values.
    QVariant busqueda(const QString& campo)
    {
        return datos->Database2->scalar(QStringLiteral("SELECT %1 FROM Busquedas").arg(campo));
    }

    // Changes the name in the concept table alone. The copy of the name in a tariff row stays as
    // it was, so a test can see which of the two is used.
    void renombrarConcepto(int concepto, const QString& nombre)
    {
        datos->Database1
            ->exec(QStringLiteral("UPDATE Pruebas SET NOMBRE_PRUEBA = ? WHERE CODIGO_PRUEBA = ?"),
                   {nombre, concepto})
            .finish();
    }

    // A dialog that a test does not expect fails it at once instead of waiting for a person.
    ScriptedDialogs sinDialogos;
    // Declared after sinDialogos and so destroyed before it, should TearDown not have emptied it
    // already.
    std::unique_ptr<TConfigurarTarifasCompanias> ventana;
};

// ---- opening, companies and the users table ---------------------------------------------------

TEST_F(ConfigurarTarifasTest, OpensOnTheFirstCompanySeeingEveryUserAndGivesEverythingBackOnClosing)
{
    datosDeTarifas();
    TConfigurarTarifasCompanias& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("+"));
    EXPECT_EQ(v.formName(), QStringLiteral("ConfigurarTarifasCompanias"));
    // Being in claimedTables() is what the closing part of this test checks against: after Esc the
    // same set has to be empty.
    for (db::Table* t : {datos->Companias, datos->Pruebas, datos->TarifasCompanias, datos->ComisionesDoctores,
                         datos->Doctores, datos->Busquedas})
        EXPECT_TRUE(v.claimedTables().contains(t)) << t->TableName().toStdString();
    EXPECT_EQ(busqueda(QStringLiteral("BUSCAR_COMPANIA")).toInt(), kAdeslas);
    EXPECT_EQ(v.DBLookupComboBox1->displayText(), QStringLiteral("Adeslas"));
    // The cells of row 1 are read next, so the test stops here if the rows are not there.
    ASSERT_EQ(filasRejilla(), 3);
    EXPECT_EQ(v.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("Concepto de Facturación"));
    EXPECT_EQ(v.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Euros"));
    EXPECT_EQ(celda(1, 0), QStringLiteral("RADIOGRAFIA"));
    EXPECT_EQ(celda(1, 1), QStringLiteral("20.50"));
    EXPECT_TRUE(v.BotonComision->isEnabled());
    // entrar() left the table filtered on JEFE, which would show one user. The window lifts the
    // filter and both ANA and JEFE are seen.
    EXPECT_FALSE(datos->Doctores->Filtered());
    EXPECT_EQ(datos->Doctores->RecordCount(), 2);

    // A company without a tariff: an empty grid and no commissions to assign.
    elegir(v.DBLookupComboBox1, kSanitas);
    EXPECT_EQ(busqueda(QStringLiteral("BUSCAR_COMPANIA")).toInt(), kSanitas);
    EXPECT_EQ(datos->CompaniasCOMPANIA->AsInteger(), kSanitas) << "the company table follows the list";
    EXPECT_EQ(filasRejilla(), 0);
    EXPECT_FALSE(v.BotonComision->isEnabled());
    elegir(v.DBLookupComboBox1, kAdeslas);
    EXPECT_EQ(filasRejilla(), 3);
    EXPECT_TRUE(v.BotonComision->isEnabled());

    // Sets by hand a range of the kind the commission dialog leaves behind, here company 1 and
    // concept 1, so that the check after closing has something to find cleared.
    datos->ComisionesDoctores->SetRange({kAdeslas, 1}, {kAdeslas, 1});
    cerrar();
    EXPECT_TRUE(v.claimedTables().isEmpty());
    // The filter text and its switch are checked apart, because a restored text with the switch
    // off would still show both users.
    EXPECT_EQ(datos->Doctores->Filter(), filtroDoctor(QStringLiteral("JEFE")));
    EXPECT_TRUE(datos->Doctores->Filtered());
    EXPECT_FALSE(datos->ComisionesDoctores->rangeActive());
    EXPECT_FALSE(datos->TarifasCompanias->rangeActive()) << "no range outlives the window";
    EXPECT_FALSE(datos->TarifasCompanias->Active());
}

// Runs F4 with no companies in both modes, then with companies but no concepts. The message number
// is the result under test: 91 or 148 for missing companies, depending on the mode, and 147 for
// missing concepts.
TEST_F(ConfigurarTarifasTest, WithoutCompaniesOrConceptsF4SaysWhatIsMissingInEitherMode)
{
    const struct
    {
        const char* modo;
        int sinCompanias;
        const char* titulo;
        const char* grupo;
        const char* etiqueta;
        const char* boton;
    } casos[] = {
        {"NO", 91, "+", " Compañías ", "Compañía", "Nueva/Modificar Tarifa"},
        {"SI", 148, " Asignación de Tarifas", " Tipo de Tarifa ", "Tarifa", "Nueva/Modificar asignación"},
    };
    // A tariff row whose company 7 does not exist. With no company to choose the grid has to stay
    // empty and the commission button off, although the tariff table has a row.
    anadirTarifa(*datos, 7, 1, QStringLiteral("DE UNA COMPAÑIA BORRADA"), 1.0);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.modo);
        // Set before the window is built, since the captions are checked as soon as it opens.
        ModoCertificados = QString::fromLatin1(caso.modo);
        TConfigurarTarifasCompanias& v = abrir();
        EXPECT_EQ(v.windowTitle(), QString::fromUtf8(caso.titulo));
        EXPECT_EQ(v.GroupBox1->title(), QString::fromUtf8(caso.grupo));
        EXPECT_EQ(v.Label1->text(), QString::fromUtf8(caso.etiqueta));
        EXPECT_EQ(v.BotonNuevo->text(), QString::fromUtf8(caso.boton));
        EXPECT_FALSE(v.BotonComision->isEnabled());
        EXPECT_EQ(filasRejilla(), 0);
        ScriptedDialogs dialogs;
        dialogs.onMessageNumber(caso.sinCompanias);
        pulsar(Qt::Key_F4);
        EXPECT_EQ(dialogs.messageNumbers(), QList<int>{caso.sinCompanias});
        // Closes this pass's window before the next abrir() replaces it.
        cerrar();
    }
    // The window of the last pass, mode "SI", is closed but still exists, so its button can be
    // measured.
    EXPECT_EQ(ventana->BotonNuevo->width(), 209) << "widened in the certificate-centre mode";

    // Companies but no concepts, with and without a copy item checked.
    ModoCertificados = QStringLiteral("NO");
    anadirCompania(*datos, kAdeslas, QStringLiteral("Adeslas"));
    anadirCompania(*datos, kSanitas, QStringLiteral("Sanitas"));
    // The row names VISITA, but no concept was added to the concept table. A priced concept in a
    // tariff does not stand in for one there, and F4 still gives 147.
    anadirTarifa(*datos, kAdeslas, 1, QStringLiteral("VISITA"), 10.0);
    TConfigurarTarifasCompanias& v = abrir();
    ScriptedDialogs dialogs;
    // The first 147 answers F4 with no copy item checked. The second answers it with CopiarTarifa1
    // checked on Adeslas and Sanitas shown, so the missing concepts stop a copy as well.
    dialogs.onMessageNumber(147).onMessageNumber(147);
    pulsar(Qt::Key_F4);
    v.CopiarTarifa1->trigger();
    elegir(v.DBLookupComboBox1, kSanitas);
    pulsar(Qt::Key_F4);
    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_EQ(tarifas(*datos, kSanitas), Filas{}) << "nothing is copied";
}

// ---- the price of a concept -------------------------------------------------------------------

TEST_F(ConfigurarTarifasTest, NewOrChangedTariffOpensOnTheSelectedRowAndChangesOnlyItsPrice)
{
    // The concept is renamed after its tariff row was written: the row holds RADIOGRAFIA and the
    // concept table RX PANORAMICA. Changing the price keeps the first, while a new row for Sanitas
    // takes the second.
    datosDeTarifas();
    renombrarConcepto(2, QStringLiteral("RX PANORAMICA"));
    TConfigurarTarifasCompanias& v = abrir();
    // Row 1 is concept 2, so the dialog has to open on concept 2 with 20.50 and not on the first
    // row.
    v.DBGrid1->setCurrentIndex(v.DBGrid1->model()->index(1, 0));
    ScriptedDialogs dialogs;
    // The script is queued before the key is pressed, because F4 runs the dialog and pulsar()
    // returns only once the lambda has closed it.
    dialogs.onDialog(QStringLiteral("TNuevaTarifa"), [&](QDialog& d) {
        auto& n = mostrar<TNuevaTarifa>(d);
        EXPECT_EQ(n.windowTitle(), QStringLiteral(" Nueva/Modificar Tarifa"));
        // The company was stored as "Adeslas"; this dialog shows it in capitals, unlike the
        // commission dialog.
        EXPECT_EQ(n.CampoCompania->text(), QStringLiteral("ADESLAS"));
        EXPECT_EQ(n.RxDBLookupCombo1->value().toInt(), 2);
        EXPECT_DOUBLE_EQ(n.CampoPesetas->value(), 20.5);
        EXPECT_EQ(n.CampoPesetas->text(), QStringLiteral("20.50"));
        n.CampoPesetas->setFocus();
        // Without the selection the typed digits would be added to the text already in the box
        // instead of replacing it.
        n.CampoPesetas->selectAll();
        QTest::keyClicks(n.CampoPesetas, QStringLiteral("22.75"));
        QTest::mouseClick(n.BotonAceptar, Qt::LeftButton);
        return n.result();
    });
    pulsar(Qt::Key_F4);
    EXPECT_TRUE(dialogs.allUsed());
    // F4 leaves the concept it worked on in the search values, as the choice of a company does
    // with BUSCAR_COMPANIA.
    EXPECT_EQ(busqueda(QStringLiteral("BUSCAR_PRUEBA")).toInt(), 2);
    EXPECT_EQ(tarifas(*datos, kAdeslas), (Filas{"1|VISITA|10", "2|RADIOGRAFIA|22.75", "3|ANALITICA|30"}))
        << "the stored concept name stays";

    // A concept the company has no price for: the box shows 0 and a new row takes the name.
    elegir(v.DBLookupComboBox1, kSanitas);
    dialogs.onDialog(QStringLiteral("TNuevaTarifa"), [&](QDialog& d) {
        auto& n = mostrar<TNuevaTarifa>(d);
        EXPECT_EQ(n.CampoCompania->text(), QStringLiteral("SANITAS"));
        elegir(n.RxDBLookupCombo1, 2);
        EXPECT_DOUBLE_EQ(n.CampoPesetas->value(), 0.0);
        n.CampoPesetas->setFocus();
        n.CampoPesetas->selectAll();
        QTest::keyClicks(n.CampoPesetas, QStringLiteral("8"));
        QTest::mouseClick(n.BotonAceptar, Qt::LeftButton);
        return n.result();
    });
    // Sanitas still has no row here. The button comes on after F4 has stored the first one.
    EXPECT_FALSE(v.BotonComision->isEnabled());
    pulsar(Qt::Key_F4);
    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_EQ(tarifas(*datos, kSanitas), Filas{"2|RX PANORAMICA|8"});
    EXPECT_EQ(filasRejilla(), 1);
    EXPECT_TRUE(v.BotonComision->isEnabled());

    // Cancelling stores nothing.
    dialogs.onDialog(QStringLiteral("TNuevaTarifa"), [&](QDialog& d) {
        auto& n = mostrar<TNuevaTarifa>(d);
        n.CampoPesetas->setFocus();
        n.CampoPesetas->selectAll();
        QTest::keyClicks(n.CampoPesetas, QStringLiteral("99"));
        QTest::keyClick(&n, Qt::Key_Escape);
        EXPECT_FALSE(n.isVisible());
        return n.result();
    });
    pulsar(Qt::Key_F4);
    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_EQ(tarifas(*datos, kSanitas), Filas{"2|RX PANORAMICA|8"});
}

// Both cases reach Accept with a price typed and no concept that exists: one with nothing
// remembered, the other with concept 7, which is not in the concept table.
TEST_F(ConfigurarTarifasTest, AcceptWithoutAnExistingConceptIsRefusedAndStoresNothing)
{
    datosDeTarifas();
    const struct
    {
        const char* caso;
        QVariant concepto; // what BUSCAR_PRUEBA holds when the dialog opens on an empty tariff
    } casos[] = {{"never chosen", QVariant()}, {"deleted since", 7}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        datos->Database2->exec(QStringLiteral("UPDATE Busquedas SET BUSCAR_PRUEBA = ?"), {caso.concepto})
            .finish();
        TConfigurarTarifasCompanias& v = abrir();
        // Mapfre has no tariff, so there is no selected row to give the dialog a concept and the
        // value in BUSCAR_PRUEBA is what counts.
        elegir(v.DBLookupComboBox1, kMapfre);
        ScriptedDialogs dialogs;
        dialogs.onDialog(QStringLiteral("TNuevaTarifa"), [&](QDialog& d) {
            auto& n = mostrar<TNuevaTarifa>(d);
            n.CampoPesetas->setFocus();
            n.CampoPesetas->selectAll();
            QTest::keyClicks(n.CampoPesetas, QStringLiteral("5"));
            n.BotonAceptar->click();
            EXPECT_TRUE(n.isVisible()) << "the dialog stays open";
            // A new QDialog has the result Rejected, so this shows that the refused Accept did not
            // set it to Accepted.
            EXPECT_EQ(n.result(), QDialog::Rejected);
            // Once a concept is chosen the price typed is stored.
            elegir(n.RxDBLookupCombo1, 3);
            // The price is typed again, so that the stored 5 does not depend on what choosing a
            // concept does to the box.
            n.CampoPesetas->setFocus();
            n.CampoPesetas->selectAll();
            QTest::keyClicks(n.CampoPesetas, QStringLiteral("5"));
            n.BotonAceptar->click();
            return n.result();
        });
        dialogs.onMessageBox(QMessageBox::Ok);
        // The message comes while the dialog is open: the dialog's expectation is taken first.
        pulsar(Qt::Key_F4);
        EXPECT_TRUE(dialogs.allUsed());
        // The dialog is entry 0 and the message entry 1, in the order in which they appeared.
        ASSERT_EQ(dialogs.seen().size(), 2u);
        EXPECT_EQ(dialogs.seen().at(1).text,
                  QStringLiteral("Elija el concepto de facturación al que corresponde el precio."));
        EXPECT_EQ(tarifas(*datos, kMapfre), Filas{"3|ANALITICA|5"});
        // Takes away the row just stored, so that the next case again starts from an empty tariff.
        datos->Database1->exec(QStringLiteral("DELETE FROM TarifasCompanias WHERE COMPANIA = ?"), {kMapfre})
            .finish();
        cerrar();
    }
}

// The text 1.2.3 is refused on two ways out of the box: when the focus leaves it and when Accept
// acts while it still has the focus. The number held meanwhile stays 10, and 12.5 is accepted
// afterwards.
TEST_F(ConfigurarTarifasTest, ATypedPriceThatIsNoNumberIsRefusedInWordsAndNeverStored)
{
    datosDeTarifas();
    TConfigurarTarifasCompanias& v = abrir();
    v.DBGrid1->setCurrentIndex(v.DBGrid1->model()->index(0, 0));
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TNuevaTarifa"), [&](QDialog& d) {
        auto& n = mostrar<TNuevaTarifa>(d);
        n.CampoPesetas->setFocus();
        n.CampoPesetas->selectAll();
        QTest::keyClicks(n.CampoPesetas, QStringLiteral("1.2.3"));
        // Leaving the box for the button: the box keeps the focus and the click does not act.
        QTest::mouseClick(n.BotonAceptar, Qt::LeftButton);
        EXPECT_TRUE(test::waitFor([&] { return n.CampoPesetas->hasFocus(); }));
        EXPECT_TRUE(n.isVisible());
        EXPECT_DOUBLE_EQ(n.CampoPesetas->value(), 10.0) << "the price held stays";
        // The button pressed without leaving the box: refused the same way.
        n.BotonAceptar->click();
        EXPECT_TRUE(n.isVisible());
        n.CampoPesetas->selectAll();
        QTest::keyClicks(n.CampoPesetas, QStringLiteral("12.5"));
        QTest::mouseClick(n.BotonAceptar, Qt::LeftButton);
        return n.result();
    });
    // One message for the mouse click that takes the focus away and one for click(), which leaves
    // the focus where it is.
    dialogs.onMessageBox(QMessageBox::Ok).onMessageBox(QMessageBox::Ok);
    pulsar(Qt::Key_F4);
    EXPECT_TRUE(dialogs.allUsed());
    // The dialog itself is entry 0, so the two messages are entries 1 and 2.
    ASSERT_EQ(dialogs.seen().size(), 3u);
    for (int i : {1, 2}) {
        EXPECT_EQ(dialogs.seen().at(i).kind, ScriptedDialogs::Kind::MessageBox);
        EXPECT_EQ(dialogs.seen().at(i).title, QStringLiteral(" Nueva/Modificar Tarifa"));
        EXPECT_TRUE(dialogs.seen().at(i).text.startsWith(QStringLiteral("«1.2.3» no es un número válido.")))
            << dialogs.seen().at(i).text.toStdString();
    }
    EXPECT_EQ(tarifas(*datos, kAdeslas).front(), "1|VISITA|12.5");
}

TEST_F(ConfigurarTarifasTest, TheThreeDecimalSwitchShowsAndTakesThreeDecimalsAndNothingIsRounded)
{
    anadirCompania(*datos, kAdeslas, QStringLiteral("Adeslas"));
    anadirConcepto(*datos, 1, QStringLiteral("VISITA"));
    // Four decimals, more than either setting shows: 1234.5678 gives 1,234.57 with two and
    // 1,234.568 with three, so a rounded value written back would be noticed in both cases.
    anadirTarifa(*datos, kAdeslas, 1, QStringLiteral("VISITA"), 1234.5678);
    const struct
    {
        const char* interruptor;
        const char* mostrado;
        int decimales;
    } casos[] = {{"NO", "1,234.57", 2}, {"SI", "1,234.568", 3}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.interruptor);
        // The order matters: the switch is set first, crearMain() then builds the formats from it,
        // and the window opens last and shows them.
        TresDecimales = QString::fromLatin1(caso.interruptor);
        crearMain(); // the start-up gives the money fields their formats
        abrir();
        EXPECT_EQ(celda(0, 1), QString::fromLatin1(caso.mostrado));
        ScriptedDialogs dialogs;
        dialogs.onDialog(QStringLiteral("TNuevaTarifa"), [&](QDialog& d) {
            auto& n = mostrar<TNuevaTarifa>(d);
            EXPECT_EQ(n.CampoPesetas->decimalPlaces(), caso.decimales);
            EXPECT_EQ(n.CampoPesetas->text(), QString::fromLatin1(caso.mostrado));
            // Accepted without typing. If the price were read back from the text, 1234.57 would be
            // stored in the first pass.
            n.BotonAceptar->click();
            return n.result();
        });
        pulsar(Qt::Key_F4);
        EXPECT_TRUE(dialogs.allUsed());
        EXPECT_EQ(tarifas(*datos, kAdeslas), Filas{"1|VISITA|1234.5678"})
            << "the price box holds what it holds";
        cerrar();
    }
}

// ---- copies -----------------------------------------------------------------------------------

TEST_F(ConfigurarTarifasTest, ACheckedCopyItemCopiesTheCompanyShownWhenItWasCheckedOnEveryF4)
{
    datosDeTarifas();
    TConfigurarTarifasCompanias& v = abrir();
    // Cleared first, so that the 1 found below can only come from checking the item.
    CompaniaOrigenCopia = 0;
    v.CopiarTarifacon1->trigger();
    EXPECT_TRUE(v.CopiarTarifacon1->isChecked());
    EXPECT_EQ(CompaniaOrigenCopia, kAdeslas);
    elegir(v.DBLookupComboBox1, kSanitas);
    v.CopiarTarifa1->trigger(); // checking one item unchecks the other and takes the company shown
    EXPECT_TRUE(v.CopiarTarifa1->isChecked());
    EXPECT_FALSE(v.CopiarTarifacon1->isChecked());
    EXPECT_EQ(CompaniaOrigenCopia, kSanitas);
    elegir(v.DBLookupComboBox1, kAdeslas);
    // The item is already checked with Sanitas as its source. The first trigger unchecks it and
    // the second checks it again, now with Adeslas shown, so the source becomes company 1.
    v.CopiarTarifa1->trigger();
    v.CopiarTarifa1->trigger();
    EXPECT_EQ(CompaniaOrigenCopia, kAdeslas);

    ScriptedDialogs dialogs; // no dialog while an item is checked
    // Two targets in a row show that the item stays checked and its source stays Adeslas although
    // the company shown changes.
    for (int destino : {kSanitas, kMapfre}) {
        elegir(v.DBLookupComboBox1, destino);
        EXPECT_FALSE(v.BotonComision->isEnabled());
        pulsar(Qt::Key_F4);
        EXPECT_EQ(tarifas(*datos, destino), tarifas(*datos, kAdeslas)) << destino;
        EXPECT_EQ(filasRejilla(), 3);
        EXPECT_TRUE(v.BotonComision->isEnabled());
    }
    EXPECT_TRUE(v.CopiarTarifa1->isChecked());

    // Unchecked, F4 gives the price dialog again; the source stays for the rest of the run.
    v.CopiarTarifa1->trigger();
    EXPECT_FALSE(v.CopiarTarifa1->isChecked());
    EXPECT_EQ(CompaniaOrigenCopia, kAdeslas);
    // The company shown is still Mapfre, the last target. The dialog is cancelled, since the point
    // is that it opens at all.
    dialogs.onDialog(QStringLiteral("TNuevaTarifa"), [](QDialog& d) {
        static_cast<TNuevaTarifa&>(d).BotonCancelar->click();
        return d.result();
    });
    pulsar(Qt::Key_F4);
    EXPECT_TRUE(dialogs.allUsed());
}

// The commission dialog leaves a range on one concept of Sanitas. A copy that worked within it
// would miss the line of concept 1, so the test expects ANA's 3 there to become 10 as well.
TEST_F(ConfigurarTarifasTest, CopyWithCommissionsAfterTheCommissionDialogReachesEveryRowOfTheTarget)
{
    datosDeTarifas();
    anadirComision(*datos, kAdeslas, 1, QStringLiteral("ANA"), 10.0);
    anadirComision(*datos, kAdeslas, 2, QStringLiteral("JEFE"), 4.0);
    anadirTarifa(*datos, kSanitas, 1, QStringLiteral("VISITA"), 1.0);
    // The target has two of the source's three concepts and other prices, so the copy has to
    // change rows and also add one.
    anadirTarifa(*datos, kSanitas, 2, QStringLiteral("RADIOGRAFIA"), 2.0);
    anadirComision(*datos, kSanitas, 1, QStringLiteral("ANA"), 3.0);
    TConfigurarTarifasCompanias& v = abrir();
    v.CopiarTarifacon1->trigger();
    elegir(v.DBLookupComboBox1, kSanitas);
    // Row 1 is concept 2, so F2 makes lines for ANA and JEFE there and leaves the range on that
    // concept.
    v.DBGrid1->setCurrentIndex(v.DBGrid1->model()->index(1, 0));
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TAsignacionComision"), [](QDialog& d) {
        static_cast<TAsignacionComision&>(d).BotonAceptar->click();
        return d.result();
    });
    pulsar(Qt::Key_F2);
    EXPECT_TRUE(dialogs.allUsed());
    // Without an active range the rest of the test would prove nothing, hence the ASSERT.
    ASSERT_TRUE(datos->ComisionesDoctores->rangeActive()) << "the dialog leaves its range";

    pulsar(Qt::Key_F4);
    // JEFE's line made by the dialog receives the 4 and keeps its name. ANA's line for concept 2
    // has no counterpart in Adeslas and stays without a percentage.
    EXPECT_EQ(comisiones(*datos, kSanitas),
              (Filas{"1|ANA|Dr. ANA|10|-", "2|ANA|Ana Gómez|-|-", "2|JEFE|Jefe Pérez|4|-"}));
    EXPECT_EQ(tarifas(*datos, kSanitas), tarifas(*datos, kAdeslas));
}

// ---- commission percentages -------------------------------------------------------------------

TEST_F(ConfigurarTarifasTest, CommissionPercentagesStayOnAcceptAndComeBackOnCancelOrEsc)
{
    // The three ways to leave the dialog. Cancel and Esc have to give the same rows.
    enum class Cierre { Aceptar, Cancelar, Esc };
    const struct
    {
        Cierre cierre;
        const char* nombre;
        // Each text is concept, doctor, name, percentage and the percentage held when the dialog
        // opened, with "-" for none. ANA's 10 changed to 12 reads 12|10 after Accept and 10|10
        // after Cancel. JEFE's line, made by the dialog, remains after Cancel without a
        // percentage.
        Filas despues;
    } casos[] = {
        {Cierre::Aceptar, "Aceptar", {"1|ANA|Dr. ANA|12|10", "1|JEFE|Jefe Pérez|5|-"}},
        {Cierre::Cancelar, "Cancelar", {"1|ANA|Dr. ANA|10|10", "1|JEFE|Jefe Pérez|-|-"}},
        {Cierre::Esc, "Esc", {"1|ANA|Dr. ANA|10|10", "1|JEFE|Jefe Pérez|-|-"}},
    };
    datosDeTarifas();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The previous pass left changed lines; each pass starts again from the single line with
        // ANA's 10.
        datos->Database1->exec(QStringLiteral("DELETE FROM ComisionesDoctores")).finish();
        anadirComision(*datos, kAdeslas, 1, QStringLiteral("ANA"), 10.0);
        TConfigurarTarifasCompanias& v = abrir();
        v.DBGrid1->setCurrentIndex(v.DBGrid1->model()->index(0, 0));
        ScriptedDialogs dialogs;
        dialogs.onDialog(QStringLiteral("TAsignacionComision"), [&](QDialog& d) {
            auto& a = mostrar<TAsignacionComision>(d);
            EXPECT_EQ(a.windowTitle(), QStringLiteral(" Asignación de comisiones a doctores"));
            // The first case ends with 1, so in the second pass this also shows that the flag is
            // put back to 0 before the dialog is used.
            EXPECT_EQ(ComisionAceptada, 0);
            EXPECT_EQ(a.CampoCompania->text(), QStringLiteral("Adeslas"));
            EXPECT_EQ(a.CampoConcepto->text(), QStringLiteral("VISITA"));
            ui::DBGrid* rejilla = a.Rejilla;
            // The store had a line for ANA alone; the one for JEFE is added when the dialog opens.
            EXPECT_EQ(rejilla->model()->rowCount(), 2) << "one line per user";
            EXPECT_EQ(rejilla->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Doctor"));
            EXPECT_EQ(rejilla->model()->headerData(1, Qt::Horizontal).toString(),
                      QStringLiteral("Comisión %"));
            rejilla->setFocus();
            rejilla->setCurrentIndex(rejilla->model()->index(0, 0));
            QTest::keyClicks(rejilla, QStringLiteral("9"));
            EXPECT_EQ(datos->ComisionesDoctores->State(), db::DataSetState::Browse)
                << "the doctor is not typed in";

            rejilla->setCurrentIndex(rejilla->model()->index(0, 1));
            // The first key opens the editor in the cell and moves the focus to it, which is how
            // the editor is found on the next line. Its text is then replaced by 12.
            QTest::keyClicks(rejilla, QStringLiteral("1"));
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            if (!editor) {
                ADD_FAILURE() << "no editor in the percentage column";
                // Written as int because the returns of a lambda without a declared type have to
                // agree, and result() gives an int.
                return int(QDialog::Rejected);
            }
            editor->selectAll();
            QTest::keyClicks(editor, QStringLiteral("12"));
            QTest::keyClick(editor, Qt::Key_Down); // the line is stored
            // This opens an editor on JEFE's line and leaves it open, so each way of closing meets
            // one stored change and one still being typed.
            QTest::keyClicks(rejilla, QStringLiteral("5"));
            switch (caso.cierre) {
            case Cierre::Aceptar:
                a.BotonAceptar->click(); // the open editor is written first
                break;
            case Cierre::Cancelar:
                QTest::mouseClick(a.BotonCancelar, Qt::LeftButton);
                break;
            case Cierre::Esc:
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // the editor closes
                QTest::keyClick(&a, Qt::Key_Escape);                          // and then the dialog
                break;
            }
            EXPECT_FALSE(a.isVisible());
            return a.result();
        });
        pulsar(Qt::Key_F2);
        EXPECT_TRUE(dialogs.allUsed());
        EXPECT_EQ(comisiones(*datos, kAdeslas), caso.despues);
        EXPECT_EQ(ComisionAceptada, caso.cierre == Cierre::Aceptar ? 1 : 0);
        cerrar();
    }
}

// A comma is not taken as the decimal sign, so 12,5 is refused and not read as 12.5 or 125. The
// line ends with the 10 it had.
TEST_F(ConfigurarTarifasTest, ATypedPercentageThatIsNoNumberIsRefusedInWords)
{
    datosDeTarifas();
    anadirComision(*datos, kAdeslas, 1, QStringLiteral("ANA"), 10.0);
    // No row is chosen: F2 acts on the row the grid opens on, which is concept 1.
    abrir();
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TAsignacionComision"), [&](QDialog& d) {
        auto& a = mostrar<TAsignacionComision>(d);
        ui::DBGrid* rejilla = a.Rejilla;
        rejilla->setFocus();
        rejilla->setCurrentIndex(rejilla->model()->index(0, 1));
        QTest::keyClicks(rejilla, QStringLiteral("1"));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor) {
            ADD_FAILURE() << "no editor in the percentage column";
            return int(QDialog::Rejected);
        }
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("12,5"));
        a.BotonAceptar->click(); // refused: the editor stays
        EXPECT_TRUE(a.isVisible());
        QTest::keyClick(editor, Qt::Key_Down); // leaving the line: the error handler says it in words
        // This second Accept closes the dialog without a third message; the two queued below
        // belong to the first Accept and to the Down key.
        a.BotonAceptar->click();
        return a.result();
    });
    dialogs.onMessageBox(QMessageBox::Ok).onMessageBox(QMessageBox::Ok);
    pulsar(Qt::Key_F2);
    EXPECT_TRUE(dialogs.allUsed());
    ASSERT_EQ(dialogs.seen().size(), 3u);
    for (int i : {1, 2})
        EXPECT_TRUE(dialogs.seen().at(i).text.startsWith(QStringLiteral("«12,5» no es un número válido.")))
            << dialogs.seen().at(i).text.toStdString();
    EXPECT_EQ(comisiones(*datos, kAdeslas).front(), "1|ANA|Dr. ANA|10|10");
}

// ---- deleting and rows in use -----------------------------------------------------------------

TEST_F(ConfigurarTarifasTest, CtrlDeleteInTheGridDeletesTheRowWithItsCommissions)
{
    // The data is built here instead of with datosDeTarifas(), to have commissions on two
    // concepts: deleting concept 1 has to take its two lines and leave ANA's 7 on concept 2.
    anadirCompania(*datos, kAdeslas, QStringLiteral("Adeslas"));
    anadirConcepto(*datos, 1, QStringLiteral("VISITA"));
    anadirTarifa(*datos, kAdeslas, 1, QStringLiteral("VISITA"), 10.0);
    anadirTarifa(*datos, kAdeslas, 2, QStringLiteral("RADIOGRAFIA"), 20.0);
    anadirComision(*datos, kAdeslas, 1, QStringLiteral("ANA"), 10.0);
    anadirComision(*datos, kAdeslas, 1, QStringLiteral("JEFE"), 5.0);
    anadirComision(*datos, kAdeslas, 2, QStringLiteral("ANA"), 7.0);
    TConfigurarTarifasCompanias& v = abrir();

    // Outside the grid the keys do nothing.
    v.DBLookupComboBox1->setFocus();
    QTest::keyClick(v.DBLookupComboBox1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(tarifas(*datos, kAdeslas).size(), 2u);

    v.DBGrid1->setFocus();
    v.DBGrid1->setCurrentIndex(v.DBGrid1->model()->index(0, 0));
    // No dialog is scripted, so a question before deleting would fail the test through
    // sinDialogos.
    QTest::keyClick(v.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(tarifas(*datos, kAdeslas), Filas{"2|RADIOGRAFIA|20"});
    EXPECT_EQ(comisiones(*datos, kAdeslas), Filas{"2|ANA|Dr. ANA|7|-"});
    EXPECT_TRUE(v.BotonComision->isEnabled());
    // No row is chosen again: after the first deletion the remaining row is the current one, and
    // deleting it empties the tariff and turns the commission button off.
    QTest::keyClick(v.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(tarifas(*datos, kAdeslas), Filas{});
    EXPECT_EQ(comisiones(*datos, kAdeslas), Filas{});
    EXPECT_FALSE(v.BotonComision->isEnabled());
    EXPECT_TRUE(v.isVisible());
}

// A second table object on its own store plays the other workstation. It keeps the row of company
// 1 and concept 1 in edit while the window tries to store 11 in it.
TEST_F(ConfigurarTarifasTest, APriceInUseOnAnotherWorkstationGivesMessage53AndStoresNothing)
{
    datosDeTarifas();
    // Declared before the table that uses it, and therefore destroyed after it.
    const auto otraBase = openStore();
    db::Table otroPuesto(*otraBase, datos->TarifasCompanias->definition());
    otroPuesto.Open();
    ASSERT_TRUE(otroPuesto.FindKey({kAdeslas, 1}));
    otroPuesto.Edit();

    TConfigurarTarifasCompanias& v = abrir();
    v.DBGrid1->setCurrentIndex(v.DBGrid1->model()->index(0, 0));
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TNuevaTarifa"), [&](QDialog& d) {
        auto& n = mostrar<TNuevaTarifa>(d);
        n.CampoPesetas->setFocus();
        n.CampoPesetas->selectAll();
        QTest::keyClicks(n.CampoPesetas, QStringLiteral("11"));
        // Accept gives message 53 and leaves the dialog open with the price typed, so it has to be
        // cancelled to end it.
        n.BotonAceptar->click();
        EXPECT_TRUE(n.isVisible());
        n.BotonCancelar->click();
        return n.result();
    });
    dialogs.onMessageNumber(53);
    pulsar(Qt::Key_F4);
    EXPECT_TRUE(dialogs.allUsed());
    EXPECT_EQ(tarifas(*datos, kAdeslas).front(), "1|VISITA|10");
    // The failed attempt must not leave the window's own table in edit.
    EXPECT_EQ(datos->TarifasCompanias->State(), db::DataSetState::Browse);
    // Lets go of the row before the window and the stores are closed.
    otroPuesto.Cancel();
}

// ---- information mode and the main menu -------------------------------------------------------

TEST_F(ConfigurarTarifasTest, InTheInformationModeButtonsDescribeThemselvesAndTheGridStillWorks)
{
    datosDeTarifas();
    TConfigurarTarifasCompanias& v = abrir();
    // Turned on after the window is open, so the buttons have to look at the mode when they are
    // pressed.
    InformationMode::setOn(true);
    ScriptedDialogs dialogs; // nothing opens
    const struct
    {
        ui::FunctionKeyButton* boton;
        const char* texto;
    } casos[] = {
        {v.BotonNuevo,
         "Botón utilizado para crear o modificar una tarifa de la compañía seleccionada. La tecla de "
         "función asignada es F4"},
        {v.BotonComision,
         "Botón utilizado para asignar comisiones a los doctores, dependiendo de la exploración "
         "complementaria y de la compañía con la que se trabaje. La tecla de función asignada es F2"},
        {v.BotonSalir,
         "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC"},
    };
    for (const auto& caso : casos) {
        // The same click would otherwise open a dialog or close the window. Here it changes the
        // balloon text, and the window is still visible after the exit button.
        caso.boton->click();
        EXPECT_EQ(v.balloon()->text(), QString::fromUtf8(caso.texto));
    }
    EXPECT_TRUE(v.isVisible());
    // The grid is described when it takes the focus; no click is needed.
    v.DBGrid1->setFocus();
    EXPECT_EQ(v.balloon()->text(),
              QStringLiteral("Visualiza los distintos conceptos de facturación y sus precios."));
    v.DBGrid1->setCurrentIndex(v.DBGrid1->model()->index(2, 0));
    // Row 2 is concept 3: the table's current record still follows the grid in this mode.
    EXPECT_EQ(datos->TarifasCompaniasCODIGO_PRUEBA->AsInteger(), 3);
    InformationMode::setOn(false);
}

TEST_F(ConfigurarTarifasTest, TheMainMenuRunsTheWindowByItsClassName)
{
    datosDeTarifas();
    // The window is run by its class name, so the registration has to come before
    // ejecutarVentana().
    registrarVentanasFacturacion();
    ASSERT_TRUE(ventanaRegistrada(QStringLiteral("TConfigurarTarifasCompanias")));
    ScriptedDialogs dialogs;
    dialogs.onDialog(QStringLiteral("TConfigurarTarifasCompanias"), [](QDialog& d) {
        auto& v = static_cast<TConfigurarTarifasCompanias&>(d);
        EXPECT_EQ(v.DBLookupComboBox1->displayText(), QStringLiteral("Adeslas"));
        v.BotonSalir->click();
        return d.result();
    });
    // This window is made by the call and is not the fixture's ventana, which stays empty. The
    // call returns once the script has pressed the exit button.
    ejecutarVentana(QStringLiteral("TConfigurarTarifasCompanias"), nullptr);
    EXPECT_TRUE(dialogs.allUsed());
    // entrar() had set the filter, so finding it on shows that a window run from the menu restores
    // it just as one opened by abrir() does.
    EXPECT_TRUE(datos->Doctores->Filtered()) << "the users' filter is back";
}

} // namespace
