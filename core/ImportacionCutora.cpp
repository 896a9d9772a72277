#include "core/ImportacionCutora.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReclamoTabla.h"
#include "platform/db/CursorState.h"
#include "platform/db/Database.h"
#include "platform/db/RowExists.h"
#include "platform/db/Table.h"
#include "platform/odbc/Odbc.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/Spanish.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

namespace velmora {

namespace {

// The old database's password travels only in the connection string.
const QString kConexionCutora = QStringLiteral("DSN=%1;PWD=cu204").arg(QLatin1String(kOrigenCutora));

// Folders of the running system, not of the disk: endless or harmful to read.
bool carpetaDelSistema(const QString& carpeta)
{
    const QString limpia = QDir::cleanPath(carpeta);
    return limpia == QLatin1String("/proc") || limpia == QLatin1String("/sys") ||
           limpia == QLatin1String("/dev");
}

// New patients are creations: none of their first values makes a history copy, whatever way the
// import ends.
class SinCopiaDePacientes
{
public:
    SinCopiaDePacientes() { SinCopiaPaciente = 1; }
    ~SinCopiaDePacientes() { SinCopiaPaciente = 0; }
    SinCopiaDePacientes(const SinCopiaDePacientes&) = delete;
    SinCopiaDePacientes& operator=(const SinCopiaDePacientes&) = delete;
};

// The target tables, in the order of their counts in Traspasados.
enum Destino { kPacientes, kCompanias, kConsultas };

// The imported rows are committed kFilasPorLote at a time: one transaction per row would wait for
// the disk on every row, one for everything would hold the store for the whole import. It keeps
// count of the rows posted and of those committed, which are what an import that stops has
// brought over.
class Lotes
{
public:
    explicit Lotes(TDatos& datos) : m_datos(datos) { abrir(); }
    void fila(Destino destino)
    {
        ++m_posteadas[destino];
        if (++m_filas < kFilasPorLote)
            return;
        confirmar();
        abrir();
    }
    void terminar() { confirmar(); }
    // After an error: the rows posted whole so far are kept (a row left half made in a cursor is
    // dropped first). When even that fails, the batch goes back as the guard leaves it.
    void guardarLoHecho() noexcept
    {
        try {
            for (db::Table* tabla : {m_datos.Pacientes, m_datos.Companias, m_datos.Consulta})
                if (tabla->State() == db::DataSetState::Insert || tabla->State() == db::DataSetState::Edit)
                    tabla->Cancel();
            if (m_guarda)
                confirmar();
        } catch (...) {
        }
        m_guarda.reset();
    }
    Traspasados confirmadas() const { return {m_confirmadas[0], m_confirmadas[1], m_confirmadas[2]}; }

private:
    void abrir()
    {
        m_filas = 0;
        m_guarda.emplace(*m_datos.Database1,
                         std::initializer_list<db::Table*>{m_datos.Pacientes, m_datos.Companias,
                                                           m_datos.Consulta, m_datos.PacientesP});
    }
    void confirmar()
    {
        m_guarda->commit();
        m_guarda.reset();
        std::copy(std::begin(m_posteadas), std::end(m_posteadas), std::begin(m_confirmadas));
    }

