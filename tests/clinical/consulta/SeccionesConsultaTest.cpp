// The daily consultation's sections and consultation statuses without the window.

#include "ConsultaFixture.h"

#include "clinical/SeccionesConsulta.h"
#include "platform/db/Errors.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using enum SeccionConsulta;

using CausaBajaTest = ConsultaTest;

// Each edition's section list, and the section each of its lines opens.
TEST(SeccionesConsultaTest, EachEditionsLinesOpenTheirSections)
{
    const struct
    {
        // Used only to name the case in failure messages.
        const char* nombre;
        bool reducida;
        bool dental;
        QList<SeccionConsulta> secciones;
        // Compared exactly, so the trailing blanks that pad the medical texts and the key names in
        // the dental ones are part of the expectation.
        QStringList textos;
    } casos[] = {
        {"medical",
         false,
         false,
         {Historial, HistoriaActual, PruebasConsulta, Exploracion, DiagnosticoTratamiento, Informes},
         {QStringLiteral("Historial              "), QStringLiteral("Historia actual        "),
          QStringLiteral("Expl. Complementarias  "), QStringLiteral("Exploración            "),
          QStringLiteral("Diagnóstico/Tratamiento"), QStringLiteral("Informe                ")}},
        {"dental",
         false,
         true,
         {Historial, HistoriaActual, Trabajos, Exploracion, DiagnosticoTratamiento, Informes},
         {QStringLiteral("Historial (F5)"), QStringLiteral("Historia Actual (F6)"),
          QStringLiteral("Trabajos (F7)"), QStringLiteral("Exploración (F8)"),
          QStringLiteral("Diagnóstico/Tratamiento (F11)"), QStringLiteral("Informe (F12)")}},
        {"reduced",
         true,
         false,
         {Historial, HistoriaActual, Informes},
         {QStringLiteral("Historial"), QStringLiteral("Historia Actual"), QStringLiteral("Informe")}},
        {"reduced dental",
         true,
         true,
         {Historial, HistoriaActual, Informes},
         {QStringLiteral("Historial"), QStringLiteral("Historia Actual"), QStringLiteral("Informe")}},
    };
    // The reduced switch outranks the dental one: both reduced cases expect the same three
    // sections and the same texts.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_EQ(textosSecciones(caso.reducida, caso.dental), caso.textos);
        for (int linea = 0; linea < caso.secciones.size(); ++linea)
            EXPECT_EQ(seccionConsulta(caso.reducida, caso.dental, linea), caso.secciones[linea]);
        // One line before the first and one after the last give no section, for example -1 and 6
        // in the medical edition or -1 and 3 in the reduced one.
        EXPECT_EQ(seccionConsulta(caso.reducida, caso.dental, -1), std::nullopt);
        EXPECT_EQ(seccionConsulta(caso.reducida, caso.dental, int(caso.secciones.size())), std::nullopt);
    }
}

// The function keys of the sections open the lines their texts name; the reduced edition's three
// sections answer to F5, F6 and F12 only.
TEST(SeccionesConsultaTest, FunctionKeysOpenTheirSectionsLine)
{
    const struct
    {
        int tecla;
        std::optional<int> linea;
        std::optional<int> lineaReducida;
    } casos[] = {
        {Qt::Key_F5, 0, 0},
        {Qt::Key_F6, 1, 1},
        {Qt::Key_F7, 2, std::nullopt},
        {Qt::Key_F8, 3, std::nullopt},
        {Qt::Key_F11, 4, std::nullopt},
        {Qt::Key_F12, 5, 2},
        {Qt::Key_F9, std::nullopt, std::nullopt},
        {Qt::Key_F10, std::nullopt, std::nullopt},
        {Qt::Key_A, std::nullopt, std::nullopt},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tecla);
        EXPECT_EQ(lineaSeccionTecla(caso.tecla, false), caso.linea);
        EXPECT_EQ(lineaSeccionTecla(caso.tecla, true), caso.lineaReducida);
    }
}

