#include "core/Programa.h"

#include "core/Arranque.h"
#include "core/Ayuda.h"
#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajeInformacion2.h"
#include "core/ConMensajePregunta.h"
#include "core/ConMensajePregunta2.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/ReglasDatos.h"
#include "core/VentanasCore.h"
#include "platform/os/DisplayMode.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/QuitOnTerminate.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FormBase.h"

#include <QApplication>
#include <QMap>
#include <QScreen>
#include <QSessionManager>
#include <cstdio>
#include <vector>

namespace velmora {

namespace {

// Windows claim and release their tables through the data module's registry.
class ReclamosRegistro : public ui::TableClaims
{
public:
    void claim(db::Table& table, const QString& claimName) override { Datos->AbrirTabla(&table, claimName); }
    void release(db::Table& table, const QString& claimName) override
    {
        Datos->CerrarTabla(&table, claimName);
    }
};

void mensajeFatal(const QString& texto, const QString& detalle)
{
    if (!detalle.isEmpty())
        std::fprintf(stderr, "Velmora: %s (%s)\n", qPrintable(texto), qPrintable(detalle));
    ui::DialogRunner::message(QMessageBox::NoIcon, nullptr, QStringLiteral("Velmora"), texto,
                              QMessageBox::Ok);
}

int ejecutar(QApplication& app, Edicion edicion);

QMap<QString, FabricaModulo>& fabricasModulos()
{
    static QMap<QString, FabricaModulo> fabricas;
    return fabricas;
}

// The process-wide modules go with the run that made them.
void soltarModulos()
{
    ui::FormBase::setTableClaims(nullptr);
    Consultas = nullptr;
    MensajeInformacion = nullptr;
    MensajePregunta = nullptr;
    MensajeInformacion2 = nullptr;
    MensajePregunta2 = nullptr;
    Datos = nullptr;
}

} // namespace

void registrarModuloPrograma(const QString& nombre, FabricaModulo fabrica)
{
    fabricasModulos().insert(nombre, std::move(fabrica));
}

int ejecutarPrograma(QApplication& app, Edicion edicion)
{
    // Whatever fails outside the windows' own handlers ends the program with a message in
    // Spanish and status 1, never with an exception the user cannot read.
    QString detalle;
    try {
        return ejecutar(app, edicion);
    } catch (const std::exception& e) {
        detalle = QString::fromUtf8(e.what());
    } catch (...) {
        detalle = QStringLiteral("error desconocido");
    }
    soltarModulos();
    mensajeFatal(QStringLiteral("Se ha producido un error inesperado y el programa se cerrará."), detalle);
    os::DisplayMode::restore();
    return 1;
}

namespace {

int ejecutar(QApplication& app, Edicion edicion)
{
    ponerEdicion(edicion);

    // The data module: the display at 800 x 600 for the run, the settings and the stores.
    const os::DisplayResult pantalla = os::DisplayMode::switchTo(800, 600);
    if (pantalla.isError())
        std::fprintf(stderr, "Velmora: %s\n", qPrintable(pantalla.error));
    ResultadoConfiguracion configuracion =
        configurarDatos(os::programFolder(), QApplication::applicationFilePath());
    if (!configuracion.correcto()) {
        mensajeFatal(configuracion.error, configuracion.detalle);
        os::DisplayMode::restore();
        // Asked to end while the message showed: the run ends as asked, not as a failure.
        return os::terminateRequested() ? 0 : 1;
    }
    auto datos =
        std::make_unique<TDatos>(std::move(configuracion.database1), std::move(configuracion.database2));
    Datos = datos.get();
    instalarReglasDatos(*Datos);
    cargarNombresDoctores(*Datos);

    ReclamosRegistro reclamos;
    ui::FormBase::setTableClaims(&reclamos);
    // The main window clears the claims a run that ended abnormally left and writes the run's
    // first log lines.
    auto main = std::make_unique<TMain>();
    auto informacion = std::make_unique<TMensajeInformacion>();
    auto pregunta = std::make_unique<TMensajePregunta>();
    auto informacion2 = std::make_unique<TMensajeInformacion2>();
    auto pregunta2 = std::make_unique<TMensajePregunta2>();
    MensajeInformacion = informacion.get();
    MensajePregunta = pregunta.get();
    MensajeInformacion2 = informacion2.get();
    MensajePregunta2 = pregunta2.get();
    auto consultas = std::make_unique<TConsultas>(*Datos, activo(TresDecimales));
    Consultas = consultas.get();
    // The subsystems' own process-wide modules, freed before the query module.
    std::vector<std::unique_ptr<QObject>> modulos;
    for (const FabricaModulo& fabrica : fabricasModulos())
        if (auto modulo = fabrica ? fabrica() : nullptr)
            modulos.push_back(std::move(modulo));

    // The title follows the edition.
    const QString titulo = activo(EdicionZEV)      ? QStringLiteral("ZEV 2004")
                           : activo(EdicionCutora) ? QStringLiteral("Cutora 2004")
                                                   : QStringLiteral("Velmora");
    QApplication::setApplicationDisplayName(titulo);
    registrarVentanasCore();

    // The desktop session may not end while the program runs.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager& manager) {
        if (manager.allowsInteraction()) {
            MensajeInformacion->PonerMensaje(20000);
            MensajeInformacion->ShowModal();
            manager.release();
        }
        manager.cancel();
    });