    TDatos& m_datos;
    int m_filas = 0;
    qint64 m_posteadas[3] = {};
    qint64 m_confirmadas[3] = {};
    std::optional<db::TransactionGuard> m_guarda;
};

// Whether a code is in a target table already. Into a table that was empty at the start only this
// import's own rows can hold it, so those are remembered instead of looked for: a statement less
// per row. Either way a code the old data repeat finds its first row.
class CodigosPresentes
{
public:
    CodigosPresentes(db::Table& tabla, const char* campo)
        : m_tabla(tabla), m_campo(QLatin1String(campo)), m_mirar(!tabla.IsEmpty())
    {
    }
    bool contiene(const QVariant& codigo) const
    {
        return m_mirar ? db::rowExists(m_tabla, m_campo, codigo) : m_traidos.contains(codigo.toString());
    }
    void anotar(const QVariant& codigo)
    {
        if (!m_mirar)
            m_traidos.insert(codigo.toString());
    }

private:
    db::Table& m_tabla;
    QString m_campo;
    bool m_mirar;
    QSet<QString> m_traidos;
};

// Where the import goes: the source table, its row (from 1; 0 while the table is being opened)
// and that row's key, for the message of an import that stops.
struct Posicion
{
    QString tabla;
    qint64 fila = 0;
    QString clave;
};

QString texto(const QVariant& valor)
{
    return valor.isNull() ? QString() : valor.toString();
}

QVariant soloFecha(const QVariant& valor)
{
    return valor.isNull() ? QVariant() : QVariant(valor.toDateTime().date());
}

// A patient's code as it is stored: the old number in decimal, cut to the field's size like any
// other value (a negative number of the old random numbering is one character longer).
QString codigoPaciente(const db::Field& campo, const QVariant& id)
{
    return QString::number(id.toLongLong()).left(campo.Size());
}

using Progreso = std::function<void(qint64, qint64)>;

// Reads every row of `tabla` and hands it to `fila`, following the progress and the position.
template <typename Fila>
void leerTabla(odbc::Connection& conexion, const QString& tabla, std::vector<odbc::Column> columnas,
               const Progreso& progreso, Posicion& posicion, Fila&& fila)
{
    posicion = {tabla, 0, {}};
    const QString nombreClave = columnas.front().name;
    const qint64 total = conexion.rowCount(tabla);
    if (progreso)
        progreso(0, total);
    odbc::Cursor filas = conexion.select(tabla, std::move(columnas));
    qint64 leidas = 0;
    for (;;) {
        posicion.fila = leidas + 1;
        posicion.clave.clear();
        if (!filas.next())
            break;
        posicion.clave = nombreClave + QLatin1Char(' ') + texto(filas.value(0));
        fila(filas);
        ++leidas;
        if (progreso)
            progreso(leidas, total);
    }
    if (progreso)
        progreso(0, total);
}

void traspasarPacientes(TDatos& d, odbc::Connection& conexion, Lotes& lotes, const Progreso& progreso,
                        Posicion& posicion)
{
    using odbc::ColumnType;
    db::Table& pacientes = *d.Pacientes;
    CodigosPresentes presentes(pacientes, "CODIGO_PACIENTE");
    leerTabla(
        conexion, QStringLiteral("Paciente"),
        {{QStringLiteral("idPaciente"), ColumnType::Integer},
         {QStringLiteral("historia"), ColumnType::Text},
         {QStringLiteral("nombre"), ColumnType::Text},
         {QStringLiteral("apellidos"), ColumnType::Text},
         {QStringLiteral("fecha de nacimiento"), ColumnType::DateTime},
         {QStringLiteral("sexo"), ColumnType::Boolean},
         {QStringLiteral("domicilio"), ColumnType::Text},
         {QStringLiteral("localidad"), ColumnType::Text},
         {QStringLiteral("cp"), ColumnType::Text},
         {QStringLiteral("telefono1"), ColumnType::Text},
         {QStringLiteral("telefono2"), ColumnType::Text},
         {QStringLiteral("email"), ColumnType::Text},
         {QStringLiteral("idCompañia"), ColumnType::Integer},
         {QStringLiteral("numSS"), ColumnType::Text},
         {QStringLiteral("observaciones"), ColumnType::Text},
         {QStringLiteral("remitidoPor"), ColumnType::Text},
         {QStringLiteral("antecedentes personales"), ColumnType::Text},
         {QStringLiteral("antecedentes familiares"), ColumnType::Text}},
        progreso, posicion, [&](const odbc::Cursor& f) {
            if (f.value(0).isNull())
                return;
            const QString codigo = codigoPaciente(*d.PacientesCODIGO_PACIENTE, f.value(0));
            if (presentes.contiene(codigo))
                return;
            pacientes.Append();
            // The code first: its change rule copies it into the clinical history number,
            // which the old history number then replaces.
            d.PacientesCODIGO_PACIENTE->setAsString(codigo);
            d.PacientesNUM_HIST_CLINICA->setValue(f.value(1));
            d.PacientesNOMBRE->setValue(f.value(2));
            d.PacientesAPELLIDOS->setValue(f.value(3));
            d.PacientesDIRECCION->setValue(f.value(6));
            d.PacientesFECHA_NACIMIENTO->setValue(soloFecha(f.value(4)));
            d.PacientesSEXO->setAsString(f.value(5).toBool() ? QStringLiteral("V") : QStringLiteral("H"));
            d.PacientesPOBLACION->setValue(f.value(7));
            d.PacientesCODIGO_POSTAL->setValue(f.value(8));
            d.PacientesTELEFONO->setValue(f.value(9));
            d.PacientesMOVIL->setValue(f.value(10));
            d.PacientesCOMPANIA->setValue(f.value(12));
            d.PacientesNUMERO_MUTUA->setValue(f.value(13));
            d.PacientesREFERENCIA->setValue(f.value(15));
            d.PacientesE_MAIL->setValue(f.value(11));
            d.PacientesANTECEDENTES->setAsString(
                QStringLiteral("ANTECEDENTES PERSONALES: \r") + texto(f.value(16)) + QStringLiteral("\r\r") +
                QStringLiteral("ANTECEDENTES FAMILIARES: \r") + texto(f.value(17)));
            d.PacientesAGENDA->setAsString(texto(f.value(14)));
            pacientes.Post();
            presentes.anotar(codigo);
            lotes.fila(kPacientes);
        });
}

void traspasarCompanias(TDatos& d, odbc::Connection& conexion, Lotes& lotes, const Progreso& progreso,
                        Posicion& posicion)
{
    using odbc::ColumnType;
    db::Table& companias = *d.Companias;
    CodigosPresentes presentes(companias, "COMPANIA");
    leerTabla(conexion, QStringLiteral("Compañia"),
              {{QStringLiteral("idCompañia"), ColumnType::Integer},
               {QStringLiteral("nombre"), ColumnType::Text},
               {QStringLiteral("direccion"), ColumnType::Text},
               {QStringLiteral("telefono"), ColumnType::Text},
               {QStringLiteral("fax"), ColumnType::Text},
               {QStringLiteral("email"), ColumnType::Text}},
              progreso, posicion, [&](const odbc::Cursor& f) {
                  if (f.value(0).isNull() || presentes.contiene(f.value(0)))
                      return;
                  companias.Append();
                  d.CompaniasCOMPANIA->setValue(f.value(0));
                  d.CompaniasNOMBRE->setValue(f.value(1));
                  d.CompaniasDIRECCION->setValue(f.value(2));
                  d.CompaniasTELEFONO->setValue(f.value(3));
                  d.CompaniasFAX->setValue(f.value(4));
                  d.CompaniasE_MAIL->setValue(f.value(5));
                  companias.Post();
                  presentes.anotar(f.value(0));
                  lotes.fila(kCompanias);
              });
}

void traspasarConsultas(TDatos& d, odbc::Connection& conexion, Lotes& lotes, const Progreso& progreso,
                        Posicion& posicion)
{
    using odbc::ColumnType;
    db::Table& consulta = *d.Consulta;
    leerTabla(conexion, QStringLiteral("Consulta"),
              {{QStringLiteral("idPaciente"), ColumnType::Integer},
               {QStringLiteral("fecha"), ColumnType::DateTime},
               {QStringLiteral("comentarios"), ColumnType::Text},
               {QStringLiteral("tratamiento"), ColumnType::Text},
               {QStringLiteral("analisis"), ColumnType::Text},
               {QStringLiteral("estudio"), ColumnType::Text}},
              progreso, posicion, [&](const odbc::Cursor& f) {
                  // A consultation is known by its patient and its date: without them it has no
                  // place.
                  if (f.value(0).isNull() || f.value(1).isNull())
                      return;
                  const QString codigo = codigoPaciente(*d.ConsultaCODIGO_PACIENTE, f.value(0));
                  const QDate fecha = f.value(1).toDateTime().date();
                  // Always looked for, even in an empty table: the old data may hold two
                  // consultations of a patient on one day, and the first one stays.
                  if (consulta.FindKey({codigo, fecha}))
                      return;
                  consulta.Append();
                  d.ConsultaCODIGO_PACIENTE->setAsString(codigo);
                  d.ConsultaFECHA->setAsDate(fecha);
                  d.ConsultaDIAGNOSTICO->setAsString(QStringLiteral("CONSULTAS ANTERIORES"));
                  d.ConsultaCONSULTA->setAsString(
                      QStringLiteral("COMENTARIOS : \r") + texto(f.value(2)) + QStringLiteral("\r\r") +
                      QStringLiteral("TRATAMIENTO : \r") + texto(f.value(3)) + QStringLiteral("\r\r") +
                      QStringLiteral("ANALISIS : \r") + texto(f.value(4)) + QStringLiteral("\r\r") +
                      QStringLiteral("ESTUDIO : \r") + texto(f.value(5)) + QStringLiteral("\r\r"));
                  consulta.Post();
                  lotes.fila(kConsultas);
              });
}

QString cuenta(qint64 n, const char* uno, const char* varios)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? uno : varios);
}

