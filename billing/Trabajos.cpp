#include "billing/Trabajos.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReclamoTabla.h"
#include "core/ReglasDatos.h"
#include "platform/db/CursorState.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace velmora::trabajos {

namespace {

const QString kSi = QStringLiteral("SI");
const QString kTotal = QStringLiteral("TOTAL");
const QString kPendiente = QStringLiteral("PENDIENTE");
const QString kCobrado = QStringLiteral("COBRADO");

// A table the calling window holds open is used as it stands; otherwise it is claimed (under
// `nombre`) for the step only.
class TablaDelPaso
{
public:
    TablaDelPaso(db::Table& tabla, const QString& nombre) : m_tabla(tabla)
    {
        if (!tabla.Active())
            m_reclamo.emplace(tabla, nombre);
    }
    db::Table& operator*() const { return m_tabla; }
    db::Table* operator->() const { return &m_tabla; }

private:
    db::Table& m_tabla;
    std::optional<ReclamoTabla> m_reclamo;
};

db::Table& tabla(TDatos& d)
{
    return *d.Trabajos;
}

double importe(const db::Table& t, const QString& campo)
{
    return t.FieldByName(campo)->AsFloat();
}

bool marcado(const db::Table& t, const QString& campo)
{
    return t.FieldByName(campo)->AsString().trimmed() == kSi;
}

bool hayFila(db::Table& t)
{
    return t.Active() && !t.IsEmpty();
}

// A charge shown with 3 decimals at most: anything under half of its last one is nothing.
bool cobradoAlgo(const db::Table& t)
{
    return !esCero(importe(t, kCobrado), 3);
}

// The budget line the work stands for, found by the work's patient, date and identity, with the
// line's record lock (kept to the end of the transaction). False when there is none.
bool editarLineaDelTrabajo(db::Table& trab, db::Table& lineas)
{
    lineas.setIndexName(QStringLiteral("INDICE_CONSULTA"));
    if (!lineas.FindKey({trab.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->Value(),
                         trab.FieldByName(QStringLiteral("FECHA"))->Value(),
                         trab.FieldByName(QStringLiteral("AUX"))->Value()}))
        return false;
    lineas.Edit();
    return true;
}

// The patient of budget `numero` (null when it has none, or is gone).
QVariant pacienteDelPresupuesto(TDatos& d, const QVariant& numero)
{
    db::Database& base = *d.Database1;
    QVariantList valores;
    const QString donde =
        base.indexedEquals(QStringLiteral("NUMERO_PRESUPUESTO"), db::FieldType::String, numero, valores);
    const QVariant paciente = base.scalar(
        QStringLiteral("SELECT CODIGO_PACIENTE FROM PresupuestosCabecera WHERE %1").arg(donde), valores);
    return paciente.isNull() ? QVariant() : QVariant(paciente.toString());
}

struct NombrePaciente
{
    QVariant nombre;
    QVariant apellidos;
};

NombrePaciente nombrePaciente(TDatos& d, const QString& paciente)
{
    NombrePaciente n;
    QSqlQuery q = d.Database1->exec(
        QStringLiteral("SELECT NOMBRE, APELLIDOS FROM Pacientes WHERE CODIGO_PACIENTE = ?"), {paciente});
    if (q.next()) {
        n.nombre = q.value(0);
        n.apellidos = q.value(1);
    }
    q.finish();
    return n;
}

// Appends the payment record of the work Trabajos stands on (the data module's new-row rule
// copies the work's doctor from that cursor), dated today, left in insert for the caller.
void nuevoRegistro(TDatos& d, const NombrePaciente& paciente)
{
    db::Table& trab = tabla(d);
    db::Table& entregas = *d.Entregas;
    entregas.Append();
    entregas.FieldByName(QStringLiteral("CODIGO_PACIENTE"))
        ->setValue(trab.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->Value());
    entregas.FieldByName(QStringLiteral("APELLIDOS"))->setValue(paciente.apellidos);
    entregas.FieldByName(QStringLiteral("NOMBRE"))->setValue(paciente.nombre);
    entregas.FieldByName(QStringLiteral("FECHA_CONSULTA"))
        ->setValue(trab.FieldByName(QStringLiteral("FECHA"))->Value());
    entregas.FieldByName(QStringLiteral("AUX_CONSULTA"))
        ->setValue(trab.FieldByName(QStringLiteral("AUX"))->Value());
    entregas.FieldByName(QStringLiteral("IMPORTE"))->setValue(trab.FieldByName(kTotal)->Value());
    entregas.FieldByName(QStringLiteral("FECHA"))->setAsDate(QDate::currentDate());
}

// A work by its key (patient, date, identity).
using ClaveTrabajo = QVariantList;

// The works the cursor shows, in its order.
std::vector<ClaveTrabajo> filasMostradas(db::Table& t)
{
    std::vector<ClaveTrabajo> filas;
    for (t.First(); !t.Eof(); t.Next())
        filas.push_back({t.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->Value(),
                         t.FieldByName(QStringLiteral("FECHA"))->Value(),
                         t.FieldByName(QStringLiteral("AUX"))->Value()});
    return filas;
}

// Puts the cursor on the work `clave`, found again by its key among the works it shows, in edit
// (read again under its lock). False when it is no longer there (deleted, or no longer shown).
bool editarTrabajo(db::Table& t, const ClaveTrabajo& clave)
{
    const bool hallado = t.IndexName().isEmpty()
                             ? t.FindKey(clave)
                             : t.Locate(QStringLiteral("CODIGO_PACIENTE;FECHA;AUX"), clave);
    if (!hallado)
        return false;
    t.Edit();
    return true;
}

} // namespace

