/*
 * Picks catalogue codes and deletes catalogue rows with what hangs from them. A new code comes
 * from one query over the given columns, and handlers hung on the table replace it when the insert
 * meets a duplicate key. A deletion runs the caller's cascade and the row's own delete in one
 * transaction; a cascade step can claim a table, narrow it by range or filter and empty it, and
 * the claim's end restores the table.
 */
#include "core/EdicionCatalogo.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "platform/db/Database.h"
#include "platform/db/RowExists.h"

#include <QStringList>
#include <memory>

namespace velmora {

qint64 siguienteCodigoEnUso(db::Database& database, const std::vector<ColumnaCodigo>& columnas)
{
    QStringList partes;
    for (const ColumnaCodigo& c : columnas) {
        if (!database.tableExists(c.tabla))
            continue;
        partes << QStringLiteral("SELECT MAX(%1) AS codigo FROM %2")
                      .arg(database.identifier(c.campo), database.identifier(c.tabla));
    }
    if (partes.isEmpty())
        return 1;
    // One MAX per column, then the MAX of those: with 12 in the catalogue and 15 in a row that
    // refers to it, the result is 16. A column without codes yields NULL, which the outer MAX
    // ignores.
    const QVariant mayor = database.scalar(QStringLiteral("SELECT MAX(codigo) FROM (%1) AS codigos")
                                               .arg(partes.join(QStringLiteral(" UNION ALL "))));
    return mayor.isNull() ? 1 : mayor.toLongLong() + 1;
}

namespace {

bool esClaveDuplicada(const db::EDatabaseError& error)
{
    const auto* engine = dynamic_cast<const db::EDBEngineError*>(&error);
    return engine && engine->code() == db::EDBEngineError::Code::KeyViolation;
}

} // namespace

CodigoNuevoSinDuplicados::CodigoNuevoSinDuplicados(db::Table& tabla, QString campoCodigo,
                                                   std::function<qint64()> siguiente)
    : m_tabla(tabla), m_anterior(tabla.OnPostError)
{
    // The refusals met by one post in a row; a post that ends, one way or the other, starts over.
    auto intentos = std::make_shared<int>(0);
    // The handlers capture copies and a shared counter, not this object, so nothing in them refers
    // back to its members.
    auto anterior = m_anterior;
    tabla.OnPostError = [campoCodigo, siguiente, anterior,
                         intentos](db::Table& t, const db::EDatabaseError& error, db::DataAction& accion) {
        // Only an insert is retried, since changing the code of a stored row would give it another
        // identity. After 20 retries in a row the next refusal goes to the earlier handler.
        if (t.State() == db::DataSetState::Insert && esClaveDuplicada(error) && *intentos < kIntentos) {
            db::Field* codigo = t.FieldByName(campoCodigo);
            // Only a code that another row holds now is taken again; a refusal for any other
            // key is not this rule's to mend.
            if (!codigo->IsNull() && db::rowExists(t, campoCodigo, codigo->Value())) {
                ++*intentos;
                codigo->setAsInteger(siguiente());
                accion = db::DataAction::Retry;
                return;
            }
        }
        *intentos = 0;
        if (anterior)
            anterior(t, error, accion);
    };
    m_anteriorDespues = tabla.AfterPost;
    auto despues = m_anteriorDespues;
    tabla.AfterPost = [despues, intentos](db::Table& t) {
        *intentos = 0;
        if (despues)
            despues(t);
    };
}

CodigoNuevoSinDuplicados::~CodigoNuevoSinDuplicados()
{
    // Whatever handlers are in force now are overwritten, so two of these objects on one table
    // must end in the reverse order of their creation.
    m_tabla.OnPostError = m_anterior;
    m_tabla.AfterPost = m_anteriorDespues;
}

void borrarFilasVisibles(db::Table& tabla)
{
    // Each deletion shrinks the visible set, so the loop ends when the range or filter shows
    // nothing more.
    tabla.First();
    while (!tabla.IsEmpty())
        tabla.Delete();
}

TablaDePaso::TablaDePaso(TDatos& datos, db::Table& tabla, const QString& formulario)
    : m_datos(datos), m_tabla(tabla), m_formulario(formulario)
{
    m_datos.AbrirTabla(&m_tabla, m_formulario);
    // The destructor does not run when a constructor throws, so the claim is released here by
    // hand.
    if (!m_tabla.Active()) {
        m_datos.CerrarTabla(&m_tabla, m_formulario);
        throw db::EDatabaseError(
            QStringLiteral("No se puede abrir la tabla %1 para el borrado.").arg(m_tabla.TableName()),
            m_tabla.TableName());
    }
    m_estado.emplace(m_tabla);
}

TablaDePaso::~TablaDePaso()
{
    // The table is put back while it is still claimed, then let go.
    m_estado.reset();
    // This may run while another exception unwinds the stack; one escaping from here would end the
    // program.
    try {
        m_datos.CerrarTabla(&m_tabla, m_formulario);
    } catch (...) {
    }
}

void TablaDePaso::rango(const QVariantList& clave)
{
    // The range applies to the current index, and an empty index name selects the primary key.
    if (!m_tabla.IndexName().isEmpty())
        m_tabla.setIndexName(QString());
    m_tabla.SetRange(clave, clave);
}

void TablaDePaso::filtrar(const QString& filtro)
{
    m_tabla.setFiltered(false);
    m_tabla.setFilter(filtro);
    m_tabla.setFiltered(true);
}

void borrarConCascada(TDatos& datos, db::Table& catalogo, db::Field& codigo,
                      const std::function<void()>& cascada)
{
    // Read before anything is deleted, because afterwards the field may show another row.
    const QVariant clave = codigo.Value();
    try {
        db::TransactionGuard transaccion(*datos.Database1);
        cascada();
        catalogo.Delete();
        transaccion.commit();
    } catch (...) {
        // Nothing was deleted: the window goes back to the row it showed.
        try {
            // The guard has already ended here, so the search runs outside the transaction. It is
            // skipped when the cursor still stands on the row or the code is null.
            if (catalogo.Active() && catalogo.State() == db::DataSetState::Browse && !clave.isNull() &&
                codigo.Value() != clave)
                catalogo.FindKey({clave});
        } catch (...) {
        }
        // A failure of the search is swallowed above, so the caller gets the error that stopped
        // the deletion.
        throw;
    }
}

bool esRegistroBloqueado(const std::exception& error)
{
    const auto* engine = dynamic_cast<const db::EDBEngineError*>(&error);
    return engine && engine->code() == db::EDBEngineError::Code::RecordLocked;
}

bool avisarRegistroBloqueado(const std::exception& error)
{
    // Without the message window the answer is also false, which leaves the error to the caller.
    if (!esRegistroBloqueado(error) || !MensajeInformacion)
        return false;
    MensajeInformacion->PonerMensaje(53);
    MensajeInformacion->ShowModal();
    return true;
}

bool editando(const db::Dataset& tabla)
{
    return tabla.Editing();
}

} // namespace velmora
