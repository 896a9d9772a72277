// The diagnoses and treatments of a consultation, their search and the consultation's treatment
// text, driven as a person drives them.
#include "TratamientosConsultaFixture.h"

#include "clinical/ConBusquedaDiagnosticosTratamientosConsulta.h"
#include "clinical/ConNombretratamiento.h"
#include "clinical/ConTextoTratamiento.h"
#include "clinical/ConTextoTratamientoModificado.h"
#include "clinical/ConTratamientoConsulta.h"
#include "clinical/RegistrosConsulta.h"
#include "clinical/VentanasClinica.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Drives the consultation's treatment window with clicks and keys, then compares what its two
// lists show with the rows in the store. A test stores a consultation, opens the window on it and
// ticks lines; ticks stay in the window until it closes, while a treatment created with F4 is
// written at once. Dialogs are answered by a ScriptedDialogs filled in before the key that opens
// them. A second TDatos plays another workstation. The modified flags and the information mode are
// global, so their state can carry from one case to the next.
const QDate kFecha(2004, 3, 7);
const QString kPaciente = QStringLiteral("00042");
// The consultation's NUMERO_TRATAMIENTO. The rows of DiagnosticosPacientes and
// TratamientosPacientes carry it, so a count by this key sees this consultation alone.
const QString kClave = QStringLiteral("N1");

class ConTratamientoConsultaTest : public TratamientosConsultaTest
{
protected:
    void SetUp() override
    {
        TratamientosConsultaTest::SetUp();
        // The base set-up can come back without datos, and the rows below need a store to go into.
        if (!datos)
            return;
        registrarVentanasClinica();
        paciente(kPaciente, QStringLiteral("Ana"), QStringLiteral("Núñez"));
        catalogo();
    }
    void TearDown() override
    {
        // The window is destroyed before the base class takes down what its own set-up made.
        ventana.reset();
        // The mode is global and one test turns it on. Left on, the commands of the next test
        // would describe themselves instead of running.
        ui::InformationMode::setOn(false);
        TratamientosConsultaTest::TearDown();
    }

    // The consultation with Otitis media and its drops, as stored.
    void consultaConOtitis()
    {
        // The consultation comes first, with its key given, so that the two rows added below
        // belong to it from the start.
        enConsulta(kPaciente, kFecha, kClave);
        diagnosticoPropio(kClave, QStringLiteral("2"), QStringLiteral("Otitis media"));
        // Name and text are the consultation's own copies. The placeholder is stored unfilled on
        // purpose: the read-only test checks that it is still unfilled after the treatment has
        // been opened.
        tratamientoPropio(kClave, QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("Gotas (Ana)"),
                          QStringLiteral("Tres gotas a $NOMBRE#"));
    }

    // Returns the window that the fixture owns. The reference is good until the next call or
    // ventana.reset(), either of which destroys the window.
    TTratamientoConsulta& abrir(QWidget* padre = nullptr)
    {
        // On a second call the new window is built while the old one still exists; the old one
        // goes only when the assignment replaces it.
        ventana = std::make_unique<TTratamientoConsulta>(padre);
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    // A click on the check box of line `fila`, and a click on its text.
    static void pulsarCasilla(QListWidget* lista, int fila)
    {
        // The place of the check box depends on the style, so the style is asked for it rather
        // than assuming an offset. The option must carry the line's rectangle and the check
        // indicator feature, or the style has no box to place.
        QStyleOptionViewItem opcion;
        opcion.initFrom(lista);
        opcion.rect = lista->visualItemRect(lista->item(fila));
        opcion.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect casilla =
            lista->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcion, lista);
        // Item rectangles are in viewport coordinates and the viewport is what receives an item
        // view's mouse events, so the click goes there and not to the list itself.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, casilla.center());
    }
    static void pulsarLinea(QListWidget* lista, int fila)
    {
        // The centre of the line lies away from its check box, so this selects the line and leaves
        // its tick alone.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                          lista->visualItemRect(lista->item(fila)).center());
    }

