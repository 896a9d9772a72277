#pragma once

#include "exams_imaging/VideoIni.h"
#include "platform/ui/FormBase.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSlider;

namespace velmora {

namespace media {
class Grabber;
}

namespace ui {
class FunctionKeyButton;
}

// " Configuración de Captura de Vídeo": the capture devices and formats of this workstation and
// its CD drive, kept in "Video.ini" beside the program for the video consultation. Every choice
// is tried at once on an invisible grabber that previews the chosen device; closing always saves.
class TConfigurarVideo : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TConfigurarVideo(QWidget* parent = nullptr);
    ~TConfigurarVideo() override;

    // "Parámetros Vídeo"
    QComboBox* FuenteVideo = nullptr;    // "Fuente de Captura "
    QComboBox* EntradaVideo = nullptr;   // "Entrada de Vídeo"
    QComboBox* SenalAnalogica = nullptr; // "Señal Analógica"
    QComboBox* CompresorVideo = nullptr; // "Tipo de Compresión"
    QLineEdit* RatioCaptura = nullptr;   // "Ratio Captura", "00.00"
    // "Parámetros Audio"
    QComboBox* FuenteAudio = nullptr;    // "Fuente de Captura "
    QComboBox* EntradaAudio = nullptr;   // "Entrada de Audio"
    QComboBox* FormatoAudio = nullptr;   // "Formato"
    QComboBox* CompresorAudio = nullptr; // "Tipo de Compresión"
    QSlider* NivelEntrada = nullptr;     // "Nivel de Entrada", -10000..0
    QSlider* Volumen = nullptr;          // "Volumen", -10000..0
    QCheckBox* CapturarAudio = nullptr;
    QCheckBox* Optimizar = nullptr;
    // "Compresión": mode (0 none, 1 while capturing, 2 after capturing) and type (0 video,
    // 1 audio, 2 audio and video)
    QGroupBox* GrupoModoCompresion = nullptr;
    QButtonGroup* ModoCompresion = nullptr;
    QGroupBox* GrupoTipoCompresion = nullptr;
    QButtonGroup* TipoCompresion = nullptr;
    // "Grabación de Secuencias": 0 both, 1 preview, 2 capture, 3 off
    QGroupBox* GrupoFrames = nullptr;
    QButtonGroup* Frames = nullptr;
    // "Tamaño de Captura / Grabadora CD": sizes by index (VideoIni.h) and the CD drive, whose
    // items keep the drive's address
    QGroupBox* GrupoTamanio = nullptr;
    QButtonGroup* Tamanio = nullptr;
    QComboBox* Grabadora = nullptr;
    ui::FunctionKeyButton* BotonSalir = nullptr; // Esc

    media::Grabber* VideoGrabber = nullptr;

    // Replaces the box's items by `lista` and selects `indice` when there are items.
    static void CargarLista(QComboBox* caja, const QStringList& lista, int indice);
    // Enables the frame-rate box and the standard and input lists by what the current device
    // offers, both compression groups; with audio capture off the compression type becomes
    // video and its group is disabled.
    void ActivarControles();

protected:
    void FormClose() override;

private:
    void construir();
    void conectar();
    void abrirConFichero();
    void abrirSinFichero();
    void cargarListasPrincipales();
    void cargarGrabadoras();
    // The grabber's device changed: lists and values that depend on it.
    void cambioDispositivoVideo();
    void cambioDispositivoAudio();
    void elegirVideo(const QString& nombre);
    void elegirAudio(const QString& nombre);
    // Checks the compression mode, compression type and frame grabbing mode and gives them to
    // the grabber.
    void marcarModos(int compresion, int tipo, int frames);
    void mostrarRatio(double fps);
    double ratio() const;
    void avisarError(const QString& error);

    bool m_cargando = false;
};

} // namespace velmora
