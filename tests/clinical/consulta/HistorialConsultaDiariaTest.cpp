// A section of the daily consultation leaves its changes in the history of modifications, each
// with the write that stores it, only when the current user closed the consultation himself and
// changed something in it.

#include "ConsultaFixture.h"

#include "clinical/ConConsultaDiaria.h"
#include "clinical/TratamientosConsulta.h"
#include "clinical/VentanasClinica.h"
#include "core/ConMain.h"
#include "core/HistorialModificaciones.h"
#include "platform/ui/FormBase.h"
#include "support/Rows.h"
#include "support/ScriptedDialogs.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace velmora::test {
namespace {

// One patient and one treatment number serve every seeded row. kGrupo is what ties the
// consultation to its diagnoses and treatments; reports are tied by patient and day instead.
const QString kPaciente = QStringLiteral("00001");
const QString kGrupo = QStringLiteral("T0001");

// The sections' real windows are replaced by blank forms, and a scripted dialog then makes the
// writes a person would make there. What is tested is the hub's handling around a section, not the
// section's own screen.
class HistorialConsultaDiariaTest : public ConsultaTest
{
protected:
    void SetUp() override
    {
        ConsultaTest::SetUp();
        // Without tables there is nothing to seed, and the lines below would dereference null.
        if (!datos)
            return;
        ConsultaDesdeAgenda = 0;
        ModoListaPacientes = 1;
        EdicionReducida = 0;
        // Raised just for the patient's own row and lowered straight after, so the consultations
        // and sections written later run with it at 0.
        SinCopiaPaciente = 1;
        addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", kPaciente},
                                   {"NOMBRE", QStringLiteral("Ana")},
                                   {"APELLIDOS", QStringLiteral("Alonso")}});
        SinCopiaPaciente = 0;
        registrarVentanasClinica();
        // Registered after the clinic's windows, under the class names the scripted dialogs wait
        // for. The form's own name drops the leading letter: "THistoriaActual" gives
        // "HistoriaActual", while the object name keeps it whole.
        for (const char* clase : {"THistoriaActual", "TTratamientoConsulta", "TInformesPacientes"}) {
            const QString nombre = QString::fromLatin1(clase);
            // The name is captured by value because the factory is called long after this turn of
            // the loop has ended.
            registrarVentana(nombre, [nombre](QWidget* padre) {
                auto* v = new ui::FormBase(nombre.mid(1), padre);
                v->setObjectName(nombre);
                return v;
            });
        }
    }
    void TearDown() override
    {
        // The window goes before the base class tears down; left to the member's destructor it
        // would still exist afterwards.
        ventana.reset();
        EdicionReducida = 0;
        // These flags are globals, so a test that fails halfway would otherwise hand a raised flag
        // to the next one.
        HistoriaModificada = DiagnosticosModificados = TratamientosModificados = InformesModificados = 0;
        ConsultaTest::TearDown();
    }

    // The consultation of `fecha` closed by `usuario` (open when empty), with two diagnoses, one
    // treatment each and two reports.
    void prepararConsulta(const QDate& fecha, const QString& usuario)
    {
        anadirConsulta(kPaciente, fecha, QStringLiteral("DOLOR"), usuario, {{"NUMERO_TRATAMIENTO", kGrupo}});
        // Both diagnoses share the treatment number, so a copy of the whole group adds two
        // diagnosis rows and two treatment rows.
        for (const char* d : {"D1", "D2"}) {
            addRow(*datos->DiagnosticosPacientes, {{"NUMERO_TRATAMIENTO", kGrupo},
                                                   {"NUMERO_DIAGNOSTICO", QString::fromLatin1(d)},
                                                   {"DIAGNOSTICO", QStringLiteral("CEFALEA")}});
            addRow(*datos->TratamientosPacientes, {{"NUMERO_TRATAMIENTO", kGrupo},
                                                   {"NUMERO_DIAGNOSTICO", QString::fromLatin1(d)},
                                                   {"TRATAMIENTO", QStringLiteral("REPOSO")}});
        }
        for (const char* nombre : {"ALTA", "RECETA"})
            addRow(*datos->InformesPacientes, {{"CODIGO_PACIENTE", kPaciente},
                                               {"CONSULTA", claveInforme(fecha)},
                                               {"NUMERO_INFORME", QString::fromLatin1(nombre)},
                                               {"NOMBRE_INFORME", QString::fromLatin1(nombre)}});
        // Another day's report of the patient is not this consultation's.
        addRow(*datos->InformesPacientes, {{"CODIGO_PACIENTE", kPaciente},
                                           {"CONSULTA", claveInforme(fecha.addDays(1))},
                                           {"NUMERO_INFORME", QStringLiteral("OTRO")},
                                           {"NOMBRE_INFORME", QStringLiteral("OTRO")}});
    }

    // Row counts of the four history tables, comparable as a whole.
    struct Filas
    {
        qint64 consultas, diagnosticos, tratamientos, informes;
        bool operator==(const Filas&) const = default;
    };
    Filas filasHistorial()
    {
        return {filas(QStringLiteral("ConsultaP")), filas(QStringLiteral("DiagnosticosPacientesP")),
                filas(QStringLiteral("TratamientosPacientesP")), filas(QStringLiteral("InformesPacientesP"))};
    }

    std::unique_ptr<TConsultaDiaria> ventana;
};