    // "Nuevo Tratamiento" (F4) for the selected diagnosis: `nombre` typed and "Continuar"
    // clicked, then `texto` typed into its catalogue text and Esc; `despues` scripts what follows.
    static void nuevoTratamiento(TTratamientoConsulta& v, const QString& nombre, const QString& texto = {},
                                 const std::function<void(ScriptedDialogs&)>& despues = {})
    {
        // Everything is scripted before F4 is sent, because the key click returns only when the
        // dialogs are over. That is also why the scripts can capture the arguments by reference.
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TNombretratamiento"), [&nombre](QDialog& d) {
            auto& dialogo = dynamic_cast<TNombretratamiento&>(d);
            EXPECT_TRUE(showActive(dialogo));
            dialogo.CampoNombre->setFocus();
            typeText(dialogo.CampoNombre, nombre);
            QTest::mouseClick(dialogo.BotonAceptar, Qt::LeftButton);
            return dialogo.result();
        });
        guion.onDialog(QStringLiteral("TTextoTratamiento"), [&nombre, &texto](QDialog& d) {
            auto& editor = dynamic_cast<TTextoTratamiento&>(d);
            EXPECT_TRUE(showActive(editor));
            // The editor is headed with the name typed in the dialog before it, which shows that
            // the name was carried over.
            EXPECT_EQ(editor.CampoDiagnostico->text(), nombre);
            editor.Texto->setFocus();
            QTest::keyClicks(editor.Texto, texto);
            QTest::keyClick(&editor, Qt::Key_Escape);
            return editor.result();
        });
        // Lets the caller add what comes after the editor, such as a refusal message, while there
        // is still time to script it.
        if (despues)
            despues(guion);
        QTest::keyClick(&v, Qt::Key_F4);
        // Fails if the name dialog, the text editor or anything added by despues did not appear.
        EXPECT_TRUE(guion.allUsed());
    }

    // What another workstation does to the consultation while its lists are open here.
    enum class Cambio { Borrada, Sustituida, CerradaPorOtro };
    // Works through the other workstation's own TDatos, so the open window is left with what it
    // read before the change.
    void cambiarEnOtroPuesto(TDatos& otro, Cambio cambio)
    {
        switch (cambio) {
        case Cambio::Borrada:
            borrarEnOtroPuesto(otro, kPaciente, kFecha);
            break;
        case Cambio::Sustituida:
            // Deleted, and a new consultation of the same patient and date stored in its place.
            borrarEnOtroPuesto(otro, kPaciente, kFecha);
            // The new row has the same patient and date but is given no NUMERO_TRATAMIENTO. A
            // check by patient and date alone would take it for the consultation the window
            // opened.
            addRow(*otro.Consulta, {{"CODIGO_PACIENTE", kPaciente}, {"FECHA", kFecha}});
            break;
        case Cambio::CerradaPorOtro:
            // The closing user is LUIS, so the consultation becomes one closed by somebody else.
            cerrarEnOtroPuesto(otro, kPaciente, kFecha, QStringLiteral("LUIS"));
            break;
        }
    }
    // The reason the refusal gives: the numbered message, or the engine's text.
    static void avisoEsperado(ScriptedDialogs& guion, Cambio cambio)
    {
        // Only the closing by another user has a numbered message. The other two changes give a
        // plain box with an Ok button, whose text comprobarAviso reads afterwards.
        if (cambio == Cambio::CerradaPorOtro)
            guion.onMessageNumber(124);
        else
            guion.onMessageBox(QMessageBox::Ok);
    }
    static void comprobarAviso(const ScriptedDialogs& guion, Cambio cambio)
    {
        // Guards the last() below against an empty list. A failed ASSERT leaves only this helper;
        // the calling test goes on.
        ASSERT_FALSE(guion.seen().isEmpty());
        // For a consultation closed by another user the script has already matched the message
        // number, so there is no text left to compare.
        if (cambio != Cambio::CerradaPorOtro) {
            EXPECT_EQ(guion.seen().last().text,
                      QStringLiteral("Otro usuario ha borrado el registro o ha cambiado su clave."));
        }
    }

    // Owned here and not by the test body, so it outlives the body's locals. A test that gives the
    // window a local parent must reset it first, or the parent would delete the window and this
    // pointer would delete it again.
    std::unique_ptr<TTratamientoConsulta> ventana;
};

TEST_P(ConTratamientoConsultaTest, TheListsShowTheConsultationAndTheWaitPanelGoes)
{
    consultaConOtitis();
    QWidget hub;
    auto* espera = new QFrame(&hub);
    // The panel is a bare frame on the parent. Being its child and having this object name is all
    // the test gives the window to find it by.
    espera->setObjectName(QStringLiteral("PanelEspera"));
    hub.show();
    ASSERT_TRUE(espera->isVisible());

    TTratamientoConsulta& v = abrir(&hub);
    EXPECT_FALSE(espera->isVisible());
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Diagnóstico/Tratamientos del paciente "));
    EXPECT_EQ(v.Panel->text(), QStringLiteral("Ana Núñez. 07/03/2004"));
    EXPECT_EQ(TratamientoConsultaAbierto, 1);
    // The checked diagnosis comes first and the others follow by name. With nothing checked the
    // order is Bronquitis, Faringitis, Otitis media, as the next test shows, so line numbers in
    // these tests depend on what is stored.
    EXPECT_EQ(lineas(v.Lista), (QStringList{QStringLiteral("[x] Otitis media"), QStringLiteral("Bronquitis"),
                                            QStringLiteral("Faringitis")}));
    // The treatments are not regrouped: the checked Gotas stays between two unchecked ones, and
    // Antibiótico after Gotas shows that the order is not by name.
    EXPECT_EQ(lineas(v.Lista2), (QStringList{QStringLiteral("Analgésico"), QStringLiteral("[x] Gotas (Ana)"),
                                             QStringLiteral("Antibiótico")}));
    EXPECT_EQ(v.Lista2->currentRow(), 1) << "the first checked treatment";
    EXPECT_TRUE(v.BotonVerModificar->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), v.BotonVerModificar);
    EXPECT_EQ(v.Progreso->value(), 0);

    // Ver/Modificar follows the selected treatment.
    v.Lista2->setCurrentRow(0);
    EXPECT_FALSE(v.BotonVerModificar->isEnabled());
    // Enter on a checked diagnosis goes on to its treatments.
    v.Lista->setFocus();
    QTest::keyClick(v.Lista, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), v.Lista2);
    // An unchecked diagnosis shows no treatments.
    pulsarLinea(v.Lista, 1);
    EXPECT_EQ(v.Lista2->count(), 0);
    EXPECT_FALSE(v.BotonVerModificar->isEnabled());

    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    // The global is 1 while the window is open and must be back to 0 once Esc has closed it, even
    // though the object itself still exists here.
    EXPECT_EQ(TratamientoConsultaAbierto, 0);
    EXPECT_EQ(propios(QStringLiteral("TratamientosPacientes"), kClave), 1) << "nothing changed, nothing lost";
    ventana.reset(); // before the window's parent goes
}

