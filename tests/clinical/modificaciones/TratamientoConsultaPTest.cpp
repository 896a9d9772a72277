// The diagnoses and treatments of a consultation's snapshot, read-only.
#include "ModificacionesFixture.h"

#include "clinical/ConTextoTratamientoModificado.h"
#include "clinical/ConTratamientoConsulta.h"
#include "clinical/TratamientosConsulta.h"
#include "clinical/VentanasClinica.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Checks TTratamientoConsultaP, the window that shows the diagnoses and treatments stored with one
// snapshot together with the unchecked ones of the catalogue. SetUp writes a catalogue, the
// consultation as it is now and two snapshots, all under this key, so only the AUTO number tells
// the snapshots apart. abrir() picks one through globals, and the tests read the two check lists
// as plain text. Both tests end by comparing the shared tables with a dump taken before the window
// opened.
const QString kClave = QStringLiteral("0503202600001");
const QDate kFecha(2026, 3, 5);

class TratamientoConsultaPTest : public ModificacionesTest
{
protected:
    void SetUp() override
    {
        ModificacionesTest::SetUp();
        if (!datos)
            return;
        registrarVentanasClinica();
        // Starts at 0 so that the later check for 0 shows that opening a snapshot does not set it.
        TratamientoConsultaAbierto = 0;
        // The catalogue: Faringitis ("1", one treatment), Otitis media ("2", two).
        addRow(*datos->Diagnosticos, {{"NUMERO_DIAGNOSTICO", "1"}, {"DIAGNOSTICO", "Faringitis"}});
        addRow(*datos->Diagnosticos, {{"NUMERO_DIAGNOSTICO", "2"}, {"DIAGNOSTICO", "Otitis media"}});
        tratamiento("1", "1", "Gárgaras", "Con sal");
        tratamiento("2", "2", "Analgésico", "Paracetamol");
        tratamiento("2", "3", "Gotas óticas", "Tres gotas");
        // The consultation as it is now: Faringitis only.
        anadirConsulta(kPaciente, kFecha, QStringLiteral("HOY"), QStringLiteral("ANA"),
                       {{"NUMERO_TRATAMIENTO", kClave}});
        // The present consultation has only Faringitis. If the window read these rows by mistake,
        // snapshot 3 would show Faringitis checked in place of Otitis media.
        addRow(*datos->DiagnosticosPacientes,
               {{"NUMERO_TRATAMIENTO", kClave}, {"NUMERO_DIAGNOSTICO", "1"}, {"DIAGNOSTICO", "Faringitis"}});
        // Snapshot 3: Otitis with its drops; snapshot 4: Faringitis, and a diagnosis the catalogue
        // has lost since.
        for (const int numero : {3, 4})
            anadirInstantanea(kPaciente, kFecha, numero, QStringLiteral("ANA"),
                              {{"NUMERO_TRATAMIENTO", kClave}});
        diagnosticoCopia(3, "2", "Otitis media");
        // Name and text both differ from the catalogue's "Gotas óticas" and "Tres gotas", so the
        // tests can see that the stored copy is what appears.
        tratamientoCopia(3, "2", "3", "Gotas (copia)", "Tres gotas a Ana");
        diagnosticoCopia(4, "1", "Faringitis");
        // No catalogue row has the number 9, so this line can only come from the snapshot.
        diagnosticoCopia(4, "9", "Diagnóstico retirado");
        ponerPacienteActual(*datos, kPaciente);
        ConsultaSoloLectura = 1; // the history viewer holds it
    }
    void TearDown() override
    {
        ventana.reset();
        ModificacionesTest::TearDown();
    }

    void tratamiento(const char* diagnostico, const char* numero, const char* nombre, const char* texto)
    {
        addRow(*datos->Tratamientos, {{"NUMERO_DIAGNOSTICO", diagnostico},
                                      {"TRATAMIENTO", numero},
                                      {"NOMBRE_TRATAMIENTO", QString::fromUtf8(nombre)},
                                      {"MEMO_TRATAMIENTO", texto}});
    }
    // The number goes into AUTO and must be that of a snapshot written with anadirInstantanea(),
    // since the key is the same for both.
    void diagnosticoCopia(int numero, const char* diagnostico, const char* texto)
    {
        addRow(*datos->DiagnosticosPacientesP, {{"NUMERO_TRATAMIENTO", kClave},
                                                {"NUMERO_DIAGNOSTICO", diagnostico},
                                                {"DIAGNOSTICO", QString::fromUtf8(texto)},
                                                {"AUTO", numero}});
    }
    void tratamientoCopia(int numero, const char* diagnostico, const char* tratamiento, const char* nombre,
                          const char* texto)
    {
        addRow(*datos->TratamientosPacientesP, {{"NUMERO_TRATAMIENTO", kClave},
                                                {"NUMERO_DIAGNOSTICO", diagnostico},
                                                {"TRATAMIENTO", tratamiento},
                                                {"NOMBRE_TRATAMIENTO", nombre},
                                                {"MEMO_TRATAMIENTO", texto},
                                                {"AUTO", numero}});
    }

