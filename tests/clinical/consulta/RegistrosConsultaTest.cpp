// The consultation records: the edit-rights rule, one consultation per patient and date, the
// reason change, the closing and the deletion with everything that hangs on a consultation.

#include "ConsultaFixture.h"

#include "platform/db/Errors.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// The edit-rights rule: who closed the consultation against who works on it.
struct CasoDerechos
{
    // Becomes the suffix of the test's name through the generator lambda below, so it may hold
    // only letters, digits and underscores and must be unique in the list.
    const char* nombre;
    // The user name stored on the consultation; an empty text stands for one that is still open.
    const char* usuarioConsulta;
    const char* usuarioActual;
    EstadoConsulta estado;
    bool modificable;
    bool historial;
    // The two values the flags must show while a lock object for this state lives. At most one of
    // them is 1 in a case.
    quint8 soloLectura;
    quint8 cerradaPropia;
};

// Runs without a database: the rule works on two names, and the only shared state is the pair of
// global flags.
class DerechosConsultaTest : public ::testing::TestWithParam<CasoDerechos>
{
protected:
    // The flags outlive a test, so they are cleared here whatever the expectations found, and the
    // next test does not inherit them.
    void TearDown() override { limpiarBanderasConsulta(); }
};

// Follows one case through the whole chain: two names give a state, the state answers the two
// questions, and the lock object turns it into flags. For "LUIS" against "ANA" the state is
// SoloLectura, both questions answer false, and the flags read 1 and 0 inside the block.
TEST_P(DerechosConsultaTest, RuleAndFlags)
{
    const CasoDerechos& caso = GetParam();
    const EstadoConsulta estado =
        estadoConsulta(QString::fromUtf8(caso.usuarioConsulta), QString::fromUtf8(caso.usuarioActual));
    EXPECT_EQ(estado, caso.estado);
    EXPECT_EQ(consultaModificable(estado), caso.modificable);
    EXPECT_EQ(consultaConHistorial(estado), caso.historial);

    // Flags left by an earlier operation never survive into the next one.
    ConsultaSoloLectura = 1;
    // With both flags preset to 1, a lock that set only its own flag would be caught: Abierta
    // expects 0 and 0, and the other two states expect exactly one of them to drop to 0.
    ConsultaCerradaPropia = 1;
    {
        // The lock needs a name. An unnamed temporary would be destroyed at the end of this
        // statement, and the flags would be down again before the checks.
        BloqueoConsulta bloqueo(estado);
        EXPECT_EQ(ConsultaSoloLectura, caso.soloLectura);
        EXPECT_EQ(ConsultaCerradaPropia, caso.cerradaPropia);
    }
    // Leaving the block sets both flags to 0; it does not bring back the 1 and 1 that stood there
    // before the lock.
    EXPECT_EQ(ConsultaSoloLectura, 0);
    EXPECT_EQ(ConsultaCerradaPropia, 0);
}

