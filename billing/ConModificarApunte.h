#pragma once

#include "billing/ConEntregaApuntes.h"
#include "platform/db/Dataset.h"

namespace velmora {

// "Modificar Apunte": changes the entry of the cash book that is selected when the dialog
// opens, and no other. Switching the type moves the amount to the other column. When that entry
// has been deleted meanwhile, "Aceptar" closes the dialog and writes nothing.
class TModificarApunte : public DialogoApunte
{
    Q_OBJECT

public:
    explicit TModificarApunte(QWidget* parent = nullptr);

    // The column the entry's amount was shown from.
    caja::TipoApunte origen() const { return m_origen; }

protected:
    void guardar(const caja::Apunte& apunte) override;

private:
    caja::TipoApunte m_origen = caja::TipoApunte::Ingreso;
    db::Bookmark m_apunte;
};

} // namespace velmora