TEST_P(ConTratamientoConsultaTest, ChecksAreStoredOnClosingAndRaiseTheFlagsInAConsultationClosedByItsAuthor)
{
    const struct
    {
        const char* nombre;
        EstadoConsulta estado;
        // Each case takes its own day, so that the second consultation neither meets the first
        // one's rows nor shares its key.
        int dia;
    } casos[] = {{"open", EstadoConsulta::Abierta, 7}, {"closed by me", EstadoConsulta::CerradaPropia, 8}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const QDate fecha(2004, 3, caso.dia);
        // No key is given, so the window has to make one. It must equal claveTratamientoConsulta
        // for the same date and patient, and the rows written on closing are looked up under it.
        enConsulta(kPaciente, fecha);
        ponerBanderasConsulta(caso.estado);
        // Both flags are set to 0 by hand because they are global and an earlier test may have
        // left them raised.
        DiagnosticosModificados = 0;
        TratamientosModificados = 0;
        TTratamientoConsulta& v = abrir();
        const QString clave = v.numeroTratamiento();
        EXPECT_EQ(clave, claveTratamientoConsulta(fecha, kPaciente));
        EXPECT_EQ(lineas(v.Lista), (QStringList{QStringLiteral("Bronquitis"), QStringLiteral("Faringitis"),
                                                QStringLiteral("Otitis media")}));
        pulsarCasilla(v.Lista, 1);
        EXPECT_EQ(v.Lista->currentRow(), 1);
        EXPECT_EQ(lineas(v.Lista2), QStringList{QStringLiteral("Gárgaras")});
        // In a consultation closed by its own author a tick counts as a later change and raises
        // the flag at once, before anything is stored. In an open one the flag stays 0.
        EXPECT_EQ(DiagnosticosModificados, caso.estado == EstadoConsulta::CerradaPropia ? 1 : 0);
        // Ticking the diagnosis leaves the treatments' flag alone; it rises only with the tick on
        // the treatment below.
        EXPECT_EQ(TratamientosModificados, 0);
        pulsarCasilla(v.Lista2, 0);
        EXPECT_EQ(lineas(v.Lista2), QStringList{QStringLiteral("[x] Gárgaras")});
        EXPECT_TRUE(v.BotonVerModificar->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), v.BotonVerModificar);
        EXPECT_EQ(TratamientosModificados, caso.estado == EstadoConsulta::CerradaPropia ? 1 : 0);
        EXPECT_EQ(propios(QStringLiteral("TratamientosPacientes"), clave), 0) << "only closing writes";
        QTest::keyClick(&v, Qt::Key_Escape);
        EXPECT_FALSE(v.isVisible());
        // The text Con sal comes with the tick: the treatment was never opened in the editor.
        EXPECT_EQ(tratamientoGuardado(clave, QStringLiteral("1"), QStringLiteral("1")),
                  (QStringList{QStringLiteral("Gárgaras"), QStringLiteral("Con sal")}));
        EXPECT_EQ(propios(QStringLiteral("DiagnosticosPacientes"), clave), 1);
        // Clears the state set for this case, so that the next one starts from its own.
        limpiarBanderasConsulta();
    }
}

