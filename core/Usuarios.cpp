#include "core/Usuarios.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Errors.h"

#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <sodium.h>
#include <thread>
#include <vector>

#include <sched.h>

namespace velmora {

namespace {

// Argon2id at 19 MiB and 2 passes, the common recommendation for password storage: every hash
// needs its own salted run over that much memory, so neither a table of precomputed passwords
// nor a graphics card guessing many passwords at once gets far. The login verifies the typed
// password against every user's hash, so those verifications run on all cores at once.
constexpr unsigned long long kPasadasClave = 2;
constexpr size_t kMemoriaClave = 19 * 1024 * 1024;

void iniciarSodium()
{
    static const bool iniciado = sodium_init() >= 0;
    if (!iniciado)
        throw db::EDatabaseError(QStringLiteral("No se puede iniciar la biblioteca de cifrado de claves."));
}

bool esCifrada(const QString& guardada)
{
    return guardada.startsWith(QLatin1String("$argon2"));
}

// Whether the password whose UTF-8 text is `tecleada` is the stored `guardada` (see claveCoincide).
bool coincide(const QString& guardada, const QByteArray& tecleada)
{
    if (guardada.isEmpty() || tecleada.isEmpty())
        return guardada.isEmpty() && tecleada.isEmpty();
    if (!esCifrada(guardada))
        return guardada.toUtf8() == tecleada;
    const QByteArray hash = guardada.toLatin1();
    return crypto_pwhash_str_verify(hash.constData(), tecleada.constData(), quint64(tecleada.size())) == 0;
}

// The cores this process may run on (a CPU affinity mask counts, not only the machine's cores).
int nucleosDisponibles()
{
    cpu_set_t nucleos;
    if (sched_getaffinity(0, sizeof nucleos, &nucleos) == 0)
        return std::max(1, CPU_COUNT(&nucleos));
    return std::max(1U, std::thread::hardware_concurrency());
}

// The filter of `tabla` put back as it was when the object goes.
class FiltroGuardado
{
public:
    explicit FiltroGuardado(db::Table& tabla)
        : m_tabla(tabla), m_texto(tabla.Filter()), m_activo(tabla.Filtered())
    {
    }
    ~FiltroGuardado()
    {
        try {
            m_tabla.setFiltered(false);
            m_tabla.setFilter(m_texto);
            m_tabla.setFiltered(m_activo);
        } catch (...) {
        }
    }
    FiltroGuardado(const FiltroGuardado&) = delete;
    FiltroGuardado& operator=(const FiltroGuardado&) = delete;

private:
    db::Table& m_tabla;
    QString m_texto;
    bool m_activo;
};

// The users' names and stored passwords, in key order, read without moving the shared cursor.
QList<QPair<QString, QString>> clavesUsuarios(TDatos& datos)
{
    QSqlQuery consulta =
        datos.Database1->exec(QStringLiteral("SELECT DOCTOR, CLAVE FROM Doctores ORDER BY DOCTOR"));
    QList<QPair<QString, QString>> filas;
    while (consulta.next())
        filas.append({consulta.value(0).toString(), consulta.value(1).toString()});
    consulta.finish();
    return filas;
}

// Whether `tabla` holds a row whose USUARIO is `usuario`, looking at every row.
bool tieneFilaUsuario(db::Table& tabla, const QString& usuario)
{
    return !tabla.Lookup(QStringLiteral("USUARIO"), {usuario}, QStringLiteral("USUARIO")).isNull();
}

void anadirFilaUsuario(TDatos& datos, db::Table& tabla, const QString& usuario)
{
    tabla.Append();
    tabla.FieldByName(QStringLiteral("USUARIO"))->setAsString(usuario);
    if (&tabla == datos.SistemaCalendario) {
        datos.SistemaCalendarioPACIENTE_ABREVIADO->setAsBoolean(false);
        datos.SistemaCalendarioAGENDA_AUTOMATICA->setAsBoolean(false);
        datos.SistemaCalendarioCOLOR_CITA->setValue(8);
        datos.SistemaCalendarioCOLOR_DESCANSO->setValue(7);
    }
    tabla.Post();
}

} // namespace

QString cortarClave(const QString& tecleada)
{
    return tecleada.left(kLongitudClave);
}

QString cifrarClave(const QString& clave)
{
    if (clave.isEmpty())
        return {};
    iniciarSodium();
    char hash[crypto_pwhash_STRBYTES];
    const QByteArray utf8 = clave.toUtf8();
    if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()), kPasadasClave, kMemoriaClave) != 0)
        throw db::EDatabaseError(QStringLiteral("No hay memoria suficiente para cifrar la clave."));
    return QString::fromLatin1(hash);
}