// Why the import stopped, as the person reads it. A post that a data rule abandoned (after its
// own message, or silently) carries no text of its own.
QString causaDe(const std::exception& error)
{
    if (dynamic_cast<const db::EAbort*>(&error))
        return QStringLiteral("la fila no se ha podido guardar");
    return ui::spanishErrorText(ui::errorMessage(error));
}

QString mensajeDetenido(const QString& tabla, qint64 fila, const QString& clave, const QString& causa,
                        const Traspasados& t)
{
    const QString donde = fila > 0 ? QStringLiteral("en la fila %1 de la tabla \"%2\"").arg(fila).arg(tabla) +
                                         (clave.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(clave))
                                   : QStringLiteral("al leer la tabla \"%1\"").arg(tabla);
    return QStringLiteral("El traspaso de datos de la versión anterior se ha detenido %1.\n%2\n"
                          "Se han traspasado %3, %4 y %5, que se conservan; al repetir el traspaso se "
                          "añade lo que falta.")
        .arg(donde, causa, cuenta(t.pacientes, "paciente", "pacientes"),
             cuenta(t.companias, "compañía", "compañías"), cuenta(t.consultas, "consulta", "consultas"));
}

} // namespace

ConfiguracionCutora& configuracionCutora()
{
    static ConfiguracionCutora configuracion;
    return configuracion;
}