TEST_P(ConTratamientoConsultaTest, AnotherUsersClosedConsultationIsOnlyShown)
{
    consultaConOtitis();
    // Set before the window opens, which then shows the button for new treatments disabled.
    ponerBanderasConsulta(EstadoConsulta::SoloLectura);
    TTratamientoConsulta& v = abrir();
    EXPECT_FALSE(v.BotonNuevo->isEnabled());
    pulsarCasilla(v.Lista, 1);
    EXPECT_EQ(lineas(v.Lista).value(1), QStringLiteral("Bronquitis")) << "the click is undone";
    // Goes back to Otitis media, so that its treatments are the ones on show when their boxes are
    // clicked.
    pulsarLinea(v.Lista, 0);
    // One box is unchecked and the other checked, so the two clicks try both adding and removing.
    pulsarCasilla(v.Lista2, 0);
    pulsarCasilla(v.Lista2, 1);
    EXPECT_EQ(lineas(v.Lista2), (QStringList{QStringLiteral("Analgésico"), QStringLiteral("[x] Gotas (Ana)"),
                                             QStringLiteral("Antibiótico")}));
    // The treatment opens, read-only, its placeholders filled.
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TTextoTratamientoModificado"), [](QDialog& d) {
        auto& texto = dynamic_cast<TTextoTratamientoModificado&>(d);
        EXPECT_TRUE(showActive(texto));
        // The stored text is Tres gotas a $NOMBRE#, and the patient's name takes the place of the
        // placeholder on the way to the screen.
        EXPECT_EQ(texto.Texto->toPlainText(), QStringLiteral("Tres gotas a Ana"));
        EXPECT_TRUE(texto.Texto->isReadOnly());
        EXPECT_TRUE(texto.CampoDiagnostico->isReadOnly());
        EXPECT_FALSE(texto.PanelFuentes->isVisible());
        EXPECT_FALSE(texto.BotonVademecum->isVisible());
        EXPECT_FALSE(texto.BotonImprimir->isEnabled());
        QTest::keyClick(&texto, Qt::Key_Escape);
        return texto.result();
    });
    v.Lista2->setCurrentRow(1);
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_TRUE(guion.allUsed());
    // Nothing is scripted for this key: with the button disabled it must open no dialog. The count
    // of four catalogue rows below confirms that none was added.
    QTest::keyClick(&v, Qt::Key_F4);
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(tratamientoGuardado(kClave, QStringLiteral("2"), QStringLiteral("3")),
              (QStringList{QStringLiteral("Gotas (Ana)"), QStringLiteral("Tres gotas a $NOMBRE#")}))
        << "what the read-only editor filled in is not stored";
    EXPECT_EQ(propios(QStringLiteral("DiagnosticosPacientes"), kClave), 1);
    EXPECT_EQ(filas(QStringLiteral("Tratamientos")), 4);

    // Without a key the consultation has nothing to show, and gets none.
    const QDate otraFecha(2004, 3, 9);
    enConsulta(kPaciente, otraFecha);
    TTratamientoConsulta& otra = abrir();
    EXPECT_TRUE(lineas(otra.Lista).filter(QStringLiteral("[x]")).isEmpty());
    QTest::keyClick(&otra, Qt::Key_Escape);
    // Reads the row again from the store. The date is then checked before the key, since an empty
    // key proves something only if the cursor is still on this consultation.
    datos->Consulta->Refresh();
    EXPECT_EQ(datos->ConsultaFECHA->AsDate(), otraFecha);
    EXPECT_TRUE(datos->ConsultaNUMERO_TRATAMIENTO->AsString().isEmpty());
    // The one row is that of the first consultation.
    EXPECT_EQ(filas(QStringLiteral("DiagnosticosPacientes")), 1);
}

TEST_P(ConTratamientoConsultaTest, ANewTreatmentGoesIntoTheCatalogueAndTheConsultationAtOnce)
{
    enConsulta(kPaciente, kFecha, kClave);
    ponerBanderasConsulta(EstadoConsulta::CerradaPropia);
    TTratamientoConsulta& v = abrir();
    pulsarLinea(v.Lista, 0); // Bronquitis, unchecked, without treatments
    nuevoTratamiento(v, QStringLiteral("Nebulización"), QStringLiteral("Suero"));
    // The catalogue starts with four treatments, so the new one takes number 5, and the rows below
    // are looked up under diagnosis 3 and treatment 5.
    EXPECT_EQ(contador(QStringLiteral("TRATAMIENTO")).toLongLong(), 5);
    EXPECT_EQ(filas(QStringLiteral("Tratamientos"),
                    QStringLiteral("NUMERO_DIAGNOSTICO = ? AND TRATAMIENTO = ?"),
                    {QStringLiteral("3"), QStringLiteral("5")}),
              1);
    EXPECT_EQ(tratamientoGuardado(kClave, QStringLiteral("3"), QStringLiteral("5")).value(0),
              QStringLiteral("Nebulización"))
        << "stored before the window closes";
    // Looks for the word inside the stored text instead of comparing the whole, because the editor
    // may store markup around it.
    EXPECT_TRUE(tratamientoGuardado(kClave, QStringLiteral("3"), QStringLiteral("5"))
                    .value(1)
                    .contains(QStringLiteral("Suero")));
    // Nobody ticked Bronquitis: creating a treatment under it ticks the diagnosis as well. The
    // line keeps its place although it is now checked.
    EXPECT_EQ(lineas(v.Lista).value(0), QStringLiteral("[x] Bronquitis"));
    EXPECT_EQ(lineas(v.Lista2), QStringList{QStringLiteral("[x] Nebulización")});
    EXPECT_EQ(TratamientosModificados, 1);
    EXPECT_EQ(DiagnosticosModificados, 1);
    EXPECT_FALSE(datos->Tratamientos->rangeActive()) << "the catalogue's cursor is as it was";

    // A name given up leaves nothing and gives the number back; the line is as it was.
    pulsarLinea(v.Lista, 1); // Faringitis
    {
        // Only the name dialog is scripted, since the text editor must not follow a name that was
        // given up.
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TNombretratamiento"), [](QDialog& d) {
            auto& nombre = dynamic_cast<TNombretratamiento&>(d);
            QTest::keyClick(&nombre, Qt::Key_Escape);
            return nombre.result();
        });
        QTest::keyClick(&v, Qt::Key_F4);
        EXPECT_TRUE(guion.allUsed());
    }
    EXPECT_EQ(contador(QStringLiteral("TRATAMIENTO")).toLongLong(), 5);
    EXPECT_EQ(filas(QStringLiteral("Tratamientos")), 5);
    EXPECT_EQ(lineas(v.Lista).value(1), QStringLiteral("Faringitis"));
    QTest::keyClick(&v, Qt::Key_Escape);
    // Closing finds the diagnosis and the treatment already stored and must not add them a second
    // time, so one row of each remains.
    EXPECT_EQ(propios(QStringLiteral("DiagnosticosPacientes"), kClave), 1);
    EXPECT_EQ(propios(QStringLiteral("TratamientosPacientes"), kClave), 1);
}

