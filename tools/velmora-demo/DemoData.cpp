/*
 * Fills an empty practice database with reproducible-looking demonstration data: users,
 * catalogues, patients, a calendar, appointments, consultations with their charges, and the
 * counters. fillDemoData checks the options, opens one transaction and hands the work to a
 * Practice object, whose steps run in a fixed order because later ones read what earlier ones left
 * in its members. The appointment plan is made in memory first; patients, agenda and consultations
 * then write their rows from it, so the tables agree with each other. Choices are drawn from one
 * shared random source, which makes the order of the draws part of the result. Any exception rolls
 * the whole fill back.
 */
#include "tools/velmora-demo/DemoData.h"

#include "tools/velmora-demo/DemoRecords.h"
#include "tools/velmora-demo/DemoTools.h"

#include "core/BulkInsert.h"
#include "core/TableDefinitions.h"
#include "core/Usuarios.h"
#include "platform/db/Errors.h"

#include <QHash>
#include <map>
#include <random>
#include <string>
#include <unordered_set>

namespace velmora::demo {

namespace {

// ---- material ------------------------------------------------------------------------------

const char* const kMaleNames[] = {"ANTONIO",
                                  "JOSÉ",
                                  "MANUEL",
                                  "FRANCISCO",
                                  "DAVID",
                                  "JUAN",
                                  "JAVIER",
                                  "JOSÉ ANTONIO",
                                  "DANIEL",
                                  "JOSÉ LUIS",
                                  "FRANCISCO JAVIER",
                                  "CARLOS",
                                  "JESÚS",
                                  "ALEJANDRO",
                                  "MIGUEL",
                                  "JOSÉ MANUEL",
                                  "RAFAEL",
                                  "PABLO",
                                  "PEDRO",
                                  "ÁNGEL",
                                  "SERGIO",
                                  "FERNANDO",
                                  "JORGE",
                                  "LUIS",
                                  "ALBERTO",
                                  "ÁLVARO",
                                  "ADRIÁN",
                                  "RAMÓN",
                                  "IÑAKI",
                                  "RUBÉN",
                                  "ANDRÉS",
                                  "JOAQUÍN",
                                  "ÓSCAR",
                                  "VÍCTOR",
                                  "HUGO",
                                  "MARTÍN",
                                  "LUCAS",
                                  "MATEO",
                                  "NICOLÁS",
                                  "GONZALO"};
const char* const kFemaleNames[] = {
    "MARÍA CARMEN",  "MARÍA",      "CARMEN",       "ANA MARÍA", "LAURA",    "MARÍA PILAR", "ISABEL",
    "MARÍA DOLORES", "JOSEFA",     "MARÍA TERESA", "ANA",       "CRISTINA", "MARTA",       "MARÍA ÁNGELES",
    "LUCÍA",         "MARÍA JOSÉ", "FRANCISCA",    "ELENA",     "SARA",     "PAULA",       "RAQUEL",
    "PILAR",         "CONCEPCIÓN", "MANUELA",      "MERCEDES",  "ROSARIO",  "BEATRIZ",     "NURIA",
    "SILVIA",        "JULIA",      "IRENE",        "ALBA",      "PATRICIA", "ROCÍO",       "SOFÍA",
    "ÁNGELA",        "INÉS",       "MONTSERRAT",   "BEGOÑA",    "AINHOA"};
// Each surname is a single word, which the e-mail code relies on when it cuts the first surname at
// the space. The longest has ten letters, so an address needs 1 + 10 + the patient number + 12 for
// "@example.com": 28 characters with a five-digit number.
const char* const kSurnames[] = {
    "GARCÍA",   "RODRÍGUEZ", "GONZÁLEZ", "FERNÁNDEZ", "LÓPEZ",     "MARTÍNEZ",   "SÁNCHEZ",   "PÉREZ",
    "GÓMEZ",    "MARTÍN",    "JIMÉNEZ",  "RUIZ",      "HERNÁNDEZ", "DÍAZ",       "MORENO",    "MUÑOZ",
    "ÁLVAREZ",  "ROMERO",    "ALONSO",   "GUTIÉRREZ", "NAVARRO",   "TORRES",     "DOMÍNGUEZ", "VÁZQUEZ",
    "RAMOS",    "GIL",       "RAMÍREZ",  "SERRANO",   "BLANCO",    "MOLINA",     "MORALES",   "SUÁREZ",
    "ORTEGA",   "DELGADO",   "CASTRO",   "ORTIZ",     "RUBIO",     "MARÍN",      "SANZ",      "NÚÑEZ",
    "IGLESIAS", "MEDINA",    "GARRIDO",  "CORTÉS",    "CASTILLO",  "SANTOS",     "LOZANO",    "GUERRERO",
    "CANO",     "PRIETO",    "MÉNDEZ",   "CRUZ",      "CALVO",     "GALLEGO",    "VIDAL",     "LEÓN",
    "MÁRQUEZ",  "HERRERA",   "PEÑA",     "FLORES",    "CABRERA",   "CAMPOS",     "VEGA",      "FUENTES",
    "CARRASCO", "DIEZ",      "REYES",    "CABALLERO", "NIETO",     "AGUILAR",    "PASCUAL",   "SANTANA",
    "HERRERO",  "MONTERO",   "LORENZO",  "HIDALGO",   "GIMÉNEZ",   "IBÁÑEZ",     "FERRER",    "DURÁN",
    "SANTIAGO", "BENÍTEZ",   "MORA",     "VICENTE",   "VARGAS",    "ARIAS",      "CARMONA",   "CRESPO",
    "ROMÁN",    "PASTOR",    "SOTO",     "SÁEZ",      "VELASCO",   "MOYA",       "SOLER",     "PARRA",
    "ESTEBAN",  "BRAVO",     "GALLARDO", "ROJAS",     "OLIVER",    "ECHEVARRÍA", "ZAMORA",    "PEÑALVER",
    "AGÜERO",   "BERMÚDEZ",  "CARREÑO",  "MUÑIZ"};
const char* const kStreets[] = {"C/ MAYOR",
                                "AVDA. DE LA CONSTITUCIÓN",
                                "C/ REAL",
                                "PLAZA DE ESPAÑA",
                                "C/ SAN JOSÉ",
                                "C/ DEL CARMEN",
                                "C/ NUEVA",
                                "C/ IGLESIA",
                                "C/ CERVANTES",
                                "AVDA. DE ANDALUCÍA",
                                "C/ GRAN VÍA",
                                "C/ SANTA ANA",
                                "PASEO DEL PRADO",
                                "C/ LA PAZ",
                                "C/ ALFONSO XII",
                                "C/ DE LA PEÑA",
                                "RONDA DE TOLEDO",
                                "C/ CASTAÑOS",
                                "TRAVESÍA DEL MOLINO",
                                "C/ ÁLAMO"};
// The position in this table plus one becomes the PROFESION code, and patients store only that
// code. Inserting an entry in the middle renumbers the ones after it.
const char* const kProfessions[] = {"ADMINISTRATIVO/A", "AGRICULTOR/A", "ALBAÑIL",       "AMA DE CASA",
                                    "CAMARERO/A",       "COMERCIAL",    "CONDUCTOR/A",   "DEPENDIENTE/A",
                                    "ELECTRICISTA",     "ENFERMERO/A",  "ESTUDIANTE",    "FUNCIONARIO/A",
                                    "INGENIERO/A",      "JUBILADO/A",   "MAESTRO/A",     "MECÁNICO/A",
                                    "MÉDICO/A",         "PROFESOR/A",   "INFORMÁTICO/A", "DESEMPLEADO/A"};
// Used twice for one consultation: as written in its DIAGNOSTICO column, and in lower case inside
// the sentence of the clinical history.
const char* const kReasons[] = {"REVISIÓN",
                                "DOLOR LUMBAR",
                                "CEFALEA",
                                "FIEBRE",
                                "CONTROL DE TENSIÓN",
                                "TOS PERSISTENTE",
                                "DOLOR DE OÍDO",
                                "MAREOS",
                                "DOLOR DE RODILLA",
                                "RESULTADOS DE ANÁLISIS",
                                "RENOVACIÓN DE RECETA",
                                "CONTROL DE DIABETES",
                                "ERUPCIÓN CUTÁNEA",
                                "ANSIEDAD",
                                "DOLOR ABDOMINAL",
                                "PÉRDIDA DE AUDICIÓN",
                                "CONGESTIÓN NASAL",
                                "DOLOR DE HOMBRO"};
const char* const kObservations[] = {"TRAE INFORME DEL HOSPITAL", "LLAMAR SI SE RETRASA",
                                     "VIENE ACOMPAÑADO/A", "PRIMERA VEZ EN LA CONSULTA", "TRAER ANÁLISIS"};

// One row of the diagnosis catalogue. Its code is not stored here: it is the position plus one,
// padded to five digits, so the first entry is "00001".
struct Diagnosis
{
    const char* text;
    const char* icd;
};
const Diagnosis kDiagnoses[] = {
    {"HIPERTENSIÓN ESENCIAL", "I10"},
    {"DIABETES MELLITUS TIPO 2", "E11.9"},
    {"INFECCIÓN AGUDA DE LAS VÍAS RESPIRATORIAS SUPERIORES", "J06.9"},
    {"LUMBALGIA", "M54.5"},
    {"ENFERMEDAD POR REFLUJO GASTROESOFÁGICO", "K21.9"},
    {"ASMA", "J45.9"},
    {"TRASTORNO DE ANSIEDAD GENERALIZADA", "F41.1"},
    {"HIPERLIPIDEMIA", "E78.5"},
    {"OTITIS MEDIA", "H66.9"},
    {"INFECCIÓN DE VÍAS URINARIAS", "N39.0"},
    {"DERMATITIS ATÓPICA", "L20.9"},
    {"CEFALEA", "R51"},
    {"GONARTROSIS", "M17.9"},
    {"HIPOACUSIA NEUROSENSORIAL BILATERAL", "H90.3"},
    {"RINITIS ALÉRGICA", "J30.4"},
};

// Something the practice charges for. The position plus one is its CODIGO_PRUEBA, and
// consultations() picks codes 1 and 2 by number, so the first two entries must keep their places.
struct Concept
{
    const char* name;
    double basePrice;
};
// The first two are the consultations themselves: first visit and follow-up.
const Concept kConcepts[] = {
    {"CONSULTA PRIMERA VISITA", 60.0},
    {"CONSULTA SUCESIVA", 45.0},
    {"REVISIÓN", 35.0},
    {"ECOGRAFÍA", 80.0},
    {"ELECTROCARDIOGRAMA", 40.0},
    {"ANALÍTICA DE SANGRE", 30.0},
    {"CURA", 20.0},
    {"INFILTRACIÓN", 70.0},
    {"AUDIOMETRÍA", 45.0},
    {"INFORME MÉDICO", 25.0},
    {"CERTIFICADO MÉDICO", 30.0},
    {"RETIRADA DE PUNTOS", 20.0},
    {"ESPIROMETRÍA", 50.0},
    {"VACUNACIÓN", 15.0},
};

// Who pays for a patient. The position plus one is the COMPANIA code, and code 1 is treated
// specially in several places: no address, no policy number for its patients, and the default in
// the counters.
struct Company
{
    const char* name;
    double tariffFactor; // share of the private price the company pays
};
// Company 1 is the private patient; the others are fictitious insurers.
const Company kCompanies[] = {
    {"PRIVADO", 1.0},
    {"MUTUA SANITARIA DEL NORTE", 0.55},
    {"SEGUROS MÉDICOS ALBA", 0.6},
    {"PREVISIÓN SALUD IBÉRICA", 0.5},
    {"ASISTENCIA MÉDICA LEVANTE", 0.65},
    {"MUTUALIDAD DE LA PEÑA", 0.45},
};

struct DoctorUser
{
    // Also the key that calendar, appointment and charge rows carry in their DOCTOR column, so two
    // doctors must not share a name.
    const char* name; // the user name, DOCTOR text 30
    const char* medicalArea;
    bool afternoons; // also sees patients Monday to Thursday afternoons
};
const DoctorUser kDoctors[] = {
    {"DRA. LUCÍA MARTÍN", "MEDICINA GENERAL", true}, {"DR. JAVIER SOTO", "TRAUMATOLOGÍA", false},
    {"DRA. CARMEN VIDAL", "PEDIATRÍA", true},        {"DR. PABLO IBÁÑEZ", "OTORRINOLARINGOLOGÍA", false},
    {"DRA. ELENA CRESPO", "DERMATOLOGÍA", true},     {"DR. MIGUEL ROMÁN", "CARDIOLOGÍA", false},
    {"DRA. NURIA PEÑA", "GINECOLOGÍA", true},        {"DR. ANDRÉS MUÑOZ", "NEUMOLOGÍA", false},
};
// A password holds at most kLongitudClave characters: the login reads no more than that.
static_assert(std::char_traits<char>::length(kFirstUserPassword) <= kLongitudClave);
static_assert(std::char_traits<char>::length(kReceptionPassword) <= kLongitudClave);
// Doctor passwords are built from the position plus one, so fewer than ten entries keeps them at
// seven characters, "doctor1" to "doctor8" with the present table.
static_assert(std::size(kDoctors) < 10, "doctor passwords are \"doctor\" and one digit");

// Fixed national holidays: no consultation hours.
bool isHoliday(const QDate& d)
{
    // Pairs are day first, then month: {6, 1} is 6 January and {1, 5} is 1 May. The year plays no
    // part, so feasts that move, such as Good Friday, count as ordinary working days.
    static const std::pair<int, int> holidays[] = {{1, 1},  {6, 1},  {1, 5},  {15, 8}, {12, 10},
                                                   {1, 11}, {6, 12}, {8, 12}, {25, 12}};
    for (const auto& [day, month] : holidays)
        if (d.day() == day && d.month() == month)
            return true;
    return false;
}

QString patientCode(int number)
{
    // Pads to five digits, so 42 gives "00042". rightJustified does not cut longer text, so 100000
    // would come out with six digits. Diagnosis codes are formatted by this function too.
    return QString::number(number).rightJustified(5, QLatin1Char('0'));
}

// A valid Spanish NIF: eight digits and their check letter.
QString nif(Random& random)
{
    // The smallest number has seven digits, hence the padding below: 1000000 becomes "01000000".
    const int number = random.between(1000000, 79999999);
    static const char letters[] = "TRWAGMYFPDXBNJZSQVHLCKE";
    // The check letter is the one at position number modulo 23. For 12345678 the remainder is 14,
    // which selects Z and gives "12345678Z".
    return QString::number(number).rightJustified(8, QLatin1Char('0')) + QLatin1Char(letters[number % 23]);
}

// Letters of a name without accents, for e-mail addresses.
QString asciiWord(const QString& text)
{
    QString out;
    // Decomposition splits an accented letter into its base letter and a separate combining mark.
    // The filter then drops the mark, and spaces with it, so "MUÑOZ" becomes "munoz". Without the
    // decomposition the whole Ñ would be lost.
    for (const QChar c : text.normalized(QString::NormalizationForm_D).toLower())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c;
    return out;
}

// ---- the practice ----------------------------------------------------------------------------

struct Booking
{
    // Bookings are stored in ascending date order, because planAgenda walks the days forward.
    // consultations() depends on that order.
    QDate date;
    QString hour;
    // Zero-based index into kDoctors, unlike the patient number below.
    int doctor;
    int patient; // 1-based patient number
    // True when the date is before options.today; today itself is not past. A booking can be
    // attended only if it is past.
    bool past;
    bool attended;
};

// What consultations() still needs of a patient once the row is written: the names for the text of
// the cash entry and the company for the price.
struct Patient
{
    QString name;
    QString surnames;
    int company;
};

// Holds the state shared by the filling steps: the random source, the price table, the planned
// bookings, the next visits and the last invoice number. It opens no transaction of its own; the
// caller must have one open and must keep the database alive while this object works.
class Practice
{
public:
    Practice(db::Database& store, const DemoOptions& options)
        : m_db(store), m_options(options), m_random(options.seed)
    {
        // Keeps the count between one and the size of kDoctors. This guards the indexing of
        // kDoctors and also the random choice of a patient's doctor, which needs at least one.
        m_doctorCount = std::clamp(options.doctors, 1, int(std::size(kDoctors)));
    }

