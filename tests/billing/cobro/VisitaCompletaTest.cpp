// A typical visit through the program's own windows: the patient is booked in the agenda,
// arrives (reason dialog, waiting room), goes into the consultation room and is charged from the
// agenda; the receipt is printed, the appointment ends finished and the waiting room is empty.
#include "billing/ConFinConsulta.h"
#include "billing/VentanasFacturacion.h"
#include "billing/caja/CajaFixture.h"
#include "clinical/ConConsultaDiaria.h"
#include "clinical/VentanasClinica.h"
#include "core/PacienteActual.h"
#include "patients_agenda/ConCitasAgenda.h"
#include "patients_agenda/agenda/AgendaFixture.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace velmora::test {
namespace {

// The fixture gives each test one patient of company 7, two priced concepts and three free hours.
// Its helpers drive real windows and answer their dialogs from scripts. Results are then read back
// from the tables, so a test checks what was stored as well as what was shown.
class VisitaCompletaTest : public AgendaTest
{
protected:
    const QDate dia{2026, 3, 10};
    const QString ana = QStringLiteral("ANA");

    void SetUp() override
    {
        AgendaTest::SetUp();
        // A skip or fatal failure in the base SetUp merely returns from that function, so it has
        // to be tested here before `datos` is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        installReportTemplates(folder);
        registrarVentanasFacturacion();
        registrarVentanasClinica();
        PacientesPropios = QStringLiteral("NO");
        // Code 7 ties the data together: the patient carries it and the tariff rows below are
        // stored under it. Without the match the charge window would have no 40.00 and 25.50 to
        // add up.
        anadirCompania(7, QStringLiteral("Sanitas"));
        anadirPaciente(QStringLiteral("1"), QStringLiteral("Ana"), QStringLiteral("Ruiz"),
                       QStringLiteral("911"), {}, 7);
        for (const auto& [codigo, nombre, precio] :
             {std::tuple{1, "CONSULTA", 40.0}, std::tuple{2, "RADIOGRAFÍA", 25.5}}) {
            datos->Database1
                ->execWrite(
                    QStringLiteral("INSERT INTO Pruebas (CODIGO_PRUEBA, NOMBRE_PRUEBA) VALUES (?, ?)"),
                    {codigo, QString::fromUtf8(nombre)}, QStringLiteral("Pruebas"))
                .finish();
            datos->Database1
                ->execWrite(
                    QStringLiteral("INSERT INTO TarifasCompanias (COMPANIA, CODIGO_PRUEBA, NOMBRE_PRUEBA, "
                                   "PRECIO) VALUES (7, ?, ?, ?)"),
                    {codigo, QString::fromUtf8(nombre), precio}, QStringLiteral("TarifasCompanias"))
                .finish();
        }
        anadirHuecos(ana, dia, {"09:00", "09:30", "10:00"});
    }

    void TearDown() override
    {
        // The window has to go before the base teardown. Left to the member's own destructor, it
        // would outlive that call.
        ventana.reset();
        // `cobrar` sets this global to 1, so it is put back for the next test.
        ConceptoElegido = 0;
        AgendaTest::TearDown();
    }

    // Packs the three progress flags of an appointment into one string, so that a single
    // comparison also proves the other two are off: "100" is waiting, "010" in consultation, "001"
    // finished.
    QString estado(const QString& hora)
    {
        QString s;
        for (const char* campo : {"EN_ESPERA", "EN_CONSULTA", "FIN_CONSULTA"})
            s += campoCita(ana, dia, hora, campo).toBool() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }

    // The agenda on the visit's day.
    TCitasAgenda& abrirAgenda()
    {
        // The fixture keeps ownership. The returned reference is valid until `ventana` is reset or
        // this method is called again.
        ventana = std::make_unique<TCitasAgenda>();
        ventana->irAFecha(dia);
        ventana->show();
        return *ventana;
    }