void limitarTrabajos(TDatos& d, const QString& paciente)
{
    db::Table& t = tabla(d);
    if (!t.IndexName().isEmpty())
        t.setIndexName(QString());
    if (t.rangeActive() && t.rangeStart() == QVariantList{paciente} && t.rangeEnd() == QVariantList{paciente})
        return;
    t.SetRange({paciente}, {paciente});
}

bool hayTrabajos(TDatos& d)
{
    return hayFila(tabla(d));
}

bool esCero(double cantidad, int decimales)
{
    return std::fabs(cantidad) < 0.5 / std::pow(10.0, decimales);
}

bool cobrado(TDatos& d)
{
    return hayTrabajos(d) && cobradoAlgo(tabla(d));
}

bool anotado(TDatos& d)
{
    return hayTrabajos(d) && marcado(tabla(d), QStringLiteral("NOTA"));
}

bool sinCargo(TDatos& d)
{
    return hayTrabajos(d) && marcado(tabla(d), QStringLiteral("SIN_CARGO"));
}

namespace {

// A step on the selected work and the budget line it was made from, in one transaction: the work
// is put in edit first (read again under its lock, kept to the commit), then `paso` decides on it
// and writes. A step that refuses leaves everything as it was.
Resultado pasoDelTrabajo(TDatos& d, const std::function<Resultado(db::Table& trab, db::Table& lineas)>& paso)
{
    db::Table& trab = tabla(d);
    if (!hayFila(trab))
        return Resultado::Hecho;
    TablaDelPaso lineas(*d.Presupuestos, QStringLiteral("TrabajosConsulta"));
    db::CursorState estadoLineas(*lineas);
    db::TransactionGuard transaccion(*d.Database1, {&trab, &*lineas});
    trab.Edit();
    const Resultado resultado = paso(trab, *lineas);
    if (resultado != Resultado::Hecho) {
        trab.Cancel();
        return resultado;
    }
    transaccion.commit();
    return resultado;
}

} // namespace

