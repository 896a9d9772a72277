#include "core/ReglasDatos.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <optional>

namespace velmora {

namespace {

// Shows the information dialog once it has been filled (message numbers stay literal at each
// call, where the check of the message table finds them).
void mostrarMensaje()
{
    MensajeInformacion->ShowModal();
}

bool esClaveDuplicada(const db::EDatabaseError& error)
{
    const auto* engine = dynamic_cast<const db::EDBEngineError*>(&error);
    return engine && engine->code() == db::EDBEngineError::Code::KeyViolation;
}

// A duplicate key on a new row shows its message and drops the row; the stored row is never
// touched. Other refusals (a lost connection, a locked row) reach the window as they are.
void rechazarDuplicado(db::Table& tabla, const QString& campoCodigo,
                       void (*ponerMensaje)(const QString& codigo))
{
    tabla.OnPostError = [campoCodigo, ponerMensaje](db::Table& t, const db::EDatabaseError& error,
                                                    db::DataAction& accion) {
        if (!esClaveDuplicada(error))
            return;
        ponerMensaje(t.FieldByName(campoCodigo)->AsString());
        mostrarMensaje();
        t.Cancel();
        accion = db::DataAction::Abort;
    };
}

// A duplicate key leaves the row in edit or insert state, with no message: the window sees the
// post fail and deals with it.
void abandonarEnSilencio(db::Table& tabla)
{
    tabla.OnPostError = [](db::Table&, const db::EDatabaseError& error, db::DataAction& accion) {
        if (esClaveDuplicada(error))
            accion = db::DataAction::Abort;
    };
}

void ponerProvincia(db::Table& registro, const QString& codigoPostal)
{
    if (!Datos->Provincias->Active())
        return;
    const QVariant provincia = Datos->Provincias->Lookup(QStringLiteral("CODIGO"), {codigoPostal.left(2)},
                                                         QStringLiteral("PROVINCIA"));
    if (!provincia.isNull())
        registro.FieldByName(QStringLiteral("PROVINCIA"))->setValue(provincia);
}

// Typing a postal code fills the town and the province; typing a town fills the postal code
// and the province. What was typed is stored as typed.
void buscarPueblos(db::Table& tabla)
{
    tabla.FieldByName(QStringLiteral("CODIGO_POSTAL"))->OnSetText = [&tabla](db::Field& campo,
                                                                             const QString& texto) {
        if (Datos->Pueblos->Active()) {
            const QVariant poblacion =
                Datos->Pueblos->Lookup(QStringLiteral("CODIGO_POSTAL"), {texto}, QStringLiteral("POBLACION"));
            if (!poblacion.isNull()) {
                tabla.FieldByName(QStringLiteral("POBLACION"))->setValue(poblacion);
                ponerProvincia(tabla, texto);
            }
        }
        campo.setAsString(texto);
    };
    tabla.FieldByName(QStringLiteral("POBLACION"))->OnSetText = [&tabla](db::Field& campo,
                                                                         const QString& texto) {
        if (Datos->Pueblos->Active()) {
            const QVariant codigo = Datos->Pueblos->Lookup(
                QStringLiteral("POBLACION"), {texto.trimmed().toUpper()}, QStringLiteral("CODIGO_POSTAL"));
            if (!codigo.isNull()) {
                tabla.FieldByName(QStringLiteral("CODIGO_POSTAL"))->setValue(codigo);
                ponerProvincia(tabla, codigo.toString());
            }
        }
        campo.setAsString(texto);
    };
}

// The 36 hearing levels: empty is null; a number outside -10..120 shows message 92 and stores 0.
void comprobarAudiometria(db::Table& audiometrias)
{
    const char* frecuencias[] = {"125", "250", "500", "1000", "2000", "3000", "4000", "6000", "8000"};
    const char* curvas[] = {"AD", "AI", "OD", "OI"};
    for (const char* f : frecuencias) {
        for (const char* c : curvas) {
            db::Field* campo = audiometrias.FindField(QString::fromLatin1(f) + QString::fromLatin1(c));
            if (!campo)
                continue;
            campo->OnSetText = [](db::Field& field, const QString& texto) {
                if (texto.trimmed().isEmpty()) {
                    field.Clear();
                    return;
                }
                const double valor = db::valueFromText(db::FieldType::Float, texto).toDouble();
                if (valor < -10 || valor > 120) {
                    MensajeInformacion->PonerMensaje(92);
                    mostrarMensaje();
                    field.setAsInteger(0);
                    return;
                }
                field.setAsInteger(qRound64(valor));
            };
        }
    }
}

void valoresIniciales(TDatos& d)
{
    d.Pacientes->OnNewRecord = [](db::Table& t) {
        t.FieldByName(QStringLiteral("FECHA_ALTA"))->setAsDate(QDate::currentDate());
        t.FieldByName(QStringLiteral("TODOS"))->setAsBoolean(true);
        t.FieldByName(QStringLiteral("FILTRO_TODOS"))->setAsString(QStringLiteral("SI"));
    };
    d.Materiales->OnNewRecord = [](db::Table& t) {
        if (!activo(ModoDental))
            t.FieldByName(QStringLiteral("FUNGIBLE"))->setAsString(QStringLiteral("SI"));
    };
    d.EntradaProtesisLineas->OnNewRecord = [&d](db::Table& t) {
        t.FieldByName(QStringLiteral("FECHA_ENTRADA"))
            ->setValue(d.EntradaProtesis->FieldByName(QStringLiteral("FECHA_ENTRADA"))->Value());
    };
    d.Presupuestos->OnNewRecord = [&d](db::Table& t) {
        db::Table& cabecera = *d.PresupuestosCabecera;
        t.FieldByName(QStringLiteral("NUMERO_PRESUPUESTO"))
            ->setValue(cabecera.FieldByName(QStringLiteral("NUMERO_PRESUPUESTO"))->Value());
        t.FieldByName(QStringLiteral("FECHA"))
            ->setValue(cabecera.FieldByName(QStringLiteral("FECHA_PRESUPUESTO"))->Value());
        t.FieldByName(QStringLiteral("CODIGO_PACIENTE"))
            ->setValue(cabecera.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->Value());
    };
    d.Entregas->OnNewRecord = [&d](db::Table& t) {
        t.FieldByName(QStringLiteral("USUARIO"))
            ->setValue(d.Trabajos->FieldByName(QStringLiteral("USUARIO"))->Value());
    };
    d.Litotricia->OnNewRecord = [&d](db::Table& t) {
        t.FieldByName(QStringLiteral("IMAGEN"))
            ->setValue(d.Imagenes->FieldByName(QStringLiteral("IMAGEN"))->Value());
    };
    d.Seguimiento->OnNewRecord = [&d](db::Table& t) {
        t.FieldByName(QStringLiteral("CODIGO_SEGUIMIENTO"))
            ->setValue(d.Litotricia->FieldByName(QStringLiteral("NUMERO_LITOTRICIA"))->Value());
        t.FieldByName(QStringLiteral("DOCTOR"))
            ->setValue(d.AuxAgendaConsulta->FieldByName(QStringLiteral("USUARIO"))->Value());
    };
}

// A budget's lines are its patient's: once a header is stored, its lines not yet done that carry
// another patient (or none: lines made before the patient was chosen) take the header's, each
// read again under its record lock, in the header's own transaction. A done line keeps the patient
// of the work it became, by which that work finds it.
void lineasDelPacienteDelPresupuesto(TDatos& d)
{
    d.PresupuestosCabecera->OnRowWritten = [&d](db::Table& cabecera, db::RowWrite escrita) {
        if (escrita == db::RowWrite::Deleted)
            return;
        const QVariant numero = cabecera.FieldByName(QStringLiteral("NUMERO_PRESUPUESTO"))->Value();
        const QVariant paciente = cabecera.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->Value();
        db::Database& base = cabecera.database();
        QVariantList valores;
        const QString delPresupuesto =
            base.indexedEquals(QStringLiteral("NUMERO_PRESUPUESTO"), db::FieldType::String, numero, valores);
        QString otroPaciente = QStringLiteral("CODIGO_PACIENTE IS NOT NULL");
        if (!paciente.isNull()) {
            otroPaciente = QStringLiteral("(CODIGO_PACIENTE IS NULL OR CODIGO_PACIENTE <> ?)");
            valores << paciente;
        }
        const bool hayQueSeguir =
            base.scalar(QStringLiteral("SELECT COUNT(*) FROM Presupuestos WHERE %1 AND %2 AND "
                                       "COALESCE(REALIZADO, '') <> 'SI'")
                            .arg(delPresupuesto, otroPaciente),
                        valores)
                .toLongLong() > 0;
        if (!hayQueSeguir)
            return;
        // A cursor of its own: the shared lines cursor stays as the budget windows left it.
        db::Table lineas(base, d.Presupuestos->definition());
        lineas.Open();
        lineas.SetRange({numero}, {numero});
        const auto esSi = [&lineas] {
            return lineas.FieldByName(QStringLiteral("REALIZADO"))->AsString().trimmed() ==
                   QLatin1String("SI");
        };
        db::Field& suyo = *lineas.FieldByName(QStringLiteral("CODIGO_PACIENTE"));
        const auto delPaciente = [&] {
            return suyo.IsNull() ? paciente.isNull()
                                 : !paciente.isNull() && suyo.AsString() == paciente.toString();
        };
        for (lineas.First(); !lineas.Eof(); lineas.Next()) {
            if (esSi() || delPaciente())
                continue;
            lineas.Edit();
            if (esSi() || delPaciente()) {
                lineas.Cancel();
                continue;
            }
            suyo.setValue(paciente);
            lineas.Post();
        }
    };
}

void camposQueSiguen(TDatos& d)
{
    d.PacientesCC->OnChange = [&d](db::Field& cc) {
        d.PacientesFILTRO_CENTRO->setAsString(cc.AsBoolean() ? QStringLiteral("SI") : QStringLiteral("NO"));
    };
    d.PacientesCODIGO_PACIENTE->OnChange = [&d](db::Field& codigo) {
        if (!activo(ModoCertificados))
            d.PacientesNUM_HIST_CLINICA->setValue(codigo.Value());
    };
}

// A consultation's own rows (its diagnoses, its treatments, its reports) always carry the key that
// ties them to it: a post without it is refused, whatever window writes the row, for such a row
// would belong to no consultation and no window would ever show it.
void filasConSuConsulta(TDatos& d)
{
    for (db::Field* clave :
         {d.DiagnosticosPacientesNUMERO_TRATAMIENTO, d.TratamientosPacientesNUMERO_TRATAMIENTO,
          d.InformesPacientesCODIGO_PACIENTE, d.InformesPacientesCONSULTA})
        clave->Required = true;
}

} // namespace

void instalarReglasDatos(TDatos& d)
{
    rechazarDuplicado(*d.Pacientes, QStringLiteral("CODIGO_PACIENTE"),
                      [](const QString& codigo) { MensajeInformacion->PonerMensaje(1, codigo); });
    rechazarDuplicado(*d.Proveedores, QStringLiteral("CODIGO_PROVEEDORES"),
                      [](const QString& codigo) { MensajeInformacion->PonerMensaje(135, codigo); });
    for (db::Table* t : {d.AgendaConsulta, d.Companias, d.Pruebas, d.AuxAgendaListado})
        abandonarEnSilencio(*t);
    valoresIniciales(d);
    buscarPueblos(*d.Pacientes);
    buscarPueblos(*d.Proveedores);
    comprobarAudiometria(*d.Audiometrias);
    camposQueSiguen(d);
    lineasDelPacienteDelPresupuesto(d);
    filasConSuConsulta(d);
    instalarHistorialModificaciones(d);
}

qint64 tomarNumero(db::Table& contadores, const QString& campo, int esperaMs)
{
    if (!contadores.Active())
        contadores.Open();
    // The row's lock is taken first, waiting for another workstation's hold; the edit then finds
    // it taken, and its post gives it back (inside a transaction, when that ends).
    std::optional<db::RecordLockGuard> turno;
    if (contadores.State() == db::DataSetState::Browse && contadores.currentRowId() != 0)
        turno.emplace(contadores.database(), contadores.TableName(), contadores.currentRowId(), esperaMs);
    contadores.Edit();
    db::Field* numero = contadores.FieldByName(campo);
    numero->setAsInteger(numero->IsNull() ? 1 : numero->AsInteger() + 1);
    contadores.Post();
    return numero->AsInteger();
}

bool devolverNumero(db::Table& contadores, const QString& campo, qint64 numero)
{
    try {
        contadores.Edit(); // re-reads the counter under its record lock
    } catch (const db::EDBEngineError& error) {
        if (error.code() != db::EDBEngineError::Code::RecordLocked)
            throw;
        return false; // another workstation is taking a number right now: this one stays used
    }
    db::Field* contador = contadores.FieldByName(campo);
    if (contador->IsNull() || contador->AsInteger() != numero) {
        contadores.Cancel();
        return false;
    }
    contador->setAsInteger(numero - 1);
    contadores.Post();
    return true;
}

bool sinDatosEmpresa(TDatos& datos)
{
    db::Table& empresas = *datos.Empresas;
    return empresas.Active() && !empresas.IsEmpty() && datos.EmpresasCHECK_EMPRESA->AsBoolean();
}

QVariantList camposPaciente(TDatos& datos, const QVariant& codigo, const QString& campos)
{
    db::Database& base = *datos.Database1;
    QVariantList valores;
    const QString donde =
        base.indexedEquals(QStringLiteral("CODIGO_PACIENTE"), db::FieldType::String, codigo, valores);
    // A kept statement: the waiting room reads this inside its write, while other workstations wait.
    QVariantList fila;
    base.readCached(QStringLiteral("SELECT %1 FROM Pacientes WHERE %2 LIMIT 1").arg(campos, donde), valores,
                    QStringLiteral("Pacientes"), [&fila](QSqlQuery& q) {
                        for (int i = 0; i < q.record().count(); ++i)
                            fila << q.value(i);
                    });
    return fila;
}

QString numeroComoTexto(qint64 numero, int ancho)
{
    return QString::number(numero).rightJustified(ancho, QLatin1Char('0'));
}

QString nombreProvincia(TDatos& datos, const QVariant& codigo)
{
    if (codigo.isNull())
        return {};
    return datos.Database1
        ->scalar(QStringLiteral("SELECT NOMBRE FROM Provincias WHERE PROVINCIA = ?"), {codigo})
        .toString();
}

} // namespace velmora