    // The order is binding. catalogues() fills the prices that consultations() looks up;
    // planAgenda() sets the next visits that patients() writes and the bookings that agenda() and
    // consultations() turn into rows; patients() records the company behind each charge;
    // counters() needs the last invoice number. Since the steps share m_random, swapping even two
    // independent ones changes the generated data.
    DemoSummary fill()
    {
        users();
        catalogues();
        planAgenda();
        patients();
        agenda();
        consultations();
        counters();
        return m_summary;
    }

private:
    QString doctorName(int doctor) const { return u(kDoctors[doctor].name); }

    // Writes one login row and one calendar row for each user: first the supervisor, then the
    // chosen doctors, last the reception. The two flags passed to the lambda decide the
    // permissions.
    void users()
    {
        const QStringList fields = names({"DOCTOR",
                                          "CLAVE",
                                          "ACTIVO",
                                          "CONFIGURAR_AGENDA",
                                          "CITAS_CONSULTA",
                                          "CONSULTA_DIARIA",
                                          "DIAGNOSTICOS_TRATAMIENTOS",
                                          "TARIFAS",
                                          "SUPERVISOR",
                                          "DIRECTOR",
                                          "ESPECIALIDAD",
                                          "NOMBRE",
                                          "TELEFONO",
                                          "MOVIL",
                                          "COMISION",
                                          "APLICAR_COMISION",
                                          "ALMACEN",
                                          "PRESUPUESTOS",
                                          "PACIENTES_PROPIOS",
                                          "SUBDIRECTOR"});
        BulkInsert doctors(m_db, tableOf("Doctores"), fields);
        BulkInsert calendars(
            m_db, tableOf("SistemaCalendario"),
            names({"USUARIO", "COLOR_CITA", "COLOR_DESCANSO", "PACIENTE_ABREVIADO", "AGENDA_AUTOMATICA"}));
        // Values go by position and must follow the order of `fields`. A supervisor gets every
        // permission column that depends on the flags; a doctor gets the daily consultation and
        // the diagnoses but not the agenda configuration; reception, with both flags false, gets
        // the agenda configuration but not the clinical parts. Appointments are open to all three.
        // The CLAVE column receives the result of cifrarClave, not the plain password.
        auto add = [&](const QString& user, const QString& password, const QString& medicalArea,
                       const QString& fullName, bool supervisor, bool doctor) {
            doctors.add({user,
                         cifrarClave(password),
                         false,
                         supervisor || !doctor,
                         true,
                         doctor || supervisor,
                         doctor || supervisor,
                         supervisor,
                         supervisor,
                         supervisor,
                         medicalArea,
                         fullName,
                         QString(QStringLiteral("91") + m_random.digits(7)),
                         QString(QStringLiteral("6") + m_random.digits(8)),
                         QVariant(),
                         false,
                         supervisor,
                         supervisor,
                         false,
                         false});
            calendars.add({user, 8, 7, false, false});
            ++m_summary.users;
        };
        add(QString::fromLatin1(kFirstUser), QString::fromLatin1(kFirstUserPassword), {},
            QStringLiteral("Administrador de la demostración"), true, false);
        // A doctor's login name and full name are the same text. Numbering starts at 1, so index 0
        // gets the password "doctor1".
        for (int d = 0; d < m_doctorCount; ++d)
            add(doctorName(d), QStringLiteral("doctor%1").arg(d + 1), u(kDoctors[d].medicalArea),
                doctorName(d), false, true);
        add(u(kReceptionUser), QString::fromLatin1(kReceptionPassword), {}, QStringLiteral("Recepción"),
            false, false);
        doctors.finish();
        calendars.finish();
    }

