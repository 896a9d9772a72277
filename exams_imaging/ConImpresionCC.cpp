/*
 * Fills and prints eleven report documents from the current rows of the centre's tables. imprimir
 * loads the templates of an entry, keeps every caption that holds a {NAME} marker, and then
 * prints; each report's ppComponer handler runs componer, which replaces the markers with the
 * values textos() works out at that moment. Documents are numbered from 1, while the arrays are
 * indexed from 0, so each access subtracts one. The kept captions point to components of the
 * loaded template and are collected again at each load.
 */
#include "exams_imaging/ConImpresionCC.h"

#include "core/Datos.h"
#include "core/FechaEnLetra.h"
#include "core/Programa.h"
#include "exams_imaging/Permisos.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"

#include <QDir>
#include <QRegularExpression>

namespace velmora {

// Set by the factory in registrarImpresionCC and put back to null by the destructor. It does not
// own the module.
TImpresionCC* ImpresionCC = nullptr;

namespace {

const QString kComponer = QStringLiteral("ppComponer");

// The value of `campo` in the current row of `tabla`; empty while it is closed or has no row.
QVariant valor(db::Table& tabla, const char* campo)
{
    // The invalid QVariant returned here converts to an empty string, false or a null date, so the
    // helpers built on this one need no check of their own.
    if (!tabla.Active() || tabla.IsEmpty())
        return {};
    return tabla.FieldByName(QString::fromLatin1(campo))->Value();
}

QString texto(db::Table& tabla, const char* campo)
{
    return valor(tabla, campo).toString();
}

// A null or invalid value reads as false, and palabra then gives its second word.
bool marcado(db::Table& tabla, const char* campo)
{
    return valor(tabla, campo).toBool();
}

QString palabra(bool marcada, const char* si, const char* no)
{
    return QString::fromUtf8(marcada ? si : no);
}

// Whether the current row of `tabla` belongs to the consultation (any row does when no
// consultation is in hand).
bool deLaConsulta(db::Table& tabla, const char* campoFecha, const ConsultaPermiso& consulta)
{
    // Tested before the case of no consultation, so a closed or empty table yields false even
    // then.
    if (!tabla.Active() || tabla.IsEmpty())
        return false;
    if (!consulta.valida())
        return true;
    // Patient and date must both match: a record dated 3 May is refused for the same patient's
    // consultation of 10 May. toDate drops any time of day before comparing.
    return texto(tabla, "CODIGO_PACIENTE") == consulta.paciente &&
           valor(tabla, campoFecha).toDate() == consulta.fecha;
}

// The signing user: the last director in key order, else the last subdirector.
struct Firmante
{
    QString nombre;
    bool director = false;
};

// Each match overwrites the one before, so with directors at keys 2 and 7 the name at 7 is
// returned. The flag decides, not the name, so a director with a blank name still comes before a
// subdirector. With neither, the name is empty and director is false.
Firmante firmante(TDatos& datos)
{
    // A query of its own, so that walking through the users does not move the Doctores table bound
    // to the reports.
    db::Query usuarios(*datos.Database1, QStringLiteral("FirmanteCertificados"));
    usuarios.setSQL(QStringLiteral("SELECT NOMBRE, DIRECTOR, SUBDIRECTOR FROM Doctores ORDER BY DOCTOR"));
    usuarios.Open();
    QString director;
    QString subdirector;
    bool hayDirector = false;
    for (usuarios.First(); !usuarios.Eof(); usuarios.Next()) {
        if (usuarios.FieldByName(QStringLiteral("DIRECTOR"))->AsBoolean()) {
            director = usuarios.FieldByName(QStringLiteral("NOMBRE"))->AsString();
            hayDirector = true;
        }
        if (usuarios.FieldByName(QStringLiteral("SUBDIRECTOR"))->AsBoolean())
            subdirector = usuarios.FieldByName(QStringLiteral("NOMBRE"))->AsString();
    }
    usuarios.Close();
    if (hayDirector)
        return {director, true};
    return {subdirector, false};
}

// The name of the user who filled a questionnaire; empty when there is no such user.
QString nombreDoctor(TDatos& datos, const QString& doctor)
{
    if (doctor.isEmpty())
        return {};
    return datos.Database1->scalar(QStringLiteral("SELECT NOMBRE FROM Doctores WHERE DOCTOR = ?"), {doctor})
        .toString();
}

// The province's name in brackets; empty when the company names no province the table holds.
QString provincia(TDatos& datos)
{
    bool esNumero = false;
    // Text that is empty or not a whole number sets esNumero to false and no query is made; " 28 "
    // is trimmed and looked up as 28.
    const qint64 codigo = texto(*datos.Empresas, "PROVINCIA").trimmed().toLongLong(&esNumero);
    if (!esNumero)
        return {};
    const QString nombre =
        datos.Database1->scalar(QStringLiteral("SELECT NOMBRE FROM Provincias WHERE PROVINCIA = ?"), {codigo})
            .toString();
    // The brackets are added only around a name that was found, so an unknown code does not print
    // "()".
    return nombre.isEmpty() ? QString() : QStringLiteral("(") + nombre + QStringLiteral(")");
}

QString fechaCorta(const QVariant& fecha)
{
    return fechaEnLetra(fecha.toDate(), DiaEnLetra::SinCero);
}

// Document n is at position n - 1, and the order must agree with the numbers documentos() returns:
// PermisoArmas asks for 8 and 11, which are "Permiso Armas.rtm" and the last entry, "Permiso
// Armas2.rtm".
const std::array<const char*, TImpresionCC::kDocumentos> kPlantillas = {
    "Cuestionarios Conductores1.rtm",
    "Cuestionarios Conductores2.rtm",
    "Permiso Conductores.rtm",
    "Permiso Conductores2.rtm",
    "Permiso Conductores Int.rtm",
    "Cuestionarios Armas1.rtm",
    "Cuestionarios Armas2.rtm",
    "Permiso Armas.rtm",
    "Permiso Armas Int.rtm",
    "Seguridad Privada.rtm",
    "Permiso Armas2.rtm",
};

// Capture 1 is the name without its braces. Only capitals, digits and underscores count, so
// "{Hoy}" stays ordinary text. The expression is static and so built once.
const QRegularExpression& marcador()
{
    static const QRegularExpression re(QStringLiteral("\\{([A-Z0-9_]+)\\}"));
    return re;
}

} // namespace

TImpresionCC::TImpresionCC(TDatos& datos, QObject* parent) : QObject(parent), m_datos(datos)
{
    setObjectName(QStringLiteral("ImpresionCC"));
    for (int n = 1; n <= kDocumentos; ++n) {
        auto informe = std::make_unique<report::Report>();
        informe->setObjectName(QStringLiteral("ppReport%1").arg(n));
        // Each report is given all these tables, whichever its template uses. The tables belong to
        // datos, which must outlive this module.
        for (db::Table* t : {datos.Pacientes, datos.Test1, datos.Test2, datos.Test3, datos.Test4, datos.Test5,
                             datos.Test6, datos.Permisos, datos.Permisos2, datos.Empresas, datos.Provincias,
                             datos.Doctores, datos.Consulta})
            informe->bindPipeline(t->TableName(), t);
        // n is captured by value because the handler runs long after the loop has ended.
        informe->setHandler(kComponer, [this, n] { componer(n); });
        m_informes[static_cast<size_t>(n - 1)] = std::move(informe);
    }
}

TImpresionCC::~TImpresionCC()
{
    // The global is cleared only if it still points here, so destroying another instance leaves
    // the registered one reachable.
    if (ImpresionCC == this)
        ImpresionCC = nullptr;
}

report::Report& TImpresionCC::informe(int numero) const
{
    // at() throws std::out_of_range for a number outside 1 to 11: 12 gives index 11, one past the
    // end, and 0 wraps round to a huge index in the cast.
    return *m_informes.at(static_cast<size_t>(numero - 1));
}

QString TImpresionCC::plantilla(int numero)
{
    return QString::fromUtf8(kPlantillas.at(static_cast<size_t>(numero - 1)));
}

std::vector<int> TImpresionCC::documentos(Entrada entrada)
{
    switch (entrada) {
    case Entrada::CuestionariosConductores:
        return {1, 2};
    case Entrada::PermisoConductores:
        return {3, 4};
    case Entrada::PermisoConductoresInterrumpido:
        return {5};
    case Entrada::CuestionariosArmas:
        return {6, 7};
    case Entrada::PermisoArmas:
        return {8, 11};
    case Entrada::PermisoArmasInterrumpido:
        return {9};
    // This case shares the return after the switch, which also serves a value outside the
    // enumeration. Without a default label, a compiler can warn about an entry added later and not
    // handled here. Document 11 is used both here and by PermisoArmas.
    case Entrada::SeguridadPrivada:
        break;
    }
    return {10, 11};
}

QString TImpresionCC::titulo(Entrada entrada)
{
    switch (entrada) {
    case Entrada::CuestionariosConductores:
        return QStringLiteral("Cuestionarios Conductores");
    case Entrada::PermisoConductores:
        return QStringLiteral("Permiso Conductores");
    case Entrada::PermisoConductoresInterrumpido:
        return QStringLiteral("Permiso Conductores Interrumpido");
    case Entrada::CuestionariosArmas:
        return QStringLiteral("Cuestionarios Armas");
    case Entrada::PermisoArmas:
        return QStringLiteral("Permiso Armas");
    case Entrada::PermisoArmasInterrumpido:
        return QStringLiteral("Permiso Armas Interrumpido");
    case Entrada::SeguridadPrivada:
        break;
    }
    return QStringLiteral("Seguridad Privada");
}

void TImpresionCC::imprimir(Entrada entrada, QWidget* parent)
{
    const std::vector<int> numeros = documentos(entrada);
    for (int n : numeros) {
        report::Report& r = informe(n);
        r.setTemplateFileName(QDir(report::Report::templateFolder()).filePath(plantilla(n)));
        r.loadTemplate();
        r.setDocumentName(titulo(entrada));
        // The captions with names in braces, as the template gives them, for every print to fill.
        auto& modelos = m_modelos[static_cast<size_t>(n - 1)];
        // The stored pointers belong to an earlier load of the template, so they are dropped
        // before the new ones are collected.
        modelos.clear();
        // Captions without a marker are not stored, and componer leaves them as the template has
        // them.
        for (report::Component* c : r.reportTemplate()->components())
            if (c->caption.contains(marcador()))
                modelos.emplace_back(c, c->caption);
    }
    for (int n : numeros)
        informe(n).print(parent);
}

// Starts from the stored caption and not from the component's present one, whose markers the
// previous print has already replaced. That is what lets the same loaded template be printed again
// with fresh values.
void TImpresionCC::componer(int numero)
{
    const QHash<QString, QString> valores = textos();
    for (auto& [componente, modelo] : m_modelos[static_cast<size_t>(numero - 1)]) {
        QString compuesto;
        qsizetype desde = 0;
        // Copies the text between markers and puts a value in place of each. For "Nº
        // {INSCRIPCION}." with the value 45, it copies the 3 characters before the brace, adds 45,
        // moves desde to 16, and the tail after the loop adds the full stop. Inserted values are
        // not searched again, so braces in the data print as they are.
        for (const QRegularExpressionMatch& m : marcador().globalMatch(modelo)) {
            compuesto += modelo.mid(desde, m.capturedStart() - desde);
            // A name that textos() did not supply gives an empty string, so its marker disappears
            // from the page.
            compuesto += valores.value(m.captured(1));
            desde = m.capturedEnd();
        }
        compuesto += modelo.mid(desde);
        componente->setCaption(compuesto);
    }
}

// The centre, signatory and applicant names are put in at every call, if need be with empty text.
// Those of the permits and questionnaires go in only when their row passes deLaConsulta. A new
// marker in a template needs its name added here.
QHash<QString, QString> TImpresionCC::textos() const
{
    TDatos& d = m_datos;
    QHash<QString, QString> t;
    const ConsultaPermiso consulta = consultaEnCurso(d);
    // Read once, so that the three texts built from it show the same day even around midnight.
    const QString hoy = fechaEnLetra(QDate::currentDate(), DiaEnLetra::DosCifras);

    // The centre.
    db::Table& empresas = *d.Empresas;
    t.insert(QStringLiteral("EMPRESA"), texto(empresas, "NOMBRE"));
    t.insert(QStringLiteral("DESCRIPCION_EMPRESA"), texto(empresas, "DESCRIPCION"));
    t.insert(QStringLiteral("DIRECCION_EMPRESA"), texto(empresas, "DIRECCION"));
    t.insert(QStringLiteral("POBLACION_EMPRESA"), texto(empresas, "POBLACION"));
    // trimmed() removes the joining space when one part is missing: no postcode and "Soria" gives
    // "Soria", not " Soria".
    t.insert(QStringLiteral("CP_POBLACION_EMPRESA"),
             QString(texto(empresas, "CODIGO_POSTAL") + QLatin1Char(' ') + texto(empresas, "POBLACION"))
                 .trimmed());
    t.insert(QStringLiteral("PROVINCIA_EMPRESA"), provincia(d));
    t.insert(QStringLiteral("INSCRIPCION"), texto(empresas, "NUMERO_REGISTRO"));
    t.insert(QStringLiteral("HOY"), hoy);
    t.insert(QStringLiteral("LUGAR_FECHA"),
             QStringLiteral("en ") + texto(empresas, "POBLACION") + QStringLiteral(" a ") + hoy);
    t.insert(QStringLiteral("LUGAR_FECHA_CORTA"), texto(empresas, "POBLACION") + QLatin1Char(' ') + hoy);

    // The signatory.
    const Firmante f = firmante(d);
    t.insert(QStringLiteral("FIRMANTE"), f.nombre);
    t.insert(QStringLiteral("CARGO"),
             f.director ? QStringLiteral("Director") : QStringLiteral("Subdirector"));
    t.insert(QStringLiteral("CARGO_MAYUSCULAS"),
             f.director ? QStringLiteral("DIRECTOR") : QStringLiteral("SUBDIRECTOR"));

    // The applicant.
    db::Table& pacientes = *d.Pacientes;
    // For these fields the marker has the field's own name. CARNET and NACIMIENTO differ from
    // theirs and are added separately.
    for (const char* campo : {"NOMBRE", "APELLIDOS", "NIF", "DIRECCION", "POBLACION", "EDAD"})
        t.insert(QString::fromLatin1(campo), texto(pacientes, campo));
    t.insert(QStringLiteral("CARNET"), texto(pacientes, "NUMERO_MUTUA"));
    t.insert(QStringLiteral("NACIMIENTO"), fechaCorta(valor(pacientes, "FECHA_NACIMIENTO")));

    // The driving permit record.
    db::Table& permisos = *d.Permisos;
    if (deLaConsulta(permisos, "FECHA_PERMISO", consulta)) {
        t.insert(
            QStringLiteral("NUMERO_CONDUCTOR"),
            numeroRegistro(valor(permisos, "NUMERO_REGISTRO_CONDUCTOR"), texto(permisos, "SUFIJO_REGISTRO")));
        t.insert(QStringLiteral("TIPO_PERMISO"), texto(permisos, "TIPO_PERMISO"));
        t.insert(QStringLiteral("FECHA_PERMISO_CONDUCTOR"), fechaCorta(valor(permisos, "FECHA_PERMISO")));
        t.insert(QStringLiteral("T1"), palabra(marcado(permisos, "T1"), "OBTENCION", "PRORROGA"));
        t.insert(QStringLiteral("T2"), palabra(marcado(permisos, "T2"), "POSITIVO", "NEGATIVO"));
        t.insert(QStringLiteral("T3"), palabra(marcado(permisos, "T3"), "APTO", "NO APTO"));
        t.insert(QStringLiteral("T4"), palabra(marcado(permisos, "T4"), "OBTENER", "RENOVAR"));
        // Here NEGATIVO is the word for a ticked field, whereas in T2 it is the word for an
        // unticked one. I2 below follows the same pattern as N1.
        t.insert(QStringLiteral("N1"), palabra(marcado(permisos, "N1"), "NEGATIVO", "INTERRUMPIDO"));
    }

    // The firearms permit record.
    db::Table& armas = *d.Permisos2;
    if (deLaConsulta(armas, "FECHA_PERMISO", consulta)) {
        t.insert(QStringLiteral("NUMERO_ARMAS"),
                 numeroRegistro(valor(armas, "NUMERO_REGISTRO_ARMAS"), texto(armas, "SUFIJO_REGISTRO")));
        t.insert(QStringLiteral("GRUPO_ARMAS"), texto(armas, "GRUPO_ARMAS"));
        t.insert(QStringLiteral("CATEGORIA_ARMAS"), texto(armas, "CATEGORIA_ARMAS"));
        t.insert(QStringLiteral("FECHA_PERMISO_ARMAS"), fechaCorta(valor(armas, "FECHA_PERMISO")));
        t.insert(QStringLiteral("A1"), palabra(marcado(armas, "A1"), "OBTENCION", "RENOVACION"));
        t.insert(QStringLiteral("A2"), palabra(marcado(armas, "A2"), "POSITIVO", "NEGATIVO"));
        t.insert(QStringLiteral("A3"), palabra(marcado(armas, "A3"), "APTO", "NO APTO"));
        t.insert(QStringLiteral("A4"), palabra(marcado(armas, "A4"), "OBTENER", "RENOVAR"));
        t.insert(QStringLiteral("I1"), palabra(marcado(armas, "I1"), "OBTENCION", "RENOVACION"));
        t.insert(QStringLiteral("I2"), palabra(marcado(armas, "I2"), "NEGATIVO", "INTERRUMPIDO"));
        t.insert(QStringLiteral("S1"), palabra(marcado(armas, "S1"), "INICIAL", "PERIODICA"));
        t.insert(QStringLiteral("S2"), palabra(marcado(armas, "S2"), "POSITIVO", "NEGATIVO"));
        t.insert(QStringLiteral("S3"), palabra(marcado(armas, "S3"), "APTO", "NO APTO"));
        t.insert(QStringLiteral("S4"), palabra(marcado(armas, "S4"), "OBTENER", "MANTENER vigencia de"));
    }

    // The questionnaires: who filled each, and the ophthalmology tests as words.
    const std::array<std::pair<const char*, db::Table*>, 6> cuestionarios = {
        {{"1", d.Test1}, {"2", d.Test2}, {"3", d.Test3}, {"4", d.Test4}, {"5", d.Test5}, {"6", d.Test6}}};
    // The number becomes the end of the marker's name: the row of Test2 supplies DOCTOR_TEST2 and
    // LUMINOSO_TEST2. A row of another consultation is passed over without affecting the other
    // tables.
    for (const auto& [numero, tabla] : cuestionarios) {
        const QString sufijo = QString::fromLatin1(numero);
        if (!deLaConsulta(*tabla, "FECHA", consulta))
            continue;
        t.insert(QStringLiteral("DOCTOR_TEST") + sufijo, nombreDoctor(d, texto(*tabla, "DOCTOR")));
        // Only these two tables are asked for the four fields below, so the matching names exist
        // with the endings 2 and 5 alone.
        if (tabla == d.Test2 || tabla == d.Test5) {
            t.insert(QStringLiteral("LUMINOSO_TEST") + sufijo,
                     palabra(marcado(*tabla, "SENTIDO_LUMINOSO"), "NORMAL", "ANORMAL"));
            t.insert(QStringLiteral("EXTRINSECA_TEST") + sufijo,
                     palabra(marcado(*tabla, "EXTRINSECA"), "CONSERVADA", "NO CONSERVADA"));
            t.insert(QStringLiteral("INTRINSECA_TEST") + sufijo,
                     palabra(marcado(*tabla, "INTRINSECA"), "CONSERVADA", "NO CONSERVADA"));
            t.insert(QStringLiteral("ESTEREOPSIS_TEST") + sufijo,
                     palabra(marcado(*tabla, "ESTEREOPSIS"), "POSITIVO", "NEGATIVO"));
        }
    }
    return t;
}

void registrarImpresionCC()
{
    // Only the factory is handed over here. Datos is dereferenced when the factory runs, so it
    // must exist by then, not at the time of this call.
    registrarModuloPrograma(QStringLiteral("ImpresionCC"), []() -> std::unique_ptr<QObject> {
        auto modulo = std::make_unique<TImpresionCC>(*Datos);
        // Taken before the return moves the unique_ptr out to the caller, which then owns the
        // module.
        ImpresionCC = modulo.get();
        return modulo;
    });
}

} // namespace velmora
