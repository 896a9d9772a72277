/*
 * Turns a doctor's stored slots and appointments for one day into the text lines of the day list,
 * with the occupancy and the lookup data that go with them. cargarDiaAgenda reads the slots, then
 * the appointments joined to patient and company, merges the hours, and replaces the line of each
 * appointment whose patient exists with a full one. Hours are compared as text throughout, so they
 * must be zero-padded "hh:nn" for text order to be time order. The fields of a line are separated
 * by semicolons, and their order has to agree with the headings from cabecerasAgenda.
 */
#include "patients_agenda/DiaAgenda.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Database.h"
#include "platform/db/FieldType.h"

#include <QSqlQuery>
#include <algorithm>

namespace velmora {

// Begins with more than five blanks, so horaDeLinea reads an empty hour from it and the notice
// cannot be taken for a slot.
const QString kDiaSinConsulta = QStringLiteral("                         D I A    S I N    C O N S U L T A");

OpcionesLineas opcionesLineasActuales()
{
    // The values go in by position, so their order must follow the members of OpcionesLineas.
    return {activo(ModoNotasAgenda), activo(ModoCertificados), UsuarioSupervisor != 0};
}

// Normally gives "09:30;name surname;company;phone;code". In notes mode the fourth field is the
// notes, or still the phone for a supervisor. An unknown patient leaves just the hour, with no
// separators.
QString lineaCita(const CitaDia& cita, const OpcionesLineas& opciones)
{
    if (!cita.pacienteExiste)
        return cita.hora;
    const QString nombre = cita.nombre + QLatin1Char(' ') + cita.apellidos;
    // The mobile number appears only when there is no landline.
    const QString telefono = cita.telefono.isEmpty() ? cita.movil : cita.telefono;
    QStringList campos{cita.hora, nombre, cita.compania};
    if (opciones.notasAgenda) {
        if (opciones.supervisor) {
            campos << telefono;
        } else {
            // A line break in the notes would split the list line; it shows as a blank.
            QString notas = cita.observaciones;
            // The pair is replaced first; otherwise one Windows line break would become two
            // blanks.
            notas.replace(QLatin1String("\r\n"), QLatin1String(" "));
            notas.replace(QLatin1Char('\n'), QLatin1Char(' '));
            notas.replace(QLatin1Char('\r'), QLatin1Char(' '));
            campos << notas;
        }
        campos << cita.codigoPaciente;
    } else {
        campos << telefono;
        // With certificates the line ends after four fields, which fits the blank fifth heading.
        if (!opciones.certificados)
            campos << cita.codigoPaciente;
    }
    return campos.join(QLatin1Char(';'));
}

QString horaDeLinea(const QString& linea)
{
    // Relies on the hour filling the first five characters, as in "09:30;...". It works on bare
    // slots and on full lines alike.
    return linea.left(5).trimmed();
}

QStringList cabecerasAgenda(const OpcionesLineas& opciones)
{
    QStringList cabeceras{QStringLiteral("Hora"), QStringLiteral("Paciente"), QStringLiteral("Compañía"),
                          QStringLiteral("Teléfono"), QStringLiteral("Historial")};
    if (opciones.notasAgenda && !opciones.supervisor)
        cabeceras[3] = QStringLiteral("Notas");
    // Runs after the notes heading and touches other columns, so both modes can apply at once.
    // Five headings are returned in every case.
    if (opciones.certificados) {
        cabeceras[2] = QStringLiteral("Tarifa");
        cabeceras[4].clear();
    }
    return cabeceras;
}

// Both lists must be sorted. Slots 09:00 and 09:30 with appointments at 09:00, 09:15 and 10:00
// give 09:00, 09:15, 09:30, 10:00: an appointment on a slot adds no line, one between or outside
// slots does. Without slots the result is empty, whatever the appointments.
QStringList fusionarHoras(const QStringList& horasHuecos, const QStringList& horasCitas)
{
    // Plain character-by-character comparison of the "hh:nn" texts.
    auto menor = [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    };
    QStringList lineas;
    lineas.reserve(horasHuecos.size() + horasCitas.size());
    // Starts empty, which sorts before any hour, so appointments earlier than the first slot get
    // in too.
    QString anterior;
    for (const QString& hueco : horasHuecos) {
        for (const QString& hora : horasCitas) {
            if (menor(hora, hueco) && menor(anterior, hora))
                lineas << hora;
        }
        anterior = hueco;
        lineas << hueco;
    }
    // last() may not be called on an empty list.
    if (!horasHuecos.isEmpty()) {
        for (const QString& hora : horasCitas) {
            if (menor(horasHuecos.last(), hora))
                lineas << hora;
        }
    }
    return lineas;
}

// Percentage of appointments to lines, with halves going to the even number: 1 of 8 is 12.5 and
// gives 12, 3 of 8 is 37.5 and gives 38. It is not capped at 100.
int ocupacion(int citas, int lineas)
{
    if (lineas <= 0)
        return 0;
    // Integer arithmetic, so that 12.5 is exactly a half and goes to the even neighbour.
    const qint64 total = qint64(citas) * 100;
    qint64 cociente = total / lineas;
    const qint64 resto = total % lineas;
    if (2 * resto > lineas || (2 * resto == lineas && cociente % 2 != 0))
        ++cociente;
    return int(cociente);
}

namespace {

QString texto(const QSqlQuery& q, int columna)
{
    // Nulls become empty strings, so later isEmpty tests cover both.
    const QVariant v = q.value(columna);
    return v.isNull() ? QString() : v.toString();
}

// The stored indexes' expression of a field (null-first), `alias.campo` when an alias is given: a
// condition written over it lets the engine search the index instead of reading the whole table.
QString indexado(const db::Database& base, const QString& alias, const char* campo, db::FieldType tipo)
{
    // The index expression comes with the bare field name; each occurrence is given the alias,
    // since the joined tables share field names such as CODIGO_PACIENTE and NOMBRE.
    const QString nombre = base.identifier(QLatin1String(campo));
    return base.sortExpression(QLatin1String(campo), tipo)
        .replace(nombre, alias.isEmpty() ? nombre : alias + QLatin1Char('.') + nombre);
}

// `campo = ?` over the index expression. The values are never null, so an integer field selects
// no null; a text field adds "IS NOT NULL", so that an empty value does not select nulls.
QString igualIndexado(const db::Database& base, const QString& alias, const char* campo, db::FieldType tipo)
{
    QString condicion = indexado(base, alias, campo, tipo) + QStringLiteral(" = ?");
    if (db::isTextType(tipo))
        condicion += QStringLiteral(" AND %1 IS NOT NULL")
                         .arg((alias.isEmpty() ? QString() : alias + QLatin1Char('.')) +
                              base.identifier(QLatin1String(campo)));
    return condicion;
}

// A join of `tabla.campo` to `otra.campo` that searches the index of `tabla`: the index
// expressions of both sides are equal (the engine needs the same expression, collation included,
// on both), and so are the fields themselves, so that nulls still join nothing.
QString unionIndexada(const db::Database& base, const QString& tabla, const QString& otra, const char* campo,
                      db::FieldType tipo)
{
    const QString nombre = base.identifier(QLatin1String(campo));
    return QStringLiteral("%1 = %2 AND %3.%5 = %4.%5")
        .arg(indexado(base, tabla, campo, tipo), indexado(base, otra, campo, tipo), tabla, otra, nombre);
}

// The day's condition over the key fields (MES, ANIO, DIA, DOCTOR, in that order of values).
QString condicionDia(const db::Database& base, const QString& alias)
{
    return QStringList{igualIndexado(base, alias, "MES", db::FieldType::Integer),
                       igualIndexado(base, alias, "ANIO", db::FieldType::Integer),
                       igualIndexado(base, alias, "DIA", db::FieldType::Integer),
                       igualIndexado(base, alias, "DOCTOR", db::FieldType::String)}
        .join(QStringLiteral(" AND "));
}

} // namespace

DiaAgenda cargarDiaAgenda(TDatos& datos, const QString& doctor, const QDate& fecha,
                          const OpcionesLineas& opciones)
{
    DiaAgenda dia;
    db::Database& base = *datos.Database1;
    // Bound by position, so it must keep the order of condicionDia: month, year, day, doctor.
    const QVariantList clave{fecha.month(), fecha.year(), fecha.day(), doctor};

    QStringList huecos;
    base.readCached(QStringLiteral("SELECT HORA FROM ConfiguracionAgenda WHERE ") + condicionDia(base, {}),
                    clave, QStringLiteral("ConfiguracionAgenda"),
                    [&](QSqlQuery& q) { huecos << texto(q, 0); });
    // A day without slots ends here: its appointments are not read, and the notice stands on the
    // third line under two blank ones.
    if (huecos.isEmpty()) {
        dia.lineas = QStringList{QString(), QString(), kDiaSinConsulta};
        return dia;
    }
    dia.conConsulta = true;
    auto porHora = [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    };
    // Sorted here by the same plain comparison fusionarHoras uses, as a database collation could
    // order the texts differently.
    std::sort(huecos.begin(), huecos.end(), porHora);

    std::vector<CitaDia> citas;
    // Left joins keep an appointment whose patient or company is not found. The company is reached
    // through the patient, so without a patient it is empty as well.
    base.readCached(
        QStringLiteral(
            "SELECT a.HORA, a.CODIGO_PACIENTE, a.OBSERVACIONES, p.CODIGO_PACIENTE, p.NOMBRE, p.APELLIDOS, "
            "p.TELEFONO, p.MOVIL, c.NOMBRE "
            "FROM AgendaConsulta a "
            "LEFT JOIN Pacientes p ON %1 "
            "LEFT JOIN Companias c ON %2 "
            "WHERE %3")
            .arg(unionIndexada(base, QStringLiteral("p"), QStringLiteral("a"), "CODIGO_PACIENTE",
                               db::FieldType::String),
                 unionIndexada(base, QStringLiteral("c"), QStringLiteral("p"), "COMPANIA",
                               db::FieldType::Integer),
                 condicionDia(base, QStringLiteral("a"))),
        clave, QStringLiteral("AgendaConsulta"), [&](QSqlQuery& q) {
            CitaDia cita;
            cita.hora = texto(q, 0);
            cita.codigoPaciente = texto(q, 1);
            cita.observaciones = texto(q, 2);
            // Tests the patient table's own code, column 3; column 1 is the code written in the
            // appointment and can be filled even if no such patient exists.
            cita.pacienteExiste = !q.value(3).isNull();
            cita.nombre = texto(q, 4);
            cita.apellidos = texto(q, 5);
            cita.telefono = texto(q, 6);
            cita.movil = texto(q, 7);
            cita.compania = texto(q, 8);
            citas.push_back(std::move(cita));
        });
    std::sort(citas.begin(), citas.end(),
              [&](const CitaDia& a, const CitaDia& b) { return porHora(a.hora, b.hora); });

    if (citas.empty()) {
        dia.lineas = huecos;
        return dia;
    }
    QStringList horasCitas;
    for (const CitaDia& cita : citas)
        horasCitas << cita.hora;
    dia.lineas = fusionarHoras(huecos, horasCitas);
    for (const CitaDia& cita : citas) {
        ++dia.citas;
        // horasCitadas and pacientesCitados grow in step, one entry per appointment, because
        // pacienteCitado uses the index of one in the other. Unknown patients are counted and
        // listed too.
        dia.horasCitadas << cita.hora.trimmed();
        dia.pacientesCitados << cita.codigoPaciente;
        for (int i = 0; i < dia.lineas.size(); ++i) {
            if (horaDeLinea(dia.lineas[i]) != cita.hora.trimmed())
                continue;
            if (!cita.pacienteExiste)
                continue;
            dia.lineas[i] = lineaCita(cita, opciones);
            // Appointments run in hour order, so the first line filled is the earliest one with a
            // known patient; later ones leave the index alone.
            if (dia.primeraCitada < 0)
                dia.primeraCitada = i;
        }
    }
    // Divides by the merged lines, not the slots: 8 slots plus one appointment between them make 9
    // lines, and 3 appointments then give 33.
    dia.ocupacion = ocupacion(dia.citas, int(dia.lineas.size()));
    return dia;
}

QString pacienteCitado(const DiaAgenda& dia, const QString& hora)
{
    // An hour not found gives index -1, for which value() returns an empty string. With several
    // appointments at one hour the first is returned.
    return dia.pacientesCitados.value(dia.horasCitadas.indexOf(hora.trimmed()));
}

std::vector<int> diasConHorario(TDatos& datos, const QString& doctor, int mes, int anio)
{
    std::vector<int> dias;
    datos.Database1->readCached(
        QStringLiteral("SELECT DISTINCT DIA FROM ConfiguracionAgenda WHERE ") +
            QStringList{igualIndexado(*datos.Database1, {}, "MES", db::FieldType::Integer),
                        igualIndexado(*datos.Database1, {}, "ANIO", db::FieldType::Integer),
                        igualIndexado(*datos.Database1, {}, "DOCTOR", db::FieldType::String)}
                .join(QStringLiteral(" AND ")),
        {mes, anio, doctor}, QStringLiteral("ConfiguracionAgenda"), [&](QSqlQuery& q) {
            const int dia = q.value(0).toInt();
            // A null or non-numeric day converts to 0 and is dropped here, so callers can use the
            // numbers as days of a month.
            if (dia >= 1 && dia <= 31)
                dias.push_back(dia);
        });
    std::sort(dias.begin(), dias.end());
    return dias;
}

} // namespace velmora