Resultado borrarTrabajo(TDatos& d)
{
    return pasoDelTrabajo(d, [&d](db::Table& trab, db::Table& lineas) {
        if (cobradoAlgo(trab))
            return Resultado::Cobrado;
        if (marcado(trab, QStringLiteral("PRESUPUESTO")) && editarLineaDelTrabajo(trab, lineas)) {
            lineas.FieldByName(QStringLiteral("REALIZADO"))->Clear();
            lineas.FieldByName(QStringLiteral("AUXCONSULTA"))->Clear();
            // Pending again, the line is its budget's patient's, as every pending line is (the
            // budget may have changed patient while the line was done).
            lineas.FieldByName(QStringLiteral("CODIGO_PACIENTE"))
                ->setValue(pacienteDelPresupuesto(
                    d, lineas.FieldByName(QStringLiteral("NUMERO_PRESUPUESTO"))->Value()));
            lineas.Post();
        }
        // The lock stays taken to the end of the transaction.
        trab.Cancel();
        trab.Delete();
        return Resultado::Hecho;
    });
}

Resultado cambiarCargo(TDatos& d)
{
    return pasoDelTrabajo(d, [](db::Table& trab, db::Table& lineas) {
        if (cobradoAlgo(trab))
            return Resultado::Cobrado;
        if (marcado(trab, QStringLiteral("NOTA")))
            return Resultado::Anotado;
        db::Field& libre = *trab.FieldByName(QStringLiteral("SIN_CARGO"));
        db::Field& total = *trab.FieldByName(kTotal);
        db::Field& pendiente = *trab.FieldByName(kPendiente);
        if (libre.AsString().trimmed() == kSi) {
            // The works always round to cents, whatever the three-decimal switch.
            libre.Clear();
            const double bruto = importe(trab, QStringLiteral("PRECIO")) *
                                 double(trab.FieldByName(QStringLiteral("CANTIDAD"))->AsInteger());
            const double cantidad =
                TDatos::Redondear(2, bruto * (1.0 - importe(trab, QStringLiteral("DESCUENTO")) / 100.0));
            total.setAsFloat(cantidad);
            pendiente.setAsFloat(TDatos::Redondear(2, cantidad));
        } else {
            libre.setAsString(kSi);
            total.Clear();
            pendiente.Clear();
        }
        const QVariant libreNuevo = libre.Value();
        const QVariant totalNuevo = total.Value();
        trab.Post();
        if (marcado(trab, QStringLiteral("PRESUPUESTO")) && editarLineaDelTrabajo(trab, lineas)) {
            lineas.FieldByName(QStringLiteral("SIN_CARGO"))->setValue(libreNuevo);
            lineas.FieldByName(kTotal)->setValue(totalNuevo);
            lineas.Post();
        }
        return Resultado::Hecho;
    });
}

int anotarNota(TDatos& d, const QString& paciente, const QDate& fecha)
{
    db::Table& trab = tabla(d);
    TablaDelPaso entregas(*d.Entregas, QStringLiteral("TrabajosConsulta"));
    const NombrePaciente nombre = nombrePaciente(d, paciente);
    db::CursorState estado(trab, db::CursorState::KeepRow);
    if (!trab.IndexName().isEmpty())
        trab.setIndexName(QString());
    trab.SetRange({paciente, fecha}, {paciente, fecha});
    const std::vector<ClaveTrabajo> filas = filasMostradas(trab);
    int anotados = 0;
    db::TransactionGuard transaccion(*d.Database1, {&trab, &*entregas});
    for (const ClaveTrabajo& fila : filas) {
        if (!editarTrabajo(trab, fila))
            continue; // deleted elsewhere meanwhile
        if (marcado(trab, QStringLiteral("NOTA"))) {
            trab.Cancel(); // noted elsewhere meanwhile
            continue;
        }
        nuevoRegistro(d, nombre);
        entregas->FieldByName(kPendiente)->setValue(trab.FieldByName(kTotal)->Value());
        entregas->Post();
        trab.FieldByName(QStringLiteral("NOTA"))->setAsString(kSi);
        trab.Post();
        ++anotados;
    }
    transaccion.commit();
    return anotados;
}

QString textoLinea(const QString& numero, int concepto, const QString& nombre)
{
    return numero + QString(25, QLatin1Char(' ')) + QString::number(concepto) +
           QString(19, QLatin1Char(' ')) + nombre + QString(9, QLatin1Char(' '));
}

