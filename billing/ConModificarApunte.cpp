#include "billing/ConModificarApunte.h"

#include "core/Datos.h"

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
    // The change goes to the entry the dialog was opened on, wherever the table has moved since.
    if (m_apunte.valid() && cajas.currentRowId() != m_apunte.rowId)
        cajas.GotoBookmark(m_apunte);
    caja::modificarApunte(cajas, m_origen, apunte);
}

} // namespace velmora