// Each of the four sections runs under each of three closing states, twelve runs in all. Every run
// rebuilds the consultation, opens the section by its key, lets the script write, and compares the
// history counts before and after. Only ANA's four runs may add rows.
TEST_P(HistorialConsultaDiariaTest, ASectionsChangesAreCopiedOnlyOnTheUsersOwnClosedConsultation)
{
    // What each section stores when the person changes something, with the flag his typing or
    // his clicks raise on a consultation he closed.
    const auto historia = [this] {
        // Read when the dialog runs, not when the lambda is made: the window must have set it by
        // then. The flag goes up before the write, since the copy belongs to that write.
        if (ConsultaCerradaPropia)
            HistoriaModificada = 1;
        datos->Consulta->Edit();
        datos->ConsultaCONSULTA->setAsString(QStringLiteral("<p>Revisado</p>"));
        datos->Consulta->Post();
    };
    // Takes the flag by reference, so one routine serves both F11 cases; which flag is up decides
    // whether treatments are copied along with diagnoses.
    const auto lineas = [this](quint8& bandera) {
        if (ConsultaCerradaPropia)
            bandera = 1;
        // The tables the section's window opens.
        for (db::Table* tabla : {datos->Diagnosticos, datos->Tratamientos, datos->DiagnosticosPacientes,
                                 datos->TratamientosPacientes, datos->AuxLista, datos->AuxLista2})
            if (!tabla->Active())
                tabla->Open();
        // Nothing is altered between loading and storing, so the raised flag stands for the
        // change.
        ListasTratamientoConsulta listas(*datos, kGrupo);
        listas.cargar();
        listas.guardar();
    };
    // Raises no flag itself: the deletion alone has to lead to the copy. A failed ASSERT leaves
    // only this lambda, not the test.
    const auto informe = [this] {
        db::Table& informes = *datos->InformesPacientes;
        ASSERT_TRUE(informes.Locate(QStringLiteral("NOMBRE_INFORME"), {QStringLiteral("ALTA")}));
        informes.Delete();
    };
    const struct
    {
        const char* nombre;
        Qt::Key tecla;
        const char* clase;
        std::function<void()> seccion;
        quint8* bandera;
        qint64 consultas, diagnosticos, tratamientos, informes; // rows a copy adds
    } secciones[] = {
        {"history", Qt::Key_F6, "THistoriaActual", historia, &HistoriaModificada, 1, 0, 0, 0},
        {"diagnoses", Qt::Key_F11, "TTratamientoConsulta", [&] { lineas(DiagnosticosModificados); },
         &DiagnosticosModificados, 1, 2, 0, 0},
        {"treatments", Qt::Key_F11, "TTratamientoConsulta", [&] { lineas(TratamientosModificados); },
         &TratamientosModificados, 1, 2, 2, 0},
        {"reports", Qt::Key_F12, "TInformesPacientes", informe, &InformesModificados, 1, 0, 0, 1},
    };
    const struct
    {
        const char* usuario;
        bool copia;
    } estados[] = {{"ANA", true}, {"LUIS", false}, {"", false}};
    const QDate fecha(2026, 2, 3);
    for (const auto& estado : estados) {
        for (const auto& seccion : secciones) {
            SCOPED_TRACE(std::string(seccion.nombre) + ", closed by '" + estado.usuario + "'");
            // The window is closed before its tables are emptied beneath it. The history tables
            // are not emptied, so they grow from run to run.
            ventana.reset();
            for (const char* t :
                 {"Consulta", "DiagnosticosPacientes", "TratamientosPacientes", "InformesPacientes"})
                datos->Database1
                    ->execWrite(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)), {},
                                QString::fromLatin1(t))
                    .finish();
            prepararConsulta(fecha, QString::fromLatin1(estado.usuario));
            // Taken after seeding, so only the section's own rows count. If ConsultaP already
            // holds 1 from the history run, the diagnoses run must end at 2.
            const Filas antes = filasHistorial();
            ventana = std::make_unique<TConsultaDiaria>();
            ventana->show();
            ventana->seleccionarConsulta(0);
            ScriptedDialogs guion;
            const std::function<void()> escribir = seccion.seccion;
            // Scripted before the key is pressed, because the dialog opens during the key press.
            guion.onDialog(QString::fromLatin1(seccion.clase), [escribir](QDialog&) {
                escribir();
                return int(QDialog::Accepted);
            });
            QTest::keyClick(ventana.get(), seccion.tecla);
            // Proves the key opened the section; otherwise the runs that expect no copy would pass
            // without testing anything.
            EXPECT_TRUE(guion.allUsed());
            const Filas despues = filasHistorial();
            const Filas esperadas =
                estado.copia
                    ? Filas{antes.consultas + seccion.consultas, antes.diagnosticos + seccion.diagnosticos,
                            antes.tratamientos + seccion.tratamientos, antes.informes + seccion.informes}
                    : antes;
            EXPECT_EQ(despues.consultas, esperadas.consultas);
            EXPECT_EQ(despues.diagnosticos, esperadas.diagnosticos);
            EXPECT_EQ(despues.tratamientos, esperadas.tratamientos);
            EXPECT_EQ(despues.informes, esperadas.informes);
            EXPECT_EQ(*seccion.bandera, 0) << "the flag is cleared afterwards";
            EXPECT_EQ(ConsultaCerradaPropia, 0);
            // The section's own tables are left without the copy's ranges.
            EXPECT_FALSE(datos->DiagnosticosPacientes->rangeActive());
            // A range left on would hide rows from the next reader of the table.
            EXPECT_FALSE(datos->TratamientosPacientes->rangeActive());
            EXPECT_FALSE(datos->InformesPacientes->rangeActive());
        }
    }
    // Every copy of the user's own closed consultation is stamped with him.
    EXPECT_EQ(filas(QStringLiteral("ConsultaP")),
              filas(QStringLiteral("ConsultaP"), QStringLiteral("USUARIO_MOD = 'ANA'")));
    // One per section closed by ANA. The comparison above would also hold for an empty table, so
    // the count is checked too.
    EXPECT_EQ(filas(QStringLiteral("ConsultaP")), 4);
}