bool BuscarFichero(const QString& carpeta, const QString& nombre, bool recursivo, QStringList& lista,
                   const std::function<bool(const QString&)>& paso)
{
    QString ruta = carpeta;
    if (!ruta.endsWith(QLatin1Char('/')))
        ruta += QLatin1Char('/');
    if (carpetaDelSistema(ruta))
        return true;
    // Directory order is arbitrary here: the entries go by name, so the walk is the same each time.
    const QFileInfoList entradas = QDir(ruta).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (recursivo) {
        for (const QFileInfo& entrada : entradas) {
            if (paso && !paso(ruta))
                return false;
            if (entrada.isDir() && !entrada.isSymLink() &&
                !BuscarFichero(ruta + entrada.fileName(), nombre, true, lista, paso))
                return false;
        }
    }
    for (const QFileInfo& entrada : entradas)
        if (!entrada.isSymLink() && entrada.isFile() &&
            entrada.fileName().compare(nombre, Qt::CaseInsensitive) == 0)
            lista << ruta + entrada.fileName();
    return true;
}

// What the search's thread and its owner share.
struct BusquedaCutora::Estado
{
    QString raiz = configuracionCutora().raiz;
    std::atomic<bool> parar{false};
    std::atomic<bool> terminada{false};
    std::atomic<qint64> entradas{0};
    mutable QMutex mutex;
    QString carpeta; // under mutex
    QString fichero; // under mutex, once terminada
    std::thread hilo;
};

BusquedaCutora::BusquedaCutora() : m_estado(std::make_shared<Estado>())
{
    m_estado->carpeta = m_estado->raiz;
}

