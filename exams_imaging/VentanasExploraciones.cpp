/*
 * Fills the window registry with factories, so that other code can open these windows by class
 * name without including their headers. Registering builds no window: each factory creates one,
 * with the parent it is given, when it is called. TVideoConsulta goes through its own crear
 * function instead of a plain `new`, because its opening can be called off.
 */
#include "exams_imaging/VentanasExploraciones.h"

#include "core/ConMain.h"
#include "exams_imaging/ConAudiometria.h"
#include "exams_imaging/ConBusquedaPruebasConsulta.h"
#include "exams_imaging/ConCapturaVideo.h"
#include "exams_imaging/ConConfigurarExploraciones.h"
#include "exams_imaging/ConConfigurarVideo.h"
#include "exams_imaging/ConConsultaFichaPaciente.h"
#include "exams_imaging/ConDiagnosticoExploracion.h"
#include "exams_imaging/ConExploracion.h"
#include "exams_imaging/ConExportarImagenes.h"
#include "exams_imaging/ConListadoExploracionesC.h"
#include "exams_imaging/ConListadoExploracionesCFechas.h"
#include "exams_imaging/ConMostrarImagen.h"
#include "exams_imaging/ConNombreImagen.h"
#include "exams_imaging/ConNombreImagen2.h"
#include "exams_imaging/ConPermisoArmas.h"
#include "exams_imaging/ConPermisoConductores.h"
#include "exams_imaging/ConPruebasConsulta.h"
#include "exams_imaging/ConTestMedicinaInternaA.h"
#include "exams_imaging/ConTestMedicinaInternaC.h"
#include "exams_imaging/ConTestOftalmologicoA.h"
#include "exams_imaging/ConTestOftalmologicoC.h"
#include "exams_imaging/ConTestPsicologicoA.h"
#include "exams_imaging/ConTestPsicologicoC.h"
#include "exams_imaging/ConVideoConsulta.h"

namespace velmora {

namespace {

// Covers windows whose constructor needs only a parent. The lambda captures nothing, since the
// class is fixed by the template argument. `clase` is the key under which the window is later
// asked for, so it must match the name used by the callers letter for letter.
template <class Ventana> void registrar(const char* clase)
{
    registrarVentana(QString::fromLatin1(clase),
                     [](QWidget* parent) -> ui::FormBase* { return new Ventana(parent); });
}

} // namespace

// Has to run before anything asks for one of these windows by name, because ejecutarVentana gets
// nothing but that name.
void registrarVentanasExploraciones()
{
    // This entry and the others written out in full do the same as registrar:
    // `registrar<TExploracion>("TExploracion")` would store an equal factory.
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
    registrar<TNombreImagen>("TNombreImagen");
    // Without "Video.ini" the consultation says the source must be set up first and does not open.
    registrarVentana(QStringLiteral("TVideoConsulta"),
                     [](QWidget* parent) -> ui::FormBase* { return TVideoConsulta::crear(parent); });
    registrar<TForm1>("TForm1");
    registrar<TConfigurarVideo>("TConfigurarVideo");
    // The template argument and the text are not tied together by the compiler: swapping the names
    // of two questionnaires would still build, and would open the wrong one.
    registrar<TTestMedicinaInternaC>("TTestMedicinaInternaC");
    registrar<TTestOftalmologicoC>("TTestOftalmologicoC");
    registrar<TTestPsicologicoC>("TTestPsicologicoC");
    registrar<TTestMedicinaInternaA>("TTestMedicinaInternaA");
    registrar<TTestOftalmologicoA>("TTestOftalmologicoA");
    registrar<TTestPsicologicoA>("TTestPsicologicoA");
    // TVentanaCuestionario::abrirPermiso runs this window and TPermisoArmas by these exact names,
    // so a change here must be made there too.
    registrar<TPermisoConductores>("TPermisoConductores");
    registrar<TPermisoArmas>("TPermisoArmas");
    // TVentanaPermiso::VerPacienteClick opens the patient card under this name.
    registrar<TConsultaFichaPaciente>("TConsultaFichaPaciente");
    registrar<TPruebasConsulta>("TPruebasConsulta");
    registrar<TBusquedaPruebasConsulta>("TBusquedaPruebasConsulta");
    registrar<TAudiometria>("TAudiometria");
    registrar<TListadoExploracionesC>("TListadoExploracionesC");
    registrar<TListadoExploracionesCFechas>("TListadoExploracionesCFechas");
}

} // namespace velmora