// A section that changes nothing leaves no copy, even on the user's own closed consultation.
TEST_P(HistorialConsultaDiariaTest, ASectionThatChangedNothingIsNotCopied)
{
    prepararConsulta(QDate(2026, 2, 3), QStringLiteral("ANA"));
    ventana = std::make_unique<TConsultaDiaria>();
    ventana->show();
    ventana->seleccionarConsulta(0);
    // The three sections share one window and one consultation, so a copy made by any of them
    // would still show in the final count.
    for (const auto& [tecla, clase] :
         {std::pair{Qt::Key_F6, "THistoriaActual"}, std::pair{Qt::Key_F11, "TTratamientoConsulta"},
          std::pair{Qt::Key_F12, "TInformesPacientes"}}) {
        SCOPED_TRACE(clase);
        ScriptedDialogs guion;
        guion.onDialog(QString::fromLatin1(clase), [](QDialog&) { return int(QDialog::Accepted); });
        QTest::keyClick(ventana.get(), tecla);
        EXPECT_TRUE(guion.allUsed());
    }
    // Absolute zeros, so seeding must not add history either. The extra parentheses keep the
    // braces' commas within one macro argument.
    EXPECT_EQ(filasHistorial(), (Filas{0, 0, 0, 0}));
}

VELMORA_ENGINE_TESTS(HistorialConsultaDiariaTest);

} // namespace
} // namespace velmora::test
