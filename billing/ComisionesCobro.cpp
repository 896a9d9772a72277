#include "billing/ComisionesCobro.h"

#include "billing/Cobro.h"
#include "billing/ConSeleccionarComisionistas.h"
#include "core/ConMain.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/Usuarios.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogRunner.h"

#include <QSet>
#include <optional>

namespace velmora {

int EsperaTotalDoctor = db::RecordLockGuard::kEspera;

namespace {

const QString kDoctor = QStringLiteral("DOCTOR");
const QString kComision = QStringLiteral("COMISION");

// Gives up a pending edit of `tabla` after a failed write, so that the cursor can move again.
void cancelarEdicion(db::Table& tabla) noexcept
{
    try {
        if (editando(tabla))
            tabla.Cancel();
    } catch (...) {
    }
}

// The amount a COMISION field holds; empty counts as 0.
double importe(const db::Field& campo)
{
    return campo.IsNull() ? 0.0 : campo.AsFloat();
}

// A cursor of our own over the rows of a program table: the routines search and range it freely
// without moving the cursor the windows show.
class Cursor
{
public:
    explicit Cursor(const db::Table& compartida) : m_tabla(compartida.database(), compartida.definition())
    {
        m_tabla.Open();
    }
    ~Cursor() { cancelarEdicion(m_tabla); }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    db::Table& operator*() { return m_tabla; }
    db::Table* operator->() { return &m_tabla; }
    db::Field& campo(const QString& nombre) const { return *m_tabla.FieldByName(nombre); }

private:
    db::Table m_tabla;
};

// The percentages of ComisionesDoctores, looked up by (company, concept, doctor).
class Porcentajes
{
public:
    explicit Porcentajes(TDatos& datos) : m_cursor(*datos.ComisionesDoctores) {}

    std::optional<double> de(qint64 compania, qint64 concepto, const QString& doctor)
    {
        if (!m_cursor->FindKey({compania, concepto, doctor}))
            return std::nullopt;
        return importe(m_cursor.campo(kComision));
    }

private:
    Cursor m_cursor;
};

// The whole users table for one routine, with the running totals it moves. Afterwards the login
// filter is back and the Doctores cursor stands on the row it stood on before (for a logged-in
// session, the user's own row, which the rest of the program reads).
class TotalesDoctores
{
public:
    explicit TotalesDoctores(TDatos& datos) : m_datos(datos)
    {
        db::Table& doctores = *datos.Doctores;
        if (!doctores.Active()) {
            doctores.Open();
            m_abiertaAqui = true;
        } else if (!doctores.IsEmpty()) {
            m_fila = datos.DoctoresDOCTOR->AsString();
        }
        m_sinFiltro.emplace(datos);
    }

    ~TotalesDoctores()
    {
        db::Table& doctores = *m_datos.Doctores;
        // A failed post leaves the row in edit, and the filter can only be put back in browse.
        cancelarEdicion(doctores);
        m_sinFiltro.reset();
        try {
            if (m_abiertaAqui)
                doctores.Close();
            else if (!m_fila.isEmpty() && !doctores.IsEmpty() && m_datos.DoctoresDOCTOR->AsString() != m_fila)
                doctores.Locate(kDoctor, {m_fila});
        } catch (...) {
            // A destructor cannot report; the routine's own outcome is the one that counts.
        }
    }

    TotalesDoctores(const TotalesDoctores&) = delete;
    TotalesDoctores& operator=(const TotalesDoctores&) = delete;

    // Whether `doctor` is a user; the users table stands on him when he is.
    bool existe(const QString& doctor)
    {
        return !doctor.isEmpty() && m_datos.Doctores->Locate(kDoctor, {doctor});
    }