BusquedaCutora::~BusquedaCutora()
{
    detener();
    if (m_estado->hilo.joinable())
        m_estado->hilo.join();
}

void BusquedaCutora::iniciar()
{
    if (m_estado->hilo.joinable() || m_estado->terminada)
        return;
    m_estado->hilo = std::thread([estado = m_estado] {
        QStringList encontrados;
        const bool entera = BuscarFichero(estado->raiz, QLatin1String(kFicheroCutora), true, encontrados,
                                          [&](const QString& carpeta) {
                                              if (estado->parar.load())
                                                  return false;
                                              ++estado->entradas;
                                              const QMutexLocker bloqueo(&estado->mutex);
                                              if (estado->carpeta != carpeta)
                                                  estado->carpeta = carpeta;
                                              return true;
                                          });
        {
            const QMutexLocker bloqueo(&estado->mutex);
            if (entera && !estado->parar.load() && !encontrados.isEmpty())
                estado->fichero = encontrados.first();
        }
        estado->terminada = true;
    });
}

void BusquedaCutora::detener()
{
    m_estado->parar = true;
    if (!m_estado->hilo.joinable())
        m_estado->terminada = true;
}

bool BusquedaCutora::terminada() const
{
    return m_estado->terminada.load();
}

bool BusquedaCutora::detenida() const
{
    return m_estado->parar.load();
}

QString BusquedaCutora::fichero() const
{
    const QMutexLocker bloqueo(&m_estado->mutex);
    return m_estado->parar.load() ? QString() : m_estado->fichero;
}

QString BusquedaCutora::carpeta() const
{
    const QMutexLocker bloqueo(&m_estado->mutex);
    return m_estado->carpeta;
}

qint64 BusquedaCutora::entradas() const
{
    return m_estado->entradas.load();
}

void registrarOrigenCutora(const QString& fichero)
{
    odbc::registerUserDataSource(QLatin1String(kOrigenCutora), configuracionCutora().controlador, fichero);
}

ETraspasoDetenido::ETraspasoDetenido(QString tabla, qint64 fila, QString clave, QString causa,
                                     Traspasados traspasados)
    : db::Exception(mensajeDetenido(tabla, fila, clave, causa, traspasados)), m_tabla(std::move(tabla)),
      m_fila(fila), m_causa(std::move(causa)), m_traspasados(traspasados)
{
}

void TraspasarDatos(TDatos& datos, VarianteTraspaso variante,
                    const std::function<void(qint64, qint64)>& progreso)
{
    const QString nombre = variante == VarianteTraspaso::Posterior ? QStringLiteral("FiltrarDatosCutora")
                                                                   : QStringLiteral("AsistenteInicio");
    odbc::Connection conexion(kConexionCutora);
    ReclamoTabla companias(*datos.Companias, nombre);
    ReclamoTabla consulta(*datos.Consulta, nombre);
    ReclamoTabla pacientes(*datos.Pacientes, nombre);
    ReclamoTabla pacientesP(*datos.PacientesP, nombre);
    // Every row counts, on the primary keys; the tables are given back as they were found.
    db::CursorState estados[] = {db::CursorState(*datos.Pacientes), db::CursorState(*datos.Companias),
                                 db::CursorState(*datos.Consulta)};
    for (db::CursorState& estado : estados) {
        db::Table& tabla = estado.table();
        tabla.setFiltered(false);
        tabla.CancelRange();
        tabla.setIndexName(QString());
    }

    SinCopiaDePacientes sinCopia;
    Lotes lotes(datos);
    Posicion posicion;
    try {
        traspasarPacientes(datos, conexion, lotes, progreso, posicion);
        traspasarCompanias(datos, conexion, lotes, progreso, posicion);
        traspasarConsultas(datos, conexion, lotes, progreso, posicion);
    } catch (const std::exception& error) {
        lotes.guardarLoHecho();
        throw ETraspasoDetenido(posicion.tabla, posicion.fila, posicion.clave, causaDe(error),
                                lotes.confirmadas());
    } catch (...) {
        lotes.guardarLoHecho();
        throw;
    }
    lotes.terminar();
}

} // namespace velmora