// The last two cases fix how names compare. "ANA " with its trailing blank still counts as ANA, so
// the closed consultation stays the user's own, while "AN" is somebody else: a name that is merely
// the beginning of the user's does not match.
INSTANTIATE_TEST_SUITE_P(
    Casos, DerechosConsultaTest,
    ::testing::Values(
        CasoDerechos{"OpenToAuthor", "", "ANA", EstadoConsulta::Abierta, true, false, 0, 0},
        CasoDerechos{"OpenToOther", "", "LUIS", EstadoConsulta::Abierta, true, false, 0, 0},
        CasoDerechos{"ClosedByMe", "ANA", "ANA", EstadoConsulta::CerradaPropia, true, true, 0, 1},
        CasoDerechos{"ClosedByOther", "LUIS", "ANA", EstadoConsulta::SoloLectura, false, false, 1, 0},
        CasoDerechos{"ClosedByMePadded", "ANA ", "ANA", EstadoConsulta::CerradaPropia, true, true, 0, 1},
        CasoDerechos{"ClosedByPrefixOfMe", "AN", "ANA", EstadoConsulta::SoloLectura, false, false, 1, 0}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Unwinding out of the try block destroys the lock before the handler runs, so the flags must be
// down even though the operation never reached its normal end.
TEST(BloqueoConsultaTest, FlagsClearedWhenTheOperationThrows)
{
    try {
        BloqueoConsulta bloqueo(EstadoConsulta::SoloLectura);
        // Proves that the lock raised the flag. Without this check the zeros at the end would also
        // be met by a lock that did nothing.
        ASSERT_EQ(ConsultaSoloLectura, 1);
        throw std::runtime_error("fallo");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ConsultaSoloLectura, 0);
    EXPECT_EQ(ConsultaCerradaPropia, 0);
}

// Fixes the text formats built from a consultation: the list line, the date read back from such a
// line, and the key under which reports are filed.
TEST(LineaConsultaTest, RowTextDateAndReportKey)
{
    // The reason contains the separator itself. It comes last and is written unescaped, so a
    // reader of the line may rely on the first two semicolons only.
    const FilaConsulta fila{QDate(2026, 3, 5), QStringLiteral("ANA"), QStringLiteral("DOLOR; DE CABEZA")};
    EXPECT_EQ(lineaConsulta(fila), QStringLiteral("05/03/2026;ANA;DOLOR; DE CABEZA"));
    // A consultation without a user keeps its empty field, hence the two semicolons in a row; the
    // reason stays in third place.
    EXPECT_EQ(lineaConsulta({QDate(2026, 3, 5), {}, QStringLiteral("REVISION")}),
              QStringLiteral("05/03/2026;;REVISION"));
    // The result is the date as text in the line's own format, not a QDate.
    EXPECT_EQ(fechaDeLinea(QStringLiteral("05/03/2026;ANA;X")), QStringLiteral("05/03/2026"));
    // Day, month and the last two digits of the year, without separators and with leading zeros: 5
    // March 2026 gives 050326, 31 December 1999 gives 311299.
    EXPECT_EQ(claveInforme(QDate(2026, 3, 5)), QStringLiteral("050326"));
    EXPECT_EQ(claveInforme(QDate(1999, 12, 31)), QStringLiteral("311299"));
}

// ---------------------------------------------------------------------------------------------

class RegistrosConsultaTest : public ConsultaTest
{
protected:
    // The deletions below aim at this date, while the rows of the other one must stay. Both are
    // fixed days, so expected texts such as 05/03/2026 can be written out.
    const QDate dia = QDate(2026, 3, 5);
    const QDate otroDia = QDate(2026, 3, 6);

    // A consultation of `paciente` on `dia` with a row of every kind that hangs on it, and a
    // consultation of the same patient on `otroDia` with its own rows. `marca` tags the rows so
    // that the test can count them.
    void sembrar(const QString& paciente, const QString& marca)
    {
        // The two numbers differ only in the length of the year. For patient 00001 on this date
        // the exploration is 05032600001 and the treatment 0503202600001; recuento builds them the
        // same way, so both places must change together.
        const QString exploracion = dia.toString(QStringLiteral("ddMMyy")) + paciente;
        const QString tratamiento = dia.toString(QStringLiteral("ddMMyyyy")) + paciente;
        const QString otraExploracion = otroDia.toString(QStringLiteral("ddMMyy")) + paciente;
        const QString otroTratamiento = otroDia.toString(QStringLiteral("ddMMyyyy")) + paciente;
        // The empty user leaves the consultation open. The audiometry number is made from the tag,
        // for example P1-A, and cannot be worked out from patient and date as the other two can.
        anadirConsulta(paciente, dia, QString(marca + QStringLiteral(" BORRAR")), {},
                       {{"NUMERO_AUDIOMETRIA", QString(marca + QStringLiteral("-A"))},
                        {"NUMERO_EXPLORACION", exploracion},
                        {"NUMERO_TRATAMIENTO", tratamiento}});
        anadirConsulta(paciente, otroDia, QString(marca + QStringLiteral(" QUEDA")), {},
                       {{"NUMERO_AUDIOMETRIA", QString(marca + QStringLiteral("-B"))},
                        {"NUMERO_EXPLORACION", otraExploracion},
                        {"NUMERO_TRATAMIENTO", otroTratamiento}});
        // Two charge lines under different doctors: the deletion has to take the line of LUIS as
        // well, although the user at work is ANA.
        for (const char* doctor : {"ANA", "LUIS"})
            addRow(*datos->CosteConsulta, {{"DOCTOR", QString::fromLatin1(doctor)},
                                           {"CODIGO_PACIENTE", paciente},
                                           {"FECHA", dia},
                                           {"DESCRIPCION", QString(marca + QStringLiteral(" BORRAR"))}});
        addRow(*datos->CosteConsulta, {{"DOCTOR", QStringLiteral("ANA")},
                                       {"CODIGO_PACIENTE", paciente},
                                       {"FECHA", otroDia},
                                       {"DESCRIPCION", QString(marca + QStringLiteral(" QUEDA"))}});
        // Reports hang on the patient code together with the short date key, not on a number
        // stored in the consultation.
        for (const char* informe : {"CERTIFICADO", "INFORME"})
            addRow(*datos->InformesPacientes, {{"CODIGO_PACIENTE", paciente},
                                               {"CONSULTA", claveInforme(dia)},
                                               {"NOMBRE_INFORME", QString::fromLatin1(informe)}});
        addRow(*datos->InformesPacientes, {{"CODIGO_PACIENTE", paciente},
                                           {"CONSULTA", claveInforme(otroDia)},
                                           {"NOMBRE_INFORME", QStringLiteral("INFORME")}});
        // These rows hold nothing but their number. The consultation's own column is the only way
        // from the patient to them, so a deletion has to know that number before the consultation
        // row is gone.
        addRow(*datos->Audiometrias, {{"NUMERO_AUDIOMETRIA", QString(marca + QStringLiteral("-A"))}});
        addRow(*datos->Audiometrias, {{"NUMERO_AUDIOMETRIA", QString(marca + QStringLiteral("-B"))}});
        // Several images share one exploration number; the deletion must remove every one of them,
        // not just the first it finds.
        for (int imagen : {1, 2})
            addRow(*datos->Exploraciones, {{"NUMERO_EXPLORACION", exploracion}, {"NUMERO_IMAGEN", imagen}});
        addRow(*datos->Exploraciones, {{"NUMERO_EXPLORACION", otraExploracion}, {"NUMERO_IMAGEN", 1}});
        // Both diagnoses and their treatments hang on the same treatment number, so that number
        // alone selects two rows in each of the two tables.
        for (const char* diagnostico : {"1", "2"}) {
            addRow(*datos->DiagnosticosPacientes, {{"NUMERO_TRATAMIENTO", tratamiento},
                                                   {"NUMERO_DIAGNOSTICO", QString::fromLatin1(diagnostico)}});
            addRow(*datos->TratamientosPacientes, {{"NUMERO_TRATAMIENTO", tratamiento},
                                                   {"NUMERO_DIAGNOSTICO", QString::fromLatin1(diagnostico)},
                                                   {"TRATAMIENTO", QStringLiteral("T1")}});
        }
        // The other date gets a single row of each kind, which gives it counts that differ from
        // those of the consultation to delete.
        addRow(*datos->DiagnosticosPacientes,
               {{"NUMERO_TRATAMIENTO", otroTratamiento}, {"NUMERO_DIAGNOSTICO", QStringLiteral("1")}});
        addRow(*datos->TratamientosPacientes, {{"NUMERO_TRATAMIENTO", otroTratamiento},
                                               {"NUMERO_DIAGNOSTICO", QStringLiteral("1")},
                                               {"TRATAMIENTO", QStringLiteral("T1")}});
    }

    // What `sembrar` hung on the consultation of `dia` ("BORRAR") and on that of `otroDia`
    // ("QUEDA"), counted per table.
    struct Recuento
    {
        // The order of these members matters: recuento and the three constants below fill them by
        // position.
        qint64 consulta, coste, informes, audiometrias, exploraciones, tratamientos, diagnosticos;
        bool operator==(const Recuento&) const = default;
    };
    // GoogleTest finds this function by argument lookup and uses it to print both counts when a
    // comparison fails, so the message names the table that differs.
    friend void PrintTo(const Recuento& r, std::ostream* out)
    {
        *out << "{consulta " << r.consulta << ", coste " << r.coste << ", informes " << r.informes
             << ", audiometrias " << r.audiometrias << ", exploraciones " << r.exploraciones
             << ", tratamientos " << r.tratamientos << ", diagnosticos " << r.diagnosticos << "}";
    }
    // Works the keys out again from patient, date and tag instead of reading them from the
    // consultation row. Rows left behind are therefore still counted after the consultation itself
    // has been deleted.
    Recuento recuento(const QString& paciente, const QString& marca, const QDate& fecha,
                      const QString& sufijo)
    {
        const QString exploracion = fecha.toString(QStringLiteral("ddMMyy")) + paciente;
        const QString tratamiento = fecha.toString(QStringLiteral("ddMMyyyy")) + paciente;
        // Any date other than dia is counted under the label of the consultation that stays. The
        // label carries the tag, so each patient needs a tag of his own or the first two counts
        // would mix.
        const QString etiqueta =
            marca + (fecha == dia ? QStringLiteral(" BORRAR") : QStringLiteral(" QUEDA"));
        // The calls stand in the order of the members of Recuento; exchanging two of them would
        // compare the wrong tables.
        return {
            filas(QStringLiteral("Consulta"), QStringLiteral("DIAGNOSTICO = ?"), {etiqueta}),
            filas(QStringLiteral("CosteConsulta"), QStringLiteral("DESCRIPCION = ?"), {etiqueta}),
            filas(QStringLiteral("InformesPacientes"), QStringLiteral("CODIGO_PACIENTE = ? AND CONSULTA = ?"),
                  {paciente, claveInforme(fecha)}),
            filas(datos->Audiometrias->TableName(), QStringLiteral("NUMERO_AUDIOMETRIA = ?"),
                  {QString(marca + sufijo)}),
            filas(QStringLiteral("Exploraciones"), QStringLiteral("NUMERO_EXPLORACION = ?"), {exploracion}),
            filas(QStringLiteral("TratamientosPacientes"), QStringLiteral("NUMERO_TRATAMIENTO = ?"),
                  {tratamiento}),
            filas(QStringLiteral("DiagnosticosPacientes"), QStringLiteral("NUMERO_TRATAMIENTO = ?"),
                  {tratamiento})};
    }
    Recuento aBorrar(const QString& paciente, const QString& marca)
    {
        // The suffix has to go with the date: sembrar gives -A to the audiometry of this date and
        // -B to that of the other.
        return recuento(paciente, marca, dia, QStringLiteral("-A"));
    }
    Recuento queda(const QString& paciente, const QString& marca)
    {
        return recuento(paciente, marca, otroDia, QStringLiteral("-B"));
    }

    // What sembrar adds for dia: one consultation, charge lines for two doctors, two reports, one
    // audiometry, two images, two treatments and two diagnoses.
    static constexpr Recuento kSembrado{1, 2, 2, 1, 2, 2, 2};
    static constexpr Recuento kQueda{1, 1, 1, 1, 1, 1, 1};
    static constexpr Recuento kNada{0, 0, 0, 0, 0, 0, 0};
};

// The key is the pair of patient and date. Either half may repeat, as the third and fourth calls
// show, but the same pair is refused with a result value and not with an exception.
TEST_P(RegistrosConsultaTest, OneConsultationPerPatientAndDate)
{
    RegistrosConsulta registros(*datos);
    EXPECT_EQ(registros.crear(QStringLiteral("00001"), dia, QStringLiteral("DOLOR")),
              RegistrosConsulta::Creacion::Creada);
    EXPECT_EQ(registros.crear(QStringLiteral("00001"), dia, QStringLiteral("OTRO MOTIVO")),
              RegistrosConsulta::Creacion::Existente);
    EXPECT_EQ(registros.crear(QStringLiteral("00001"), otroDia, QStringLiteral("REVISION")),
              RegistrosConsulta::Creacion::Creada);
    EXPECT_EQ(registros.crear(QStringLiteral("00002"), dia, QStringLiteral("GRIPE")),
              RegistrosConsulta::Creacion::Creada);

    EXPECT_EQ(filas(QStringLiteral("Consulta")), 3);
    // The refused creation left the first reason alone; a new row has only its key and reason.
    EXPECT_EQ(
        filas(QStringLiteral("Consulta"), QStringLiteral("DIAGNOSTICO = ?"), {QStringLiteral("OTRO MOTIVO")}),
        0);
    // The columns must be NULL, not empty texts, in a row that has just been created.
    EXPECT_EQ(filas(QStringLiteral("Consulta"),
                    QStringLiteral(
                        "USUARIO IS NULL AND NUMERO_TRATAMIENTO IS NULL AND NUMERO_EXPLORACION IS NULL")),
              3);

    const QList<FilaConsulta> lista = registros.consultas(QStringLiteral("00001"));
    // Stops the test when the size is wrong, since the two lines below index the list.
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lineaConsulta(lista[0]), QStringLiteral("05/03/2026;;DOLOR"));
    EXPECT_EQ(lineaConsulta(lista[1]), QStringLiteral("06/03/2026;;REVISION"));
}

// The rows go in out of order and straddle a year's end. Sorting by the shown text would put
// 01/05/2026 before 31/12/2025, so the expected order only comes out when real dates are compared.
TEST_P(RegistrosConsultaTest, ConsultationsListedOldestFirst)
{
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 5, 1), QStringLiteral("TERCERA"),
                   QStringLiteral("LUIS"));
    anadirConsulta(QStringLiteral("00001"), QDate(2025, 12, 31), QStringLiteral("PRIMERA"));
    anadirConsulta(QStringLiteral("00001"), QDate(2026, 1, 2), QStringLiteral("SEGUNDA"),
                   QStringLiteral("ANA"));
    // This code begins with 00001 but belongs to someone else; a search by prefix would bring the
    // row into the list.
    anadirConsulta(QStringLiteral("000010"), QDate(2026, 1, 3), QStringLiteral("AJENA"));

    RegistrosConsulta registros(*datos);
    QStringList lineas;
    for (const FilaConsulta& fila : registros.consultas(QStringLiteral("00001")))
        lineas << lineaConsulta(fila);
    EXPECT_EQ(lineas,
              (QStringList{QStringLiteral("31/12/2025;;PRIMERA"), QStringLiteral("02/01/2026;ANA;SEGUNDA"),
                           QStringLiteral("01/05/2026;LUIS;TERCERA")}));
    // An unknown patient yields an empty list, not an error.
    EXPECT_TRUE(registros.consultas(QStringLiteral("99999")).isEmpty());
}

