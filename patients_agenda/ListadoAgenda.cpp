/*
 * Prints one agenda day as an hour list or as patient cards. For the list, llenarListadoDia copies
 * appointments and slots into the local table AuxAgendaListado, and imprimirListadoDia then feeds
 * that table to one of two reports. Cards skip the scratch table: imprimirFicha puts the Pacientes
 * cursor on the patient and the report reads that row. The menu commands set FechaImpresionAgenda
 * before anything else, because the list titles, the document name and the no-appointments message
 * all read it.
 */
#include "patients_agenda/ListadoAgenda.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReclamoTabla.h"
#include "patients_agenda/Citas.h"
#include "patients_agenda/DiaAgenda.h"
#include "patients_agenda/GeneracionHuecos.h"
#include "platform/db/CursorState.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <algorithm>
#include <map>

namespace velmora {

// Shared state of the prints: the list handlers read it when a header band prints, not when they
// are installed, so it must hold the right day before print is called.
QString FechaImpresionAgenda;
const QString kPlantillaCitas = QStringLiteral("Imprimir Citas.rtm");
const QString kPlantillaCitas2 = QStringLiteral("Imprimir Citas2.rtm");
const QString kPlantillaPacientes = QStringLiteral("Imprimir Pacientes.rtm");

QString textoFechaImpresion(const QDate& fecha)
{
    return QStringLiteral("%1/%2/%3").arg(fecha.day()).arg(fecha.month()).arg(fecha.year());
}

namespace {

// A default-constructed row, with all four texts empty, stands for a free slot in the list.
struct FilaListado
{
    QString paciente;
    QString compania;
    QString observaciones;
    QString telefono;
};

// Turns an empty text into NULL, so a free slot's row carries a value only in HORA.
QVariant nulo(const QString& texto)
{
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}

} // namespace

// The old rows are deleted before the appointments are read, so a day without appointments leaves
// the table empty rather than holding the previous list. Rows are gathered in memory first and
// written afterwards in one transaction.
int llenarListadoDia(TDatos& datos, const QString& doctor, const QDate& fecha)
{
    db::Database& local = datos.AuxAgendaListado->database();
    local.execWrite(QStringLiteral("DELETE FROM AuxAgendaListado"), {}, QStringLiteral("AuxAgendaListado"));

    // Keyed by the trimmed hour text, which lets the slot hours find their appointment below and
    // yields the booked hours in ascending text order.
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
        // The outer join keeps an appointment whose patient is gone; the patient's own key is then
        // NULL. Such a row shows the bare code, with phone and company empty.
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
        // An hour missing from the map is a free slot and is still written, as a blank line on the
        // paper.
        const auto cita = citas.find(hora);
        const FilaListado fila = cita == citas.end() ? FilaListado{} : cita->second;
        local.execWrite(
            QStringLiteral("INSERT INTO AuxAgendaListado (PACIENTE, COMPANIA, OBSERVACIONES, HORA, "
                           "TELEFONO) VALUES (?, ?, ?, ?, ?)"),
            {nulo(fila.paciente), nulo(fila.compania), nulo(fila.observaciones), hora, nulo(fila.telefono)},
            QStringLiteral("AuxAgendaListado"));
    }
    transaccion.commit();
    // Counts booked hours, not rows written: a day of 10 slots with 2 of them booked writes 10
    // rows and returns 2. Callers test this number to decide whether to print.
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

// The inner join drops appointments whose patient no longer exists. The result has one entry per
// appointment, so a patient booked twice that day appears twice.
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

namespace {

// The phone is not printed for a user who is not a supervisor when the agenda keeps notes.
bool telefonoOculto()
{
    return activo(ModoNotasAgenda) && UsuarioSupervisor == 0;
}

} // namespace

// Creates the three reports and installs their handlers once; they run at each print. The handlers
// hold report pointers and a reference to `datos`, not `this`, so `datos` must outlive the
// reports.
ImpresosAgenda::ImpresosAgenda(TDatos& datos, QObject* propietario)
    : listaSinEmpresa(new report::Report(propietario)), listaConEmpresa(new report::Report(propietario)),
      ficha(new report::Report(propietario)), m_datos(datos)
{
    // The two list reports behave alike and differ only in component and handler names, so one
    // loop serves both.
    const struct
    {
        report::Report* informe;
        const char* cabecera;
        const char* titulo;
        const char* detalle;
        const char* telefono;
    } listas[] = {
        {listaSinEmpresa, "ppHeaderBand1BeforePrint", "ppLabel1", "ppDetailBand1BeforePrint", "ppDBText6"},
        {listaConEmpresa, "ppHeaderBand2BeforePrint", "ppLabel9", "ppDetailBand2BeforePrint", "ppDBText5"}};
    for (const auto& l : listas) {
        report::Report* informe = l.informe;
        const QString titulo = QLatin1String(l.titulo);
        const QString telefono = QLatin1String(l.telefono);
        // Captured by value, since `listas` and the loop's variables are gone by the time the
        // handler runs.
        informe->setHandler(QLatin1String(l.cabecera), [informe, titulo] {
            informe->component(titulo)->setCaption(QStringLiteral("CONSULTA DEL DIA ") +
                                                   FechaImpresionAgenda);
        });
        informe->setHandler(QLatin1String(l.detalle), [informe, telefono] {
            informe->component(telefono)->setVisible(!telefonoOculto());
        });
    }
    report::Report* const tarjeta = ficha;
    // Reads the current row of Pacientes, so the cursor must already stand on the patient being
    // printed, as imprimirFicha arranges.
    ficha->setHandler(QStringLiteral("ppHeaderBand4BeforePrint"), [tarjeta, &datos] {
        tarjeta->component(QStringLiteral("ppLabel43"))
            ->setCaption(datos.PacientesNOMBRE->AsString() + QLatin1Char(' ') +
                         datos.PacientesAPELLIDOS->AsString());
        // A patient without a company skips the lookup; that case and a lookup that yields NULL
        // both hide the company name.
        const QVariant compania =
            datos.PacientesCOMPANIA->IsNull()
                ? QVariant()
                : datos.Companias->Lookup(QStringLiteral("COMPANIA"), {datos.PacientesCOMPANIA->Value()},
                                          QStringLiteral("NOMBRE"));
        report::Component* nombreCompania = tarjeta->component(QStringLiteral("ppDBText32"));
        nombreCompania->setCaption(compania.toString());
        nombreCompania->setVisible(!compania.isNull());
        tarjeta->component(QStringLiteral("ppDBText27"))->setVisible(!telefonoOculto());
    });
}

void ImpresosAgenda::imprimirListadoDia(const QString& doctor, const QString& formulario, QWidget* padre)
{
    db::Table& empresas = *m_datos.Empresas;
    // When Empresas is closed or empty the flag is not read, and the list with the header is
    // chosen.
    const bool sinEmpresa =
        empresas.Active() && !empresas.IsEmpty() && m_datos.EmpresasCHECK_EMPRESA->AsBoolean();
    report::Report& informe = sinEmpresa ? *listaSinEmpresa : *listaConEmpresa;
    informe.loadTemplate(sinEmpresa ? kPlantillaCitas : kPlantillaCitas2);
    informe.setDocumentName(QStringLiteral("Citas del día ") + FechaImpresionAgenda);
    informe.setParameter(QStringLiteral("DOCTOR"), doctor);
    ReclamoTabla listado(*m_datos.AuxAgendaListado, formulario);
    // llenarListadoDia wrote the rows by SQL, not through this table object, so it is reloaded
    // before the report walks it from the first row.
    listado->Refresh();
    listado->First();
    informe.bindPipeline(QStringLiteral("AuxAgendaListado"), &*listado);
    informe.bindPipeline(QStringLiteral("Empresas"), &empresas);
    // Declared after `listado`, so on leaving, also by an exception, the report lets go of the
    // table before the claim on it ends.
    const auto soltar =
        qScopeGuard([&informe] { informe.bindPipeline(QStringLiteral("AuxAgendaListado"), nullptr); });
    informe.print(padre);
}

bool ImpresosAgenda::imprimirFicha(const QString& paciente, QWidget* padre)
{
    db::Table& pacientes = *m_datos.Pacientes;
    // Taken before the filter and index are changed, so it holds the list's own state; it lives
    // until the function returns, covering both the print and the early return.
    const db::CursorState estado(pacientes, db::CursorState::KeepRow);
    pacientes.setFiltered(false);
    pacientes.setIndexName(QString());
    if (paciente.isEmpty() || !pacientes.FindKey({paciente}))
        return false;
    ficha->loadTemplate(kPlantillaPacientes);
    ficha->setDocumentName(QStringLiteral("Ficha del paciente ") + paciente);
    ficha->bindPipeline(QStringLiteral("Pacientes"), &pacientes);
    ficha->bindPipeline(QStringLiteral("Empresas"), m_datos.Empresas);
    ficha->print(padre);
    return true;
}

void ImpresosAgenda::imprimirDia(const QString& doctor, const QDate& fecha, const QString& formulario,
                                 QWidget* padre)
{
    FechaImpresionAgenda = textoFechaImpresion(fecha);
    if (llenarListadoDia(m_datos, doctor, fecha) == 0) {
        avisarSinCitas();
        return;
    }
    imprimirListadoDia(doctor, formulario, padre);
}

void ImpresosAgenda::imprimirDiaTodos(const QDate& fecha, const QString& formulario, QWidget* padre)
{
    // The names come from a query of their own: the per-user filter of Doctores stays in place.
    FechaImpresionAgenda = textoFechaImpresion(fecha);
    // Each doctor's list is filled and printed before the next one, because every fill empties the
    // same table.
    for (const QString& doctor : todosLosDoctores(m_datos)) {
        if (llenarListadoDia(m_datos, doctor, fecha) > 0)
            imprimirListadoDia(doctor, formulario, padre);
    }
}

void ImpresosAgenda::imprimirFichaCita(const QString& doctor, const QDate& fecha, const QString& hora,
                                       QWidget* padre)
{
    FechaImpresionAgenda = textoFechaImpresion(fecha);
    // The patient code below is read from the AgendaConsulta cursor, so it is only meaningful once
    // buscar has found the appointment.
    if (!Citas(m_datos, UsuarioActual).buscar(fecha, hora, doctor)) {
        avisarSinCitas();
        return;
    }
    imprimirFicha(m_datos.AgendaConsultaCODIGO_PACIENTE->AsString(), padre);
}

void ImpresosAgenda::imprimirFichasDia(const QString& doctor, const QDate& fecha, QWidget* padre)
{
    FechaImpresionAgenda = textoFechaImpresion(fecha);
    // This tests for appointments, not existing patients: if none of the booked patients exists
    // any more, the loop prints no card and no message appears.
    if (!hayCitasDia(m_datos, doctor, fecha.day(), fecha.month(), fecha.year())) {
        avisarSinCitas();
        return;
    }
    for (const QString& paciente : pacientesCitados(m_datos, doctor, fecha))
        imprimirFicha(paciente, padre);
}

void avisarSinCitas()
{
    MensajeInformacion->PonerMensaje(9, FechaImpresionAgenda);
    MensajeInformacion->ShowModal();
}

} // namespace velmora
