/*
 * Finds a free hour for an appointment and leads the person through accepting or refusing it.
 * asignarCitaAutomatica runs the loop: buscarHoraLibre walks the consulting days, horaLibreDelDia
 * picks an hour within one day, and the answer to the proposal books it, changes the day or notes
 * a refusal for the next round. Refused hours live in AuxAgendaAutomatica, which is emptied when a
 * run starts. The proposed hour and the preferred weekday are globals, shared with whatever code
 * shows the proposal.
 */
#include "patients_agenda/CitaAutomatica.h"

#include "core/Datos.h"
#include "core/Reloj.h"
#include "patients_agenda/Citas.h"
#include "patients_agenda/GeneracionHuecos.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QLocale>
#include <QScopeGuard>
#include <QSqlQuery>
#include <algorithm>
#include <map>

namespace velmora {

// Written before each proposal and read again after the answer, so a change made in between is
// what gets booked or refused.
QString HoraPropuesta;
// Set to 1 when no hour is found or the person goes manual; nothing here sets it back.
quint8 AgendaManualForzada = 0;
// Must be spelled exactly as in diasPreferencia, accents and lower case included, to match a
// weekday.
QString DiaPreferido;
quint8 PreferenciasCanceladas = 0;

// The position is the weekday number of QDate, 1 for lunes to 7 for domingo, with "indiferente" at
// 0. Reordering the list would shift every name.
QStringList diasPreferencia()
{
    return {QStringLiteral("indiferente"), QStringLiteral("lunes"),  QStringLiteral("martes"),
            QStringLiteral("miércoles"),   QStringLiteral("jueves"), QStringLiteral("viernes"),
            QStringLiteral("sábado"),      QStringLiteral("domingo")};
}

// An invalid date has weekday 0 and so yields "indiferente".
QString nombreDia(const QDate& fecha)
{
    // The names of the list, whatever the language of the system.
    return diasPreferencia().value(fecha.dayOfWeek());
}

// Starts from the month's stored limits and widens them with the slots added on that day. With a
// morning of 09:00 to 13:00, a code 1 slot at 08:30 and code 2 slots at 13:15 and 13:30, the
// morning becomes 08:30 to 13:30. Without stored limits or added slots the texts keep their
// defaults.
HorarioCita horarioDia(TDatos& datos, const QString& doctor, const QDate& fecha)
{
    HorarioCita h;
    if (const auto limites = parametrosGuardados(datos, doctor, fecha.month(), fecha.year())) {
        h.inicioManiana = limites->hInicio1;
        h.finManiana = limites->hFinal1;
        h.inicioTarde = limites->hInicio2;
    }
    const QList<HoraDia> huecos = huecosDia(datos, doctor, fecha.day(), fecha.month(), fecha.year());
    // The first hour added before the morning, the last added after it, the first added before
    // the afternoon.
    QString antesManiana, despuesManiana, antesTarde;
    for (const HoraDia& hueco : huecos) {
        // The first code 1 slot and the last code 2 slot win, so the result relies on the slots
        // coming in time order.
        if (hueco.codigo == 1 && antesManiana.isEmpty())
            antesManiana = hueco.hora;
        if (hueco.codigo == 2)
            despuesManiana = hueco.hora;
        if (hueco.codigo == 3 && antesTarde.isEmpty())
            antesTarde = hueco.hora;
    }
    if (!antesManiana.isEmpty())
        h.inicioManiana = antesManiana;
    if (!despuesManiana.isEmpty())
        h.finManiana = despuesManiana;
    if (!antesTarde.isEmpty())
        h.inicioTarde = antesTarde;
    return h;
}

// Notes and look-ups must both build their key here. The trim makes an hour stored with padding
// equal to the one in the agenda, as in "2024-03-05 09:30".
QString claveRechazo(const QDate& fecha, const QString& hora)
{
    return fecha.toString(Qt::ISODate) + QLatin1Char(' ') + hora.trimmed();
}

QSet<QString> rechazosGuardados(TDatos& datos, const QString& doctor)
{
    db::Database& local = datos.AuxAgendaAutomatica->database();
    QSet<QString> rechazadas;
    QSqlQuery q =
        local.exec(QStringLiteral("SELECT ANIO, MES, DIA, HORA FROM AuxAgendaAutomatica WHERE DOCTOR = ?"),
                   {doctor}, QStringLiteral("AuxAgendaAutomatica"));
    while (q.next()) {
        const QDate fecha(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt());
        // A row whose numbers form no real date is passed over, as it could match no day.
        if (fecha.isValid())
            rechazadas.insert(claveRechazo(fecha, q.value(3).toString()));
    }
    q.finish();
    return rechazadas;
}

// Clears the refusals of every doctor, not only of the one being searched.
void vaciarRechazos(TDatos& datos)
{
    datos.AuxAgendaAutomatica->database().execWrite(QStringLiteral("DELETE FROM AuxAgendaAutomatica"), {},
                                                    QStringLiteral("AuxAgendaAutomatica"));
}

void anotarRechazo(TDatos& datos, const QDate& fecha, const QString& hora, const QString& doctor)
{
    datos.AuxAgendaAutomatica->database().execWrite(
        QStringLiteral(
            "INSERT INTO AuxAgendaAutomatica (MES, DIA, ANIO, HORA, DOCTOR) VALUES (?, ?, ?, ?, ?)"),
        {fecha.month(), fecha.day(), fecha.year(), hora, doctor}, QStringLiteral("AuxAgendaAutomatica"));
}

// Tries the lines in agenda order, first within the weekday and time preferences, then, when the
// nearest day is wanted and the time is indifferent, without them. Returns an empty text when
// neither pass finds an hour.
QString horaLibreDelDia(const DiaAgenda& dia, const QDate& fecha, const PreferenciasCita& preferencias,
                        bool busquedaManiana, const HorarioCita& horario, const QSet<QString>& rechazadas,
                        const QString& desde)
{
    if (!dia.conConsulta)
        return {};
    // Comparing as text gives time order only because hours have two digits: "09:30" comes before
    // "10:00", but "9:30" would not.
    const auto menor = [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    };
    const auto libre = [&](const QString& hora) {
        // An empty `desde` excludes nothing, since no text sorts before it.
        return !hora.isEmpty() && !menor(hora, desde) && !dia.horasCitadas.contains(hora) &&
               !rechazadas.contains(claveRechazo(fecha, hora));
    };
    const auto enVentana = [&](const QString& hora) {
        // Both ends of the morning are included: with 09:00 to 13:00, 13:00 passes and 13:15 does
        // not. An empty end refuses every hour unless the time is indifferent. The afternoon has
        // only a lower limit, and there indifference is not looked at.
        if (busquedaManiana)
            return preferencias.indiferente ||
                   (!menor(hora, horario.inicioManiana) && !menor(horario.finManiana, hora));
        return !menor(hora, horario.inicioTarde);
    };
    const QString preferido = preferencias.diaPreferido.trimmed();
    const bool diaValido =
        preferido.isEmpty() || preferido == QLatin1String("indiferente") || nombreDia(fecha) == preferido;
    if (diaValido) {
        for (const QString& linea : dia.lineas) {
            const QString hora = horaDeLinea(linea);
            if (libre(hora) && enVentana(hora))
                return hora;
        }
    }
    // The nearest day first, at any time: the first free hour whatever its time and weekday.
    if (preferencias.diaCercano && preferencias.indiferente) {
        for (const QString& linea : dia.lineas) {
            const QString hora = horaDeLinea(linea);
            if (libre(hora))
                return hora;
        }
    }
    return {};
}

std::optional<QDate> siguienteDiaConsulta(TDatos& datos, const QString& doctor, const QDate& desde)
{
    constexpr int kLimite = 60;
    // The days with slots of each month crossed, read once per month.
    std::map<int, std::vector<int>> meses;
    const auto conHuecos = [&](const QDate& fecha) {
        // Gives each month its own number across years: December 2024 is 24300 and January 2025 is
        // 24301.
        const int clave = fecha.year() * 12 + fecha.month();
        auto mes = meses.find(clave);
        if (mes == meses.end())
            mes = meses.emplace(clave, diasConHorario(datos, doctor, fecha.month(), fecha.year())).first;
        return std::find(mes->second.begin(), mes->second.end(), fecha.day()) != mes->second.end();
    };
    QDate fecha = desde;
    int contador = 0;
    do {
        // The step onto the first of a month is not counted, so the reach is slightly over 60
        // days: from 1 January of a common year, the last day tested is 4 March. The starting day
        // itself is not tested.
        if (fecha.day() == DiasDelMes(fecha.month(), fecha.year())) {
            fecha = QDate(fecha.year(), fecha.month(), 1).addMonths(1);
        } else {
            fecha = fecha.addDays(1);
            ++contador;
        }
        if (conHuecos(fecha))
            return fecha;
    } while (contador < kLimite);
    return std::nullopt;
}

// Tests `desde` itself first and then each following day with slots. Fully booked days do not stop
// the walk; it ends without a proposal only when siguienteDiaConsulta finds no further day.
PropuestaCita buscarHoraLibre(TDatos& datos, const QString& doctor, const QDate& desde,
                              const PreferenciasCita& preferencias, const OpcionesLineas& opciones,
                              const QDateTime& ahora)
{
    const QSet<QString> rechazadas = rechazosGuardados(datos, doctor);
    const bool maniana = preferencias.busquedaManiana();
    // Hours are "hh:nn" texts: today's first hour not gone is the current minute.
    const QString minutoActual = ahora.time().toString(QStringLiteral("hh:mm"));
    QDate fecha = desde;
    for (;;) {
        // A day already gone has no hour to offer; today only those from now on.
        if (fecha >= ahora.date()) {
            const DiaAgenda dia = cargarDiaAgenda(datos, doctor, fecha, opciones);
            if (dia.conConsulta) {
                const HorarioCita horario = horarioDia(datos, doctor, fecha);
                const QString hora = horaLibreDelDia(dia, fecha, preferencias, maniana, horario, rechazadas,
                                                     fecha == ahora.date() ? minutoActual : QString());
                if (!hora.isEmpty())
                    return {true, fecha, hora};
            }
        }
        const auto siguiente = siguienteDiaConsulta(datos, doctor, fecha);
        if (!siguiente)
            return {};
        fecha = *siguiente;
    }
}

PreferenciasCita preferenciasGuardadas(TDatos& datos)
{
    PreferenciasCita preferencias;
    db::Table& opciones = *datos.SistemaCalendario;
    // With the options table closed or empty, the defaults of PreferenciasCita stand; the
    // preferred weekday comes from memory in either case.
    if (opciones.Active() && !opciones.IsEmpty()) {
        preferencias.manianas = datos.SistemaCalendarioPREFERENCIA->AsBoolean();
        preferencias.indiferente = datos.SistemaCalendarioINDIFERENCIA_PREFERENCIA->AsBoolean();
        preferencias.diaCercano = datos.SistemaCalendarioDIA_CERCANO->AsBoolean();
    }
    preferencias.diaPreferido = DiaPreferido;
    return preferencias;
}

void ponerAgendaAutomatica(TDatos& datos, bool automatica)
{
    db::Table& calendario = *datos.SistemaCalendario;
    if (calendario.IsEmpty())
        return;
    calendario.Edit();
    datos.SistemaCalendarioAGENDA_AUTOMATICA->setAsBoolean(automatica);
    calendario.Post();
}

FinCitaAutomatica asignarCitaAutomatica(TDatos& datos, const QString& usuario, const QString& doctor,
                                        const QString& paciente, const QDate& desde,
                                        const AgendaCitaAutomatica& agenda)
{
    // Refusals count only within one run, so an hour turned down for an earlier appointment can be
    // offered again.
    vaciarRechazos(datos);
    QDate dia = desde;
    // Keeps the search day and the agenda on screen in step; the next round starts from the day
    // shown last.
    const auto mostrar = [&](const QDate& fecha) {
        dia = fecha;
        agenda.irAFecha(fecha);
    };
    for (;;) {
        // Read again each round, so preferences changed while a proposal was open apply to the
        // next search.
        const PreferenciasCita preferencias = preferenciasGuardadas(datos);
        PropuestaCita propuesta;
        {
            // The block ends the busy state before the proposal appears, and the scope guard does
            // so even when the search throws.
            agenda.buscando(true);
            const auto fin = qScopeGuard([&agenda] { agenda.buscando(false); });
            propuesta = buscarHoraLibre(datos, doctor, dia, preferencias, opcionesLineasActuales(), ahora());
        }
        if (!propuesta.encontrada) {
            AgendaManualForzada = 1;
            mostrar(hoy());
            // Only a failed morning search switches the automatic agenda off; the result tells the
            // caller whether that happened.
            const bool manual = preferencias.busquedaManiana();
            if (manual)
                ponerAgendaAutomatica(datos, false);
            return {FinCitaAutomatica::SinHoraLibre, manual};
        }
        mostrar(propuesta.fecha);
        HoraPropuesta = propuesta.hora;
        switch (agenda.proponer()) {
        case RespuestaPropuesta::Aceptar:
            // An occupied hour ends the run and is reported to the caller; no other hour is looked
            // for.
            if (Citas(datos, usuario).asignar(dia, HoraPropuesta, doctor, paciente) ==
                Citas::Resultado::Ocupada)
                return {FinCitaAutomatica::Ocupada};
            return {FinCitaAutomatica::Reservada};
        case RespuestaPropuesta::Manual:
            ponerAgendaAutomatica(datos, false);
            AgendaManualForzada = 1;
            return {FinCitaAutomatica::Manual, true};
        case RespuestaPropuesta::OtroDia: {
            // The search includes its starting day, so the day has to advance here or the same
            // hour would come up again. With no later day, the agenda returns to today.
            const auto siguiente = siguienteDiaConsulta(datos, doctor, dia);
            mostrar(siguiente ? *siguiente : hoy());
            break;
        }
        case RespuestaPropuesta::OtraHora:
            // The day stays the same, and the noted refusal makes the next search pass over this
            // hour.
            anotarRechazo(datos, dia, HoraPropuesta, doctor);
            break;
        case RespuestaPropuesta::Cancelar:
            mostrar(hoy());
            return {FinCitaAutomatica::Cancelada};
        }
    }
}

} // namespace velmora
