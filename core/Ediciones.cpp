/*
 * Translates an edition into its build name and into the global switches that the rest of the
 * program reads.
 */
#include "core/Ediciones.h"

#include "core/Globales.h"

namespace velmora {

QString nombreEdicion(Edicion edicion)
{
    for (const NombreEdicion& e : kEdiciones) {
        if (e.edicion == edicion)
            return QString::fromLatin1(e.nombre.data(), qsizetype(e.nombre.size()));
    }
    return {};
}

void ponerEdicion(Edicion edicion)
{
    // Exactly one edition turns each of these switches on: Dental gives "SI" to ModoDental and
    // "NO" to the others set through it, while Completa and Serie give "NO" to them all.
    const auto si = [edicion](Edicion propia) {
        return edicion == propia ? QStringLiteral("SI") : QStringLiteral("NO");
    };
    EdicionReducida = edicion == Edicion::Serie ? 1 : 0;
    EdicionZEV = si(Edicion::ZEV);
    EdicionCutora = si(Edicion::Cutora);
    ModoDental = si(Edicion::Dental);
    ModoCertificados = si(Edicion::Centro);
    ModoComisiones = si(Edicion::Comisiones);
    TresDecimales = si(Edicion::TresDecimales);
    PacientesPropios = si(Edicion::PacientesPropios);
    HistorialModificaciones = QStringLiteral("SI");
    ModoAudiometria = si(Edicion::Audiometria);
    ModoNotasAgenda = si(Edicion::NotasAgenda);
}

} // namespace velmora