TEST_P(RegistrosConsultaTest, ReasonChangeAndStateOfStoredConsultations)
{
    anadirConsulta(QStringLiteral("00001"), dia, QStringLiteral("ABIERTA"));
    anadirConsulta(QStringLiteral("00001"), otroDia, QStringLiteral("DE ANA"), QStringLiteral("ANA"));
    anadirConsulta(QStringLiteral("00002"), dia, QStringLiteral("DE LUIS"), QStringLiteral("LUIS"));

    RegistrosConsulta registros(*datos);
    // The three states that follow are relative to this user: the same stored name gives
    // CerradaPropia to its owner and SoloLectura to others.
    EXPECT_EQ(registros.usuarioActual(), QStringLiteral("ANA"));
    EXPECT_EQ(registros.estado(QStringLiteral("00001"), dia), EstadoConsulta::Abierta);
    EXPECT_EQ(registros.estado(QStringLiteral("00001"), otroDia), EstadoConsulta::CerradaPropia);
    EXPECT_EQ(registros.estado(QStringLiteral("00002"), dia), EstadoConsulta::SoloLectura);

    EXPECT_TRUE(registros.cambiarMotivo(QStringLiteral("00001"), dia, QStringLiteral("NUEVO MOTIVO")));
    // No consultation has this date. The call answers false and adds no row, which the total of 3
    // at the end confirms.
    EXPECT_FALSE(registros.cambiarMotivo(QStringLiteral("00001"), QDate(2020, 1, 1), QStringLiteral("X")));
    EXPECT_EQ(filas(QStringLiteral("Consulta"), QStringLiteral("DIAGNOSTICO = ?"),
                    {QStringLiteral("NUEVO MOTIVO")}),
              1);
    EXPECT_EQ(filas(QStringLiteral("Consulta")), 3);
}

