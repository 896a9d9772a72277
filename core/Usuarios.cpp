#include "core/Usuarios.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Errors.h"

#include <QSqlQuery>
#include <sodium.h>

namespace velmora {

namespace {

// The login verifies the typed password against every user's hash, so one verification must
// stay cheap: 2 passes over 1 MiB keep fifty users well under a second, while every hash still
// needs its own salted Argon2id run (no table of precomputed passwords helps).
constexpr unsigned long long kPasadasClave = 2;
constexpr size_t kMemoriaClave = 1024 * 1024;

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
    if (guardada.isEmpty() || tecleada.isEmpty())
        return guardada.isEmpty() && tecleada.isEmpty();
    if (!esCifrada(guardada))
        return guardada == tecleada;
    iniciarSodium();
    const QByteArray hash = guardada.toLatin1();
    const QByteArray utf8 = tecleada.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

bool claveSinCifrar(const QString& guardada)
{
    return !guardada.isEmpty() && !esCifrada(guardada);
}

std::optional<QString> usuarioConClave(TDatos& datos, const QString& clave, const QString& excepto)
{
    for (const auto& [usuario, guardada] : clavesUsuarios(datos)) {
        if (usuario != excepto && claveCoincide(guardada, clave))
            return usuario;
    }
    return std::nullopt;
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