    TTratamientoConsultaP& abrir(int numero)
    {
        // The window takes no arguments: it learns the snapshot from these two globals, so they
        // are set before it is built. The date travels as text, here "05/03/2026".
        FechaConsultaP = kFecha.toString(QStringLiteral("dd/MM/yyyy"));
        AutoConsultaP = numero;
        ventana = std::make_unique<TTratamientoConsultaP>();
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    // The lines of a check list, "[x] " before a checked one.
    static QStringList lineas(const QListWidget* lista)
    {
        // The lines keep the order of the list, so comparing the result checks the order as well
        // as the marks.
        QStringList textos;
        for (int n = 0; n < lista->count(); ++n)
            textos << (lista->item(n)->checkState() == Qt::Checked ? QStringLiteral("[x] ") : QString()) +
                          lista->item(n)->text();
        return textos;
    }
    // Clicks the check box itself and not the text beside it, which would only select the line.
    // The row must exist, because its item is used without a check.
    static void pulsarCasilla(QListWidget* lista, int fila)
    {
        QStyleOptionViewItem opcion;
        opcion.initFrom(lista);
        opcion.rect = lista->visualItemRect(lista->item(fila));
        // The style works out a place for the check box only when the option says the item has
        // one.
        opcion.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect casilla =
            lista->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcion, lista);
        // Item rectangles are in viewport coordinates, so the click goes to the viewport and not
        // to the list widget.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, casilla.center());
    }

    std::unique_ptr<TTratamientoConsultaP> ventana;
};

TEST_P(TratamientoConsultaPTest, EachSnapshotShowsOnlyItsOwnChecks)
{
    const auto antes = tablasCompartidas();
    {
        TTratamientoConsultaP& v = abrir(3);
        EXPECT_EQ(v.windowTitle(), QStringLiteral(" Diagnóstico/Tratamientos del paciente "));
        EXPECT_EQ(v.Panel->text(), QStringLiteral("Ana Ruiz Núñez. 05/03/2026"));
        EXPECT_EQ(v.BotonNuevo, nullptr);
        EXPECT_EQ(v.BotonAyuda, nullptr);
        EXPECT_EQ(v.BotonVerModificar->text(), QStringLiteral("Ver"));
        // The snapshot's own diagnosis comes first and checked, followed by the rest of the
        // catalogue unchecked.
        EXPECT_EQ(lineas(v.Lista),
                  (QStringList{QStringLiteral("[x] Otitis media"), QStringLiteral("Faringitis")}));
        // Checked treatments are not moved to the top: treatment 2, unchecked, stays before
        // treatment 3, which shows its stored name.
        EXPECT_EQ(lineas(v.Lista2),
                  (QStringList{QStringLiteral("Analgésico"), QStringLiteral("[x] Gotas (copia)")}));
        EXPECT_EQ(TratamientoConsultaAbierto, 0);
        // The old window must go before the next abrir(), which would otherwise build the new one
        // while this one still exists. The reference v is not valid after this line.
        ventana.reset();
    }
    {
        // The diagnosis the catalogue lost is shown checked with the text stored with it.
        TTratamientoConsultaP& v = abrir(4);
        EXPECT_EQ(lineas(v.Lista),
                  (QStringList{QStringLiteral("[x] Faringitis"), QStringLiteral("[x] Diagnóstico retirado"),
                               QStringLiteral("Otitis media")}));
        ventana.reset();
    }
    EXPECT_EQ(tablasCompartidas(), antes);
}

TEST_P(TratamientoConsultaPTest, ClicksAreUndoneAndTheTextOpensReadOnlyWithoutPrinting)
{
    const auto antes = tablasCompartidas();
    TTratamientoConsultaP& v = abrir(3);
    // One click lands on a checked line and the next on an unchecked one, so the undoing is tried
    // in both directions.
    pulsarCasilla(v.Lista, 0);
    pulsarCasilla(v.Lista, 1);
    EXPECT_EQ(lineas(v.Lista),
              (QStringList{QStringLiteral("[x] Otitis media"), QStringLiteral("Faringitis")}));
    // Clicking row 1 can leave Faringitis selected, and the treatments checked next belong to
    // Otitis media, so that line is selected again.
    v.Lista->setCurrentRow(0);
    pulsarCasilla(v.Lista2, 0);
    pulsarCasilla(v.Lista2, 1);
    EXPECT_EQ(lineas(v.Lista2),
              (QStringList{QStringLiteral("Analgésico"), QStringLiteral("[x] Gotas (copia)")}));
    // Besides the marks going back, the clicks must leave no record of a change in these two
    // globals.
    EXPECT_EQ(DiagnosticosModificados, 0);
    EXPECT_EQ(TratamientosModificados, 0);

    // "Ver" follows the selected line.
    v.Lista2->setCurrentRow(0);
    // Row 0 is an unchecked catalogue treatment with no text stored in the snapshot, so there is
    // nothing to view. Row 1 has its copy.
    EXPECT_FALSE(v.BotonVerModificar->isEnabled());
    v.Lista2->setCurrentRow(1);
    EXPECT_TRUE(v.BotonVerModificar->isEnabled());

    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TTextoTratamientoModificado"), [](QDialog& d) {
        // The cast throws if the dialog is of another class, so a wrong window cannot pass
        // unnoticed.
        auto& texto = dynamic_cast<TTextoTratamientoModificado&>(d);
        EXPECT_EQ(texto.Texto->toPlainText(), QStringLiteral("Tres gotas a Ana"));
        EXPECT_TRUE(texto.Texto->isReadOnly());
        EXPECT_FALSE(texto.BotonImprimir->isEnabled());
        // Escape closes the dialog from inside the script, and its own result is handed back
        // instead of an invented one.
        QTest::keyClick(&texto, Qt::Key_Escape);
        return texto.result();
    });
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_TRUE(guion.allUsed());
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    ventana.reset();
    EXPECT_EQ(tablasCompartidas(), antes);
}

VELMORA_ENGINE_TESTS(TratamientoConsultaPTest);

} // namespace
} // namespace velmora::test