// A treatment created from the consultation is stored at once; unchecking its diagnosis before
// closing removes it with the diagnosis, whether the diagnosis was stored already or not.
TEST_P(ConTratamientoConsultaTest, UncheckingTheDiagnosisOfANewTreatmentRemovesTheTreatment)
{
    const struct
    {
        const char* nombre;
        int dia;
        bool otitisGuardada; // the consultation has Otitis media (with its drops) before
        int linea;           // the diagnosis line the treatment is created under
        QString diagnostico;
    } casos[] = {
        {"a diagnosis not stored yet", 7, false, 0, QStringLiteral("3")},
        {"a stored diagnosis", 8, true, 0, QStringLiteral("2")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const QDate fecha(2004, 3, caso.dia);
        // Gives N7 and N8, a separate key for each case.
        const QString clave = QStringLiteral("N%1").arg(caso.dia);
        enConsulta(kPaciente, fecha, clave);
        if (caso.otitisGuardada) {
            diagnosticoPropio(clave, QStringLiteral("2"), QStringLiteral("Otitis media"));
            tratamientoPropio(clave, QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("Gotas"));
        }
        TTratamientoConsulta& v = abrir();
        pulsarLinea(v.Lista, caso.linea);
        nuevoTratamiento(v, QStringLiteral("Nebulización"));
        // Makes sure the row is there before the diagnosis is unchecked. Otherwise the zero counts
        // at the end would hold even if nothing had ever been stored.
        ASSERT_EQ(filas(QStringLiteral("TratamientosPacientes"),
                        QStringLiteral("NUMERO_TRATAMIENTO = ? AND NOMBRE_TRATAMIENTO = ?"),
                        {clave, QStringLiteral("Nebulización")}),
                  1)
            << "stored at once";
        EXPECT_EQ(v.Lista->item(caso.linea)->checkState(), Qt::Checked);
        // Creating the treatment left the diagnosis checked, so this click takes the tick away.
        pulsarCasilla(v.Lista, caso.linea);
        EXPECT_EQ(v.Lista->item(caso.linea)->checkState(), Qt::Unchecked);
        QTest::keyClick(&v, Qt::Key_Escape);
        EXPECT_FALSE(v.isVisible());
        EXPECT_EQ(filas(QStringLiteral("TratamientosPacientes"),
                        QStringLiteral("NUMERO_TRATAMIENTO = ? AND NUMERO_DIAGNOSTICO = ?"),
                        {clave, caso.diagnostico}),
                  0);
        EXPECT_EQ(filas(QStringLiteral("DiagnosticosPacientes"),
                        QStringLiteral("NUMERO_TRATAMIENTO = ? AND NUMERO_DIAGNOSTICO = ?"),
                        {clave, caso.diagnostico}),
                  0);
        // Counts every treatment of the consultation. In the second case this includes the drops
        // stored beforehand, which go with their diagnosis too.
        EXPECT_EQ(propios(QStringLiteral("TratamientosPacientes"), clave), 0);
        // Each case adds one Nebulización to the catalogue and none is removed, so the count
        // follows the day: 7 - 6 = 1, then 8 - 6 = 2.
        EXPECT_EQ(filas(QStringLiteral("Tratamientos"), QStringLiteral("NOMBRE_TRATAMIENTO = ?"),
                        {QStringLiteral("Nebulización")}),
                  caso.dia - 6)
            << "the catalogue keeps what was created";
        ventana.reset();
    }
}

TEST_P(ConTratamientoConsultaTest, ARowHeldElsewhereGivesMessage53AndKeepsTheWindowOpen)
{
    consultaConOtitis();
    auto puesto2 = segundoPuesto();
    db::Table& ajena = *puesto2->TratamientosPacientes;
    ajena.Open();
    ASSERT_TRUE(ajena.Locate(QStringLiteral("TRATAMIENTO"), {QStringLiteral("3")}));
    // Puts the drops' row in edit from the other workstation and leaves it so. It stays held until
    // the Cancel below.
    ajena.Edit();

    TTratamientoConsulta& v = abrir();
    // Takes the tick off the stored drops, so the save has to delete the very row that is held
    // elsewhere.
    pulsarCasilla(v.Lista2, 1);
    pulsarCasilla(v.Lista, 2); // and Faringitis, which the save would reach after the drops
    {
        ScriptedDialogs guion;
        guion.onMessageNumber(53);
        QTest::keyClick(&v, Qt::Key_Escape);
        EXPECT_TRUE(guion.allUsed());
    }
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(propios(QStringLiteral("TratamientosPacientes"), kClave), 1);
    // Still 1, although Faringitis was ticked too: the save is all or nothing, and one held row
    // keeps back the other changes.
    EXPECT_EQ(propios(QStringLiteral("DiagnosticosPacientes"), kClave), 1) << "nothing written";

    ajena.Cancel();
    // The ticks were kept in the open window, so a second Esc is enough. The drops go and
    // Faringitis joins Otitis media, which makes two diagnoses and no treatment.
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(propios(QStringLiteral("TratamientosPacientes"), kClave), 0);
    EXPECT_EQ(propios(QStringLiteral("DiagnosticosPacientes"), kClave), 2);
}

// While the diagnoses are ticked here, another workstation deletes the consultation, puts a new one
// of the same patient and date in its place, or another user closes it: closing the window says
// so, stores nothing anywhere, and the window closes.
TEST_P(ConTratamientoConsultaTest, ChecksOfAConsultationChangedElsewhereAreRefusedOnClosing)
{
    const struct
    {
        const char* nombre;
        Cambio cambio;
    } casos[] = {{"deleted", Cambio::Borrada},
                 {"replaced", Cambio::Sustituida},
                 {"closed by another user", Cambio::CerradaPorOtro}};
    // One second workstation serves all the cases; only the consultation is made anew each time.
    std::unique_ptr<TDatos> otro = segundoPuesto();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Removes whatever the previous case left, the replacement row included, so that the same
        // patient, date and key can be stored again.
        datos->Database1->execWrite(QStringLiteral("DELETE FROM Consulta"), {}, QStringLiteral("Consulta"))
            .finish();
        enConsulta(kPaciente, kFecha, kClave);
        TTratamientoConsulta& v = abrir();
        pulsarCasilla(v.Lista, 1); // Faringitis
        pulsarCasilla(v.Lista2, 0);
        // There must be unsaved ticks before the other workstation acts, or closing would have
        // nothing to refuse.
        ASSERT_EQ(lineas(v.Lista2), QStringList{QStringLiteral("[x] Gárgaras")});

        cambiarEnOtroPuesto(*otro, caso.cambio);
        ScriptedDialogs guion;
        avisoEsperado(guion, caso.cambio);
        QTest::keyClick(&v, Qt::Key_Escape);
        EXPECT_TRUE(guion.allUsed());
        comprobarAviso(guion, caso.cambio);
        // Unlike the held row of message 53, which may be released later, this refusal is final
        // and the window closes with its ticks dropped.
        EXPECT_FALSE(v.isVisible());
        // Counts the whole table and not one key, so rows stored under a replacement consultation
        // would show up as well.
        EXPECT_EQ(filas(QStringLiteral("DiagnosticosPacientes")), 0) << "nothing stored anywhere";
        EXPECT_EQ(filas(QStringLiteral("TratamientosPacientes")), 0);
        // The refused save must end its transaction, since the next case writes through the same
        // database.
        EXPECT_FALSE(datos->Database1->InTransaction());
        ventana.reset();
    }
}