    // The booked patient arrives: the reason dialog creates the visit's consultation and he waits.
    void llegar(TCitasAgenda& agenda, int linea)
    {
        agenda.seleccionarLinea(linea);
        ScriptedDialogs guion;
        // The script is in place before the action is triggered because the dialog opens inside
        // that call. The answer travels through the two globals, not through the dialog's own
        // controls.
        guion.onDialog(QStringLiteral("TMotivoConsulta"), [](QDialog&) {
            MotivoNuevaConsulta = QStringLiteral("Dolor de muelas");
            NuevaConsultaCancelada = 0;
            return int(QDialog::Accepted);
        });
        // No menu is really opened, so its popup handler is run by hand before the action, as a
        // right click would do.
        agenda.PopupMenu1Popup();
        agenda.Saladeespera1->trigger();
        EXPECT_TRUE(guion.allUsed());
    }

    // The charge window's work: the concepts `conceptos` from the tariff, "Cobro" with the
    // receipt saved as `recibo`, then "Salir".
    std::function<int(QDialog&)> cobrar(std::initializer_list<int> conceptos, const QString& recibo,
                                        const QString& total)
    {
        // Calling `cobrar` does no work yet. It returns the handler that a test registers for the
        // charge window, and the clicks below happen when that window opens.
        return [this, conceptos, recibo, total](QDialog& d) {
            // The tests reach this handler under two window names, "TFinConsulta2" and
            // "TFinConsulta". The reference cast throws if the window is not a TFinConsulta.
            auto& cobro = dynamic_cast<TFinConsulta&>(d);
            for (int concepto : conceptos) {
                // Each concept gets its own script, so a click on `BotonNuevo` that opens no
                // search is reported for that concept.
                ScriptedDialogs busqueda;
                busqueda.onDialog(QStringLiteral("TBusquedaPruebas"), [&](QDialog&) {
                    // The search hands its choice back in two places: the code in the `Busquedas`
                    // record, which must be posted, and `ConceptoElegido` set to 1.
                    datos->Busquedas->Edit();
                    datos->BusquedasBUSCAR_PRUEBA->setAsInteger(concepto);
                    datos->Busquedas->Post();
                    ConceptoElegido = 1;
                    return int(QDialog::Accepted);
                });
                cobro.BotonNuevo->click();
                EXPECT_TRUE(busqueda.allUsed());
            }
            // Checked before printing, while the window still shows the sum: 40 + 25.5 must read
            // "65.50".
            EXPECT_EQ(cobro.CampoPesetas->text(), total);
            ScriptedDialogs impresion;
            impresion.onDialog(QStringLiteral("ReportPreview"), [&](QDialog& vista) {
                dynamic_cast<report::PreviewWindow&>(vista).saveButton()->click();
                return int(QDialog::Accepted);
            });
            // Answers the file question raised by the preview's save button, so the receipt lands
            // where the test later reads it.
            impresion.onFile(recibo);
            cobro.BotonImprimir->click();
            EXPECT_TRUE(impresion.allUsed());
            cobro.BotonSalir->click();
            return cobro.result();
        };
    }

    // Counts the stored waiting room rows, independently of what a window displays.
    qint64 enCola() { return guardado(QStringLiteral("SELECT count(*) FROM AuxPacientes")).toLongLong(); }