    // Writes the lookup tables that other rows refer to by code, and keeps the prices in m_tariff
    // as well so that consultations() need not read them back. Codes are table positions plus one
    // throughout.
    void catalogues()
    {
        BulkInsert companies(m_db, tableOf("Companias"),
                             names({"COMPANIA", "NOMBRE", "DIRECCION", "LOCALIDAD", "CODIGO_POSTAL",
                                    "PROVINCIA", "TELEFONO", "CONTACTO"}));
        // Company 1 stands for patients who pay themselves, so its address, town, postal code,
        // province and telephone stay null.
        for (int c = 0; c < int(std::size(kCompanies)); ++c)
            companies.add(
                {c + 1, u(kCompanies[c].name), c == 0 ? QVariant() : QVariant(m_random.pick(m_streets)),
                 c == 0 ? QVariant() : QVariant(QStringLiteral("MADRID")),
                 c == 0 ? QVariant() : QVariant(QStringLiteral("28001")), c == 0 ? QVariant() : QVariant(28),
                 c == 0 ? QVariant() : QVariant(QString(QStringLiteral("900") + m_random.digits(6))),
                 QVariant()});
        companies.finish();

        BulkInsert concepts(m_db, tableOf("Pruebas"), names({"CODIGO_PRUEBA", "NOMBRE_PRUEBA"}));
        for (int p = 0; p < int(std::size(kConcepts)); ++p)
            concepts.add({p + 1, u(kConcepts[p].name)});
        concepts.finish();

        BulkInsert tariffs(m_db, tableOf("TarifasCompanias"),
                           names({"COMPANIA", "CODIGO_PRUEBA", "NOMBRE_PRUEBA", "PRECIO"}));
        // Every company gets a price for every concept, which is what lets consultations() use
        // at() on m_tariff without a fallback.
        for (int c = 0; c < int(std::size(kCompanies)); ++c)
            for (int p = 0; p < int(std::size(kConcepts)); ++p) {
                // Rounded to whole cents, because the product of two doubles may carry a tiny
                // binary remainder. A follow-up at 45.00 with factor 0.55 gives 24.75.
                const double price =
                    std::round(kConcepts[p].basePrice * kCompanies[c].tariffFactor * 100.0) / 100.0;
                // Stores the same rounded value as the table row, so the charge lines written
                // later match the tariff to the cent.
                m_tariff[{c + 1, p + 1}] = price;
                tariffs.add({c + 1, p + 1, u(kConcepts[p].name), price});
            }
        tariffs.finish();

        BulkInsert professions(m_db, tableOf("Profesiones"), names({"PROFESION", "NOMBRE"}));
        for (int p = 0; p < int(std::size(kProfessions)); ++p)
            professions.add({p + 1, u(kProfessions[p])});
        professions.finish();

        BulkInsert diagnoses(m_db, tableOf("Diagnosticos"),
                             names({"NUMERO_DIAGNOSTICO", "DIAGNOSTICO", "CIE"}));
        for (int d = 0; d < int(std::size(kDiagnoses)); ++d)
            diagnoses.add(
                {patientCode(d + 1), u(kDiagnoses[d].text), QString::fromLatin1(kDiagnoses[d].icd)});
        diagnoses.finish();

        // Has no WHERE clause and adds no row: it renames the practice already present in
        // Empresas.
        m_db.exec(
            QStringLiteral("UPDATE Empresas SET NOMBRE = ?, DESCRIPCION = ?, DIRECCION = ?, POBLACION = ?, "
                           "CODIGO_POSTAL = ?, PROVINCIA = ?, TELEFONO1 = ?"),
            {QStringLiteral("CLÍNICA VELMORA (DEMOSTRACIÓN)"),
             QStringLiteral("MEDICINA GENERAL Y ESPECIALIDADES"), QStringLiteral("C/ MAYOR, 1"),
             QStringLiteral("MADRID"), QStringLiteral("28001"), QStringLiteral("28"),
             QStringLiteral("910000000")});
    }