// "Nuevo Tratamiento" on a consultation deleted, or closed by another user, since the window
// opened: the new treatment stays in the catalogue, the consultation gets no row, and the window
// says so once and closes.
TEST_P(ConTratamientoConsultaTest, ANewTreatmentOfAConsultationChangedElsewhereStoresNothingForIt)
{
    const struct
    {
        const char* nombre;
        Cambio cambio;
    } casos[] = {{"deleted", Cambio::Borrada}, {"closed by another user", Cambio::CerradaPorOtro}};
    std::unique_ptr<TDatos> otro = segundoPuesto();
    // Each case leaves one more Nebulización in the catalogue, so the expected count grows with
    // it.
    int creados = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        datos->Database1->execWrite(QStringLiteral("DELETE FROM Consulta"), {}, QStringLiteral("Consulta"))
            .finish();
        enConsulta(kPaciente, kFecha, kClave);
        TTratamientoConsulta& v = abrir();
        pulsarLinea(v.Lista, 0); // Bronquitis

        cambiarEnOtroPuesto(*otro, caso.cambio);
        // The refusal comes after the name and the text have been entered, so it is scripted
        // behind both dialogs. nuevoTratamiento itself checks that it appeared.
        nuevoTratamiento(v, QStringLiteral("Nebulización"), QStringLiteral("Suero"),
                         [&](ScriptedDialogs& guion) { avisoEsperado(guion, caso.cambio); });
        ++creados;
        // No Esc is sent here: the window has closed by itself after the message.
        EXPECT_FALSE(v.isVisible());
        EXPECT_EQ(filas(QStringLiteral("TratamientosPacientes")), 0) << "no row for the consultation";
        EXPECT_EQ(filas(QStringLiteral("DiagnosticosPacientes")), 0);
        EXPECT_EQ(filas(QStringLiteral("Tratamientos"), QStringLiteral("NOMBRE_TRATAMIENTO = ?"),
                        {QStringLiteral("Nebulización")}),
                  creados)
            << "the catalogue keeps what was created";
        EXPECT_FALSE(datos->Database1->InTransaction());
        ventana.reset();
    }
}

