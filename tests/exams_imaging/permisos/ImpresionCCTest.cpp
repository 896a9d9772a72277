// The certificate centre's documents printed to PDF and read back: which documents each print
// menu entry prints, the words and wordings worked out at each print, the registration numbers,
// the sheets of a consultation without a permit record, and the paper.
#include "PermisosFixture.h"

#include "core/FechaEnLetra.h"
#include "exams_imaging/ConImpresionCC.h"
#include "platform/report/Report.h"
#include "support/PdfText.h"
#include "support/ProgramFolder.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace velmora::test {

namespace {

// The page size of a PDF in points, as pdfinfo reads it.
QSizeF tamanoPagina(const QString& pdf, int* paginas)
{
    // Runs the external pdfinfo tool and reads two fields from its output. On failure the returned
    // size is Qt's default of -1 x -1 and *paginas is left untouched, so a caller must set the
    // page count beforehand and cannot mistake a failure for a real page.
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    // waitForFinished is also false when pdfinfo could not be started, so a missing tool ends here
    // as well as a run longer than 60 seconds.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    // From a line such as "Page size: 595.28 x 841.89 pts (A4)" this captures 595.28 and 841.89;
    // the paper name after the unit is ignored.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    // A report with no page count gives 0, which fails any check for one page.
    const QRegularExpressionMatch n = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    *paginas = n.hasMatch() ? n.captured(1).toInt() : 0;
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// A text with its runs of blanks made one, as pdftotext's layout spaces words apart.
QString simple(QString texto)
{
    // Only spaces and tabs are joined. Line breaks and the form feeds between pages stay, so an
    // expected phrase must lie on one printed line to be found.
    return texto.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}

} // namespace

// Adds to the consultation fixture what the certificate documents need: the centre's data, two
// signers, the six questionnaires and a TImpresionCC whose documents all go to PDF files in the
// test folder. The tests change a table, print a menu entry through imprimir() or documento(), and
// look for phrases in the text read back.
class ImpresionCCTest : public PermisosTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since it provides datos and adds the applicant and his
        // consultation, which the questionnaires below are placed on.
        PermisosTest::SetUp();
        if (!datos)
            return;
        installReportTemplates(folder);
        // The town and the province both print as MADRID but come from different fields: POBLACION
        // gives "28001 MADRID", while PROVINCIA holds the code 28 and gives the bracketed
        // "(MADRID)". One can therefore be cleared without the other.
        ponerEmpresa({{"NOMBRE", QStringLiteral("CENTRO MÉDICO SOL")},
                      {"DESCRIPCION", QStringLiteral("CENTRO DE RECONOCIMIENTO SOL")},
                      {"DIRECCION", QStringLiteral("PLAZA MAYOR 3")},
                      {"CODIGO_POSTAL", QStringLiteral("28001")},
                      {"POBLACION", QStringLiteral("MADRID")},
                      {"PROVINCIA", 28},
                      {"NUMERO_REGISTRO", QStringLiteral("RC-77")}});
        // Both signers are marked from the start, so a print shows whether the director takes
        // precedence. The first argument is the user code used to find the row, and the last is
        // the full name that appears on paper.
        marcarFirmante(QStringLiteral("ANA"), "DIRECTOR", true, QStringLiteral("ANA DÍAZ"));
        marcarFirmante(QStringLiteral("LUIS"), "SUBDIRECTOR", true, QStringLiteral("LUIS PAZ"));
        for (db::Table* t : {datos->Empresas, datos->Provincias, datos->Test1, datos->Test2, datos->Test3,
                             datos->Test4, datos->Test5, datos->Test6})
            t->Open();
        abrirPermisos();
        datos->Empresas->First();
        // Places all six questionnaires, values 0 to 5 of the enumeration, on the consultation
        // with ANA as their doctor; the sheets then print her full name, ANA DÍAZ, not the code.
        for (int c = 0; c < 6; ++c)
            situarCuestionario(*datos, static_cast<Cuestionario>(c), consulta(), QStringLiteral("ANA"));
        // The filter stays off from here on: marcarFirmante() puts back the state it finds, so
        // later calls do not turn it on again.
        datos->Doctores->setFiltered(false);
        impresion = std::make_unique<TImpresionCC>(*datos);
        // Documents are numbered from 1, so the bound is inclusive. Giving each its own file lets
        // imprimir() tell from the files alone which documents were printed.
        for (int n = 1; n <= TImpresionCC::kDocumentos; ++n) {
            impresion->informe(n).setDevice(report::Device::PDFFile);
            impresion->informe(n).setOutputFileName(pdf(n));
        }
    }

    void TearDown() override
    {
        // The printing object was built on *datos, so it is released before the base fixture is
        // torn down.
        impresion.reset();
        PermisosTest::TearDown();
    }

    QString pdf(int n) const { return folder.path(QStringLiteral("ppReport%1.pdf").arg(n)); }

    void marcarFirmante(const QString& usuario, const char* campo, bool valor, const QString& nombre = {})
    {
        // The filter is lifted so that the user is found even if it would hide the row, and
        // restored after the post.
        db::Table& t = *datos->Doctores;
        const bool filtrada = t.Filtered();
        t.setFiltered(false);
        ASSERT_TRUE(t.Locate(QStringLiteral("DOCTOR"), {usuario}));
        t.Edit();
        t.FieldByName(QString::fromLatin1(campo))->setAsBoolean(valor);
        // An empty name leaves the stored one as it is, which lets a test take away a mark without
        // renaming the user.
        if (!nombre.isEmpty())
            datos->DoctoresNOMBRE->setAsString(nombre);
        t.Post();
        t.setFiltered(filtrada);
    }

    // Prints `entrada` and returns the text of each document it printed, by number; the other
    // documents must not have printed.
    QMap<int, QString> imprimir(TImpresionCC::Entrada entrada)
    {
        // Files from an earlier print are removed first; otherwise a document printed by the
        // previous entry would be counted as printed by this one.
        for (int n = 1; n <= TImpresionCC::kDocumentos; ++n)
            QFile::remove(pdf(n));
        impresion->imprimir(entrada);
        QMap<int, QString> textos;
        for (int n = 1; n <= TImpresionCC::kDocumentos; ++n)
            if (QFile::exists(pdf(n)))
                textos.insert(n, simple(pdfPages(pdf(n)).join(QLatin1Char('\f'))));
        return textos;
    }

    // Prints the whole entry again on each call. A document that the entry did not print gives an
    // empty text, so a check for a phrase in it fails.
    QString documento(TImpresionCC::Entrada entrada, int n) { return imprimir(entrada).value(n); }

    void marcar(db::Table& t, std::initializer_list<const char*> campos)
    {
        // Works on the row where the table stands, so the permit record must already have been
        // opened by abrirPermiso().
        t.Edit();
        for (const char* c : campos)
            t.FieldByName(QString::fromLatin1(c))->setAsBoolean(true);
        t.Post();
    }

    std::unique_ptr<TImpresionCC> impresion;
};