    // Adds `cantidad` (negative to take it back) to the total of `doctor`; false when there is no
    // such user.
    bool sumar(const QString& doctor, double cantidad)
    {
        if (!existe(doctor))
            return false;
        db::Table& doctores = *m_datos.Doctores;
        if (cantidad == 0.0)
            return true;
        // Two charges crediting one doctor meet at his row: the second waits its turn in the
        // lock's queue (the first ends its transaction soon) instead of failing at once.
        db::RecordLockGuard turno(doctores.database(), doctores.TableName(), doctores.currentRowId(),
                                  EsperaTotalDoctor);
        doctores.Edit();
        m_datos.DoctoresCOMISION->setAsFloat(importe(*m_datos.DoctoresCOMISION) + cantidad);
        doctores.Post();
        return true;
    }

private:
    TDatos& m_datos;
    std::optional<UsuariosSinFiltro> m_sinFiltro;
    QString m_fila;
    bool m_abiertaAqui = false;
};

// The lines of one consultation, of every doctor's charge, through a cursor of their own.
class LineasConsulta : public Cursor
{
public:
    LineasConsulta(TDatos& datos, const QString& paciente, const QDate& fecha) : Cursor(*datos.CosteConsulta)
    {
        (*this)->setIndexName(QStringLiteral("INDICE_BORRADO"));
        (*this)->SetRange({paciente, fecha}, {paciente, fecha});
    }
};

// The charge window's line as stored, after other cursors changed it.
void releerLineaActual(TDatos& datos)
{
    db::Table& coste = *datos.CosteConsulta;
    if (coste.Active() && !coste.IsEmpty() && !editando(coste))
        coste.Refresh();
}

// Runs `trabajo` in one transaction of the shared store, or inside the one already open; after a
// failure the charge window's line is shown as stored.
template <class Trabajo> void enTransaccion(TDatos& datos, Trabajo&& trabajo)
{
    db::TransactionGuard transaccion(*datos.Database1, {datos.CosteConsulta});
    trabajo();
    transaccion.commit();
}

// Gives back and deletes the ComisionesConsulta rows of the consultation (patient, date), or only
// those of `comisionista` when one is named.
void devolverFilasComisionistas(TDatos& datos, TotalesDoctores& totales, const QString& paciente,
                                const QDate& fecha, const QString& comisionista = {})
{
    Cursor filas(*datos.ComisionesConsulta);
    QVariantList clave{paciente, fecha};
    if (!comisionista.isNull())
        clave.append(comisionista);
    filas->SetRange(clave, clave);
    for (filas->First(); !filas->IsEmpty(); filas->First()) {
        totales.sumar(filas.campo(QStringLiteral("COMISIONISTA")).AsString(),
                      -importe(filas.campo(kComision)));
        filas->Delete();
    }
}

} // namespace

void transaccionComisiones(TDatos& datos, const std::function<void()>& trabajo)
{
    enTransaccion(datos, trabajo);
}

double importeComision(double porcentaje, double precio)
{
    return TDatos::Redondear(NumeroDecimales, porcentaje / 100.0 * precio);
}

std::optional<double> porcentajeComision(TDatos& datos, qint64 compania, qint64 concepto,
                                         const QString& doctor)
{
    return Porcentajes(datos).de(compania, concepto, doctor);
}

void sumarComision(TDatos& datos)
{
    db::Table& coste = *datos.CosteConsulta;
    if (!coste.Active() || coste.IsEmpty())
        return;
    const QString doctor = datos.CosteConsultaDOCTOR->AsString();
    const std::optional<double> porcentaje =
        porcentajeComision(datos, datos.CosteConsultaCOMPANIA->AsInteger(),
                           datos.CosteConsultaCODIGO_PRUEBA->AsInteger(), doctor);
    if (!porcentaje)
        return;
    enTransaccion(datos, [&] {
        TotalesDoctores totales(datos);
        coste.Edit();
        // A commission the line still holds was credited once: only the difference moves.
        const double anterior = importe(*datos.CosteConsultaCOMISION);
        const double comision = importeComision(*porcentaje, datos.CosteConsultaPRECIO->AsFloat());
        datos.CosteConsultaCOMISION->setAsFloat(comision);
        coste.Post();
        totales.sumar(doctor, comision - anterior);
    });
}

void restarComision(TDatos& datos)
{
    db::Table& coste = *datos.CosteConsulta;
    if (!coste.Active() || coste.IsEmpty() || datos.CosteConsultaCOMISION->IsNull())
        return;
    enTransaccion(datos, [&] {
        TotalesDoctores totales(datos);
        // A line whose doctor is no longer a user keeps its commission: no total holds it.
        const QString doctor = datos.CosteConsultaDOCTOR->AsString();
        if (!totales.existe(doctor))
            return;
        coste.Edit();
        if (datos.CosteConsultaCOMISION->IsNull()) { // given back meanwhile
            coste.Cancel();
            return;
        }
        const double comision = importe(*datos.CosteConsultaCOMISION);
        datos.CosteConsultaCOMISION->Clear();
        coste.Post();
        totales.sumar(doctor, -comision);
    });
}

void anularComisionistas(TDatos& datos, const QString& paciente, const QDate& fecha)
{
    enTransaccion(datos, [&] {
        TotalesDoctores totales(datos);
        devolverFilasComisionistas(datos, totales, paciente, fecha);
    });
}

QList<Comisionista> comisionistasPropuestos(TDatos& datos, const QString& paciente, const QDate& fecha)
{
    Cursor filas(*datos.ComisionesConsulta);
    filas->SetRange({paciente, fecha}, {paciente, fecha});
    QSet<QString> conComision;
    for (filas->First(); !filas->IsEmpty() && !filas->Eof(); filas->Next())
        conComision.insert(filas.campo(QStringLiteral("COMISIONISTA")).AsString());

    QList<Comisionista> lista;
    Cursor doctores(*datos.Doctores);
    for (doctores->First(); !doctores->IsEmpty() && !doctores->Eof(); doctores->Next()) {
        const QString doctor = doctores.campo(kDoctor).AsString();
        lista.append({doctor, doctores.campo(QStringLiteral("APLICAR_COMISION")).AsBoolean() ||
                                  conComision.contains(doctor)});
    }
    return lista;
}

void quitarComisiones(TDatos& datos, const QString& paciente, const QDate& fecha)
{
    enTransaccion(datos, [&] {
        TotalesDoctores totales(datos);
        Cursor filas(*datos.ComisionesConsulta);
        filas->SetRange({paciente, fecha}, {paciente, fecha});
        db::Field& comision = filas.campo(kComision);
        for (filas->First(); !filas->IsEmpty() && !filas->Eof(); filas->Next()) {
            if (comision.IsNull())
                continue;
            totales.sumar(filas.campo(QStringLiteral("COMISIONISTA")).AsString(), -importe(comision));
            filas->Edit();
            comision.Clear();
            filas->Post();
        }
        LineasConsulta lineas(datos, paciente, fecha);
        db::Field& comisionLinea = lineas.campo(kComision);
        for (lineas->First(); !lineas->IsEmpty() && !lineas->Eof(); lineas->Next()) {
            if (comisionLinea.IsNull())
                continue;
            lineas->Edit();
            comisionLinea.Clear();
            lineas->Post();
        }
    });
    releerLineaActual(datos);
}

void repartirComisiones(TDatos& datos, const QString& paciente, const QDate& fecha,
                        const QList<Comisionista>& lista)
{
    enTransaccion(datos, [&] {
        TotalesDoctores totales(datos);
        Porcentajes porcentajes(datos);
        Cursor filas(*datos.ComisionesConsulta);
        db::Field& comisionFila = filas.campo(kComision);
        LineasConsulta lineas(datos, paciente, fecha);
        db::Field& comisionLinea = lineas.campo(kComision);
        for (const Comisionista& entrada : lista) {
            if (!entrada.elegido) {
                devolverFilasComisionistas(datos, totales, paciente, fecha, entrada.doctor);
                continue;
            }
            for (lineas->First(); !lineas->IsEmpty() && !lineas->Eof(); lineas->Next()) {
                // Only money charged earns: the lines of every charge of the consultation that
                // has its invoice number, so one charge printed again keeps the others' shares.
                if (lineas.campo(QStringLiteral("NUMERO_FACTURA")).IsNull())
                    continue;
                const qint64 concepto = lineas.campo(QStringLiteral("CODIGO_PRUEBA")).AsInteger();
                const std::optional<double> porcentaje = porcentajes.de(
                    lineas.campo(QStringLiteral("COMPANIA")).AsInteger(), concepto, entrada.doctor);
                if (!porcentaje)
                    continue;
                const double parte =
                    importeComision(*porcentaje, lineas.campo(QStringLiteral("PRECIO")).AsFloat());
                lineas->Edit();
                comisionLinea.setAsFloat(importe(comisionLinea) + parte);
                lineas->Post();

                if (filas->FindKey({paciente, fecha, entrada.doctor, concepto})) {
                    filas->Edit();
                    comisionFila.setAsFloat(importe(comisionFila) + parte);
                } else {
                    filas->Append();
                    filas.campo(QStringLiteral("CODIGO_PACIENTE")).setAsString(paciente);
                    filas.campo(QStringLiteral("FECHA")).setAsDate(fecha);
                    filas.campo(QStringLiteral("COMISIONISTA")).setAsString(entrada.doctor);
                    filas.campo(QStringLiteral("CODIGO_PRUEBA")).setAsInteger(concepto);
                    comisionFila.setAsFloat(parte);
                }
                filas->Post();
                totales.sumar(entrada.doctor, parte);
            }
        }
    });
    releerLineaActual(datos);
}

bool consultaCobrada(TDatos& datos, const QString& paciente, const QDate& fecha)
{
    return !facturaGuardada(datos, paciente, fecha).isNull();
}

void seleccionarComisionistas(QWidget* parent)
{
    TSeleccionarComisionistas ventana(parent);
    ui::DialogRunner::exec(ventana);
}

void registrarVentanasComisionesCobro()
{
    registrarVentana(QStringLiteral("TSeleccionarComisionistas"),
                     [](QWidget* parent) { return new TSeleccionarComisionistas(parent); });
}

} // namespace velmora
