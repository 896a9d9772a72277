/*
 * Registers the consultation windows by name, each with a function that builds it for a given
 * parent.
 */
#include "clinical/VentanasClinica.h"

#include "clinical/ConConsultaDiaria.h"
#include "clinical/ConMotivoConsulta.h"
#include "core/ConMain.h"

namespace velmora {

namespace {

template <class Ventana> ui::FormBase* crear(QWidget* parent)
{
    // Ventana must derive from ui::FormBase and take a QWidget parent, or the instantiation fails.
    return new Ventana(parent);
}

} // namespace

void registrarVentanasConsulta()
{
    registrarVentana(QStringLiteral("TConsultaDiaria"), crear<TConsultaDiaria>);
    registrarVentana(QStringLiteral("TMotivoConsulta"), crear<TMotivoConsulta>);
    registrarVentana(QStringLiteral("TMotivoConsulta2"), crear<TMotivoConsulta2>);
}

} // namespace velmora