std::vector<LineaPendiente> lineasPendientes(TDatos& d, const QString& paciente)
{
    std::vector<LineaPendiente> filas;
    // The patient's lines through the lines' index on the patient, each one's header through the
    // headers' key (both compared as the indexes hold the columns; SQLite searches the key only
    // when the line's number is an expression too, not a bare column); the header decides whose
    // budget it is and whether it was accepted. A one-row subquery, not EXISTS: PostgreSQL would
    // turn EXISTS into a join that scans the headers for the patient, who has no index there. Empty marks are
    // NULL: COALESCE lets them through as "not done". Lines stored without a patient (made before
    // their budget had one, in a store written before lines followed their budget's patient) are
    // the empty code of the same index, and listed when their header is the patient's.
    db::Database& base = *d.Database1;
    const QString pacienteLinea =
        base.sortExpression(QStringLiteral("CODIGO_PACIENTE"), db::FieldType::String);
    const QString numeroCabecera =
        base.sortExpression(QStringLiteral("NUMERO_PRESUPUESTO"), db::FieldType::String);
    QSqlQuery q = base.exec(
        QStringLiteral("SELECT NUMERO_PRESUPUESTO, CODIGO_PRUEBA, NOMBRE_PRUEBA FROM Presupuestos "
                       "WHERE %1 IN (?, '') AND COALESCE(REALIZADO, '') <> 'SI' AND (SELECT ACEPTADO FROM "
                       "PresupuestosCabecera WHERE %2 = COALESCE(Presupuestos.NUMERO_PRESUPUESTO, '') "
                       "AND CODIGO_PACIENTE = ?) = 'SI' ORDER BY NUMERO_PRESUPUESTO, AUX")
            .arg(pacienteLinea, numeroCabecera),
        {paciente, paciente});
    while (q.next()) {
        LineaPendiente linea;
        linea.numero = q.value(0).toString();
        linea.concepto = q.value(1).toInt();
        linea.texto = textoLinea(linea.numero, linea.concepto, q.value(2).toString());
        filas.push_back(std::move(linea));
    }
    q.finish();
    return filas;
}

bool validarLinea(TDatos& d, const QString& paciente, const QString& numero, int concepto)
{
    if (paciente.isEmpty())
        return false;
    const bool aceptado =
        d.Database1
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM PresupuestosCabecera WHERE %1 = ? "
                                    "AND CODIGO_PACIENTE = ? AND ACEPTADO = 'SI'")
                         .arg(d.Database1->sortExpression(QStringLiteral("NUMERO_PRESUPUESTO"),
                                                          db::FieldType::String)),
                     {numero, paciente})
            .toLongLong() > 0;
    if (!aceptado)
        return false;
    db::Table& trab = tabla(d);
    TablaDelPaso lineas(*d.Presupuestos, QStringLiteral("ValidarPresupuesto"));
    db::CursorState estadoLineas(*lineas);
    db::TransactionGuard transaccion(*d.Database1, {&trab, &*lineas});
    lineas->setIndexName(QStringLiteral("INDICE_VALIDAR"));
    lineas->SetRange({numero, concepto}, {numero, concepto});
    lineas->setFilter(QStringLiteral("(REALIZADO<>'SI')"));
    lineas->setFiltered(true);
    bool hallada = false;
    for (lineas->First(); !lineas->Eof(); lineas->Next()) {
        lineas->Edit(); // read again under its lock
        if (!marcado(*lineas, QStringLiteral("REALIZADO"))) {
            hallada = true;
            break;
        }
        lineas->Cancel(); // validated elsewhere meanwhile
    }
    if (!hallada)
        return false;
    trab.Append();
    // The work is the budget's patient's, and so is the line it stays linked to (a line stored
    // before its budget had that patient carries another one, or none).
    trab.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(paciente);
    for (const char* campo :
         {"FECHA", "CODIGO_PRUEBA", "NOMBRE_PRUEBA", "PIEZA", "CANTIDAD", "PRECIO", "DESCUENTO", "TOTAL",
          "USUARIO", "NUMERO_PRESUPUESTO", "OBSERVACIONES", "SIN_CARGO"}) {
        const QString nombre = QString::fromLatin1(campo);
        trab.FieldByName(nombre)->setValue(lineas->FieldByName(nombre)->Value());
    }
    trab.FieldByName(kPendiente)->setValue(lineas->FieldByName(kTotal)->Value());
    trab.FieldByName(QStringLiteral("PRESUPUESTO"))->setAsString(kSi);
    trab.Post();
    lineas->FieldByName(QStringLiteral("CODIGO_PACIENTE"))->setAsString(paciente);
    lineas->FieldByName(QStringLiteral("REALIZADO"))->setAsString(kSi);
    lineas->FieldByName(QStringLiteral("AUXCONSULTA"))
        ->setValue(trab.FieldByName(QStringLiteral("AUX"))->Value());
    lineas->Post();
    transaccion.commit();
    return true;
}