    // The hours each doctor sees patients on a day, "hh:mm" every 15 minutes.
    std::vector<QString> hoursOf(int doctor, const QDate& day) const
    {
        // Draws nothing at random, so planAgenda() and agenda() get the same hours for the same
        // doctor and day. That is why each planned booking falls on a slot that agenda() writes.
        std::vector<QString> out;
        // Qt numbers weekdays from 1 for Monday, so 6 and 7 are the weekend. An empty list means a
        // closed day, and the callers' loops then simply do nothing.
        if (day.dayOfWeek() > 5 || isHoliday(day))
            return out;
        // The end is excluded: 09:00 to 13:45, twenty slots. The limits and the step must agree
        // with the 09:00, 14:00 and 15 that agenda() writes to SistemaAgenda.
        for (int minutes = 9 * 60; minutes < 14 * 60; minutes += 15)
            out.push_back(QTime(0, 0).addSecs(minutes * 60).toString(QStringLiteral("HH:mm")));
        // Adds 16:00 to 18:45, twelve more slots, so an afternoon doctor has 32 from Monday to
        // Thursday and 20 on Friday.
        if (kDoctors[doctor].afternoons && day.dayOfWeek() <= 4)
            for (int minutes = 16 * 60; minutes < 19 * 60; minutes += 15)
                out.push_back(QTime(0, 0).addSecs(minutes * 60).toString(QStringLiteral("HH:mm")));
        return out;
    }

