// The questionnaire, permit and patient card windows driven as a person would, and the daily
// consultation opening a questionnaire.
#include "PermisosFixture.h"

#include "clinical/ConConsultaDiaria.h"
#include "clinical/VentanasClinica.h"
#include "core/ConMain.h"
#include "exams_imaging/ConConsultaFichaPaciente.h"
#include "exams_imaging/ConPermisoArmas.h"
#include "exams_imaging/ConPermisoConductores.h"
#include "exams_imaging/ConTestMedicinaInternaA.h"
#include "exams_imaging/ConTestOftalmologicoC.h"
#include "exams_imaging/ConTestPsicologicoA.h"
#include "exams_imaging/VentanasExploraciones.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace velmora::test {

class VentanasPermisosTest : public PermisosTest
{
protected:
    void SetUp() override
    {
        PermisosTest::SetUp();
        // Returning early from the base SetUp does not stop this one, so it has to check for
        // itself that there is a data module before going on.
        if (!datos)
            return;
        registrarVentanasExploraciones();
    }

    // Shows the window and makes it active, which the key presses and focus checks of the tests
    // rely on. The caller owns the window, and it is destroyed with the returned pointer.
    template <class W> std::unique_ptr<W> abrir()
    {
        auto ventana = std::make_unique<W>();
        EXPECT_TRUE(showActive(*ventana));
        return ventana;
    }

    // Looks a control up by its object name and type, for controls the tests do not reach through
    // a member of the window. A wrong name or type is reported together with the name asked for.
    template <class W> W* campo(QWidget& ventana, const char* nombre)
    {
        W* w = ventana.findChild<W*>(QString::fromLatin1(nombre));
        EXPECT_NE(w, nullptr) << nombre;
        return w;
    }

    QVariant permiso2(const char* campo)
    {
        return guardado(QStringLiteral("Permisos2"), QString::fromLatin1(campo),
                        QStringLiteral("FECHA_PERMISO"));
    }
};

// A consultation closed by another doctor still opens its questionnaires for editing: the hub
// opens the firearms internal medicine of a "Conducción y Armas" consultation, the typing is
// stored on leaving, and the row stays its first author's.
TEST_P(VentanasPermisosTest, TheHubOpensAnEditableQuestionnaireOfAClosedConsultation)
{
    registrarVentanasClinica();
    // Puts another doctor's name on the consultation before the hub is created, so the hub meets
    // it as one closed by LUIS.
    datos->Consulta->Edit();
    datos->ConsultaUSUARIO->setAsString(QStringLiteral("LUIS"));
    datos->Consulta->Post();
    TConsultaDiaria hub;
    hub.show();
    // An ASSERT, because the test goes on to select row 3 by position; with another number of
    // buttons that row could be a different questionnaire.
    ASSERT_EQ(hub.ListaBotonesConductores->count(), 6);
    ScriptedDialogs guion;
    // The script must be in place before the double click, since the dialog runs inside that call.
    // The cast relies on the class name given here: the script runs for a dialog of that name.
    guion.onDialog(QStringLiteral("TTestMedicinaInternaA"), [this](QDialog& d) {
        auto& v = static_cast<TTestMedicinaInternaA&>(d);
        EXPECT_TRUE(showActive(v));
        EXPECT_EQ(v.windowTitle(), QStringLiteral(" Cuestionario de Armas (Medicia Interna)"));
        EXPECT_EQ(v.Panel2->text(), QStringLiteral("JUAN MUÑOZ GARCÍA. 05/03/2026"));
        EXPECT_TRUE(v.CajaPacientes->isEnabled());
        EXPECT_EQ(campo<ui::DBEdit>(v, "CampoRINE")->text(), QStringLiteral("NORMAL"));
        typeText(campo<ui::DBEdit>(v, "CampoMD"), QStringLiteral("42"));
        // Escape is the way out that has to store the typing. The "42" is looked for in Test4
        // after the dialog has ended, not in the edit control.
        QTest::keyClick(&v, Qt::Key_Escape);
        return v.result();
    });
    // Rows count from zero, so 3 is the fourth button of the list, the one that opens
    // TTestMedicinaInternaA for this consultation.
    hub.ListaBotonesConductores->setCurrentRow(3);
    hub.ListaBotonesConductoresDblClick();
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(guardado(QStringLiteral("Test4"), QStringLiteral("MD")).toString(), QStringLiteral("42"));
    EXPECT_EQ(guardado(QStringLiteral("Test4"), QStringLiteral("DOCTOR")).toString(), QStringLiteral("ANA"));
}