// The history of all consultations and the exploration open the user's own closed consultation as
// an open one; every other section, and every other state, goes as it is.
TEST(SeccionesConsultaTest, EditRightsEachSectionOpensUnder)
{
    using E = EstadoConsulta;
    // No single edition offers all seven sections, as PruebasConsulta and Trabajos take the same
    // place; the rule is checked for each of them all the same.
    for (SeccionConsulta seccion : {Historial, HistoriaActual, PruebasConsulta, Trabajos, Exploracion,
                                    DiagnosticoTratamiento, Informes}) {
        SCOPED_TRACE(int(seccion));
        const bool sinHistorial = seccion == Historial || seccion == Exploracion;
        EXPECT_EQ(estadoSeccion(seccion, E::Abierta), E::Abierta);
        EXPECT_EQ(estadoSeccion(seccion, E::SoloLectura), E::SoloLectura);
        // The only state that changes is CerradaPropia, which becomes Abierta in two sections.
        // SoloLectura is never relaxed.
        EXPECT_EQ(estadoSeccion(seccion, E::CerradaPropia), sinHistorial ? E::Abierta : E::CerradaPropia);
    }
}

// The indicator's colour for each stored status; anything else is no status.
TEST(SeccionesConsultaTest, CausaBajaColours)
{
    // The match is exact: " 1" with its leading blank has no colour, and neither does the empty
    // text.
    const struct
    {
        const char* valor;
        std::optional<QColor> color;
    } casos[] = {
        {"1", QColor(255, 0, 0)}, {"2", QColor(255, 255, 255)}, {"3", QColor(0, 255, 0)}, {"", std::nullopt},
        {"4", std::nullopt},      {" 1", std::nullopt},         {"X", std::nullopt},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.valor);
        EXPECT_EQ(colorCausaBaja(QString::fromLatin1(caso.valor)), caso.color);
    }
}

// The status is stored on the consultation Consulta stands on; while another workstation holds
// that row nothing is written and the table is left browsing.
TEST_P(CausaBajaTest, StatusIsStoredOnTheConsultationOrRefusedWhileItIsHeld)
{
    const QDate fecha(2026, 3, 5);
    anadirConsulta(QStringLiteral("00001"), fecha, QStringLiteral("PRIMERA"));
    anadirConsulta(QStringLiteral("00001"), fecha.addDays(1), QStringLiteral("SEGUNDA"));
    db::Table& consulta = *datos->Consulta;
    consulta.Open();
    // ponerCausaBaja receives no key. It writes to the row the table stands on, so the table must
    // be open and positioned first.
    ASSERT_TRUE(consulta.FindKey({QStringLiteral("00001"), fecha}));
    ponerCausaBaja(*datos, QStringLiteral("1"));
    // The status is kept in NUMERO_AUDIOMETRIA; the reason in the condition tells which
    // consultation got it.
    const QString marcadas = QStringLiteral("NUMERO_AUDIOMETRIA = ? AND DIAGNOSTICO = ?");
    EXPECT_EQ(filas(QStringLiteral("Consulta"), marcadas, {QStringLiteral("1"), QStringLiteral("PRIMERA")}),
              1);
    // The other consultation still has no value, so exactly one row was written.
    EXPECT_EQ(filas(QStringLiteral("Consulta"), QStringLiteral("NUMERO_AUDIOMETRIA IS NULL")), 1);

    auto otraEstacion = openStore();
    db::Table ajena(*otraEstacion, consulta.definition());
    ajena.Open();
    ASSERT_TRUE(ajena.FindKey({QStringLiteral("00001"), fecha}));
    // Takes the row for the second store until Cancel, so the next attempt must fail with
    // RecordLocked.
    ajena.Edit();
    try {
        ponerCausaBaja(*datos, QStringLiteral("3"));
        ADD_FAILURE() << "the status was written on a held row";
    } catch (const db::EDBEngineError& error) {
        EXPECT_EQ(error.code(), db::EDBEngineError::Code::RecordLocked) << error.what();
    }
    // A table left in edit state would carry the unfinished change into the next operation. Back
    // in Browse, it lets the same call work later.
    EXPECT_EQ(consulta.State(), db::DataSetState::Browse);
    EXPECT_EQ(filas(QStringLiteral("Consulta"), marcadas, {QStringLiteral("1"), QStringLiteral("PRIMERA")}),
              1);

    ajena.Cancel();
    // No new search is needed: the refused attempt left the table on the same consultation.
    ponerCausaBaja(*datos, QStringLiteral("3"));
    EXPECT_EQ(filas(QStringLiteral("Consulta"), marcadas, {QStringLiteral("3"), QStringLiteral("PRIMERA")}),
              1);
}

VELMORA_ENGINE_TESTS(CausaBajaTest);

} // namespace
} // namespace velmora::test