    // Who comes when, decided before any row is written: patients carry their next visit.
    void planAgenda()
    {
        // One more element than patients, so that the 1-based patient number is the index and
        // element 0 stays unused. A null date means that no visit is planned.
        m_nextVisit.assign(size_t(m_options.patients) + 1, QDate());
        // Declared outside the day and doctor loops, so it also stops a patient from being booked
        // with two doctors on the same day. The keys of all days stay in it.
        std::unordered_set<quint64> bookedThatDay;
        // First day after the planned period; the loop stops before it.
        const QDate end = m_options.firstMonth.addMonths(m_options.months);
        for (QDate day = m_options.firstMonth; day < end; day = day.addDays(1)) {
            const bool past = day < m_options.today;
            for (int doctor = 0; doctor < m_doctorCount; ++doctor)
                for (const QString& hour : hoursOf(doctor, day)) {
                    // Share of slots taken: 70 % before today, 55 % in the month from today on, 25
                    // % later. With today at 10 May, 9 May uses 0.7, 10 May to 9 June use 0.55,
                    // and 10 June uses 0.25.
                    if (!m_random.chance(past ? 0.7 : (day < m_options.today.addMonths(1) ? 0.55 : 0.25)))
                        continue;
                    // One appointment per patient and day: the consultation is keyed by patient and date.
                    int patient = 0;
                    // Tries up to three random patients. A candidate already booked that day is
                    // rejected by the set, and after three rejections the slot stays free, so a
                    // small number of patients gives a thinner agenda instead of an endless loop.
                    for (int attempt = 0; attempt < 3 && patient == 0; ++attempt) {
                        const int candidate = m_random.between(1, m_options.patients);
                        // Packs day and patient into one number, with the patient in the low 24
                        // bits. The keys are distinct as long as patient numbers stay below 2^24,
                        // that is 16777216.
                        const quint64 key = (quint64(day.toJulianDay()) << 24) | quint64(candidate);
                        // insert() reports in `second` whether the key was new, so the test and
                        // the reservation are a single step.
                        if (bookedThatDay.insert(key).second)
                            patient = candidate;
                    }
                    if (patient == 0)
                        continue;
                    // Because of the short circuit, the attendance draw is made only for past
                    // bookings: nine in ten of them were attended, and the rest are missed
                    // appointments that produce no consultation.
                    m_bookings.push_back({day, hour, doctor, patient, past, past && m_random.chance(0.9)});
                    // Keeps the earliest visit from today on. As the days ascend, the first one
                    // found stays.
                    if (!past &&
                        (m_nextVisit[size_t(patient)].isNull() || day < m_nextVisit[size_t(patient)]))
                        m_nextVisit[size_t(patient)] = day;
                }
        }
    }