TEST_P(ConTratamientoConsultaTest, TheSearchSelectsTheDiagnosisOrTheTreatmentFound)
{
    consultaConOtitis();
    TTratamientoConsulta& v = abrir();
    struct Caso
    {
        const char* nombre;
        // Object name of the radio button to click, which chooses between searching diagnoses and
        // treatments.
        const char* opcion;
        QString texto;
        QString elegido; // empty: nothing found, message 101
        QString diagnostico;
        QStringList tratamientos;
        // Line expected to be selected in the second list, or -1 when that list is empty.
        int tratamiento;
    };
    const Caso casos[] = {
        {"an unchecked diagnosis",
         "BDiagnosticos",
         QStringLiteral("bronq"),
         QStringLiteral("Bronquitis"),
         QStringLiteral("Bronquitis"),
         {},
         -1},
        {"a checked diagnosis",
         "BDiagnosticos",
         QStringLiteral("OTITIS"),
         QStringLiteral("Otitis media"),
         QStringLiteral("[x] Otitis media"),
         {QStringLiteral("Analgésico"), QStringLiteral("[x] Gotas (Ana)"), QStringLiteral("Antibiótico")},
         1},
        {"nothing",
         "BTratamientos",
         QStringLiteral("jarabe"),
         QString(),
         QStringLiteral("[x] Otitis media"),
         {QStringLiteral("Analgésico"), QStringLiteral("[x] Gotas (Ana)"), QStringLiteral("Antibiótico")},
         1},
        {"a treatment of an unchecked diagnosis",
         "BTratamientos",
         QStringLiteral("gárg"),
         QStringLiteral("Gárgaras"),
         QStringLiteral("Faringitis"),
         {QStringLiteral("Gárgaras")},
         0},
        {"a treatment",
         "BTratamientos",
         QStringLiteral("antib"),
         QStringLiteral("Antibiótico"),
         QStringLiteral("[x] Otitis media"),
         {QStringLiteral("Analgésico"), QStringLiteral("[x] Gotas (Ana)"), QStringLiteral("Antibiótico")},
         2},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ScriptedDialogs guion;
        guion.onDialog(QStringLiteral("TBusquedaDiagnosticosTratamientosConsulta"), [&](QDialog& d) {
            auto& busqueda = dynamic_cast<TBusquedaDiagnosticosTratamientosConsulta&>(d);
            EXPECT_EQ(busqueda.windowTitle(), QStringLiteral(" Búsqueda de Diagnósticos/Tratamientos"));
            // The global is 1 only while the search opened from this window is running; it is back
            // to 0 after the F2 below returns.
            EXPECT_EQ(BusquedaDesdeTratamientoConsulta, 1);
            // Each search starts by forgetting the line found by the previous one.
            EXPECT_EQ(v.FilaTratamientoBuscado, -1);
            EXPECT_TRUE(showActive(busqueda));
            EXPECT_FALSE(busqueda.BCIE->isVisible());
            busqueda.findChild<QRadioButton*>(QString::fromLatin1(caso.opcion))->click();
            typeText(busqueda.Edit1, caso.texto);
            // The message has to be scripted before F2 is pressed, because the search runs, and
            // reports finding nothing, within that key click.
            if (caso.elegido.isEmpty())
                guion.onMessageNumber(101);
            QTest::keyClick(&busqueda, Qt::Key_F2);
            if (!caso.elegido.isEmpty()) {
                // The text typed is only a part of the name, in any case: bronq finds Bronquitis
                // and OTITIS finds Otitis media. The full name then picks the line out of the
                // results.
                const QList<QListWidgetItem*> filas =
                    busqueda.Lista->findItems(caso.elegido, Qt::MatchExactly);
                EXPECT_EQ(filas.size(), 1);
                if (!filas.isEmpty())
                    busqueda.Lista->setCurrentItem(filas.first());
            }
            // Closing the search hands its current line back to the window, which selects it in
            // its own lists.
            QTest::keyClick(&busqueda, Qt::Key_Escape);
            return busqueda.result();
        });
        QTest::keyClick(&v, Qt::Key_F2);
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(BusquedaDesdeTratamientoConsulta, 0);
        // The next line uses currentRow, which means nothing without a current item, so the test
        // stops here if there is none.
        ASSERT_NE(v.Lista->currentItem(), nullptr);
        EXPECT_EQ(lineas(v.Lista).value(v.Lista->currentRow()), caso.diagnostico);
        EXPECT_EQ(lineas(v.Lista2), caso.tratamientos);
        EXPECT_EQ(v.Lista2->currentRow(), caso.tratamiento);
    }
    // The treatment found stays the one selected when its diagnosis is shown again, rather than
    // the first checked one.
    pulsarLinea(v.Lista, 1);
    pulsarLinea(v.Lista, 0);
    EXPECT_EQ(v.Lista2->currentRow(), 2);
    EXPECT_EQ(v.FilaTratamientoBuscado, 2);
}