TEST_P(RegistrosConsultaTest, ClosingStoresTheUserOnce)
{
    anadirConsulta(QStringLiteral("00001"), dia, QStringLiteral("ABIERTA"));
    anadirConsulta(QStringLiteral("00002"), dia, QStringLiteral("DE LUIS"), QStringLiteral("LUIS"));

    RegistrosConsulta registros(*datos);
    // Closing means storing the current user's name in the row, so the list line changes from an
    // empty second field to ANA.
    EXPECT_EQ(registros.cerrar(QStringLiteral("00001"), dia), RegistrosConsulta::Cierre::Cerrada);
    EXPECT_EQ(filas(QStringLiteral("Consulta"), QStringLiteral("DIAGNOSTICO = ? AND USUARIO = ?"),
                    {QStringLiteral("ABIERTA"), QStringLiteral("ANA")}),
              1);
    EXPECT_EQ(lineaConsulta(registros.consultas(QStringLiteral("00001")).value(0)),
              QStringLiteral("05/03/2026;ANA;ABIERTA"));
    // A closed consultation is not closed again, whether by the same user or by another one; the
    // name LUIS must still be there afterwards.
    EXPECT_EQ(registros.cerrar(QStringLiteral("00001"), dia), RegistrosConsulta::Cierre::YaCerrada);
    EXPECT_EQ(registros.cerrar(QStringLiteral("00002"), dia), RegistrosConsulta::Cierre::YaCerrada);
    EXPECT_EQ(filas(QStringLiteral("Consulta"), QStringLiteral("USUARIO = ?"), {QStringLiteral("LUIS")}), 1);
    EXPECT_EQ(registros.cerrar(QStringLiteral("00003"), dia), RegistrosConsulta::Cierre::NoExiste);
}