    // Writes the patients under codes 1 to options.patients and remembers their names and
    // companies for the charges. Must run after planAgenda(), whose next visits go into the rows.
    void patients()
    {
        const auto maleNames = strings(kMaleNames);
        const auto femaleNames = strings(kFemaleNames);
        const auto surnames = strings(kSurnames);
        std::vector<std::pair<QString, QString>> towns; // postal code, town
        {
            QSqlQuery q = m_db.exec(QStringLiteral("SELECT CODIGO_POSTAL, POBLACION FROM Pueblos"));
            while (q.next())
                towns.emplace_back(q.value(0).toString(), q.value(1).toString());
            // Ends the SELECT before the inserts start on the same connection.
            q.finish();
        }
        // The towns must already be in the database, since every address picks one. The exception
        // leaves through fillDemoData, which undoes the steps done so far.
        if (towns.empty())
            throw db::EDatabaseError(QStringLiteral("La tabla Pueblos está vacía."));

        BulkInsert insert(m_db, tableOf("Pacientes"),
                          names({"CODIGO_PACIENTE", "NOMBRE",           "APELLIDOS", "DIRECCION",
                                 "TELEFONO",        "POBLACION",        "SEXO",      "CODIGO_POSTAL",
                                 "PROVINCIA",       "COMPANIA",         "PROFESION", "FECHA_NACIMIENTO",
                                 "FECHA_ALTA",      "NUM_HIST_CLINICA", "NIF",       "CC",
                                 "FILTRO_CENTRO",   "PROXIMA_VISITA",   "E_MAIL",    "MOVIL",
                                 "NUMERO_MUTUA",    "DOCTOR",           "TODOS",     "FILTRO_TODOS"}));
        m_patients.reserve(size_t(m_options.patients) + 1);
        // A dummy at index 0, so that m_patients can be indexed by the 1-based patient number, as
        // m_nextVisit is.
        m_patients.push_back({});
        const int companies = int(std::size(kCompanies));
        for (int n = 1; n <= m_options.patients; ++n) {
            const bool male = m_random.chance(0.48);
            QString name = m_random.pick(male ? maleNames : femaleNames);
            QString surname = m_random.pick(surnames) + QLatin1Char(' ') + m_random.pick(surnames);
            // Some records were typed in mixed case: searches must find them all the same.
            if (m_random.chance(0.2)) {
                // Only the very first letter stays a capital, even with several words: "GARCÍA
                // LÓPEZ" becomes "García lópez".
                name = name.left(1) + name.mid(1).toLower();
                surname = surname.left(1) + surname.mid(1).toLower();
            }
            // Four in ten patients pay privately; the others are spread over the remaining
            // companies.
            const int company = m_random.chance(0.4) ? 1 : m_random.between(2, companies);
            m_patients.push_back({name, surname, company});
            // Postal code and town come from the same row of Pueblos, so they match.
            const auto& [postalCode, town] = m_random.pick(towns);
            const QDate birth = m_options.today.addDays(-m_random.between(0, 95 * 365));
            // Nobody is registered before being born. For a child born 10 days ago and a draw of
            // 400 days, the later date, the birth, wins.
            const QDate registered = std::max(birth, m_options.today.addDays(-m_random.between(0, 15 * 365)));
            const QString code = patientCode(n);
            // Initial and first surname: "mgarcia123@example.com" fits the 35 characters of E_MAIL.
            const QString email =
                m_random.chance(0.4)
                    ? QString(asciiWord(name).left(1) + asciiWord(surname.section(QLatin1Char(' '), 0, 0)) +
                              QString::number(n) + QStringLiteral("@example.com"))
                    : QString();
            // Values follow the column list above by position. The patient code also serves as the
            // clinical history number. The province is the first two digits of the postal code as
            // a number, so "08001" gives 8. Only patients older than 18 * 365 = 6570 days get a
            // NIF, and only those of an insurer get a policy number. The doctor is drawn
            // independently of the patient's bookings.
            insert.add(
                {code,
                 name,
                 surname,
                 QString(m_random.pick(m_streets) + QStringLiteral(", ") +
                         QString::number(m_random.between(1, 120))),
                 QString(QStringLiteral("9") + m_random.digits(8)),
                 town,
                 male ? QStringLiteral("V") : QStringLiteral("H"),
                 postalCode,
                 postalCode.left(2).toInt(),
                 company,
                 m_random.between(1, int(std::size(kProfessions))),
                 birth,
                 registered,
                 code,
                 birth.daysTo(m_options.today) > 18 * 365 ? nif(m_random) : QString(),
                 false,
                 QStringLiteral("NO"),
                 m_nextVisit[size_t(n)],
                 email,
                 m_random.chance(0.8) ? QVariant(QStringLiteral("6") + m_random.digits(8)) : QVariant(),
                 company > 1 ? QVariant(m_random.digits(10)) : QVariant(),
                 doctorName(m_random.between(0, m_doctorCount - 1)),
                 true,
                 QStringLiteral("SI")});
        }
        insert.finish();
        m_summary.patients = insert.rowCount();
    }