// Each permit button opens its record window in its variant, with its caption and panel.
TEST_P(VentanasPermisosTest, PermitButtonsOpenTheirVariant)
{
    struct Caso
    {
        bool armas;
        const char* boton;
        const char* clase;
        const char* titulo;
        const char* panel;
        const char* interrumpido;
        // Stays empty for the driving cases, where SEGURIDAD is not checked.
        const char* seguridad = "";
    };
    // The cases share one record per table, so their order matters. For firearms, BotonSeguridad
    // sets SEGURIDAD to "SI", BotonPermiso then leaves it at "SI", and BotonPermisoInt ends with
    // "NO" while INTERRUMPIDO becomes "SI".
    const Caso casos[] = {
        {false, "BotonPermisoInt", "TPermisoConductores", " Permiso de Conducción Interrumpido (D.G.T.)",
         "PanelPermisoInt", "SI"},
        {false, "BotonPermiso", "TPermisoConductores", " Permiso de Conducción (D.G.T.)", "PanelPermiso",
         "NO"},
        {true, "BotonSeguridad", "TPermisoArmas", " Permiso de Armas. Seguridad Privada.", "PanelSeguridad",
         "NO", "SI"},
        // A private-security record opened as the normal report stays one.
        {true, "BotonPermiso", "TPermisoArmas", " Permiso de Armas (Ministerio Interior)", "PanelPermiso",
         "NO", "SI"},
        {true, "BotonPermisoInt", "TPermisoArmas", " Permiso de Armas. Informe Negativo o Interrumpido.",
         "PanelPermisoInt", "SI", "NO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.clase) + " " + c.boton);
        // Held as a plain QDialog because the permits are reached from different questionnaires:
        // the firearms ones from TTestMedicinaInternaA and the driving ones from
        // TTestOftalmologicoC.
        std::unique_ptr<QDialog> cuestionario;
        if (c.armas)
            cuestionario = abrir<TTestMedicinaInternaA>();
        else
            cuestionario = abrir<TTestOftalmologicoC>();
        ScriptedDialogs guion;
        guion.onDialog(QString::fromLatin1(c.clase), [&c](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.titulo));
            for (QGroupBox* panel : d.findChildren<QGroupBox*>()) {
                if (panel->objectName().startsWith(QLatin1String("Panel"))) {
                    // isVisibleTo asks whether the panel would show once its dialog is shown, so
                    // the answer does not depend on the dialog being on screen while the script
                    // runs. The comparison checks both directions: the panel of the case shows and
                    // the other ones named "Panel..." are hidden.
                    EXPECT_EQ(panel->isVisibleTo(&d), panel->objectName() == QLatin1String(c.panel))
                        << panel->objectName().toStdString();
                }
            }
            return int(QDialog::Accepted);
        });
        campo<QPushButton>(*cuestionario, c.boton)->click();
        EXPECT_TRUE(guion.allUsed());
        const QString tabla = c.armas ? QStringLiteral("Permisos2") : QStringLiteral("Permisos");
        EXPECT_EQ(guardado(tabla, QStringLiteral("INTERRUMPIDO"), QStringLiteral("FECHA_PERMISO")).toString(),
                  QString::fromLatin1(c.interrumpido));
        if (c.armas) {
            EXPECT_EQ(permiso2("SEGURIDAD").toString(), QString::fromLatin1(c.seguridad));
        }
        cuestionario->close();
    }
    // Five openings in all, two for driving and three for firearms, and still one record in each
    // table.
    EXPECT_EQ(filas(QStringLiteral("Permisos")), 1);
    EXPECT_EQ(filas(QStringLiteral("Permisos2")), 1);
}

