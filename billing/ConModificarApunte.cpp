#include "billing/ConModificarApunte.h"

#include "core/Datos.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"

namespace velmora {

TModificarApunte::TModificarApunte(QWidget* parent)
    : DialogoApunte(QStringLiteral("ModificarApunte"), QStringLiteral("Modificar Apunte"), parent)
{
    setObjectName(QStringLiteral("TModificarApunte"));
    db::Table& cajas = *Datos->Cajas;
    m_apunte = cajas.GetBookmark();
    const caja::Apunte apunte = caja::leerApunte(cajas);
    m_origen = apunte.tipo;
    mostrar(apunte);
}

void TModificarApunte::guardar(const caja::Apunte& apunte)
{
    db::Table& cajas = *Datos->Cajas;
    // The change goes only to the entry the dialog was opened on, found again by its row (a row
    // number is never given to another entry), wherever the table has moved since. An entry that
    // another workstation deleted meanwhile closes the dialog with nothing written, and the
    // error tells why; an entry in use elsewhere keeps the dialog open to try again.
    try {
        if (!m_apunte.valid())
            throw db::EDBEngineError::recordDeleted(cajas.TableName());
        if (cajas.currentRowId() != m_apunte.rowId)
            cajas.GotoBookmark(m_apunte);
        caja::modificarApunte(cajas, m_origen, apunte);
    } catch (const db::EDBEngineError& error) {
        if (db::isRecordDeleted(error))
            reject();
        throw;
    }
}

} // namespace velmora