    // Writes the calendar in three layers: opening hours for each doctor and month, the single
    // slots, and the appointments from m_bookings.
    void agenda()
    {
        BulkInsert months(m_db, tableOf("SistemaAgenda"),
                          names({"MES", "ANIO", "INTERVALO", "HINICIO1", "HFINAL1", "HINICIO2", "HFINAL2",
                                 "DOCTOR", "ANULAR_LUNES", "ANULAR_MARTES", "ANULAR_MIERCOLES",
                                 "ANULAR_JUEVES", "ANULAR_VIERNES", "ANULAR_SABADO", "ANULAR_DOMINGO"}));
        BulkInsert slots(m_db, tableOf("ConfiguracionAgenda"),
                         names({"MES", "ANIO", "DIA", "HORA", "DOCTOR"}));
        for (int m = 0; m < m_options.months; ++m) {
            const QDate first = m_options.firstMonth.addMonths(m);
            for (int doctor = 0; doctor < m_doctorCount; ++doctor) {
                const bool afternoons = kDoctors[doctor].afternoons;
                // The weekday flags close Saturday and Sunday, as hoursOf() does; the second pair
                // of hours is null for doctors without afternoons. A change to the hours must be
                // made in both places.
                months.add({first.month(), first.year(), 15, QStringLiteral("09:00"), QStringLiteral("14:00"),
                            afternoons ? QVariant(QStringLiteral("16:00")) : QVariant(),
                            afternoons ? QVariant(QStringLiteral("19:00")) : QVariant(), doctorName(doctor),
                            false, false, false, false, false, true, true});
                // Holidays and weekends add no rows here, because hoursOf() returns an empty list
                // for them.
                for (QDate day = first; day < first.addMonths(1); day = day.addDays(1))
                    for (const QString& hour : hoursOf(doctor, day))
                        slots.add({day.month(), day.year(), day.day(), hour, doctorName(doctor)});
            }
        }
        months.finish();
        slots.finish();
        m_summary.slots = slots.rowCount();

        const auto observations = strings(kObservations);
        BulkInsert appointments(m_db, tableOf("AgendaConsulta"),
                                names({"MES", "DIA", "ANIO", "HORA", "CODIGO_PACIENTE", "OBSERVACIONES",
                                       "EN_CONSULTA", "FIN_CONSULTA", "EN_ESPERA", "DOCTOR", "USUARIO"}));
        // FIN_CONSULTA is true just for attended bookings, so missed appointments and coming ones
        // both stay false. About seven in ten are entered by reception, the rest by the doctor
        // concerned.
        for (const Booking& b : m_bookings)
            appointments.add({b.date.month(), b.date.day(), b.date.year(), b.hour, patientCode(b.patient),
                              m_random.chance(0.05) ? QVariant(m_random.pick(observations)) : QVariant(),
                              false, b.attended, false, doctorName(b.doctor),
                              m_random.chance(0.7) ? u(kReceptionUser) : doctorName(b.doctor)});
        appointments.finish();
        m_summary.appointments = appointments.rowCount();
    }

