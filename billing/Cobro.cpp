#include "billing/Cobro.h"

#include "billing/Caja.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReglasDatos.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"

namespace velmora {

namespace {

QString nombreReclamo(VentanaCobro ventana)
{
    return ventana == VentanaCobro::Agenda ? QStringLiteral("FinConsulta2") : QStringLiteral("FinConsulta");
}

} // namespace

QString conceptoCaja(const QString& codigo, const QString& apellidos, const QString& nombre,
                     const QDate& fecha)
{
    const QString texto = QStringLiteral("Paciente : ") + codigo + QStringLiteral("  ") +
                          apellidos.trimmed() + QStringLiteral(", ") + nombre.trimmed() +
                          QStringLiteral(" (Consulta : ") + fecha.toString(QStringLiteral("dd/MM/yyyy")) +
                          QLatin1Char(')');
    return texto.left(100);
}

CobroConsulta::CobroConsulta(TDatos& datos, VentanaCobro ventana) : m_datos(datos), m_ventana(ventana) {}

QString CobroConsulta::doctorDelCobro(TDatos& datos, VentanaCobro ventana)
{
    if (ventana == VentanaCobro::Agenda)
        return datos.AgendaConsultaDOCTOR->AsString();
    if (datos.AuxAgendaDoctor->Active() && !datos.AuxAgendaDoctor->IsEmpty()) {
        const QString agenda = datos.AuxAgendaDoctorDOCTOR->AsString();
        if (!agenda.isEmpty())
            return agenda;
    }
    if (datos.Doctores->Active() && !datos.Doctores->IsEmpty())
        return datos.DoctoresDOCTOR->AsString();
    return UsuarioActual;
}

void CobroConsulta::situar(const QString& doctor)
{
    m_doctor = doctor;
    db::Table& lineas = *m_datos.CosteConsulta;
    if (!lineas.IndexName().isEmpty())
        lineas.setIndexName(QString());
    const QVariantList clave{doctor, m_datos.ConsultaCODIGO_PACIENTE->AsString(),
                             m_datos.ConsultaFECHA->AsDate()};
    lineas.SetRange(clave, clave);
    lineas.First();
}

void CobroConsulta::liberar()
{
    if (m_datos.CosteConsulta->Active())
        m_datos.CosteConsulta->CancelRange();
}

bool CobroConsulta::hayLineas() const
{
    return !m_datos.CosteConsulta->IsEmpty();
}

bool CobroConsulta::cobrada() const
{
    return hayLineas() && !m_datos.CosteConsultaNUMERO_FACTURA->IsNull();
}

std::optional<double> CobroConsulta::total() const
{
    db::Table& lineas = *m_datos.CosteConsulta;
    if (lineas.IsEmpty())
        return std::nullopt;
    // The lines of one charge are few: adding them through the cursor keeps the sum exactly what
    // the range shows, and the current line is found again afterwards.
    const db::Bookmark actual = lineas.GetBookmark();
    double suma = 0.0;
    for (lineas.First(); !lineas.Eof(); lineas.Next())
        suma += m_datos.CosteConsultaPRECIO->AsFloat();
    lineas.GotoBookmark(actual);
    return suma;
}

QString CobroConsulta::textoTotal() const
{
    const std::optional<double> suma = total();
    if (!suma)
        return {};
    return db::formatFloat(
        activo(TresDecimales) ? QStringLiteral("###,###,##0.000") : QStringLiteral("###,###,##0.00"), *suma);
}

CobroConsulta::Alta CobroConsulta::comprobarAlta() const
{
    db::Table& companias = *m_datos.Companias;
    if (!companias.Active() || companias.IsEmpty())
        return Alta::SinCompanias;
    const QVariant compania = m_datos.CompaniasCOMPANIA->Value();
    if (m_datos.TarifasCompanias->Lookup(QStringLiteral("COMPANIA"), {compania}, QStringLiteral("COMPANIA"))
            .isNull())
        return Alta::SinTarifas;
    return Alta::Posible;
}

bool CobroConsulta::anadirLinea(int codigoPrueba)
{
    db::Table& tarifas = *m_datos.TarifasCompanias;
    if (!tarifas.IndexName().isEmpty())
        tarifas.setIndexName(QString());
    if (!tarifas.FindKey({m_datos.CompaniasCOMPANIA->Value(), codigoPrueba}))
        return false;
    db::Table& lineas = *m_datos.CosteConsulta;
    lineas.Append();
    try {
        m_datos.CosteConsultaDOCTOR->setAsString(m_doctor);
        m_datos.CosteConsultaCODIGO_PACIENTE->setAsString(m_datos.ConsultaCODIGO_PACIENTE->AsString());
        m_datos.CosteConsultaFECHA->setAsDate(m_datos.ConsultaFECHA->AsDate());
        m_datos.CosteConsultaCODIGO_PRUEBA->setValue(m_datos.TarifasCompaniasCODIGO_PRUEBA->Value());
        m_datos.CosteConsultaCOMPANIA->setValue(m_datos.CompaniasCOMPANIA->Value());
        m_datos.CosteConsultaPRECIO->setValue(m_datos.TarifasCompaniasPRECIO->Value());
        m_datos.CosteConsultaDESCRIPCION->setAsString(
            m_datos.TarifasCompaniasNOMBRE_PRUEBA->AsString().left(40));
        lineas.Post();
    } catch (...) {
        if (lineas.State() != db::DataSetState::Browse)
            lineas.Cancel();
        throw;
    }
    return true;
}

ConsultaYaCobrada::ConsultaYaCobrada(const QVariant& numero)
    : db::EDatabaseError(
          QStringLiteral("La consulta ya está cobrada con la factura Nº %1.").arg(textoNumeroRecibo(numero)),
          QStringLiteral("CosteConsulta")),
      m_numero(textoNumeroRecibo(numero))
{
}

std::vector<qint64> CobroConsulta::comprobarLineas()
{
    db::Table& lineas = *m_datos.CosteConsulta;
    std::vector<qint64> filas;
    for (lineas.First(); !lineas.Eof(); lineas.Next()) {
        // The edit reads the line again under its lock, which stays taken until the charge's
        // transaction ends: what is tested here cannot change before the commit.
        lineas.Edit();
        if (!m_datos.CosteConsultaNUMERO_FACTURA->IsNull())
            throw ConsultaYaCobrada(m_datos.CosteConsultaNUMERO_FACTURA->Value());
        filas.push_back(lineas.currentRowId());
        lineas.Cancel();
    }
    return filas;
}

void CobroConsulta::numerar(const std::vector<qint64>& filas, qint64 numero)
{
    if (filas.empty())
        return;
    db::Table& lineas = *m_datos.CosteConsulta;
    db::Database& base = lineas.database();
    const QString tabla = lineas.TableName();
    // The lines are this transaction's since comprobarLineas: one statement numbers them all,
    // which keeps short the time the invoice counter is held.
    QStringList marcas;
    QVariantList valores{numero};
    for (const qint64 fila : filas) {
        marcas << QStringLiteral("?");
        valores << fila;
    }
    base.writeCached(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 IN (%4)")
                         .arg(base.identifier(tabla), base.identifier(QStringLiteral("NUMERO_FACTURA")),
                              QLatin1String(db::kRowIdColumn), marcas.join(QLatin1Char(','))),
                     valores, tabla);
    base.noteLocalChange();
}

void CobroConsulta::anotarEnCaja()
{
    const std::optional<double> suma = total();
    if (!suma)
        return;
    caja::Apunte apunte;
    apunte.fecha = QDate::currentDate();
    apunte.importe = *suma;
    apunte.tipo = caja::TipoApunte::Ingreso;
    apunte.concepto =
        conceptoCaja(m_datos.ConsultaCODIGO_PACIENTE->AsString(), m_datos.PacientesAPELLIDOS->AsString(),
                     m_datos.PacientesNOMBRE->AsString(), m_datos.ConsultaFECHA->AsDate());
    caja::anadirApunte(*m_datos.Cajas, apunte);
}

std::unique_ptr<report::RenderedDocument> CobroConsulta::cobrar(report::Report& recibo)
{
    if (cobrada())
        return recibo.render();

    db::Table& lineas = *m_datos.CosteConsulta;
    db::Table& contadores = *m_datos.Contadores;
    db::Table& cajas = *m_datos.Cajas;
    const QString reclamo = nombreReclamo(m_ventana);
    m_datos.AbrirTabla(&cajas, reclamo);
    const db::Bookmark actual = lineas.GetBookmark();
    try {
        if (contadores.IsEmpty())
            throw db::EDatabaseError(QStringLiteral("Falta la fila de los contadores."),
                                     contadores.TableName());
        contadores.First();
        db::TransactionGuard transaccion(lineas.database(), {&contadores, &cajas, &lineas});
        const std::vector<qint64> filas = comprobarLineas();
        // The cash row does not carry the number: it is written before it. From the number on,
        // every other workstation's charge waits for this one's commit, so only the numbered
        // lines come after it.
        anotarEnCaja();
        numerar(filas, tomarNumero(contadores, QStringLiteral("NUMERO_FACTURA")));
        transaccion.commit();
    } catch (...) {
        m_datos.CerrarTabla(&cajas, reclamo);
        throw;
    }
    contadores.Refresh();
    m_datos.CerrarTabla(&cajas, reclamo);
    // Reads the line again, and drops the cursor's copies of the others, numbered now. The
    // receipt is laid out once the charge is stored: a layout that fails leaves the charge made,
    // and "Cobro" then lays it out again.
    lineas.GotoBookmark(actual);
    return recibo.render();
}

void CobroConsulta::borrarLinea(const std::function<void()>& antes)
{
    db::Table& lineas = *m_datos.CosteConsulta;
    // The line's lock first (another workstation numbering it meets it at once), then the
    // transaction, inside which the lock lasts until the deletion is committed.
    lineas.Edit();
    try {
        db::TransactionGuard transaccion(lineas.database(), {&lineas});
        if (!m_datos.CosteConsultaNUMERO_FACTURA->IsNull())
            throw ConsultaYaCobrada(m_datos.CosteConsultaNUMERO_FACTURA->Value());
        // The lock stays taken to the end of the transaction.
        lineas.Cancel();
        if (antes)
            antes();
        lineas.Delete();
        transaccion.commit();
    } catch (...) {
        if (lineas.State() != db::DataSetState::Browse) // the transaction never began
            lineas.Cancel();
        throw;
    }
}

} // namespace velmora