bool claveCoincide(const QString& guardada, const QString& tecleada)
{
    iniciarSodium();
    return coincide(guardada, tecleada.toUtf8());
}

bool claveSinCifrar(const QString& guardada)
{
    return !guardada.isEmpty() && !esCifrada(guardada);
}

bool claveARenovar(const QString& guardada)
{
    if (claveSinCifrar(guardada))
        return true;
    if (guardada.isEmpty())
        return false;
    iniciarSodium();
    const QByteArray hash = guardada.toLatin1();
    return crypto_pwhash_str_needs_rehash(hash.constData(), kPasadasClave, kMemoriaClave) != 0;
}

qsizetype primeraClaveCoincidente(const QStringList& guardadas, const QString& tecleada)
{
    iniciarSodium();
    const QByteArray utf8 = tecleada.toUtf8();
    const qsizetype total = guardadas.size();
    // Each worker takes the next index; the lowest matching index found so far bounds the work
    // still worth doing. Indexes are handed out in order, so every index below the answer has
    // been verified when the workers stop: the answer is the one the list order gives.
    std::atomic<qsizetype> siguiente{0};
    std::atomic<qsizetype> primera{total};
    const auto trabajar = [&] {
        for (;;) {
            const qsizetype indice = siguiente.fetch_add(1);
            if (indice >= primera.load())
                return;
            if (coincide(guardadas.at(indice), utf8)) {
                qsizetype anterior = primera.load();
                while (indice < anterior && !primera.compare_exchange_weak(anterior, indice)) {
                }
                return;
            }
        }
    };
    const qsizetype ayudantes = std::min<qsizetype>(nucleosDisponibles(), total) - 1;
    {
        std::vector<std::jthread> hilos;
        for (qsizetype i = 0; i < ayudantes; ++i)
            hilos.emplace_back(trabajar);
        trabajar();
    }
    return primera.load() < total ? primera.load() : -1;
}

std::optional<QString> usuarioConClave(TDatos& datos, const QString& clave, const QString& excepto)
{
    QStringList usuarios;
    QStringList guardadas;
    for (const auto& [usuario, guardada] : clavesUsuarios(datos)) {
        if (usuario != excepto) {
            usuarios.append(usuario);
            guardadas.append(guardada);
        }
    }
    const qsizetype indice = primeraClaveCoincidente(guardadas, clave);
    if (indice < 0)
        return std::nullopt;
    return usuarios.at(indice);
}

std::optional<FalloClaveNueva> comprobarClaveNueva(TDatos& datos, const QString& nueva,
                                                   const QString& repetida,
                                                   const std::optional<QString>& excepto)
{
    if (nueva != repetida)
        return FalloClaveNueva::NoCoinciden;
    if (nueva.isEmpty())
        return FalloClaveNueva::Vacia;
    if (usuarioConClave(datos, nueva, excepto.value_or(QString())))
        return FalloClaveNueva::Usada;
    return std::nullopt;
}

QString literalFiltro(const QString& texto)
{
    QString doblado = texto;
    doblado.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doblado + QLatin1Char('\'');
}