    std::unique_ptr<TCitasAgenda> ventana;
};

TEST_P(VisitaCompletaTest, BookArriveConsultChargePrintAndFinish)
{
    const QString h0930 = QStringLiteral("09:30");
    TCitasAgenda& agenda = abrirAgenda();

    // Booking: the patient in hand takes the selected free hour.
    ponerPacienteActual(*datos, QStringLiteral("1"));
    agenda.seleccionarLinea(1);
    agenda.BotonNuevaCitaClick();
    // Fatal, because each later step works on this appointment.
    ASSERT_EQ(campoCita(ana, dia, h0930, "CODIGO_PACIENTE").toString(), "1");

    llegar(agenda, 1);
    EXPECT_EQ(estado(h0930), "100");
    EXPECT_EQ(
        guardado(QStringLiteral("SELECT DIAGNOSTICO FROM Consulta WHERE CODIGO_PACIENTE = '1'")).toString(),
        "Dolor de muelas");
    EXPECT_EQ(enCola(), 1);

    agenda.PopupMenu1Popup();
    agenda.PacienteenConsulta1->trigger();
    EXPECT_EQ(estado(h0930), "010");

    // The charge: two concepts of the company's tariff, "Cobro" with the receipt, "Salir".
    const QString recibo = folder.path(QStringLiteral("recibo.pdf"));
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TFinConsulta2"), cobrar({1, 2}, recibo, QStringLiteral("65.50")));
    agenda.seleccionarLinea(1);
    agenda.PopupMenu1Popup();
    agenda.FindeConsultadelpaciente1->trigger();
    ASSERT_TRUE(guion.allUsed());
    EXPECT_TRUE(guion.messageNumbers().isEmpty());

    const QStringList paginas = paginasPdf(recibo);
    // Fatal, because `paginas[0]` is read next.
    ASSERT_EQ(paginas.size(), 1);
    for (const char* texto : {"00001", "Ana Ruiz", "CONSULTA", "RADIOGRAFÍA", "65.50"})
        EXPECT_TRUE(paginas[0].contains(QString::fromUtf8(texto))) << texto << "\n"
                                                                   << paginas[0].toStdString();
    // Both concepts must carry the receipt's number, printed as "00001" and stored as 1.
    EXPECT_EQ(
        guardado(QStringLiteral("SELECT count(*) FROM CosteConsulta WHERE NUMERO_FACTURA = 1")).toLongLong(),
        2);
    EXPECT_DOUBLE_EQ(guardado(QStringLiteral("SELECT INGRESO FROM Cajas")).toDouble(), 65.5);
    EXPECT_EQ(estado(h0930), "001");
    EXPECT_EQ(enCola(), 0);
}

TEST_P(VisitaCompletaTest, TheDoctorChargesFromTheDailyConsultationsWaitingRoom)
{
    // The appointment is written directly here, since booking through the agenda is covered by the
    // test above.
    anadirCita(ana, dia, QStringLiteral("09:30"), QStringLiteral("1"));
    llegar(abrirAgenda(), 1);
    // The agenda is closed first, so the charge and the finished state come from the hub alone.
    ventana.reset();
    ASSERT_EQ(enCola(), 1);

    EdicionReducida = 0; // the reduced edition's hub has no "Cobro"
    TConsultaDiaria hub;
    hub.show();
    hub.MostrarSalaEspera();
    // Showing the waiting room must have made the waiting patient the current one, since nothing
    // here selects him explicitly.
    ASSERT_EQ(PacienteActual(*datos), "1");
    const QString recibo = folder.path(QStringLiteral("recibo.pdf"));
    ScriptedDialogs guion;
    guion.onDialog(QStringLiteral("TFinConsulta"), cobrar({1}, recibo, QStringLiteral("40.00")));
    QTest::keyClick(&hub, Qt::Key_F10, Qt::ControlModifier);
    ASSERT_TRUE(guion.allUsed());
    EXPECT_TRUE(guion.messageNumbers().isEmpty());

    // `value(0)` yields an empty string when there are no pages, so a missing receipt fails the
    // check instead of reading out of range.
    EXPECT_TRUE(paginasPdf(recibo).value(0).contains(QStringLiteral("00001")));
    EXPECT_EQ(estado(QStringLiteral("09:30")), "001");
    EXPECT_EQ(enCola(), 0);
    EXPECT_EQ(ModoListaPacientes, 1) << "an empty waiting room falls back to all patients";
}

// TEST_P bodies run only when their suite is instantiated, and no other instantiation stands here.
VELMORA_ENGINE_TESTS(VisitaCompletaTest);

} // namespace
} // namespace velmora::test