    // Turns each attended booking into one consultation, with a possible diagnosis, one or two
    // charge lines under one invoice number and one cash entry for their sum. Relies on m_bookings
    // being in date order, both for the monthly expenses and to tell a first visit from a
    // follow-up.
    void consultations()
    {
        const auto reasons = strings(kReasons);
        BulkInsert consultations(
            m_db, tableOf("Consulta"),
            names({"CODIGO_PACIENTE", "FECHA", "DIAGNOSTICO", "CONSULTA", "NUMERO_TRATAMIENTO", "USUARIO"}));
        BulkInsert diagnoses(m_db, tableOf("DiagnosticosPacientes"),
                             names({"NUMERO_TRATAMIENTO", "NUMERO_DIAGNOSTICO", "DIAGNOSTICO"}));
        BulkInsert lines(m_db, tableOf("CosteConsulta"),
                         names({"DOCTOR", "CODIGO_PACIENTE", "FECHA", "COMPANIA", "CODIGO_PRUEBA", "PRECIO",
                                "DESCRIPCION", "NUMERO_FACTURA"}));
        BulkInsert cash(m_db, tableOf("Cajas"), names({"FECHA", "INGRESO", "GASTO", "CONCEPTO"}));
        // Indexed by patient number. It knows only the generated bookings, so a patient's first
        // attended one counts as the first visit.
        std::vector<bool> seenBefore(size_t(m_options.patients) + 1, false);
        QDate lastExpenseMonth;
        for (const Booking& b : m_bookings) {
            if (!b.attended)
                continue;
            // The month's fixed expenses, booked on its first consultation day.
            const QDate month(b.date.year(), b.date.month(), 1);
            // Comparing with just the previous month is enough because the dates ascend. A month
            // without an attended booking gets no expenses.
            if (month != lastExpenseMonth) {
                lastExpenseMonth = month;
                cash.add({b.date, QVariant(), 1200.0, QStringLiteral("ALQUILER DEL LOCAL")});
                // Drawn in cents and divided, which gives an amount from 150.00 to 600.00 with two
                // decimals at most.
                cash.add({b.date, QVariant(), double(m_random.between(15000, 60000)) / 100.0,
                          QStringLiteral("MATERIAL SANITARIO")});
            }
            const Patient& p = m_patients[size_t(b.patient)];
            const QString code = patientCode(b.patient);
            const QString doctor = doctorName(b.doctor);
            const QString reason = m_random.pick(reasons);
            // Stays null when no diagnosis is drawn, and the consultation then refers to none.
            QVariant treatmentKey;
            if (m_random.chance(0.6)) {
                // Date and patient code joined: patient 42 on 5 March 2024 gives "0503202400042".
                // It is unique because planAgenda() allows a patient one booking a day, and it
                // links the diagnosis row to its consultation.
                treatmentKey = QString(b.date.toString(QStringLiteral("ddMMyyyy")) + code);
                const int d = m_random.between(0, int(std::size(kDiagnoses)) - 1);
                diagnoses.add({treatmentKey, patientCode(d + 1), u(kDiagnoses[d].text)});
            }
            const QVariant history =
                m_random.chance(0.3)
                    ? QVariant(
                          QStringLiteral("<p>Acude por %1. Exploración sin hallazgos relevantes. Se pauta "
                                         "tratamiento y revisión en un mes.</p>")
                              .arg(reason.toLower()))
                    : QVariant();
            consultations.add({code, b.date, reason, history, treatmentKey, doctor});
            ++m_summary.consultations;

            // The charge: the consultation, sometimes one more concept, one invoice and one cash entry.
            const int invoice = ++m_lastInvoice;
            // Concept 1 for a first visit, 2 for a follow-up. The test must come before the
            // patient is marked as seen on the next line.
            std::vector<int> charged{seenBefore[size_t(b.patient)] ? 2 : 1};
            seenBefore[size_t(b.patient)] = true;
            // The extra concept starts at 3, so a visit is never charged for two consultations.
            if (m_random.chance(0.25))
                charged.push_back(m_random.between(3, int(std::size(kConcepts))));
            double total = 0;
            for (int item : charged) {
                // For company 2, a first visit plus concept 4 costs 60 * 0.55 + 80 * 0.55 = 33 +
                // 44, and the cash entry below receives 77.00.
                const double price = m_tariff.at({p.company, item});
                total += price;
                // Concept codes are 1-based, hence the minus one for the table. The description is
                // limited to 40 characters.
                lines.add({doctor, code, b.date, p.company, item, price, u(kConcepts[item - 1].name).left(40),
                           invoice});
            }
            const QString text = QStringLiteral("Paciente : ") + code + QStringLiteral("  ") +
                                 p.surnames.trimmed() + QStringLiteral(", ") + p.name.trimmed() +
                                 QStringLiteral(" (Consulta : ") +
                                 b.date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(')');
            // Income goes in the second value and leaves the expense null, the reverse of the
            // monthly expenses above. The text is cut to 100 characters, which shortens the end
            // and keeps the patient code.
            cash.add({b.date, total, QVariant(), text.left(100)});
        }
        consultations.finish();
        diagnoses.finish();
        lines.finish();
        cash.finish();
        m_summary.chargeLines = lines.rowCount();
        m_summary.cashRows = cash.rowCount();
    }

    // Records the highest patient, diagnosis and invoice numbers used, with company 1 as the
    // default. Must follow consultations(), which raises m_lastInvoice. Being an UPDATE without
    // WHERE, it changes existing rows of Contadores and creates none.
    void counters()
    {
        m_db.exec(QStringLiteral("UPDATE Contadores SET CODIGO_PACIENTE = ?, NUMERO_DIAGNOSTICO = ?, "
                                 "NUMERO_FACTURA = ?, COMPANIA_PREDETERMINADA = ?"),
                  {m_options.patients, int(std::size(kDiagnoses)), m_lastInvoice, 1});
    }

    db::Database& m_db;
    DemoOptions m_options;
    // Seeded once from the options. An added, removed or moved draw shifts the values that later
    // draws receive.
    Random m_random;
    int m_doctorCount = 1;
    std::vector<QString> m_streets = strings(kStreets);
    // Both parts of the key are 1-based codes, as in the tables, not array positions.
    std::map<std::pair<int, int>, double> m_tariff; // (company, concept) -> price
    std::vector<Booking> m_bookings;
    std::vector<QDate> m_nextVisit;
    std::vector<Patient> m_patients;
    // Zero until the first consultation, and still zero in the counters if no booking was
    // attended.
    int m_lastInvoice = 0;
    DemoSummary m_summary;
};

} // namespace

// Writes the whole demonstration or nothing. Invalid options are refused before the database is
// touched; afterwards any failure, that of the commit included, leads to a rollback and reaches
// the caller as the same exception.
DemoSummary fillDemoData(db::Database& shared, const DemoOptions& options)
{
    if (options.patients < 1 || options.months < 1 || !options.firstMonth.isValid() ||
        !options.today.isValid())
        throw db::EDatabaseError(QStringLiteral("Opciones de la demostración incorrectas."));
    // Everything is written in one transaction: let SQLite keep its pages, and the statement
    // journal of each multi-row insert, in memory instead of spilling them to files.
    if (shared.engine() == db::Engine::SQLite) {
        // A negative cache_size is a size in KiB, here 256 MiB. Both settings come before
        // StartTransaction because SQLite can refuse to change temp_store inside a transaction.
        // They are not reset here, so they outlast the fill on this connection.
        shared.exec(QStringLiteral("PRAGMA cache_size = -262144"));
        shared.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    }
    shared.StartTransaction();
    try {
        DemoSummary summary = Practice(shared, options).fill();
        // Runs after fill() and inside the same transaction, so a failure here also removes the
        // patients and consultations already written.
        fillPracticeRecords(shared, options, summary);
        shared.Commit();
        return summary;
    } catch (...) {
        // Catching everything ensures that no exception type leaves the transaction open; the bare
        // throw then passes on the original exception.
        shared.Rollback();
        throw;
    }
}

} // namespace velmora::demo