TEST_P(RegistrosConsultaTest, DeletionRemovesExactlyWhatHangsOnTheConsultation)
{
    // A second patient whose code holds a quote shares the date: the look-ups must keep the two
    // apart and take the code only as a value.
    const QString otro = QStringLiteral("0'001");
    sembrar(QStringLiteral("00001"), QStringLiteral("P1"));
    sembrar(otro, QStringLiteral("P2"));
    addRow(*datos->Test1, {{"CODIGO_PACIENTE", QStringLiteral("00001")}, {"FECHA", dia}});
    // Makes sure that the counting finds the rows before anything is deleted. If the keys were
    // built wrongly, the zero counts further down would prove nothing.
    ASSERT_EQ(aBorrar(QStringLiteral("00001"), QStringLiteral("P1")), kSembrado);

    RegistrosConsulta registros(*datos);
    EXPECT_TRUE(registros.borrar(QStringLiteral("00001"), dia));

    EXPECT_EQ(aBorrar(QStringLiteral("00001"), QStringLiteral("P1")), kNada);
    EXPECT_EQ(queda(QStringLiteral("00001"), QStringLiteral("P1")), kQueda);
    // The quoted code shares the date with the deleted consultation, so a deletion that selected
    // by date alone would show up here.
    EXPECT_EQ(aBorrar(otro, QStringLiteral("P2")), kSembrado);
    EXPECT_EQ(queda(otro, QStringLiteral("P2")), kQueda);
    // Questionnaires belong to the certificate-centre mode only.
    EXPECT_EQ(filas(QStringLiteral("Test1")), 1);
    // The deletion has to end its own transaction; one left open would swallow the later work on
    // this connection.
    EXPECT_FALSE(datos->Database1->InTransaction());

    EXPECT_TRUE(registros.borrar(otro, dia));
    EXPECT_EQ(aBorrar(otro, QStringLiteral("P2")), kNada);
    EXPECT_EQ(queda(otro, QStringLiteral("P2")), kQueda);
    // The consultation is already gone, and a second deletion says so by returning false.
    EXPECT_FALSE(registros.borrar(otro, dia));
}

