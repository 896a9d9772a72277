#pragma once

#include "core/VentanaFicha.h"
#include "exams_imaging/CapturaVideo.h"

#include <QElapsedTimer>
#include <memory>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QTimer;

namespace velmora {

namespace db {
class CursorState;
}
namespace media {
class Grabber;
class Player;
class VideoWidget;
} // namespace media
namespace ui {
class DBPicture;
}

// " Captura de Vídeos": the second capture path beside the video consultation, opened by the
// exploration window's capture command for the patient in hand. It connects a capture device,
// records clips of the patient into the clip folder of the server folder (rows of `Videos`),
// keeps stills in the picture field of `Imagenes2`, browses, deletes and prints those stills,
// and plays or deletes recorded clips.
//
// States: unconnected, connected, recording (within connected); and, apart from those, playing a
// clip (the still commands hidden) or showing the stills.
class TForm1 : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    QLabel* PanelPaciente = nullptr;
    QLabel* TituloDirecto = nullptr;  // "Vídeo en Directo"
    QLabel* TituloCapturas = nullptr; // "Imágenes Capturadas" / "Vídeo Grabado (...)"
    media::VideoWidget* VideoDirecto = nullptr;
    QStackedWidget* AreaCapturas = nullptr;
    ui::DBPicture* ImagenCapturada = nullptr; // the still of the current Imagenes2 row
    media::VideoWidget* VideoGrabado = nullptr;
    QLabel* TiempoCaptura = nullptr; // the elapsed time of a recording
    QLabel* TiempoReproduccion = nullptr;
    QComboBox* ListaDrivers = nullptr; // hidden: the capture devices, "%d - %s"
    QButtonGroup* TipoConexion = nullptr;
    QButtonGroup* Resolucion = nullptr;

    ui::FunctionKeyButton* BitBtn2 = nullptr; // "Abrir Cámara", F2
    ui::FunctionKeyButton* BitBtn3 = nullptr; // "Cerrar Cámara", F4
    ui::FunctionKeyButton* BitBtn6 = nullptr; // "Inicio Captura", F5
    ui::FunctionKeyButton* BitBtn5 = nullptr; // "Fin Captura", F8
    ui::FunctionKeyButton* BitBtn1 = nullptr; // "Ver Vídeo" / "Finalizar", F11
    ui::FunctionKeyButton* BitBtn4 = nullptr; // "Grabar Imágen", F12
    QPushButton* BitBtn7 = nullptr;           // "Parámetros"
    QPushButton* BotonBorrar = nullptr;       // "Borrar Imagen"
    QPushButton* BotonImprimir = nullptr;     // "Imprimir"
    QPushButton* BitBtn8 = nullptr;           // "Borrar Vídeo"

    media::Grabber& grabber() const { return *m_grabber; }
    media::Player& player() const { return *m_player; }
    const QString& carpeta() const { return m_carpeta; }
    const QString& paciente() const { return m_paciente; }
    bool conectado() const { return m_conectado; }
    bool grabando() const { return m_grabando; }
    bool reproduciendo() const { return m_reproduciendo; }
    // The clip being played.
    const QString& videoReproducido() const { return m_video; }

    void BitBtn2Click(); // connects the selected device
    void BitBtn3Click(); // disconnects
    void BitBtn6Click(); // starts a recording
    void BitBtn5Click(); // stops it
    void BitBtn1Click(); // plays a clip, or ends playing it
    void BitBtn4Click(); // takes a still
    void BitBtn7Click(); // the capture parameters
    void BotonBorrarClick();
    void BotonImprimirClick();
    void BitBtn8Click(); // deletes the played clip
    void TipoConexionClick(int indice);
    void ResolucionClick(int indice);

private:
    void construir();
    void actualizarOrdenes();
    void mostrarFrame(const QImage& frame);
    void terminarGrabacion(const QString& fichero);
    void finalizarReproduccion();
    void desconectar();
    QString pedirDescripcion(const QString& titulo);
    void avisar(const QString& texto);

protected:
    void FormClose() override;

private:
    std::unique_ptr<media::Grabber> m_grabber;
    std::unique_ptr<media::Player> m_player;
    std::unique_ptr<db::CursorState> m_imagenes; // Imagenes2 as the window found it
    QTimer* m_reloj = nullptr;                   // the played clip's position, every second
    QElapsedTimer m_tiempoGrabacion;
    QString m_paciente;
    QString m_carpeta;
    QString m_video;
    QString m_descripcionVideo;
    ConfiguracionCaptura m_configuracion;
    bool m_conectado = false;
    bool m_grabando = false;
    bool m_esperandoGrabacion = false; // stopped; its file not yet kept
    bool m_reproduciendo = false;
};

} // namespace velmora