TEST_P(ConTratamientoConsultaTest, TheTreatmentOpensWithThePatientsDataAndPrintsAloneWithOrWithoutTheCompany)
{
    enConsulta(kPaciente, kFecha, kClave);
    diagnosticoPropio(kClave, QStringLiteral("2"), QStringLiteral("Otitis media"));
    // Stored without being opened (the catalogue's text), and another one of the same name.
    tratamientoPropio(kClave, QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("Analgésico"),
                      QStringLiteral("<p>Paracetamol <b>1 g</b> para $NOMBRE#</p>"));
    // Has the same name as treatment 2 but another number, so a print or a save that went by name
    // would pick up the wrong text.
    tratamientoPropio(kClave, QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("Analgésico"),
                      QStringLiteral("Ibuprofeno"));
    ponerBanderasConsulta(EstadoConsulta::CerradaPropia);
    TTratamientoConsulta& v = abrir();
    v.Lista2->setCurrentRow(0);
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TTextoTratamientoModificado"), [&](QDialog& d) {
        auto& texto = dynamic_cast<TTextoTratamientoModificado&>(d);
        EXPECT_TRUE(showActive(texto));
        EXPECT_EQ(texto.windowTitle(), QStringLiteral(" Descripción del Tratamiento"));
        EXPECT_EQ(texto.CampoDiagnostico->text(), QStringLiteral("Analgésico"));
        EXPECT_EQ(texto.Texto->toPlainText(), QStringLiteral("Paracetamol 1 g para Ana"));
        // Filling the placeholder alters the editor's text, yet the flag must wait for the typing
        // further down, which raises it to 1.
        EXPECT_EQ(TratamientosModificados, 0) << "filling the placeholders is not the person's change";
        for (const bool sinEmpresa : {true, false}) {
            SCOPED_TRACE(sinEmpresa ? "without the company" : "with the company");
            // CHECK_EMPRESA set to true leaves the company out of the print, so its name is
            // expected only when sinEmpresa is false.
            ponerEmpresa({{"NOMBRE", QStringLiteral("Clínica Núñez")}, {"CHECK_EMPRESA", sinEmpresa}});
            // textoImpreso runs the F3 given to it and returns the text of the printed
            // consulta.pdf, which the checks below search.
            const QString impreso = textoImpreso(folder.path(QStringLiteral("consulta.pdf")),
                                                 [&] { QTest::keyClick(&texto, Qt::Key_F3); });
            EXPECT_TRUE(impreso.contains(QStringLiteral("Paracetamol 1 g para Ana")))
                << impreso.toStdString();
            EXPECT_FALSE(impreso.contains(QStringLiteral("Ibuprofeno"))) << impreso.toStdString();
            EXPECT_EQ(impreso.contains(QStringLiteral("Clínica Núñez")), !sinEmpresa)
                << impreso.toStdString();
        }
        texto.Texto->setFocus();
        // Moves to the end first, so that the typed words follow the patient's name instead of
        // landing wherever the cursor was.
        texto.Texto->moveCursor(QTextCursor::End);
        QTest::keyClicks(texto.Texto, QStringLiteral(" cada 8 h"));
        EXPECT_EQ(TratamientosModificados, 1);
        QTest::keyClick(&texto, Qt::Key_Escape);
        return texto.result();
    });
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(v.Lista2->currentRow(), 0);
    EXPECT_EQ(lineas(v.Lista2).value(0), QStringLiteral("[x] Analgésico"));
    QTest::keyClick(&v, Qt::Key_Escape);
    // The text is stored as rich text, so it is loaded into a document and compared as plain text.
    // Because the person edited it, the filled-in name is stored too, unlike in the read-only
    // case.
    QTextDocument guardado;
    guardado.setHtml(tratamientoGuardado(kClave, QStringLiteral("2"), QStringLiteral("2")).value(1));
    EXPECT_EQ(guardado.toPlainText(), QStringLiteral("Paracetamol 1 g para Ana cada 8 h"));
    // The treatment of the same name keeps its own text.
    EXPECT_EQ(tratamientoGuardado(kClave, QStringLiteral("2"), QStringLiteral("3")).value(1),
              QStringLiteral("Ibuprofeno"));
}

TEST_P(ConTratamientoConsultaTest, InTheInformationModeTheCommandsDescribeThemselves)
{
    consultaConOtitis();
    TTratamientoConsulta& v = abrir();
    // Turned on once the window is open; the fixture's TearDown turns it off again.
    ui::InformationMode::setOn(true);
    const struct
    {
        ui::FunctionKeyButton* boton;
        const char* texto;
    } casos[] = {
        {v.BotonBuscar,
         "Botón que permite la búsqueda de diagnósticos/tratamientos por el nombre de éstos. La tecla "
         "de función asignada es F2"},
        {v.BotonVerModificar,
         "Botón utilizado para ver o modificar el contenido de un tratamiento en un editor de "
         "texto. La tecla de función asignada es F5"},
        {v.BotonNuevo,
         "Botón utilizado para introducir el nombre de un nuevo tratamiento. La tecla de función "
         "asignada es F4"},
    };
    ScriptedDialogs guion;
    for (const auto& caso : casos) {
        caso.boton->click();
        // The expected texts are UTF-8 bytes with accented letters, so they are converted as such
        // before comparing.
        EXPECT_EQ(v.balloon()->text(), QString::fromUtf8(caso.texto));
    }
    // In normal use these three commands open dialogs. No dialog or message seen means that the
    // clicks only described the buttons.
    EXPECT_TRUE(guion.seen().isEmpty());
    EXPECT_EQ(filas(QStringLiteral("Tratamientos")), 4);
}

// TEST_P only defines the tests; without an instantiation GoogleTest would have no engine to run
// them with.
VELMORA_ENGINE_TESTS(ConTratamientoConsultaTest);

} // namespace
} // namespace velmora::test