// A weapon group other than "", "M" or "L" shows message 151 and keeps the window open; what
// stays stored is the last group that passed.
TEST_P(VentanasPermisosTest, WeaponGroupTakesOnlyMOrLOrNothing)
{
    const struct
    {
        const char* tecleado;
        bool pasa;
    } casos[] = {{"M", true}, {"", true}, {"L", true}, {"m", false}, {"X", false}};
    // Carries the last accepted group from one case to the next: "M", then empty, then "L". The
    // refused "m" and "X" are corrected to "L", so "L" is what the table holds at the end of both.
    QString guardadoAntes;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecleado);
        auto v = abrir<TPermisoArmas>();
        v->CampoGrupoArmas->selectAll();
        // Typing an empty text would leave the field as it was, so the case "" depends on this key
        // to clear the "M" of the case before.
        QTest::keyClick(v->CampoGrupoArmas, Qt::Key_Delete);
        typeText(v->CampoGrupoArmas, QString::fromLatin1(c.tecleado));
        ScriptedDialogs guion;
        if (!c.pasa)
            guion.onMessageNumber(151);
        QTest::keyClick(v.get(), Qt::Key_Escape);
        EXPECT_TRUE(guion.allUsed());
        EXPECT_EQ(v->isVisible(), !c.pasa);
        if (c.pasa)
            guardadoAntes = QString::fromLatin1(c.tecleado);
        else {
            // The focus has to be back on the group after the message, so that the person can
            // correct it right away. Selecting the text first makes the "L" replace the wrong
            // letter instead of following it.
            EXPECT_EQ(QApplication::focusWidget(), v->CampoGrupoArmas);
            // Put right, it closes.
            v->CampoGrupoArmas->selectAll();
            typeText(v->CampoGrupoArmas, QStringLiteral("L"));
            QTest::keyClick(v.get(), Qt::Key_Escape);
            EXPECT_FALSE(v->isVisible());
            guardadoAntes = QStringLiteral("L");
        }
        EXPECT_EQ(permiso2("GRUPO_ARMAS").toString(), guardadoAntes);
    }

    // Leaving the field for another one checks it at once.
    auto v = abrir<TPermisoArmas>();
    v->CampoGrupoArmas->selectAll();
    typeText(v->CampoGrupoArmas, QStringLiteral("X"));
    ScriptedDialogs guion;
    // The script is set up after the typing and just before the focus moves, which ties message
    // 151 to leaving the field. The focus must end on CampoGrupoArmas although CampoA1 was asked
    // for.
    guion.onMessageNumber(151);
    v->CampoA1->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(QApplication::focusWidget(), v->CampoGrupoArmas);
}

