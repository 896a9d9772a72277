#include "exams_imaging/VentanasExploraciones.h"

#include "core/ConMain.h"
#include "exams_imaging/ConConfigurarExploraciones.h"
#include "exams_imaging/ConDiagnosticoExploracion.h"
#include "exams_imaging/ConExploracion.h"
#include "exams_imaging/ConExportarImagenes.h"
#include "exams_imaging/ConMostrarImagen.h"
#include "exams_imaging/ConNombreImagen2.h"

namespace velmora {

void registrarVentanasExploraciones()
{
    registrarVentana(QStringLiteral("TExploracion"),
                     [](QWidget* parent) -> ui::FormBase* { return new TExploracion(parent); });
    registrarVentana(QStringLiteral("TDiagnosticoExploracion"),
                     [](QWidget* parent) -> ui::FormBase* { return new TDiagnosticoExploracion(parent); });
    registrarVentana(QStringLiteral("TNombreImagen2"),
                     [](QWidget* parent) -> ui::FormBase* { return new TNombreImagen2(parent); });
    registrarVentana(QStringLiteral("TConfigurarExploraciones"),
                     [](QWidget* parent) -> ui::FormBase* { return new TConfigurarExploraciones(parent); });
    registrarVentana(QStringLiteral("TMostrarImagen"),
                     [](QWidget* parent) -> ui::FormBase* { return new TMostrarImagen(parent); });
    registrarVentana(QStringLiteral("TExportarImagenes"),
                     [](QWidget* parent) -> ui::FormBase* { return new TExportarImagenes(parent); });
}

} // namespace velmora
