#include "core/ReclamoTabla.h"

#include "platform/db/Table.h"
#include "platform/ui/FormBase.h"

namespace velmora {

ReclamoTabla::ReclamoTabla(db::Table& tabla, const QString& nombre) : m_tabla(tabla), m_nombre(nombre)
{
    if (ui::TableClaims* reclamos = ui::FormBase::tableClaims()) {
        reclamos->claim(m_tabla, m_nombre);
        m_reclamada = true;
    }
    if (!m_tabla.Active()) {
        m_tabla.Open();
        m_abiertaAqui = true;
    }
}

ReclamoTabla::~ReclamoTabla()
{
    try {
        if (m_abiertaAqui && m_tabla.Active())
            m_tabla.Close();
        if (m_reclamada)
            if (ui::TableClaims* reclamos = ui::FormBase::tableClaims())
                reclamos->release(m_tabla, m_nombre);
    } catch (...) {
        // A release never hides the outcome of the work; a claim left over is cleared at the
        // next start-up.
    }
}

} // namespace velmora