TEST_P(RegistrosConsultaTest, DeletionInCertificateModeRemovesQuestionnairesAndPermits)
{
    // This setting widens the deletion to the questionnaire and permit tables, so it has to be in
    // place before borrar is called.
    ModoCertificados = QStringLiteral("SI");
    sembrar(QStringLiteral("00001"), QStringLiteral("P1"));
    for (db::Table* t :
         {datos->Test1, datos->Test2, datos->Test3, datos->Test4, datos->Test5, datos->Test6}) {
        addRow(*t, {{"CODIGO_PACIENTE", QStringLiteral("00001")}, {"FECHA", dia}});
        addRow(*t, {{"CODIGO_PACIENTE", QStringLiteral("00001")}, {"FECHA", otroDia}});
    }
    // The permits keep their date in FECHA_PERMISO, unlike the questionnaires, which use FECHA.
    for (db::Table* t : {datos->Permisos, datos->Permisos2}) {
        addRow(*t, {{"CODIGO_PACIENTE", QStringLiteral("00001")}, {"FECHA_PERMISO", dia}});
        addRow(*t, {{"CODIGO_PACIENTE", QStringLiteral("00001")}, {"FECHA_PERMISO", otroDia}});
    }

    RegistrosConsulta registros(*datos);
    EXPECT_TRUE(registros.borrar(QStringLiteral("00001"), dia));

    EXPECT_EQ(aBorrar(QStringLiteral("00001"), QStringLiteral("P1")), kNada);
    EXPECT_EQ(queda(QStringLiteral("00001"), QStringLiteral("P1")), kQueda);
    // Each table started with two rows, one per date, so a count of 1 means that one was removed
    // and the other left alone.
    for (const char* tabla : {"Test1", "Test2", "Test3", "Test4", "Test5", "Test6", "Permisos", "Permisos2"})
        EXPECT_EQ(filas(QString::fromLatin1(tabla)), 1) << tabla;
}