// The weapon group is checked before the record is stored on every way out (Esc, " Volver al
// &Cuestionario", the close box) and by "Datos del Paciente": another workstation never reads a
// wrong group typed here. On leaving it is checked only where the person sees the group and can
// put it right: a wrong group kept from before never holds the interrupted or private-security
// report open.
TEST_P(VentanasPermisosTest, AWrongWeaponGroupIsNeverStoredAndNeverHoldsAReportWithoutItOpen)
{
    enum class Orden { Esc, Cierre, Volver, DatosPaciente };
    // A null tecleado differs from an empty text: the field is not touched at all, so antes stays
    // in it. In the row "m kept, normal report, Esc" the "m" is already stored; the message
    // appears, the window stays open and the table still reads "m".
    const struct
    {
        const char* nombre;
        VariantePermiso variante;
        const char* antes;    // the group stored before the window opens
        const char* tecleado; // typed into the group; nullptr: nothing typed
        Orden orden;
        bool aviso151;
        const char* despues; // the group stored afterwards
    } casos[] = {
        {"m typed, Datos del Paciente", VariantePermiso::Normal, "", "m", Orden::DatosPaciente, true, ""},
        {"M typed, Datos del Paciente", VariantePermiso::Normal, "", "M", Orden::DatosPaciente, false, "M"},
        {"m typed, the close box", VariantePermiso::Normal, "L", "m", Orden::Cierre, true, "L"},
        {"m typed, Esc", VariantePermiso::Normal, "L", "m", Orden::Esc, true, "L"},
        {"m typed, Volver", VariantePermiso::Normal, "", "m", Orden::Volver, true, ""},
        {"m kept, normal report, Esc", VariantePermiso::Normal, "m", nullptr, Orden::Esc, true, "m"},
        {"m kept, interrupted report, Esc", VariantePermiso::Interrumpido, "m", nullptr, Orden::Esc, false,
         "m"},
        {"m kept, interrupted report, the close box", VariantePermiso::Interrumpido, "m", nullptr,
         Orden::Cierre, false, "m"},
        {"m kept, private security, Volver", VariantePermiso::Seguridad, "m", nullptr, Orden::Volver, false,
         "m"},
        {"m kept, private security, Datos del Paciente", VariantePermiso::Seguridad, "m", nullptr,
         Orden::DatosPaciente, false, "m"},
    };
    std::unique_ptr<TDatos> otro = segundoPuesto();
    // Asks through the second workstation's own connection, so it sees what has really reached the
    // shared store. The query needs no condition because the test works with a single firearms
    // record.
    const auto grupoEnOtroPuesto = [&otro] {
        return otro->Database1->scalar(QStringLiteral("SELECT GRUPO_ARMAS FROM Permisos2")).toString();
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The record as an earlier opening (or an earlier version of the program) left it.
        const auto grupoGuardado = [this](const char* grupo) {
            // Writes straight to the table, past the check of the window; that is how a wrong "m"
            // can be there before the window opens. An empty group is written as null.
            datos->Database1->execWrite(QStringLiteral("UPDATE Permisos2 SET GRUPO_ARMAS = ?"),
                                        {*grupo ? QVariant(QString::fromLatin1(grupo)) : QVariant()},
                                        QStringLiteral("Permisos2"));
        };
        // Brings the record back to a known state: the group is emptied first so that the normal
        // window can close without message 151. Opening the window also makes the record on the
        // first pass; without it the UPDATE of c.antes would find no row to change.
        PermisoArmasInterrumpido = 0;
        PermisoArmasSeguridad = 0;
        grupoGuardado("");
        abrir<TPermisoArmas>()->close();
        grupoGuardado(c.antes);
        // The two globals tell the window which variant to open, so they are set before it is
        // created. With both at 0 it is the normal report, the one variant that shows the group
        // field.
        PermisoArmasInterrumpido = c.variante == VariantePermiso::Interrumpido ? 1 : 0;
        PermisoArmasSeguridad = c.variante == VariantePermiso::Seguridad ? 1 : 0;

        auto v = abrir<TPermisoArmas>();
        EXPECT_EQ(v->CampoGrupoArmas->isVisible(), c.variante == VariantePermiso::Normal);
        if (c.tecleado) {
            v->CampoGrupoArmas->selectAll();
            QTest::keyClick(v->CampoGrupoArmas, Qt::Key_Delete);
            typeText(v->CampoGrupoArmas, QString::fromLatin1(c.tecleado));
        }
        ScriptedDialogs guion;
        if (c.aviso151)
            guion.onMessageNumber(151);
        // The card opens only once the group is right.
        const bool ficha = c.orden == Orden::DatosPaciente && !c.aviso151;
        if (ficha)
            guion.onDialog(QStringLiteral("TConsultaFichaPaciente"),
                           [](QDialog&) { return int(QDialog::Rejected); });
        switch (c.orden) {
        case Orden::Esc:
            QTest::keyClick(v.get(), Qt::Key_Escape);
            break;
        case Orden::Cierre:
            v->close();
            break;
        case Orden::Volver:
            QTest::mouseClick(v->BotonSalir, Qt::LeftButton);
            break;
        case Orden::DatosPaciente:
            QTest::mouseClick(v->VerPaciente, Qt::LeftButton);
            break;
        }
        EXPECT_TRUE(guion.allUsed());
        // The complete list is compared, so a message 151 shown twice for a single way out fails
        // as well.
        EXPECT_EQ(guion.messageNumbers(), c.aviso151 ? QList<int>{151} : QList<int>{});
        // "Datos del Paciente" leaves the permit window open whether or not the group passes; the
        // three ways out leave it open just when the message was shown.
        EXPECT_EQ(v->isVisible(), c.orden == Orden::DatosPaciente || c.aviso151);
        if (c.aviso151) {
            EXPECT_EQ(QApplication::focusWidget(), v->CampoGrupoArmas);
        }
        EXPECT_EQ(permiso2("GRUPO_ARMAS").toString(), QString::fromLatin1(c.despues));
        EXPECT_EQ(grupoEnOtroPuesto(), QString::fromLatin1(c.despues));
        if (v->isVisible()) {
            // Put right, it closes and stores the right group.
            if (c.aviso151) {
                v->CampoGrupoArmas->selectAll();
                typeText(v->CampoGrupoArmas, QStringLiteral("L"));
            }
            // A fresh script with nothing expected: its seen list must stay empty, which shows
            // that the corrected window closes without another message.
            ScriptedDialogs cierre;
            QTest::keyClick(v.get(), Qt::Key_Escape);
            EXPECT_TRUE(cierre.seen().isEmpty());
            EXPECT_FALSE(v->isVisible());
            if (c.aviso151) {
                EXPECT_EQ(permiso2("GRUPO_ARMAS").toString(), QStringLiteral("L"));
            }
        }
    }
}