TEST_P(ImpresionCCTest, EachMenuEntryPrintsItsDocumentsInOrderOnTheirPaper)
{
    // Both records are needed because the entries below print from the two permit tables, Permisos
    // for driving and Permisos2 for weapons and private security.
    abrirPermiso(*datos, TipoPermiso::Conductores, consulta(), VariantePermiso::Normal);
    abrirPermiso(*datos, TipoPermiso::Armas, consulta(), VariantePermiso::Normal);
    using E = TImpresionCC::Entrada;
    const struct
    {
        E entrada;
        std::vector<int> documentos;
        const char* primeraLinea; // a text of the first document
    } casos[] = {
        {E::CuestionariosConductores, {1, 2}, "CONDUCTORES"},
        {E::PermisoConductores, {3, 4}, "Real Decreto 772/97"},
        {E::PermisoConductoresInterrumpido, {5}, "SR. JEFE PROVINCIAL DE TRAFICO"},
        {E::CuestionariosArmas, {6, 7}, "ARMAS"},
        {E::PermisoArmas, {8, 11}, "AUTORIZACIONES DE ARMAS"},
        {E::PermisoArmasInterrumpido, {9}, "Dirección General de la Guardia Civil"},
        {E::SeguridadPrivada, {10, 11}, "SEGURIDAD PRIVADA"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(TImpresionCC::titulo(c.entrada).toStdString());
        EXPECT_EQ(TImpresionCC::documentos(c.entrada), c.documentos);
        const QMap<int, QString> textos = imprimir(c.entrada);
        // The map's keys come sorted by number, so this proves which documents were printed and
        // that no others were; the order is what the comparison with documentos() above checks.
        EXPECT_EQ(textos.keys(), QList<int>(c.documentos.begin(), c.documentos.end()));
        EXPECT_TRUE(textos.value(c.documentos.front()).contains(QString::fromUtf8(c.primeraLinea)));
        for (int n : c.documentos) {
            // Starts at 0 because tamanoPagina() leaves it alone on failure, and the check for one
            // page must then fail.
            int paginas = 0;
            const QSizeF pagina = tamanoPagina(pdf(n), &paginas);
            EXPECT_EQ(paginas, 1) << n;
            // A4 sheets 595 x 842 points, A5 reports 420 x 595.
            const bool a4 = TImpresionCC::plantilla(n).startsWith(QLatin1String("Cuestionarios"));
            // In points of 1/72 inch, A4's 210 x 297 mm is 595.3 x 841.9 and A5's 148 x 210 mm is
            // 419.5 x 595.3. One point of tolerance absorbs rounding.
            EXPECT_NEAR(pagina.width(), a4 ? 595.3 : 419.5, 1.0) << n;
            EXPECT_NEAR(pagina.height(), a4 ? 841.9 : 595.3, 1.0) << n;
        }
    }
    // The loop reads only the first document's text, so the second sheet of the weapons permit is
    // checked here.
    EXPECT_TRUE(imprimir(E::PermisoArmas).value(11).contains(QStringLiteral("ENFERMEDADES O DEFICIENCIAS")));
}

TEST_P(ImpresionCCTest, VerdictBoxesPrintAsWords)
{
    abrirPermiso(*datos, TipoPermiso::Conductores, consulta(), VariantePermiso::Normal);
    abrirPermiso(*datos, TipoPermiso::Armas, consulta(), VariantePermiso::Normal);
    using E = TImpresionCC::Entrada;
    // The order of the cases matters. The first five print with no box marked and expect the
    // negative or renewal wording; the last five mark boxes and expect the opposite. Marks stay in
    // the record, so a marked case placed earlier would change the later ones. N1, for example,
    // turns "(1) INTERRUMPIDO" into "(1) NEGATIVO" on document 5.
    const struct
    {
        E entrada;
        int documento;
        db::Table* tabla;
        std::initializer_list<const char*> marcadas;
        std::vector<const char*> palabras;
    } casos[] = {
        {E::PermisoConductores,
         3,
         datos->Permisos,
         {},
         {"(1) PRORROGA del permiso", "dictamen (2) NEGATIVO del",
          "psicológico NEGATIVO, se le considera (3) NO APTO", "RENOVAR el permiso"}},
        {E::PermisoArmas,
         8,
         datos->Permisos2,
         {},
         {"(1) RENOVACION de la", "médico (3) NEGATIVO", "(4) NO APTO para (5) RENOVAR"}},
        {E::SeguridadPrivada,
         10,
         datos->Permisos2,
         {},
         {"comprobación (1) PERIODICA de", "médico (2) NEGATIVO", "(3) NO APTO",
          "(4) MANTENER vigencia de la"}},
        {E::PermisoConductoresInterrumpido, 5, datos->Permisos, {}, {"ha sido (1) INTERRUMPIDO"}},
        {E::PermisoArmasInterrumpido,
         9,
         datos->Permisos2,
         {},
         {"(1) RENOVACION de la", "(2) INTERRUMPIDO por"}},
        {E::PermisoConductores,
         3,
         datos->Permisos,
         {"T1", "T2", "T3", "T4"},
         {"(1) OBTENCION del", "(2) POSITIVO del", "psicológico POSITIVO, se le considera (3) APTO para (4)",
          "OBTENER el permiso"}},
        {E::PermisoArmas,
         8,
         datos->Permisos2,
         {"A1", "A2", "A3", "A4"},
         {"(1) OBTENCION de la", "(4) APTO para (5) OBTENER"}},
        {E::SeguridadPrivada,
         10,
         datos->Permisos2,
         {"S1", "S2", "S3", "S4"},
         {"(1) INICIAL de", "(2) POSITIVO", "(4) OBTENER la habilitación"}},
        {E::PermisoConductoresInterrumpido, 5, datos->Permisos, {"N1"}, {"ha sido (1) NEGATIVO"}},
        {E::PermisoArmasInterrumpido,
         9,
         datos->Permisos2,
         {"I1", "I2"},
         {"(1) OBTENCION de la", "(2) NEGATIVO por"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.documento);
        if (c.marcadas.size())
            marcar(*c.tabla, c.marcadas);
        // Printed after the marks are posted, with the same printing object throughout, so the
        // words have to be worked out from the record at each print.
        const QString texto = documento(c.entrada, c.documento);
        for (const char* palabra : c.palabras)
            EXPECT_TRUE(texto.contains(QString::fromUtf8(palabra))) << palabra << "\n" << texto.toStdString();
    }
}

TEST_P(ImpresionCCTest, TheLastDirectorSignsElseTheSubdirectorAtEachPrint)
{
    abrirPermiso(*datos, TipoPermiso::Conductores, consulta(), VariantePermiso::Normal);
    abrirPermiso(*datos, TipoPermiso::Armas, consulta(), VariantePermiso::Normal);
    using E = TImpresionCC::Entrada;
    // Prints four entries and checks one signer across six documents: the name on 3 and 10, the
    // title on 3, 4, 8, 9 and 11. The names are read as UTF-8 because of letters such as Í; the
    // titles are plain ASCII.
    const auto comprobar = [&](const char* nombre, const char* cargo, const char* mayusculas) {
        const QString c = QString::fromLatin1(cargo);
        QMap<int, QString> t = imprimir(E::PermisoConductores);
        EXPECT_TRUE(t.value(3).contains(QStringLiteral("D./Dª %1, %2").arg(QString::fromUtf8(nombre), c)))
            << t.value(3).toStdString();
        EXPECT_TRUE(t.value(3).contains(QStringLiteral("El %1 del Centro").arg(c)));
        EXPECT_TRUE(t.value(4).contains(
            QStringLiteral("Firma del %1 del Centro en caso de existir observaciones").arg(c)));
        // Reusing the map is fine: the texts of the previous entry have been checked, and this
        // print deletes its files.
        t = imprimir(E::PermisoArmas);
        EXPECT_TRUE(t.value(8).contains(QStringLiteral("%1 de CENTRO DE RECONOCIMIENTO SOL").arg(c)));
        EXPECT_TRUE(t.value(11).contains(QStringLiteral("sello y firma del %1)").arg(c)));
        // This document prints the title in capitals, hence the separate argument.
        EXPECT_TRUE(documento(E::PermisoArmasInterrumpido, 9)
                        .contains(QStringLiteral("EL %1 DEL CENTRO").arg(QString::fromLatin1(mayusculas))));
        EXPECT_TRUE(documento(E::SeguridadPrivada, 10).contains(QString::fromUtf8(nombre)));
    };
    {
        // ANA and LUIS are both marked at this point, so finding her name and title shows that the
        // director comes before the subdirector.
        SCOPED_TRACE("director");
        comprobar("ANA DÍAZ", "Director", "DIRECTOR");
    }
    // The mark taken away between two prints: the next print follows it.
    marcarFirmante(QStringLiteral("ANA"), "DIRECTOR", false);
    {
        // LUIS has been marked since SetUp and the printing object is not rebuilt, so the signer
        // cannot have been kept from the first round.
        SCOPED_TRACE("subdirector");
        comprobar("LUIS PAZ", "Subdirector", "SUBDIRECTOR");
    }
}

TEST_P(ImpresionCCTest, RegistrationNumberIsItsDigitsFollowedByTheSuffix)
{
    using E = TImpresionCC::Entrada;
    const struct
    {
        const char* sufijo;
        const char* esperado;
    } casos[] = {{"AB", "Nº 17AB"}, {"", "Nº 17"}};
    // The base fixture already has a consultation on kFecha, 5 March 2026. Adding a day before
    // each case gives the 6th and the 7th, so each case opens records of its own and takes a new
    // number.
    QDate fecha = kFecha;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        fecha = fecha.addDays(1);
        anadirConsulta(paciente(), fecha, QStringLiteral("Conducción y Armas"));
        situarConsulta(paciente(), fecha);
        // The counters hold the last number given, so 16 makes the next record 17. Both are set
        // alike so that one expected text serves the driving and weapons documents. An empty
        // suffix is stored as null.
        ponerContadores(
            {{"NUMERO_REGISTRO_CONDUCTOR", 16},
             {"NUMERO_REGISTRO_ARMAS", 16},
             {"SUFIJO_REGISTRO", *c.sufijo ? QVariant(QString::fromLatin1(c.sufijo)) : QVariant()}});
        abrirPermiso(*datos, TipoPermiso::Conductores, consulta(paciente(), fecha), VariantePermiso::Normal);
        abrirPermiso(*datos, TipoPermiso::Armas, consulta(paciente(), fecha), VariantePermiso::Normal);
        // The number must be followed by a blank or the end of the text. Without that, "Nº 17"
        // would also be found inside "Nº 17AB", and the case without a suffix would pass with one
        // printed.
        const QRegularExpression numero(QStringLiteral("%1(\\s|$)").arg(QString::fromUtf8(c.esperado)));
        EXPECT_TRUE(documento(E::PermisoConductores, 3).contains(numero));
        EXPECT_TRUE(documento(E::PermisoArmas, 8).contains(numero));
        EXPECT_TRUE(documento(E::SeguridadPrivada, 10).contains(numero));
        EXPECT_TRUE(documento(E::PermisoConductoresInterrumpido, 5).contains(numero));
    }
}

// The questionnaire sheets of a consultation without a permit record leave its number empty,
// whatever record of another consultation the permit table stands on.
TEST_P(ImpresionCCTest, QuestionnaireSheetsPrintTheConsultationAndNoOtherRecord)
{
    const QDate otra(2026, 1, 9);
    anadirConsulta(paciente(), otra, QStringLiteral("Conducción"));
    // Puts Consulta and Pacientes back on the consultation of 5 March, the one whose sheets are
    // printed, while the permit record opened below belongs to 9 January.
    situarConsulta();
    ponerContadores({{"SUFIJO_REGISTRO", QStringLiteral("XY")}});
    abrirPermiso(*datos, TipoPermiso::Conductores, consulta(paciente(), otra), VariantePermiso::Normal);
    // Confirms the situation under test: the table stands on the other consultation's record,
    // number 1, which would print as "1XY" if the sheet took it.
    ASSERT_EQ(datos->PermisosNUMERO_REGISTRO_CONDUCTOR->AsInteger(), 1); // Permisos stands on it
    const QString hoja1 = documento(TImpresionCC::Entrada::CuestionariosConductores, 1);
    EXPECT_FALSE(hoja1.contains(QStringLiteral("1XY")));
    // After the label there may be only a line break, the next label or the end of the text, so
    // any number printed there fails the match.
    EXPECT_TRUE(hoja1.contains(QRegularExpression(QStringLiteral("Nº de Orden\\s*(\\n|Carnet|$)"))))
        << hoja1.toStdString();

    const struct
    {
        const char* texto;
    } esperados[] = {{"CENTRO MÉDICO SOL"},
                     {"Nº Rgtro. RC-77"},
                     {"PLAZA MAYOR 3"},
                     {"28001 MADRID"},
                     {"(MADRID)"},
                     {"Nombre JUAN"},
                     {"Apellidos MUÑOZ GARCÍA"},
                     {"D.N.I. 12345678Z"},
                     {"5 de marzo de 1980"},
                     {"Hecho en MADRID"},
                     {"Carnet B"},
                     {"Ent. Metabólicas NORMAL"},
                     {"Calificación APTO"},
                     {"Fdo. Dr./Dra., ANA DÍAZ"}};
    for (const auto& e : esperados)
        EXPECT_TRUE(hoja1.contains(QString::fromUtf8(e.texto))) << e.texto << "\n" << hoja1.toStdString();
    // The sheet carries the day of printing, not the date of the consultation.
    EXPECT_TRUE(hoja1.contains(fechaEnLetra(QDate::currentDate(), DiaEnLetra::DosCifras)));

    // Sheet 2: the ophthalmology tests as words, and its own doctor's name.
    datos->Test2->Edit();
    // Only these two results are changed, and they print as ANORMAL and NEGATIVO; ocular motility
    // is left alone and still prints CONSERVADA.
    datos->Test2SENTIDO_LUMINOSO->setAsBoolean(false);
    datos->Test2ESTEREOPSIS->setAsBoolean(false);
    // Only the ophthalmology row changes doctor, so the sheet must show both signatures, LUIS PAZ
    // here and ANA DÍAZ for the other questionnaire.
    datos->Test2DOCTOR->setAsString(QStringLiteral("LUIS"));
    datos->Test2->Post();
    const QString hoja2 = documento(TImpresionCC::Entrada::CuestionariosConductores, 2);
    for (const char* texto : {"PSICOLOGIA", "OFTALMOLOGIA", "Test de Deslumbramiento ANORMAL",
                              "Motilidad Ocular Extrínseca CONSERVADA", "Test de Estereopsis NEGATIVO",
                              "Fdo. Dr./Dra., LUIS PAZ", "Fdo. Dr./Dra., ANA DÍAZ"})
        EXPECT_TRUE(hoja2.contains(QString::fromUtf8(texto))) << texto << "\n" << hoja2.toStdString();

    // With the consultation's own record, its number.
    abrirPermiso(*datos, TipoPermiso::Conductores, consulta(), VariantePermiso::Normal);
    // The January record took number 1, so this consultation's own record gets 2, printed with the
    // suffix as "2XY".
    EXPECT_TRUE(documento(TImpresionCC::Entrada::CuestionariosConductores, 1)
                    .contains(QStringLiteral("Nº de Orden 2XY")));
}

TEST_P(ImpresionCCTest, PlaceAndDateLineAndNoProvinceLineWithoutOne)
{
    abrirPermiso(*datos, TipoPermiso::Conductores, consulta(), VariantePermiso::Normal);
    const QString hoy = fechaEnLetra(QDate::currentDate(), DiaEnLetra::DosCifras);
    EXPECT_TRUE(documento(TImpresionCC::Entrada::PermisoConductores, 3)
                    .contains(QStringLiteral("en MADRID a ") + hoy));
    // Opens the interrupted variant for the same consultation before printing the notice to the
    // traffic authority.
    abrirPermiso(*datos, TipoPermiso::Conductores, consulta(), VariantePermiso::Interrumpido);
    QString aviso = documento(TImpresionCC::Entrada::PermisoConductoresInterrumpido, 5);
    EXPECT_TRUE(aviso.contains(QStringLiteral("MADRID ") + hoy));
    // The notice carries two dates: the consultation's, 5 March 2026, in this sentence, and
    // today's beside the town.
    EXPECT_TRUE(aviso.contains(QStringLiteral("el día 5 de marzo de 2026, ha sido")));
    EXPECT_TRUE(aviso.contains(QStringLiteral("(MADRID)")));

    ponerEmpresa({{"PROVINCIA", QVariant()}});
    // The change was written to the stored row, and the already open table has to read it again
    // before the next print.
    datos->Empresas->Refresh();
    aviso = documento(TImpresionCC::Entrada::PermisoConductoresInterrumpido, 5);
    EXPECT_FALSE(aviso.contains(QLatin1Char('(') + QStringLiteral("MADRID)")));
    // Without a province the whole line must go, not just the name between its brackets.
    EXPECT_FALSE(aviso.contains(QStringLiteral("()")));
}

// A TEST_P runs only for the parameters it is instantiated with; this supplies them, one database
// engine at a time.
VELMORA_ENGINE_TESTS(ImpresionCCTest);

} // namespace velmora::test