int decimalesCobro()
{
    return activo(TresDecimales) ? 3 : 2;
}

double pendienteTotal(TDatos& d)
{
    db::Table& trab = tabla(d);
    if (!hayFila(trab))
        return 0.0;
    const db::Bookmark actual = trab.GetBookmark();
    double suma = 0.0;
    for (trab.First(); !trab.Eof(); trab.Next())
        suma += importe(trab, kPendiente);
    trab.GotoBookmark(actual);
    return suma;
}

namespace {

QString formatoCobro(int decimales)
{
    return decimales == 3 ? QStringLiteral("###,###,###,##0.000") : QStringLiteral("###,###,###,##0.00");
}

} // namespace

QString textoTotal(double total, int decimales)
{
    return QStringLiteral("Total ") + db::formatFloat(formatoCobro(decimales), total).rightJustified(10);
}

QString textoCambio(double cambio, int decimales)
{
    QString texto = db::formatFloat(formatoCobro(decimales), cambio);
    // A negative zero ("-0", "-0.00", ...) is shown as "0".
    if (texto.startsWith(QLatin1Char('-')) &&
        std::all_of(texto.cbegin() + 1, texto.cend(), [](QChar c) { return c == u'0' || c == u'.'; }))
        texto = QStringLiteral("0");
    return QStringLiteral("Cambio ") + texto.rightJustified(9);
}

