#include "patients_agenda/ListadoAgenda.h"

#include "core/Datos.h"
#include "patients_agenda/DiaAgenda.h"
#include "patients_agenda/GeneracionHuecos.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QSqlQuery>
#include <algorithm>
#include <map>

namespace velmora {

QString FechaImpresionAgenda;
const QString kPlantillaCitas = QStringLiteral("Imprimir Citas.rtm");
const QString kPlantillaCitas2 = QStringLiteral("Imprimir Citas2.rtm");
const QString kPlantillaPacientes = QStringLiteral("Imprimir Pacientes.rtm");

QString textoFechaImpresion(const QDate& fecha)
{
    return QStringLiteral("%1/%2/%3").arg(fecha.day()).arg(fecha.month()).arg(fecha.year());
}

namespace {

struct FilaListado
{
    QString paciente;
    QString compania;
    QString observaciones;
    QString telefono;
};

QVariant nulo(const QString& texto)
{
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}

} // namespace

int llenarListadoDia(TDatos& datos, const QString& doctor, const QDate& fecha)
{
    db::Database& local = datos.AuxAgendaListado->database();
    local.execWrite(QStringLiteral("DELETE FROM AuxAgendaListado"), {}, QStringLiteral("AuxAgendaListado"));

    std::map<QString, FilaListado> citas;
    QSqlQuery q = datos.Database1->exec(
        QStringLiteral("SELECT a.HORA, a.CODIGO_PACIENTE, a.OBSERVACIONES, p.CODIGO_PACIENTE, p.NOMBRE, "
                       "p.APELLIDOS, p.TELEFONO, c.NOMBRE FROM AgendaConsulta a "
                       "LEFT JOIN Pacientes p ON p.CODIGO_PACIENTE = a.CODIGO_PACIENTE "
                       "LEFT JOIN Companias c ON c.COMPANIA = p.COMPANIA "
                       "WHERE a.MES = ? AND a.ANIO = ? AND a.DIA = ? AND a.DOCTOR = ?"),
        {fecha.month(), fecha.year(), fecha.day(), doctor}, QStringLiteral("AgendaConsulta"));
    while (q.next()) {
        FilaListado fila;
        const QString codigo = q.value(1).toString();
        const bool existe = !q.value(3).isNull();
        // The code, two blanks, the first name, a blank and the surnames of the appointment's
        // patient; only the code when the patient no longer exists.
        fila.paciente = existe ? codigo + QStringLiteral("  ") + q.value(4).toString() + QLatin1Char(' ') +
                                     q.value(5).toString()
                               : codigo;
        fila.observaciones = q.value(2).toString();
        fila.telefono = existe ? q.value(6).toString() : QString();
        fila.compania = q.value(7).toString();
        citas[q.value(0).toString().trimmed()] = fila;
    }
    q.finish();
    if (citas.empty())
        return 0;

    QStringList huecos;
    for (const HoraDia& h : huecosDia(datos, doctor, fecha.day(), fecha.month(), fecha.year()))
        huecos << h.hora;
    QStringList horasCitas;
    for (const auto& [hora, fila] : citas)
        horasCitas << hora;
    // Every slot, and every appointment between the slots around it: a booked patient is never
    // missing from reception's paper.
    QStringList horas = huecos.isEmpty() ? horasCitas : fusionarHoras(huecos, horasCitas);

    db::TransactionGuard transaccion(local);
    for (const QString& hora : horas) {
        const auto cita = citas.find(hora);
        const FilaListado fila = cita == citas.end() ? FilaListado{} : cita->second;
        local.execWrite(
            QStringLiteral("INSERT INTO AuxAgendaListado (PACIENTE, COMPANIA, OBSERVACIONES, HORA, "
                           "TELEFONO) VALUES (?, ?, ?, ?, ?)"),
            {nulo(fila.paciente), nulo(fila.compania), nulo(fila.observaciones), hora, nulo(fila.telefono)},
            QStringLiteral("AuxAgendaListado"));
    }
    transaccion.commit();
    return int(citas.size());
}

QStringList todosLosDoctores(TDatos& datos)
{
    QStringList doctores;
    QSqlQuery q = datos.Database1->exec(QStringLiteral("SELECT DOCTOR FROM Doctores ORDER BY DOCTOR"), {},
                                        QStringLiteral("Doctores"));
    while (q.next())
        doctores << q.value(0).toString();
    q.finish();
    return doctores;
}

QStringList pacientesCitados(TDatos& datos, const QString& doctor, const QDate& fecha)
{
    QStringList pacientes;
    QSqlQuery q = datos.Database1->exec(
        QStringLiteral("SELECT p.CODIGO_PACIENTE FROM AgendaConsulta a "
                       "JOIN Pacientes p ON p.CODIGO_PACIENTE = a.CODIGO_PACIENTE "
                       "WHERE a.MES = ? AND a.ANIO = ? AND a.DIA = ? AND a.DOCTOR = ? ORDER BY a.HORA"),
        {fecha.month(), fecha.year(), fecha.day(), doctor}, QStringLiteral("AgendaConsulta"));
    while (q.next())
        pacientes << q.value(0).toString();
    q.finish();
    return pacientes;
}

} // namespace velmora
