#include "core/ImportacionCutora.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReclamoTabla.h"
#include "platform/db/CursorState.h"
#include "platform/db/Database.h"
#include "platform/db/RowExists.h"
#include "platform/db/Table.h"
#include "platform/odbc/Odbc.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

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

// The imported rows are committed kFilasPorLote at a time: one transaction per row would wait for
// the disk on every row, one for everything would hold the store for the whole import.
class Lotes
{
public:
    explicit Lotes(TDatos& datos) : m_datos(datos) { abrir(); }
    void fila()
    {
        if (++m_filas < kFilasPorLote)
            return;
        m_guarda->commit();
        m_guarda.reset();
        abrir();
    }
    void terminar()
    {
        m_guarda->commit();
        m_guarda.reset();
    }
    // After an error: the rows posted whole so far are kept (a row left half made in a cursor is
    // dropped first). When even that fails, the batch goes back as the guard leaves it.
    void guardarLoHecho() noexcept
    {
        try {
            for (db::Table* tabla : {m_datos.Pacientes, m_datos.Companias, m_datos.Consulta})
                if (tabla->State() == db::DataSetState::Insert || tabla->State() == db::DataSetState::Edit)
                    tabla->Cancel();
            m_guarda->commit();
        } catch (...) {
        }
        m_guarda.reset();
    }

private:
    void abrir()
    {
        m_filas = 0;
        m_guarda.emplace(*m_datos.Database1,
                         std::initializer_list<db::Table*>{m_datos.Pacientes, m_datos.Companias,
                                                           m_datos.Consulta, m_datos.PacientesP});
    }

    TDatos& m_datos;
    int m_filas = 0;
    std::optional<db::TransactionGuard> m_guarda;
};

QString texto(const QVariant& valor)
{
    return valor.isNull() ? QString() : valor.toString();
}

QVariant soloFecha(const QVariant& valor)
{
    return valor.isNull() ? QVariant() : QVariant(valor.toDateTime().date());
}

using Progreso = std::function<void(qint64, qint64)>;

// Reads every row of `tabla` and hands it to `fila`, following the progress.
template <typename Fila>
void leerTabla(odbc::Connection& conexion, const QString& tabla, std::vector<odbc::Column> columnas,
               const Progreso& progreso, Fila&& fila)
{
    const qint64 total = conexion.rowCount(tabla);
    if (progreso)
        progreso(0, total);
    odbc::Cursor filas = conexion.select(tabla, std::move(columnas));
    qint64 leidas = 0;
    while (filas.next()) {
        fila(filas);
        if (progreso)
            progreso(++leidas, total);
    }
    if (progreso)
        progreso(0, total);
}

void traspasarPacientes(TDatos& d, odbc::Connection& conexion, bool mirar, Lotes& lotes,
                        const Progreso& progreso)
{
    using odbc::ColumnType;
    db::Table& pacientes = *d.Pacientes;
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
        progreso, [&](const odbc::Cursor& f) {
            if (f.value(0).isNull())
                return;
            const QString codigo = QString::number(f.value(0).toLongLong());
            if (mirar && db::rowExists(pacientes, QStringLiteral("CODIGO_PACIENTE"), codigo))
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
            lotes.fila();
        });
}

void traspasarCompanias(TDatos& d, odbc::Connection& conexion, bool mirar, Lotes& lotes,
                        const Progreso& progreso)
{
    using odbc::ColumnType;
    db::Table& companias = *d.Companias;
    leerTabla(conexion, QStringLiteral("Compañia"),
              {{QStringLiteral("idCompañia"), ColumnType::Integer},
               {QStringLiteral("nombre"), ColumnType::Text},
               {QStringLiteral("direccion"), ColumnType::Text},
               {QStringLiteral("telefono"), ColumnType::Text},
               {QStringLiteral("fax"), ColumnType::Text},
               {QStringLiteral("email"), ColumnType::Text}},
              progreso, [&](const odbc::Cursor& f) {
                  if (f.value(0).isNull())
                      return;
                  if (mirar && db::rowExists(companias, QStringLiteral("COMPANIA"), f.value(0)))
                      return;
                  companias.Append();
                  d.CompaniasCOMPANIA->setValue(f.value(0));
                  d.CompaniasNOMBRE->setValue(f.value(1));
                  d.CompaniasDIRECCION->setValue(f.value(2));
                  d.CompaniasTELEFONO->setValue(f.value(3));
                  d.CompaniasFAX->setValue(f.value(4));
                  d.CompaniasE_MAIL->setValue(f.value(5));
                  companias.Post();
                  lotes.fila();
              });
}

void traspasarConsultas(TDatos& d, odbc::Connection& conexion, Lotes& lotes, const Progreso& progreso)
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
              progreso, [&](const odbc::Cursor& f) {
                  // A consultation is known by its patient and its date: without them it has no
                  // place.
                  if (f.value(0).isNull() || f.value(1).isNull())
                      return;
                  const QString codigo = QString::number(f.value(0).toLongLong());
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
                  lotes.fila();
              });
}

} // namespace

ConfiguracionCutora& configuracionCutora()
{
    static ConfiguracionCutora configuracion;
    return configuracion;
}

void BuscarFichero(const QString& carpeta, const QString& nombre, bool recursivo, QStringList& lista,
                   const std::function<void()>& paso)
{
    QString ruta = carpeta;
    if (!ruta.endsWith(QLatin1Char('/')))
        ruta += QLatin1Char('/');
    if (carpetaDelSistema(ruta))
        return;
    // Directory order is arbitrary here: the entries go by name, so the walk is the same each time.
    const QFileInfoList entradas = QDir(ruta).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (recursivo) {
        for (const QFileInfo& entrada : entradas) {
            if (paso)
                paso();
            if (entrada.isDir() && !entrada.isSymLink())
                BuscarFichero(ruta + entrada.fileName(), nombre, true, lista, paso);
        }
    }
    for (const QFileInfo& entrada : entradas)
        if (!entrada.isSymLink() && entrada.isFile() &&
            entrada.fileName().compare(nombre, Qt::CaseInsensitive) == 0)
            lista << ruta + entrada.fileName();
}

void registrarOrigenCutora(const QString& fichero)
{
    odbc::registerUserDataSource(QLatin1String(kOrigenCutora), configuracionCutora().controlador, fichero);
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
    // Into an empty table every row goes without looking; otherwise only what is missing.
    const bool mirarPacientes = !datos.Pacientes->IsEmpty();
    const bool mirarCompanias = !datos.Companias->IsEmpty();

    SinCopiaDePacientes sinCopia;
    Lotes lotes(datos);
    try {
        traspasarPacientes(datos, conexion, mirarPacientes, lotes, progreso);
        traspasarCompanias(datos, conexion, mirarCompanias, lotes, progreso);
        traspasarConsultas(datos, conexion, lotes, progreso);
    } catch (...) {
        lotes.guardarLoHecho();
        throw;
    }
    lotes.terminar();
}

} // namespace velmora