void cobrar(TDatos& d, double cantidad, int decimales)
{
    db::Table& trab = tabla(d);
    if (!hayFila(trab))
        return;
    TablaDelPaso entregas(*d.Entregas, QStringLiteral("CobroEfectivo"));
    db::CursorState estadoEntregas(*entregas);
    db::CursorState estadoTrabajos(trab, db::CursorState::KeepRow);
    const NombrePaciente nombre =
        nombrePaciente(d, trab.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->AsString());
    std::vector<ClaveTrabajo> filas = filasMostradas(trab);
    double a = TDatos::Redondear(decimales, cantidad);
    const bool pago = a > 0;
    if (!pago)
        std::reverse(filas.begin(), filas.end());
    auto nada = [decimales](double x) { return esCero(x, decimales); };

    entregas->setIndexName(QStringLiteral("INDICE_CONSULTA"));
    db::TransactionGuard transaccion(*d.Database1, {&trab, &*entregas});
    for (const ClaveTrabajo& fila : filas) {
        // Its amounts read again under its lock; one deleted meanwhile is not a work to pay.
        if (!editarTrabajo(trab, fila))
            continue;
        if (marcado(trab, QStringLiteral("SIN_CARGO"))) {
            trab.Cancel(); // made free elsewhere meanwhile: not a work to pay
            continue;
        }
        trab.FieldByName(QStringLiteral("NOTA"))->setAsString(kSi);
        const double pendiente = importe(trab, kPendiente);
        const double pagado = importe(trab, kCobrado);
        bool tocado = false;
        bool seguir = true;
        QVariant pendienteRegistro;
        if (pago && !nada(pendiente)) {
            tocado = true;
            if (!nada(pendiente - a) && pendiente > a) {
                trab.FieldByName(kPendiente)->setAsFloat(pendiente - a);
                trab.FieldByName(kCobrado)->setAsFloat(pagado + a);
                pendienteRegistro = pendiente - a;
                seguir = false;
            } else {
                a -= pendiente;
                trab.FieldByName(kPendiente)->setAsFloat(0.0);
                trab.FieldByName(kCobrado)->setValue(trab.FieldByName(kTotal)->Value());
            }
        } else if (!pago && !nada(pagado)) {
            tocado = true;
            const double devuelto = std::fabs(a);
            if (devuelto > pagado || nada(devuelto - pagado)) {
                a += pagado;
                trab.FieldByName(kCobrado)->setAsFloat(0.0);
                trab.FieldByName(kPendiente)->setValue(trab.FieldByName(kTotal)->Value());
                pendienteRegistro = trab.FieldByName(kTotal)->Value();
            } else {
                trab.FieldByName(kCobrado)->setAsFloat(pagado - devuelto);
                trab.FieldByName(kPendiente)->setAsFloat(pendiente + devuelto);
                pendienteRegistro = pendiente + devuelto;
                seguir = false;
            }
        }
        if (nada(a))
            a = 0.0;
        trab.Post();
        if (tocado) {
            if (entregas->FindKey({trab.FieldByName(QStringLiteral("CODIGO_PACIENTE"))->Value(),
                                   trab.FieldByName(QStringLiteral("FECHA"))->Value(),
                                   trab.FieldByName(QStringLiteral("AUX"))->Value()})) {
                entregas->Edit();
                entregas->FieldByName(QStringLiteral("FECHA"))->setAsDate(QDate::currentDate());
            } else {
                nuevoRegistro(d, nombre);
            }
            entregas->FieldByName(kPendiente)->setValue(pendienteRegistro);
            entregas->Post();
        }
        if (!seguir)
            break;
    }
    transaccion.commit();
}

QString plantillaTrabajos(bool sinMembrete)
{
    return sinMembrete ? QStringLiteral("Impreso Trabajos2.rtm") : QStringLiteral("Impreso Trabajos.rtm");
}

QString plantillaNota(bool sinMembrete)
{
    return sinMembrete ? QStringLiteral("Nota Consulta2.rtm") : QStringLiteral("Nota Consulta.rtm");
}

std::unique_ptr<db::Table> prepararImpreso(report::Report& informe, TDatos& d, Impreso impreso,
                                           db::Table& empresas, const QString& paciente)
{
    const bool hayEmpresa = hayFila(empresas);
    const bool sinMembrete = hayEmpresa && empresas.FieldByName(QStringLiteral("CHECK_EMPRESA"))->AsBoolean();
    informe.loadTemplate(impreso == Impreso::Nota ? plantillaNota(sinMembrete)
                                                  : plantillaTrabajos(sinMembrete));
    informe.bindPipeline(QStringLiteral("Trabajos"), &tabla(d));
    informe.bindPipeline(QStringLiteral("Empresas"), &empresas);
    auto ficha = std::make_unique<db::Table>(*d.Database1, d.Pacientes->definition());
    ficha->Open();
    ficha->SetRange({paciente}, {paciente});
    informe.bindPipeline(QStringLiteral("Pacientes"), ficha.get());

    const NombrePaciente nombre = nombrePaciente(d, paciente);
    const QString separacion = impreso == Impreso::Nota ? QStringLiteral(" ") : QStringLiteral("  ");
    informe.component(QStringLiteral("ppPaciente"))
        ->setCaption(nombre.nombre.toString() + separacion + nombre.apellidos.toString());
    if (report::Component* provincia = informe.findComponent(QStringLiteral("ppProvincia"))) {
        const QVariant codigo =
            hayEmpresa ? empresas.FieldByName(QStringLiteral("PROVINCIA"))->Value() : QVariant();
        provincia->setCaption(nombreProvincia(d, codigo));
    }
    return ficha;
}

} // namespace velmora::trabajos
