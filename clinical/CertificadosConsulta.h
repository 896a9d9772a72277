#pragma once

#include "core/ImpresionCertificados.h"

#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <vector>

namespace velmora {

class TDatos;

// The certificate centre's side of a consultation: the questionnaires of its permit and the
// certificate prints of its rows, read from Test1..Test6, Permisos and Permisos2.

// A permit questionnaire as the hub's questionnaire list shows it, and the window that line opens.
struct CuestionarioPermiso
{
    const char* texto;
    const char* clase;
};

// The questionnaire kind of a consultation's permit: 1 driving, 2 firearms (also for any reason
// but the driving ones), 3 both.
int tipoCuestionarios(const QString& permiso);
// The questionnaires of a kind, in the list's order. The list and the window its lines open come
// from here alone, so a line never opens another kind's questionnaire.
std::vector<CuestionarioPermiso> cuestionariosDeTipo(int tipo);

// The certificate prints in the order of the print menu.
constexpr size_t kCertificados = 7;
EntradaCertificados entradaCertificado(size_t item);

// Which prints the consultation of patient `codigo` on `fecha` has every row for, by key look-ups
// on those rows; the tables are claimed under `formulario` meanwhile.
std::array<bool, kCertificados> certificadosDisponibles(TDatos& datos, const QVariant& codigo,
                                                        const QVariant& fecha, const QString& formulario);

// Puts every table print `item` reads on the consultation's row alone (so that no other
// applicant's row can print as this one's), opens every doctor's row, and calls `imprimir`;
// index, range and filter are put back however it ends. False, and nothing printed, when a row
// the print needs is gone (deleted or changed by another workstation since the menu showed it).
bool imprimirCertificadoConsulta(TDatos& datos, size_t item, const QVariant& codigo, const QVariant& fecha,
                                 const QString& formulario,
                                 const std::function<void(EntradaCertificados)>& imprimir);

} // namespace velmora
