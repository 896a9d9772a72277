/*
 * Builds the secondary records of a demo store from the visits, diagnosed visits, charge lines and
 * tariffs already in it. The Records constructor loads the visits and their distinct doctors, and
 * fill() then runs one step per group of tables, writing rows through BulkInsert. The steps share
 * those two lists and a single seeded random source, so both the order of the steps and the number
 * of draws in each shape the data that comes out. Steps that number documents also leave the last
 * numbers used in the store's counter tables.
 */
#include "tools/velmora-demo/DemoRecords.h"

#include "core/BulkInsert.h"
#include "tools/velmora-demo/DemoTools.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <map>

namespace velmora::demo {

namespace {

// The position in this list gives the treatment's code: index 0 becomes T01 and index 11 becomes
// T12. treatments() draws three different entries for each diagnosis, so the list needs at least
// three or its loop would not end.
const char* const kTreatments[] = {"REPOSO RELATIVO",
                                   "ANALGÉSICOS CADA 8 HORAS",
                                   "ANTIINFLAMATORIOS DURANTE 5 DÍAS",
                                   "ANTIBIÓTICO DURANTE 7 DÍAS",
                                   "FISIOTERAPIA",
                                   "REVISIÓN EN UN MES",
                                   "DIETA Y EJERCICIO",
                                   "ANTIHISTAMÍNICOS",
                                   "INHALADOR DE RESCATE",
                                   "CONTROL DE TENSIÓN SEMANAL",
                                   "LAVADOS NASALES",
                                   "CREMA HIDRATANTE"};
// The position plus one is the exploration's code, 1 to 18. explorations() steps through the codes
// by 5 and relies on there being more than 10 entries to avoid repeats within a visit.
const char* const kExplorations[] = {"OTOSCOPIA",
                                     "RINOSCOPIA",
                                     "LARINGOSCOPIA",
                                     "AUDIOMETRÍA TONAL",
                                     "TIMPANOMETRÍA",
                                     "ELECTROCARDIOGRAMA",
                                     "ESPIROMETRÍA",
                                     "ECOGRAFÍA ABDOMINAL",
                                     "RADIOGRAFÍA DE TÓRAX",
                                     "ANALÍTICA GENERAL",
                                     "TENSIÓN ARTERIAL",
                                     "GLUCEMIA CAPILAR",
                                     "PULSIOXIMETRÍA",
                                     "DERMATOSCOPIA",
                                     "EXPLORACIÓN NEUROLÓGICA",
                                     "FONDO DE OJO",
                                     "EXPLORACIÓN DE RODILLA",
                                     "EXPLORACIÓN LUMBAR"};
const char* const kSuppliers[] = {"SUMINISTROS MÉDICOS",
                                  "DISTRIBUCIONES SANITARIAS",
                                  "FARMA",
                                  "CLÍNICA",
                                  "MATERIAL QUIRÚRGICO",
                                  "HOSPITALARIA",
                                  "DENTAL",
                                  "ORTOPEDIA"};
const char* const kTowns[] = {"MADRID", "ALCALÁ DE HENARES", "GETAFE", "MÓSTOLES", "LEGANÉS", "ALCOBENDAS"};
const char* const kMaterials[] = {"GASAS ESTÉRILES",  "GUANTES DE NITRILO", "JERINGAS 5 ML",    "AGUJAS 21G",
                                  "ALCOHOL 70º",      "POVIDONA YODADA",    "APÓSITOS",         "ESPARADRAPO",
                                  "VENDAS",           "BATAS DESECHABLES",  "MASCARILLAS",      "DEPRESORES",
                                  "TIRAS DE GLUCOSA", "ELECTRODOS",         "PAPEL DE CAMILLA", "SUTURAS",
                                  "CATÉTERES",        "TUBOS DE ANALÍTICA", "ESPÉCULOS",        "TORUNDAS"};
const char* const kProsthetics[] = {"AUDÍFONO RETROAURICULAR",
                                    "AUDÍFONO INTRACANAL",
                                    "MOLDE AUDITIVO",
                                    "PLANTILLA ORTOPÉDICA",
                                    "FÉRULA",
                                    "RODILLERA",
                                    "CORONA",
                                    "PUENTE",
                                    "PRÓTESIS REMOVIBLE"};

// Store and budget numbers as the windows number their documents.
QString number(qint64 n)
{
    // Pads but does not cut: 7 gives "0007" and 12345 stays "12345", so numbers past 9999 remain
    // distinct, though they no longer sort as text in numeric order.
    return QString::number(n).rightJustified(4, QLatin1Char('0'));
}

// Rounds to whole cents, with halves going away from zero: 12.346 becomes 1234.6, then 1235, then
// 12.35. Amounts pass through here before they are stored, so that sums of doubles do not leave
// stray decimals.
double money(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// The three values of a consultation that the later steps copy into their own rows. The patient
// and the date together are what ties an exploration back to its visit.
struct Visit
{
    QString patient;
    QDate date;
    QString doctor;
};

// Holds the state of one filling: the visits and doctors read at construction, the random source
// and the references to the caller's store, options and summary. An object is meant for one call
// of fill(), since a second call would write the same catalogues and document numbers again.
class Records
{
public:
    // The visits must already be in the store, because they are read here once and not again. The
    // random source starts from a number derived from the seed, 1 giving 7936, so this object
    // draws its own sequence, repeatable for the same seed and the same rows read.
    Records(db::Database& store, const DemoOptions& options, DemoSummary& summary)
        : m_db(store), m_options(options), m_summary(summary), m_random(options.seed * 7919 + 17)
    {
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT CODIGO_PACIENTE, FECHA, USUARIO FROM Consulta"));
        // The date goes through fromSql because the raw value's form depends on the database; the
        // rest of the code compares and shifts real QDate values.
        while (q.next())
            m_visits.push_back({q.value(0).toString(), m_db.fromSql(db::FieldType::Date, q.value(1)).toDate(),
                                q.value(2).toString()});
        q.finish();
        // Collects each doctor once, in order of first appearance. The linear search is enough for
        // the handful of doctors a practice has. Without visits the list stays empty, and
        // storeDocuments() checks for that before picking from it.
        for (const Visit& v : m_visits)
            if (std::find(m_doctors.begin(), m_doctors.end(), v.doctor) == m_doctors.end())
                m_doctors.push_back(v.doctor);
    }

    // Every row of `sql`, read whole.
    std::vector<QVariantList> rowsOf(const QString& sql)
    {
        // Copies all the rows into memory, so the caller can write to the same connection while
        // going through them. The memory used grows with the table.
        std::vector<QVariantList> rows;
        QSqlQuery q = m_db.exec(sql);
        while (q.next()) {
            QVariantList row;
            // Takes the column count from the result itself, so callers address columns by their
            // position in the SELECT; changing a query's column order means changing the row[...]
            // indexes beside it.
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            rows.push_back(std::move(row));
        }
        // Ends the query before returning, so that no open reading is left on the connection when
        // the caller starts to insert.
        q.finish();
        return rows;
    }

    void fill()
    {
        // The steps write separate tables, but the ones that draw share m_random. Moving one, or
        // adding a draw to it, changes the data of all the drawing steps after it for the same
        // seed. reportTypes() and commissions() draw nothing.
        treatments();
        explorations();
        reportTypes();
        commissions();
        budgets();
        store();
    }

private:
    // The standard treatments of each diagnosis and one of them for each diagnosed visit.
    void treatments()
    {
        const auto names = strings(kTreatments);
        // Holds indexes into `names`, not codes. It serves twice: first to write the catalogue,
        // then to choose for each patient a treatment that the catalogue lists for that diagnosis.
        std::map<QString, std::vector<int>> chosen; // diagnosis -> its treatments
        {
            QSqlQuery q = m_db.exec(QStringLiteral("SELECT NUMERO_DIAGNOSTICO FROM Diagnosticos"));
            while (q.next()) {
                std::vector<int>& list = chosen[q.value(0).toString()];
                // Draws until there are three different treatments, discarding repeats. A
                // diagnosis number that came up twice would find its list already full and gain
                // nothing.
                while (list.size() < 3) {
                    const int t = m_random.between(0, int(names.size()) - 1);
                    if (std::find(list.begin(), list.end(), t) == list.end())
                        list.push_back(t);
                }
            }
            q.finish();
        }
        BulkInsert catalogue(m_db, tableOf("Tratamientos"),
                             demo::names({"NUMERO_DIAGNOSTICO", "TRATAMIENTO", "NOMBRE_TRATAMIENTO"}));
        // The code is the index plus one, padded to two digits: index 4 is written as T05 with the
        // name at position 4. The patients' rows below must build it in the same way to match the
        // catalogue.
        for (const auto& [diagnosis, list] : chosen)
            for (const int t : list)
                catalogue.add(
                    {diagnosis, QStringLiteral("T%1").arg(t + 1, 2, 10, QLatin1Char('0')), names[size_t(t)]});
        catalogue.finish();

        BulkInsert given(
            m_db, tableOf("TratamientosPacientes"),
            demo::names({"NUMERO_TRATAMIENTO", "NUMERO_DIAGNOSTICO", "TRATAMIENTO", "NOMBRE_TRATAMIENTO"}));
        // Read whole before writing: on PostgreSQL a statement run while rows are read ends the reading.
        for (const QVariantList& row : rowsOf(QStringLiteral(
                 "SELECT NUMERO_TRATAMIENTO, NUMERO_DIAGNOSTICO FROM DiagnosticosPacientes"))) {
            // The lookup creates an empty list for a diagnosis that has no catalogue entry. The
            // check that follows skips such a row, since drawing from an empty list would ask for
            // the range 0 to -1.
            const std::vector<int>& list = chosen[row[1].toString()];
            if (list.empty())
                continue;
            // The first draw is a place in the diagnosis's list and the value found there is the
            // treatment's index. With the list {7, 2, 10}, a draw of 1 gives t = 2, written as
            // T03.
            const int t = list[size_t(m_random.between(0, int(list.size()) - 1))];
            given.add({row[0], row[1], QStringLiteral("T%1").arg(t + 1, 2, 10, QLatin1Char('0')),
                       names[size_t(t)]});
        }
        given.finish();
        m_summary.treatments = given.rowCount();
    }

    // The complementary explorations of a third of the visits.
    void explorations()
    {
        const auto names = strings(kExplorations);
        BulkInsert types(m_db, tableOf("ExploracionesC"),
                         demo::names({"CODIGO_EXPLORACIONC", "NOMBRE_EXPLORACIONC"}));
        // Codes start at 1, so the name at index 0 has code 1. The arithmetic for the visits below
        // yields codes in this same range.
        for (int t = 0; t < int(names.size()); ++t)
            types.add({t + 1, names[size_t(t)]});
        types.finish();
        BulkInsert done(m_db, tableOf("PruebasPacientes"),
                        demo::names({"CODIGO_PACIENTE", "FECHA", "CODIGO_PRUEBA"}));
        for (const Visit& v : m_visits) {
            if (!m_random.chance(0.33))
                continue;
            // The first code is drawn and the others follow from it, which gives one to three
            // different explorations without checking for repeats.
            const int first = m_random.between(1, int(names.size()));
            const int count = m_random.between(1, 3);
            // Taking 1 off before the remainder and adding it back keeps the result between 1 and
            // 18. With first = 16 and count = 3 the codes are 16, then 20 % 18 + 1 = 3, then 25 %
            // 18 + 1 = 8. The offsets 0, 5 and 10 are all below 18, so no code repeats.
            for (int i = 0; i < count; ++i)
                done.add({v.patient, v.date, (first + i * 5 - 1) % int(names.size()) + 1});
        }
        done.finish();
        m_summary.explorations = done.rowCount();
    }

    // The report types a practice starts with, so the consultation's reports window has types to
    // add. Their texts are the rich text the report editor keeps, with the patient's data as
    // placeholders ($KEY#) that a report fills in when it is first opened.
    void reportTypes()
    {
        // Both members are UTF-8 literals and must be converted with fromUtf8; reading them as
        // Latin-1 would spoil the accented letters.
        struct Type
        {
            const char* name;
            const char* text;
        };
        // The marks between $ and # are stored as they stand; nothing here replaces them. Their
        // spelling, including spaces and dots, has to remain what the report code looks for.
        const Type types[] = {
            {"INFORME MÉDICO", "<p align=\"right\">$FECHA LARGA#</p>"
                               "<p><b>INFORME MÉDICO</b></p>"
                               "<p>Paciente: $NOMBRE-APELLIDOS#, NIF $NIF#</p>"
                               "<p>Historia: $NUMERO HISTORIAL#. Fecha de nacimiento: $FECHA NACIMIENTO#</p>"
                               "<p><b>Motivo de consulta:</b></p><p></p>"
                               "<p><b>Exploración:</b></p><p></p>"
                               "<p><b>Diagnóstico:</b></p><p></p>"
                               "<p><b>Tratamiento:</b></p><p></p>"
                               "<p>Fdo.: el médico</p>"},
            {"JUSTIFICANTE DE ASISTENCIA",
             "<p align=\"right\">$FECHA LARGA#</p>"
             "<p><b>JUSTIFICANTE DE ASISTENCIA</b></p>"
             "<p>Se hace constar que $NOMBRE-APELLIDOS#, con NIF $NIF#, ha asistido hoy, $FECHA CORTA#, "
             "a consulta médica en este centro.</p>"
             "<p>Y para que así conste, se expide el presente justificante.</p>"},
            {"INFORME PARA LA COMPAÑÍA",
             "<p align=\"right\">$FECHA LARGA#</p>"
             "<p><b>INFORME PARA LA COMPAÑÍA ASEGURADORA</b></p>"
             "<p>Paciente: $NOMBRE-APELLIDOS#, NIF $NIF#, historia $NUMERO HISTORIAL#</p>"
             "<p>Domicilio: $DIRECCION#, $C.POSTAL# $POBLACION#</p>"
             "<p><b>Diagnóstico y tratamiento:</b></p><p></p>"},
            {"CITA DE REVISIÓN", "<p><b>CITA DE REVISIÓN</b></p>"
                                 "<p>$NOMBRE-APELLIDOS#: su próxima visita es el día $PROXIMA VISITA#.</p>"
                                 "<p>Si no pudiera acudir, llame al centro para cambiar la cita.</p>"},
        };
        BulkInsert rows(m_db, tableOf("Informes"), demo::names({"NOMBRE_INFORME", "MEMO_INFORME"}));
        for (const Type& type : types)
            rows.add({QString::fromUtf8(type.name), QString::fromUtf8(type.text)});
        rows.finish();
    }

    // Each doctor earns a tenth of the charge lines of his visits.
    void commissions()
    {
        BulkInsert earned(
            m_db, tableOf("ComisionesConsulta"),
            demo::names({"CODIGO_PACIENTE", "FECHA", "COMISIONISTA", "CODIGO_PRUEBA", "COMISION"}));
        // The charge lines are read whole before the first insert, for the reason given in
        // treatments(). A price of 45.50 earns 4.55. The same tenth is also put into the charge
        // line itself by the UPDATE below, so a change of rate has to be made in both places.
        for (const QVariantList& row : rowsOf(QStringLiteral(
                 "SELECT CODIGO_PACIENTE, FECHA, DOCTOR, CODIGO_PRUEBA, PRECIO FROM CosteConsulta")))
            earned.add({row[0], m_db.fromSql(db::FieldType::Date, row[1]), row[2], row[3],
                        money(row[4].toDouble() / 10.0)});
        // Finishes the inserts before the next statement runs on the same connection. There is one
        // commission row for each charge line, including those with a price of zero.
        earned.finish();
        // PostgreSQL rounds to decimals only a numeric value, not a double one.
        m_db.exec(
            QStringLiteral("UPDATE CosteConsulta SET COMISION = ROUND(CAST(PRECIO / 10.0 AS NUMERIC), 2)"));
        m_summary.commissions = earned.rowCount();
    }

    // A budget of one to four concepts for one visit in eight.
    void budgets()
    {
        // `concepts` and `prices` run in parallel: the same index gives a concept's code and name
        // in one and its price in the other, so they must be filled together.
        std::vector<std::pair<int, QString>> concepts;
        std::vector<double> prices;
        {
            // Prices come from the tariff of the company with code 1 alone, whichever company the
            // patient of the budget has.
            QSqlQuery q = m_db.exec(QStringLiteral("SELECT t.CODIGO_PRUEBA, t.NOMBRE_PRUEBA, t.PRECIO "
                                                   "FROM TarifasCompanias t WHERE t.COMPANIA = 1"));
            while (q.next()) {
                concepts.emplace_back(q.value(0).toInt(), q.value(1).toString());
                prices.push_back(q.value(2).toDouble());
            }
            q.finish();
        }
        // Without tariffs there is nothing to offer, and drawing an index from an empty list would
        // be undefined. Leaving here also keeps the budget counter and the summary's count as they
        // were.
        if (concepts.empty())
            return;
        BulkInsert headers(m_db, tableOf("PresupuestosCabecera"),
                           demo::names({"NUMERO_PRESUPUESTO", "FECHA_PRESUPUESTO", "TOTAL", "CODIGO_PACIENTE",
                                        "ACEPTADO", "FECHA_VALIDEZ", "CONTADOR_PRESUPUESTO", "DOCTOR"}));
        BulkInsert lines(
            m_db, tableOf("Presupuestos"),
            demo::names({"NUMERO_PRESUPUESTO", "CODIGO_PACIENTE", "FECHA", "USUARIO", "CODIGO_PRUEBA",
                         "NOMBRE_PRUEBA", "PRECIO", "CANTIDAD", "TOTAL", "DESCUENTO"}));
        // Counts the budgets written. It supplies the padded number, the numeric
        // CONTADOR_PRESUPUESTO and, at the end, the value of the store's counter, so the three
        // agree.
        qint64 n = 0;
        for (const Visit& v : m_visits) {
            if (!m_random.chance(0.125))
                continue;
            // The number is taken only after the visit has been chosen, so skipped visits leave no
            // gaps and the first budget is 0001.
            const QString numero = number(++n);
            const int count = m_random.between(1, 4);
            double total = 0;
            for (int i = 0; i < count; ++i) {
                // Each line draws its concept independently, so the same concept can appear twice
                // in one budget.
                const size_t c = size_t(m_random.between(0, int(concepts.size()) - 1));
                const int quantity = m_random.between(1, 3);
                // Each line is rounded before it is added, so the header's total equals the sum of
                // the stored lines. Three units at 33.33 give 99.99, and a second line of 20.00
                // brings the total to 119.99.
                const double amount = money(prices[c] * quantity);
                total += amount;
                // The name is cut to 70 characters before it goes into the line. The final 0.0 is
                // the discount, which is why the amount is simply price times quantity.
                lines.add({numero, v.patient, v.date, v.doctor, concepts[c].first,
                           concepts[c].second.left(70), prices[c], quantity, amount, 0.0});
            }
            // The header is added after its lines because only then is the total known. It is
            // rounded again since adding doubles can leave a tiny remainder. The offer is valid
            // for 90 days from the visit, and about six in ten are accepted.
            headers.add({numero, v.date, money(total), v.patient,
                         m_random.chance(0.6) ? QStringLiteral("SI") : QStringLiteral("NO"),
                         v.date.addDays(90), n, v.doctor});
        }
        headers.finish();
        lines.finish();
        // Leaves the last number used, not the next free one; it is 0 if no visit was chosen. The
        // statement has no condition, so it sets every row of Contadores.
        m_db.exec(QStringLiteral("UPDATE Contadores SET NUMERO_PRESUPUESTO = ?"), {n});
        m_summary.budgets = headers.rowCount();
    }

    // Suppliers and laboratories, consumables and prostheses, and the store's documents of the year:
    // orders and their entries, outputs to the doctors, prosthesis orders for patients and their
    // deliveries.
    void store()
    {
        const auto suppliers = strings(kSuppliers);
        const auto towns = strings(kTowns);
        BulkInsert providers(m_db, tableOf("Proveedores"),
                             demo::names({"CODIGO_PROVEEDORES", "DESCRIPCION", "DIRECCION", "CODIGO_POSTAL",
                                          "POBLACION", "PROVINCIA", "CIF", "LABORATORIOS", "TELEFONO"}));
        constexpr int kSuppliersCount = 40;
        constexpr int kLaboratories = 12;
        for (int s = 1; s <= kSuppliersCount; ++s) {
            // The last 12 of the 40 numbers are laboratories: 29 to 40, with 28 the last ordinary
            // supplier. storeDocuments() depends on this split to choose who receives each kind of
            // order.
            const bool laboratory = s > kSuppliersCount - kLaboratories;
            // The number makes each row distinct even when the drawn word repeats. For s = 7 the
            // code is 0007 and the postal code 28007. A laboratory has "SI" in LABORATORIOS and an
            // ordinary supplier has a null there, not "NO".
            providers.add({number(s),
                           QStringLiteral("%1 %2, S.L.")
                               .arg(laboratory ? QStringLiteral("LABORATORIO") : m_random.pick(suppliers))
                               .arg(s),
                           QStringLiteral("POLÍGONO INDUSTRIAL, NAVE %1").arg(s),
                           QStringLiteral("28%1").arg(s, 3, 10, QLatin1Char('0')), m_random.pick(towns), 28,
                           QStringLiteral("B%1").arg(m_random.digits(8)),
                           laboratory ? QVariant(QStringLiteral("SI")) : QVariant(),
                           QString(QStringLiteral("91") + m_random.digits(7))});
        }
        providers.finish();

        const auto materials = strings(kMaterials);
        const auto prosthetics = strings(kProsthetics);
        constexpr int kConsumables = 1500;
        constexpr int kProstheses = 300;
        BulkInsert articles(
            m_db, tableOf("Materiales"),
            demo::names({"CODIGO", "DESCRIPCION", "EXISTENCIAS", "FUNGIBLE", "PRECIO", "IVA"}));
        std::vector<std::pair<QString, QString>> consumables, prostheses; // code, description
        // Indexed by article number, which starts at 1, so there is one extra place and index 0 is
        // never used.
        std::vector<double> price(kConsumables + kProstheses + 1);
        // Consumables take numbers 1 to 1500 and prostheses 1501 to 1800 in a single series, so
        // one price vector serves both.
        for (int a = 1; a <= kConsumables + kProstheses; ++a) {
            const bool consumable = a <= kConsumables;
            // The padded code can be turned back into the article number: "00001501" read with
            // toInt() is 1501, because Qt reads base 10 by default and ignores the leading zeros.
            // storeDocuments() finds prices this way, so the code has to stay purely numeric.
            const QString code = QString::number(a).rightJustified(8, QLatin1Char('0'));
            // The article number keeps descriptions distinct and comes last, so a longer word
            // could lose it at the cut to 30 characters. The longest at present, "AUDÍFONO
            // RETROAURICULAR 1800", has 28.
            const QString description = QStringLiteral("%1 %2")
                                            .arg(m_random.pick(consumable ? materials : prosthetics))
                                            .arg(a)
                                            .left(30);
            // Draws whole cents and divides, so prices have two decimals: 1.00 to 50.00 for
            // consumables and 1.00 to 900.00 for prostheses. The value is kept for the document
            // lines, which must repeat the article's price.
            price[size_t(a)] = double(m_random.between(100, consumable ? 5000 : 90000)) / 100.0;
            articles.add({code, description, m_random.between(0, 400),
                          consumable ? QVariant(QStringLiteral("SI")) : QVariant(), price[size_t(a)], 21});
            (consumable ? consumables : prostheses).emplace_back(code, description);
        }
        articles.finish();

        // Passes 28 and 12, the sizes of the two supplier ranges, in the order in which their
        // numbers were given out.
        storeDocuments(consumables, prostheses, price, kSuppliersCount - kLaboratories, kLaboratories);
    }

    // Walks the calendar day by day and writes all the kinds of document side by side. `price`
    // must have a place for the number in each article's code, and neither article list may be
    // empty, because lines are drawn from them without a check.
    void storeDocuments(const std::vector<std::pair<QString, QString>>& consumables,
                        const std::vector<std::pair<QString, QString>>& prostheses,
                        const std::vector<double>& price, int supplierCount, int laboratoryCount)
    {
        BulkInsert orders(m_db, tableOf("PedidoArticulo"),
                          demo::names({"NUMERO_PEDIDO", "FECHA_PEDIDO", "CODIGO_PROVEEDOR",
                                       "NOMBRE_PROVEEDOR", "TOTAL", "ACEPTADO"}));
        BulkInsert orderLines(
            m_db, tableOf("PedidoArticulosLineas"),
            demo::names({"NUMERO_PEDIDO", "CODIGO_ARTICULO", "DESCRIPCION", "CANTIDAD", "PRECIO", "IVA",
                         "DESCUENTO", "IMPORTE", "REALIZADO", "CODIGO_PROVEEDOR"}));
        BulkInsert entries(m_db, tableOf("EntradaArticulo"),
                           demo::names({"NUMERO_ENTRADA", "FECHA_ENTRADA", "CODIGO_PROVEEDOR",
                                        "NOMBRE_PROVEEDOR", "TOTAL", "IVA"}));
        BulkInsert entryLines(
            m_db, tableOf("EntradaArticulosLineas"),
            demo::names({"NUMERO_ENTRADA", "CODIGO_ARTICULO", "DESCRIPCION", "CANTIDAD", "PRECIO", "IVA",
                         "DESCUENTO", "IMPORTE", "NUMERO_PEDIDO", "CODIGO_PROVEEDOR"}));
        BulkInsert outputs(m_db, tableOf("SalidasArticulos"),
                           demo::names({"NUMERO_SALIDA", "FECHA_SALIDA", "TOTAL"}));
        BulkInsert outputLines(
            m_db, tableOf("SalidasArticulosLineas"),
            demo::names({"NUMERO_SALIDA", "CODIGO_ARTICULO", "DESCRIPCION", "CANTIDAD", "DOCTOR"}));
        BulkInsert protheticOrders(
            m_db, tableOf("PedidoProtesis"),
            demo::names({"NUMERO_PEDIDO", "FECHA_PEDIDO", "CODIGO_PROVEEDOR", "NOMBRE_PROVEEDOR"}));
        BulkInsert protheticOrderLines(
            m_db, tableOf("PedidoProtesisLineas"),
            demo::names({"NUMERO_PEDIDO", "CODIGO_ARTICULO", "DESCRIPCION", "CANTIDAD", "REALIZADO",
                         "CODIGO_PACIENTE", "PACIENTE", "USUARIO", "FECHA_PEDIDO", "CODIGO_PROVEEDOR"}));
        BulkInsert protheticEntries(m_db, tableOf("EntradaProtesis"),
                                    demo::names({"NUMERO_ENTRADA", "FECHA_ENTRADA", "CODIGO_PROVEEDOR",
                                                 "NOMBRE_PROVEEDOR", "TOTAL"}));
        BulkInsert protheticEntryLines(
            m_db, tableOf("EntradaProtesisLineas"),
            demo::names({"NUMERO_ENTRADA", "CODIGO_ARTICULO", "DESCRIPCION", "CANTIDAD", "CODIGO_PACIENTE",
                         "NUMERO_PEDIDO", "USUARIO", "PRECIO", "IMPORTE", "FECHA_ENTRADA",
                         "CODIGO_PROVEEDOR"}));

        auto supplierName = [](int s) { return QStringLiteral("PROVEEDOR %1").arg(s); };
        // Each kind of document has its own series. A counter is raised just before use, so it
        // always holds the last number given and, at the end, also the number of documents.
        qint64 order = 0, entry = 0, output = 0, protheticOrder = 0, protheticEntry = 0;
        // The end is exclusive and is the earlier of today and the day after the last month. If
        // today is not after the first month's first day, the loop does not run and the counters
        // are written as 0.
        const QDate end = std::min(m_options.today, m_options.firstMonth.addMonths(m_options.months));
        for (QDate day = m_options.firstMonth; day < end; day = day.addDays(1)) {
            // Qt numbers the days from Monday as 1 to Sunday as 7, so this skips weekends.
            // Deliveries come exactly 7 or 14 days later and thus fall on working days too.
            if (day.dayOfWeek() > 5)
                continue;
            // Two orders a day, each received a week later while the year lasts.
            for (int o = 0; o < 2; ++o) {
                // Stops at supplierCount, so consumables are not ordered from laboratories.
                const int supplier = m_random.between(1, supplierCount);
                const QString orderNumber = number(++order);
                // With an end of 1 July, an order of 23 June arrives on the 30th and counts as
                // received, while one of the 24th would arrive on the end day itself and stays
                // pending.
                const bool received = day.addDays(7) < end;
                // An entry number is used up only for a received order, so the entries are
                // numbered without gaps. For a pending order the text is empty and no row uses it.
                const QString entryNumber = received ? number(++entry) : QString();
                const int count = m_random.between(4, 12);
                double total = 0;
                for (int l = 0; l < count; ++l) {
                    const auto& [code, description] =
                        consumables[size_t(m_random.between(0, int(consumables.size()) - 1))];
                    const int quantity = m_random.between(1, 50);
                    // The code gives the index of the price: "00000042" leads to price[42]. At
                    // 3.15 each, 20 units make 63.00. The 21 written to the IVA column is not
                    // included in this amount or in the totals.
                    const double amount = money(quantity * price[size_t(code.toInt())]);
                    total += amount;
                    orderLines.add({orderNumber, code, description, quantity, price[size_t(code.toInt())], 21,
                                    0, amount, received ? QStringLiteral("SI") : QStringLiteral("NO"),
                                    number(supplier)});
                    // The entry repeats the order's line with the same quantity and amount, so a
                    // received order is always received in full. The order number in the row links
                    // the two documents.
                    if (received)
                        entryLines.add({entryNumber, code, description, quantity, price[size_t(code.toInt())],
                                        21, 0, amount, orderNumber, number(supplier)});
                }
                orders.add({orderNumber, day, number(supplier), supplierName(supplier), money(total),
                            received ? QStringLiteral("SI") : QStringLiteral("NO")});
                if (received)
                    entries.add({entryNumber, day.addDays(7), number(supplier), supplierName(supplier),
                                 money(total), 21});
            }
            // Material handed to the doctors.
            for (int s = 0; s < 3 && !m_doctors.empty(); ++s) {
                // The loop above asks for doctors first, because pick() needs a list that is not
                // empty; a store without visits gets no outputs.
                const QString outputNumber = number(++output);
                const int count = m_random.between(2, 6);
                double total = 0;
                for (int l = 0; l < count; ++l) {
                    const auto& [code, description] =
                        consumables[size_t(m_random.between(0, int(consumables.size()) - 1))];
                    const int quantity = m_random.between(1, 10);
                    // Output lines store no price, so the sum is rounded only once, in the header.
                    total += quantity * price[size_t(code.toInt())];
                    // The doctor is drawn for each line, so one output can hand material to
                    // several doctors; the header therefore names none.
                    outputLines.add({outputNumber, code, description, quantity, m_random.pick(m_doctors)});
                }
                outputs.add({outputNumber, day, money(total)});
            }
            // Prostheses ordered for patients, delivered a fortnight later.
            for (int p = 0; p < 2 && !m_visits.empty(); ++p) {
                // Shifts the draw past the ordinary suppliers: 28 plus 1 to 12 gives 29 to 40, the
                // numbers marked as laboratories.
                const int laboratory = supplierCount + m_random.between(1, laboratoryCount);
                // The visit is drawn from the whole period and lends only its patient and doctor.
                // Its date is not used and may be before or after the day of the order.
                const Visit& v = m_random.pick(m_visits);
                const QString orderNumber = number(++protheticOrder);
                const bool delivered = day.addDays(14) < end;
                const QString entryNumber = delivered ? number(++protheticEntry) : QString();
                const int count = m_random.between(1, 3);
                double total = 0;
                for (int l = 0; l < count; ++l) {
                    const auto& [code, description] =
                        prostheses[size_t(m_random.between(0, int(prostheses.size()) - 1))];
                    // A line is always for one piece, so the amount equals the unit price, and the
                    // delivery line writes the same value in PRECIO and IMPORTE.
                    const double amount = price[size_t(code.toInt())];
                    total += amount;
                    protheticOrderLines.add({orderNumber, code, description, 1,
                                             delivered ? QStringLiteral("SI") : QStringLiteral("NO"),
                                             v.patient, QStringLiteral("PACIENTE %1").arg(v.patient),
                                             v.doctor, day, number(laboratory)});
                    if (delivered)
                        protheticEntryLines.add({entryNumber, code, description, 1, v.patient, orderNumber,
                                                 v.doctor, amount, amount, day.addDays(14),
                                                 number(laboratory)});
                }
                // The order's header has no total; the sum made from the lines is stored only in
                // the delivery, when there is one.
                protheticOrders.add({orderNumber, day, number(laboratory), supplierName(laboratory)});
                if (delivered)
                    protheticEntries.add({entryNumber, day.addDays(14), number(laboratory),
                                          supplierName(laboratory), money(total)});
            }
        }
        // All ten inserts stay open through the loop because headers and lines are produced
        // together. They are finished here, before the counters are updated and before they go out
        // of scope; a new insert must be added to this list.
        for (BulkInsert* insert :
             {&orders, &orderLines, &entries, &entryLines, &outputs, &outputLines, &protheticOrders,
              &protheticOrderLines, &protheticEntries, &protheticEntryLines})
            insert->finish();
        // The values are bound by position, so their order must follow the columns. Each is the
        // last number used: 1800 for articles, 40 for suppliers, then the series of documents.
        // Otherwise the next document made in the store could repeat a number.
        m_db.exec(QStringLiteral("UPDATE ContadoresDental SET CODIGO_MATERIAL = ?, CODIGO_PROVEEDOR = ?, "
                                 "NUMERO_PEDIDO = ?, NUMERO_ENTRADA = ?, NUM_PED_PROTESIS = ?, "
                                 "NUM_ENT_PROTESIS = ?, NUMERO_SALIDA = ?"),
                  {qint64(consumables.size() + prostheses.size()), supplierCount + laboratoryCount, order,
                   entry, protheticOrder, protheticEntry, output});
        // Adds up documents, not their lines. An order and its delivery count as two.
        m_summary.storeDocuments = order + entry + output + protheticOrder + protheticEntry;
    }

    // This and the two references below belong to the caller, who must keep them alive while the
    // object exists.
    db::Database& m_db;
    const DemoOptions& m_options;
    DemoSummary& m_summary;
    Random m_random;
    // Filled by the constructor and only read afterwards, as is m_doctors, so references taken
    // from them by pick() stay valid during the steps.
    std::vector<Visit> m_visits;
    std::vector<QString> m_doctors;
};

} // namespace

// Does all the work in a temporary that lasts until fill() returns. The summary's counts are
// assigned rather than added to, and one is set only when its step completes, so an exception can
// leave the summary partly filled.
void fillPracticeRecords(db::Database& shared, const DemoOptions& options, DemoSummary& summary)
{
    Records(shared, options, summary).fill();
}

} // namespace velmora::demo