QString filtroDoctor(const QString& usuario)
{
    return QStringLiteral("(DOCTOR=") + literalFiltro(usuario) + QLatin1Char(')');
}

QString filtroUsuario(const QString& usuario)
{
    return QStringLiteral("(USUARIO=") + literalFiltro(usuario) + QLatin1Char(')');
}

QString Saludo(const QTime& hora)
{
    // Compared as "hh:mm" texts, as the clock shows them.
    const QString texto = hora.toString(QStringLiteral("HH:mm"));
    if (texto >= QLatin1String("06:00") && texto < QLatin1String("14:00"))
        return QStringLiteral("Buenos Días");
    if (texto >= QLatin1String("14:00") && texto <= QLatin1String("20:00"))
        return QStringLiteral("Buenas Tardes");
    return QStringLiteral("Buenas Noches");
}

void completarFilasUsuarios(TDatos& datos)
{
    db::Table* tablas[] = {datos.AuxAgendaConsulta, datos.AuxAgendaDoctor, datos.SistemaCalendario};
    FiltroGuardado doctores(*datos.Doctores);
    FiltroGuardado f0(*tablas[0]), f1(*tablas[1]), f2(*tablas[2]);
    datos.Doctores->setFiltered(false);
    for (db::Table* tabla : tablas)
        tabla->setFiltered(false);

    const qint64 usuarios = datos.Doctores->RecordCount();
    bool completas = true;
    for (db::Table* tabla : tablas)
        completas = completas && tabla->RecordCount() == usuarios;
    if (completas)
        return;
    for (const auto& fila : clavesUsuarios(datos)) {
        for (db::Table* tabla : tablas) {
            if (!tieneFilaUsuario(*tabla, fila.first))
                anadirFilaUsuario(datos, *tabla, fila.first);
        }
    }
}

void filtrarTablasUsuario(TDatos& datos, const QString& usuario)
{
    datos.Doctores->setFilter(filtroDoctor(usuario));
    datos.Doctores->setFiltered(true);
    for (db::Table* tabla : {datos.AuxAgendaConsulta, datos.AuxAgendaDoctor, datos.SistemaCalendario}) {
        tabla->setFilter(filtroUsuario(usuario));
        tabla->setFiltered(true);
        if (tabla->Active() && tabla->IsEmpty() && !usuario.isEmpty())
            anadirFilaUsuario(datos, *tabla, usuario);
    }
}

UsuariosSinFiltro::UsuariosSinFiltro(TDatos& datos) : m_datos(datos)
{
    m_filtro = datos.Doctores->Filter();
    m_filtrado = datos.Doctores->Filtered();
    if (m_filtrado)
        datos.Doctores->setFiltered(false);
}

UsuariosSinFiltro::~UsuariosSinFiltro()
{
    if (!m_filtrado)
        return;
    try {
        m_datos.Doctores->setFilter(m_filtro);
        m_datos.Doctores->setFiltered(true);
    } catch (...) {
        // A destructor cannot report; the filter text was valid when it was noted.
    }
}

FormularioClave formularioClaveEdicion()
{
    if (activo(EdicionZEV))
        return FormularioClave::ZEV;
    if (activo(EdicionCutora))
        return FormularioClave::NUB;
    return FormularioClave::Principal;
}

DerechosUsuario derechosActuales(TDatos& datos)
{
    DerechosUsuario derechos;
    derechos.supervisor = datos.DoctoresSUPERVISOR->AsBoolean();
    derechos.consultaDiaria = datos.DoctoresCONSULTA_DIARIA->AsBoolean();
    derechos.diagnosticosTratamientos = datos.DoctoresDIAGNOSTICOS_TRATAMIENTOS->AsBoolean();
    derechos.tarifas = datos.DoctoresTARIFAS->AsBoolean();
    derechos.almacen = datos.DoctoresALMACEN->AsBoolean();
    derechos.presupuestos = datos.DoctoresPRESUPUESTOS->AsBoolean();
    return derechos;
}

} // namespace velmora