TEST_P(VentanasPermisosTest, PatientCardShowsTheCodeAndCancelLeavesTheRowAsStored)
{
    auto v = abrir<TConsultaFichaPaciente>();
    EXPECT_EQ(v->CampoCodigo->text(), paciente());
    EXPECT_TRUE(v->CampoCodigo->isReadOnly());
    typeText(v->CampoCodigo, QStringLiteral("9"));
    // Leaves a change of the name pending, so that the cancel has something to undo. The name is
    // then checked in the open table and again in the stored row.
    typeText(v->CampoNombre, QStringLiteral("X"));
    v->BotonCancelar->click();
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);
    EXPECT_EQ(datos->PacientesNOMBRE->AsString(), QStringLiteral("JUAN"));
    EXPECT_EQ(filas(QStringLiteral("Pacientes"), QStringLiteral("CODIGO_PACIENTE = ? AND NOMBRE = ?"),
                    {paciente(), QStringLiteral("JUAN")}),
              1);
    // The row's lock went with the typing: another workstation edits it at once.
    auto otro = segundoPuesto();
    // Edit takes the row's lock, so it would throw if the cancelled card still held it. The Cancel
    // after it gives the lock back, because the second half of the test edits the same patient
    // from the first workstation.
    otro->Pacientes->Open();
    ASSERT_TRUE(otro->Pacientes->FindKey({paciente()}));
    EXPECT_NO_THROW(otro->Pacientes->Edit());
    otro->Pacientes->Cancel();
    otro.reset();

    v = abrir<TConsultaFichaPaciente>();
    // The field already shows "JUAN"; selecting it makes the typed name replace it instead of
    // being added to it.
    v->CampoNombre->selectAll();
    typeText(v->CampoNombre, QStringLiteral("JUANA"));
    v->BotonAceptar->click();
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(filas(QStringLiteral("Pacientes"), QStringLiteral("CODIGO_PACIENTE = ? AND NOMBRE = ?"),
                    {paciente(), QStringLiteral("JUANA")}),
              1);
}

VELMORA_ENGINE_TESTS(VentanasPermisosTest);

} // namespace velmora::test