TEST_P(RegistrosConsultaTest, FailedDeletionLeavesEverythingAsItWas)
{
    sembrar(QStringLiteral("00001"), QStringLiteral("P1"));

    // Another workstation edits one of the consultation's exploration markers: the deletion
    // fails at that step, after the charge lines, reports and audiometry were already deleted.
    auto otraEstacion = openStore();
    db::Table exploraciones(*otraEstacion, datos->Exploraciones->definition());
    exploraciones.Open();
    ASSERT_TRUE(
        exploraciones.Locate(QStringLiteral("NUMERO_EXPLORACION"),
                             {QString(dia.toString(QStringLiteral("ddMMyy")) + QStringLiteral("00001"))}));
    // The row stays locked from here until Cancel is called further down.
    exploraciones.Edit();

    RegistrosConsulta registros(*datos);
    try {
        registros.borrar(QStringLiteral("00001"), dia);
        // Records a failure without throwing, so a deletion that wrongly succeeds is reported and
        // the checks after the handler still run.
        ADD_FAILURE() << "the deletion reported success";
    } catch (const db::EDBEngineError& error) {
        EXPECT_EQ(error.code(), db::EDBEngineError::Code::RecordLocked) << error.what();
    }
    EXPECT_FALSE(datos->Database1->InTransaction());
    // All the counts are back to those sown, including the tables already emptied before the
    // failing step: the whole deletion is one transaction and has been rolled back.
    EXPECT_EQ(aBorrar(QStringLiteral("00001"), QStringLiteral("P1")), kSembrado);
    EXPECT_EQ(queda(QStringLiteral("00001"), QStringLiteral("P1")), kQueda);

    // Once the other workstation lets go, the same deletion goes through whole.
    exploraciones.Cancel();
    EXPECT_TRUE(registros.borrar(QStringLiteral("00001"), dia));
    EXPECT_EQ(aBorrar(QStringLiteral("00001"), QStringLiteral("P1")), kNada);
    EXPECT_EQ(queda(QStringLiteral("00001"), QStringLiteral("P1")), kQueda);
}

VELMORA_ENGINE_TESTS(RegistrosConsultaTest);

} // namespace
} // namespace velmora::test
