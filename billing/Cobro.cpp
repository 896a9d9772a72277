#include "billing/Cobro.h"

#include "billing/Caja.h"
#include "billing/ComisionesCobro.h"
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

// The charge lock of a consultation is a record lock of its own name, apart from the Consulta
// row's: a consultation being edited elsewhere (its notes typed in the daily consultation) does
// not hold up its charge. It is taken before the transaction it guards (a writer that holds the
// store waiting for it could meet one that holds it waiting for the store) and given back when
// that transaction ends.
const QString kBloqueoCobro = QStringLiteral("cobro de consulta");

// The consultation's row in the charge locks: its key (patient, date) folded with 64-bit FNV-1a
// into the 31 bits every engine's lock keeps apart, the same number on every workstation. Two
// consultations that fold alike only wait for each other's short write.
qint64 filaBloqueo(const QString& paciente, const QDate& fecha)
{
    quint64 hash = 14695981039346656037ULL;
    const QByteArray clave = (paciente + QLatin1Char('|') + fecha.toString(Qt::ISODate)).toUtf8();
    for (const char c : clave) {
        hash ^= quint8(c);
        hash *= 1099511628211ULL;
    }
    const qint64 fila = qint64(hash & 0x7fffffffULL);
    return fila == db::RecordLockGuard::kWholeTable ? 1 : fila;
}

} // namespace

QVariant facturaGuardada(TDatos& datos, const QString& paciente, const QDate& fecha,
                         const std::optional<QString>& doctor)
{
    const db::Table& compartida = *datos.CosteConsulta;
    db::Table lineas(compartida.database(), compartida.definition());
    lineas.Open();
    if (doctor) {
        const QVariantList clave{*doctor, paciente, fecha};
        lineas.SetRange(clave, clave);
    } else {
        lineas.setIndexName(QStringLiteral("INDICE_BORRADO"));
        lineas.SetRange({paciente, fecha}, {paciente, fecha});
    }
    const db::Field& numero = *lineas.FieldByName(QStringLiteral("NUMERO_FACTURA"));
    for (lineas.First(); !lineas.Eof(); lineas.Next())
        if (!numero.IsNull())
            return numero.Value();
    return {};
}

QString conceptoCaja(const QString& codigo, const QString& apellidos, const QString& nombre,
                     const QDate& fecha)
{
    const QString texto = QStringLiteral("Paciente : ") + codigo + QStringLiteral("  ") +
                          apellidos.trimmed() + QStringLiteral(", ") + nombre.trimmed() +
                          QStringLiteral(" (Consulta : ") + fecha.toString(QStringLiteral("dd/MM/yyyy")) +
                          QLatin1Char(')');
    return texto.left(100);
}

ClaveLineaCobro ClaveLineaCobro::actual(TDatos& datos)
{
    return {datos.CosteConsultaDOCTOR->AsString(), datos.CosteConsultaCODIGO_PACIENTE->AsString(),
            datos.CosteConsultaFECHA->AsDate(), datos.CosteConsultaCONTADOR->AsInteger()};
}

void escribirEnCobroAbierto(TDatos& datos, const QString& doctor, const QString& paciente, const QDate& fecha,
                            const std::function<void()>& escritura)
{
    db::Table& lineas = *datos.CosteConsulta;
    db::RecordLockGuard bloqueo(lineas.database(), kBloqueoCobro, filaBloqueo(paciente, fecha),
                                db::RecordLockGuard::kEspera);
    // A refusal rolls back and reads the window's lines again, so they show the charge made.
    db::TransactionGuard transaccion(lineas.database(), {&lineas});
    const QVariant numero = facturaGuardada(datos, paciente, fecha, doctor);
    if (!numero.isNull())
        throw ConsultaYaCobrada(numero);
    escritura();
    transaccion.commit();
}

void editarLineaCobro(TDatos& datos, const ClaveLineaCobro& clave)
{
    db::Table& lineas = *datos.CosteConsulta;
    // Found by its key on a cursor of its own: the window's cursor never stands on another line,
    // not even for a moment.
    db::Table buscada(lineas.database(), lineas.definition());
    buscada.Open();
    if (!buscada.FindKey({clave.doctor, clave.paciente, clave.fecha, clave.contador}))
        throw db::EDBEngineError::recordDeleted(lineas.TableName());
    const qint64 fila = buscada.currentRowId();
    if (lineas.currentRowId() != fila)
        lineas.GotoBookmark({fila});
    // The edit reads the line again under its record lock; a line deleted since the search
    // throws the same error.
    lineas.Edit();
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

bool CobroConsulta::anadirLinea(int codigoPrueba, const std::function<void()>& despues)
{
    db::Table& tarifas = *m_datos.TarifasCompanias;
    if (!tarifas.IndexName().isEmpty())
        tarifas.setIndexName(QString());
    if (!tarifas.FindKey({m_datos.CompaniasCOMPANIA->Value(), codigoPrueba}))
        return false;
    escribirEnCobroAbierto(m_datos, m_doctor, m_datos.ConsultaCODIGO_PACIENTE->AsString(),
                           m_datos.ConsultaFECHA->AsDate(), [&] {
                               anotarLinea();
                               if (despues)
                                   despues();
                           });
    return true;
}

void CobroConsulta::anotarLinea()
{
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
}

void CobroConsulta::modificarLinea(TDatos& datos, const ClaveLineaCobro& clave, const QString& descripcion,
                                   double precio, bool comision)
{
    escribirEnCobroAbierto(datos, clave.doctor, clave.paciente, clave.fecha, [&] {
        editarLineaCobro(datos, clave);
        if (comision)
            restarComision(datos);
        db::Table& lineas = *datos.CosteConsulta;
        lineas.Edit();
        datos.CosteConsultaDESCRIPCION->setAsString(descripcion);
        datos.CosteConsultaPRECIO->setAsFloat(precio);
        lineas.Post();
        if (comision)
            sumarComision(datos);
    });
}

void CobroConsulta::recalcularComision(TDatos& datos, const ClaveLineaCobro& clave)
{
    try {
        escribirEnCobroAbierto(datos, clave.doctor, clave.paciente, clave.fecha, [&] {
            editarLineaCobro(datos, clave);
            datos.CosteConsulta->Cancel(); // the lock stays to the end of the transaction
            restarComision(datos);
            sumarComision(datos);
        });
    } catch (const ConsultaYaCobrada&) {
    } catch (const db::EDBEngineError& error) {
        if (!db::isRecordDeleted(error))
            throw;
    }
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
        db::RecordLockGuard bloqueo(
            lineas.database(), kBloqueoCobro,
            filaBloqueo(m_datos.ConsultaCODIGO_PACIENTE->AsString(), m_datos.ConsultaFECHA->AsDate()),
            db::RecordLockGuard::kEspera);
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
    const ClaveLineaCobro clave = ClaveLineaCobro::actual(m_datos);
    escribirEnCobroAbierto(m_datos, clave.doctor, clave.paciente, clave.fecha, [&] {
        editarLineaCobro(m_datos, clave);
        lineas.Cancel(); // the lock stays to the end of the transaction
        if (antes)
            antes();
        lineas.Delete();
    });
}

} // namespace velmora
