/*
 * Works out which certificate prints a consultation can offer and runs one of them, both from one
 * static list that pairs each menu entry with the rows it needs. The availability check looks
 * those rows up by key; the print narrows the same tables to the consultation's key and then calls
 * back to the caller. Each claims the tables holding those rows before changing their index or
 * position, and undoes its changes before the claims go. Apart from that, a permit's reason is
 * mapped to a questionnaire kind and the kind to its questionnaires.
 */
#include "clinical/CertificadosConsulta.h"

#include "core/Datos.h"
#include "core/ReclamoTabla.h"
#include "platform/db/CursorState.h"
#include "platform/db/Table.h"

#include <iterator>
#include <memory>

namespace velmora {

namespace {

const CuestionarioPermiso kCuestionariosConduccion[] = {
    {"Med. Interna (Conducción)", "TTestMedicinaInternaC"},
    {"Oftalmología (Conducción)", "TTestOftalmologicoC"},
    {"Psicología (Conducción)", "TTestPsicologicoC"},
};
const CuestionarioPermiso kCuestionariosArmas[] = {
    {"Med. Interna (Armas)", "TTestMedicinaInternaA"},
    {"Oftalmología (Armas)", "TTestOftalmologicoA"},
    {"Psicología (Armas)", "TTestPsicologicoA"},
};

// A row a certificate print needs: the consultation's row of `tabla`, looked up on `indice`
// (empty: the primary key, patient and date) with `valor` after patient and date.
struct FilaCertificado
{
    db::Table* TDatos::*tabla;
    const char* indice = "";
    const char* valor = nullptr;
};

// An entry of the certificate print menu: the rows that enable it, which must all be there when
// it prints, and the tables it prints from when the consultation has a row in them.
struct Certificado
{
    EntradaCertificados entrada;
    std::vector<FilaCertificado> exigidas;
    std::vector<db::Table * TDatos::*> opcionales;
};

const std::vector<Certificado>& certificados()
{
    static const char* const kInterrumpido = "INDICE_INTERRUMPIDO";
    using E = EntradaCertificados;
    // The position here is the item number that callers pass, and certificadosDisponibles walks it
    // up to kCertificados, so the entries, their order and that constant must change together.
    static const std::vector<Certificado> lista = {
        {E::CuestionariosConductores,
         {{&TDatos::Test1}, {&TDatos::Test2}, {&TDatos::Test3}},
         {&TDatos::Permisos}},
        {E::PermisoConductores, {{&TDatos::Permisos, kInterrumpido, "NO"}}, {}},
        {E::PermisoConductoresInterrumpido, {{&TDatos::Permisos, kInterrumpido, "SI"}}, {}},
        {E::CuestionariosArmas, {{&TDatos::Test4}, {&TDatos::Test5}, {&TDatos::Test6}}, {&TDatos::Permisos2}},
        {E::PermisoArmas, {{&TDatos::Permisos2, kInterrumpido, "NO"}}, {}},
        {E::PermisoArmasInterrumpido, {{&TDatos::Permisos2, kInterrumpido, "SI"}}, {}},
        {E::SeguridadPrivada, {{&TDatos::Permisos2, "INDICE_SEGURIDAD", "SI"}}, {}},
    };
    return lista;
}

// The key of the consultation's row on the row's index.
QVariantList claveFila(const FilaCertificado& fila, const QVariant& codigo, const QVariant& fecha)
{
    QVariantList clave{codigo, fecha};
    // Without a value the key is patient and date, which fits the primary index; with "NO" it
    // becomes patient, date, "NO", as INDICE_INTERRUMPIDO expects.
    if (fila.valor)
        clave << QString::fromLatin1(fila.valor);
    return clave;
}

// Leaves the table alone when it is already on the wanted index: the two driving permit entries
// follow each other on INDICE_INTERRUMPIDO, so the second look-up switches nothing.
void ponerIndice(db::Table& tabla, const char* indice)
{
    const QString nombre = QString::fromLatin1(indice);
    if (tabla.IndexName() != nombre)
        tabla.setIndexName(nombre);
}

} // namespace

// The match is exact, accents and capitals included; an empty reason falls through to 2.
int tipoCuestionarios(const QString& permiso)
{
    if (permiso == QStringLiteral("Conducción y Armas"))
        return 3;
    if (permiso == QStringLiteral("Conducción"))
        return 1;
    return 2;
}

std::vector<CuestionarioPermiso> cuestionariosDeTipo(int tipo)
{
    std::vector<CuestionarioPermiso> lista;
    // Kind 3 passes both tests and gets six lines, driving first; a kind outside 1 to 3 gets an
    // empty list.
    if (tipo == 1 || tipo == 3)
        lista.insert(lista.end(), std::begin(kCuestionariosConduccion), std::end(kCuestionariosConduccion));
    if (tipo == 2 || tipo == 3)
        lista.insert(lista.end(), std::begin(kCuestionariosArmas), std::end(kCuestionariosArmas));
    return lista;
}

EntradaCertificados entradaCertificado(size_t item)
{
    return certificados().at(item).entrada;
}

std::array<bool, kCertificados> certificadosDisponibles(TDatos& datos, const QVariant& codigo,
                                                        const QVariant& fecha, const QString& formulario)
{
    std::vector<std::unique_ptr<ReclamoTabla>> reclamos;
    for (db::Table* t : {datos.Test1, datos.Test2, datos.Test3, datos.Test4, datos.Test5, datos.Test6,
                         datos.Permisos, datos.Permisos2})
        reclamos.push_back(std::make_unique<ReclamoTabla>(*t, formulario));
    // Puts the two tables that the list reads on named indexes back on the primary one. Being
    // declared after reclamos it is destroyed first, while the tables are still claimed. The catch
    // is needed because an exception leaving a destructor would end the program.
    struct Indices
    {
        TDatos& datos;
        ~Indices()
        {
            try {
                datos.Permisos->setIndexName({});
                datos.Permisos2->setIndexName({});
            } catch (...) {
            }
        }
    } indices{datos};
    std::array<bool, kCertificados> disponibles{};
    for (size_t i = 0; i < kCertificados; ++i) {
        bool todas = true;
        for (const FilaCertificado& fila : certificados()[i].exigidas) {
            db::Table& t = *(datos.*fila.tabla);
            ponerIndice(t, fila.indice);
            if (!t.FindKey(claveFila(fila, codigo, fecha))) {
                todas = false;
                break;
            }
        }
        disponibles[i] = todas;
    }
    return disponibles;
}

bool imprimirCertificadoConsulta(TDatos& datos, size_t item, const QVariant& codigo, const QVariant& fecha,
                                 const QString& formulario,
                                 const std::function<void(EntradaCertificados)>& imprimir)
{
    const Certificado& c = certificados().at(item);
    std::vector<std::unique_ptr<ReclamoTabla>> reclamos;
    reclamos.push_back(std::make_unique<ReclamoTabla>(*datos.Empresas, formulario));
    reclamos.push_back(std::make_unique<ReclamoTabla>(*datos.Provincias, formulario));
    // Required rows come first, so an index below exigidas.size() marks a required one. For the
    // driving questionnaires, 0 to 2 are Test1 to Test3 and 3 is the optional Permisos, whose
    // range may be empty.
    std::vector<FilaCertificado> filas = c.exigidas;
    for (db::Table* TDatos::*tabla : c.opcionales)
        filas.push_back({tabla});
    for (const FilaCertificado& fila : filas)
        reclamos.push_back(std::make_unique<ReclamoTabla>(*(datos.*fila.tabla), formulario));
    std::vector<std::unique_ptr<db::CursorState>> estados;
    for (size_t i = 0; i < filas.size(); ++i) {
        db::Table& tabla = *(datos.*filas[i].tabla);
        // Saved before index and range change, and destroyed before the claims declared above, so
        // the table is restored while still held.
        estados.push_back(std::make_unique<db::CursorState>(tabla));
        ponerIndice(tabla, filas[i].indice);
        const QVariantList clave = claveFila(filas[i], codigo, fecha);
        // The same key at both ends keeps just the rows that match it in full.
        tabla.SetRange(clave, clave);
        tabla.First();
        if (i < c.exigidas.size() && tabla.IsEmpty())
            return false;
    }
    // The filter comes back when this function leaves, so imprimir has to finish reading Doctores
    // before it returns.
    db::CursorState doctores(*datos.Doctores);
    datos.Doctores->setFiltered(false);
    imprimir(c.entrada);
    return true;
}

} // namespace velmora