    // The orderly end, whether the main window was closed or the desktop asked the program to
    // quit: the user logged out, the video counter and the clean-exit mark, the last log lines.
    const auto cierreOrdenado = [] {
        marcarUsuarioFuera(*Datos);
        QString error;
        if (!guardarCierre(os::programFolder(), &error))
            std::fprintf(stderr, "Velmora: no se pudo guardar Sistema.ini: %s\n", qPrintable(error));
        Datos->NombresTablas->Close();
        if (FicheroLog == QLatin1String("SI")) {
            Datos->AnotarFicheroF(QStringLiteral("Main"), QStringLiteral("Cerrar"));
            Datos->AnotarFicheroF(QStringLiteral("FIN PROGRAMA"), QStringLiteral("FIN PROGRAMA"));
        }
    };

    // First run: the edition's wizard makes the first user (Cutora's shows its notice and help
    // first, and may bring over the previous version's data).
    if (PrimeraEjecucion == 1) {
        if (activo(EdicionCutora)) {
            ejecutarVentana(QStringLiteral("TDisclaimer"), main.get());
            abrirAyuda(main.get(), QStringLiteral("Iniciandoporprimeravez"));
            ejecutarVentana(QStringLiteral("TAsistenteInicio"), main.get());
        } else {
            ejecutarVentana(QStringLiteral("TAsistenteInicio2"), main.get());
        }
    }

    int estado = 0;
    Datos->Doctores->Open();
    ClaveCorrecta = 0;
    if (Datos->Doctores->RecordCount() > 0) {
        // The whole screen, also where no window manager maximises it.
        if (QScreen* pantalla = main->screen())
            main->setGeometry(pantalla->availableGeometry());
        main->showMaximized();
        main->PedirClave(formularioClaveEdicion());
        if (ClaveCorrecta == 0)
            main->OcultarMenu();
        else if (PrimeraEjecucion == 1 && activo(EdicionCutora))
            abrirAyuda(main.get(), QStringLiteral("ConfigurandoCUTORA2004"));
        if (!os::terminateRequested())
            estado = app.exec();
        Datos->Doctores->Close();
    } else {
        Datos->Doctores->Close();
        MensajeInformacion->PonerMensaje(56);
        MensajeInformacion->ShowModal();
        main->close();
    }
    cierreOrdenado();
    os::DisplayMode::restore();
    while (!modulos.empty())
        modulos.pop_back();
    soltarModulos();
    return estado;
}

} // namespace

} // namespace velmora
