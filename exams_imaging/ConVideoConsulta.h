#pragma once

#include "platform/ui/FormBase.h"

#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QProgressBar;
class QSlider;
class QStackedWidget;
class QToolButton;

namespace velmora {

class GrabacionCD;

namespace media {
class Grabber;
class Player;
class VideoWidget;
} // namespace media

namespace ui {
class FunctionKeyButton;
class TCopyFile;
} // namespace ui

// " Vídeos Exploración ": the live image of the workstation's video source, with recording,
// pause, full screen, zoom and stills; the patient's clips, replayed in the same picture; stills
// kept as patient images and clips kept with the patient, a clip optionally written to CD.
// Opened modally by the exploration window with the patient in hand; the device settings come
// from "Video.ini".
class TVideoConsulta : public ui::FormBase
{
    Q_OBJECT

public:
    // The commands of ListaBotones, in list order.
    enum class Orden {
        VerPrevio,
        StopPrevio,
        CapturaVideo,
        PausaCaptura,
        StopCaptura,
        PantallaCompleta,
        CapturaImagen
    };

    // The window, or nullptr when this workstation has no "Video.ini" yet (information 2000 was
    // shown): the video source must be set up first.
    static TVideoConsulta* crear(QWidget* parent = nullptr);

    explicit TVideoConsulta(QWidget* parent = nullptr);
    ~TVideoConsulta() override;

    media::Grabber* VideoGrabber = nullptr;
    media::Player* Reproductor = nullptr;
    media::VideoWidget* Video = nullptr;
    QListWidget* ListaBotones = nullptr;
    QLabel* LMDSimpleLabel5 = nullptr; // "Información" or "Vídeos"
    QStackedWidget* PanelLateral = nullptr;
    QPlainTextEdit* Memo1 = nullptr;    // the log
    QListWidget* ListaVideos = nullptr; // the patient's clips
    QSlider* TrackBar1 = nullptr;       // player position, 0 to 100
    QSlider* TrackBar2 = nullptr;       // zoom, 0 to 300 %
    QLineEdit* Edit11 = nullptr;        // the zoom shown
    QProgressBar* ProgresoCD = nullptr; // the CD gauge
    // Compressing after capturing: how much of the recording's encoding is done.
    QProgressBar* ProgresoCompresion = nullptr;
    QPlainTextEdit* MemoCD = nullptr; // the CD message box
    QToolButton* BotonPlay = nullptr;
    QToolButton* BotonPlayAtras = nullptr;
    QToolButton* BotonStop = nullptr;
    QToolButton* BotonPausa = nullptr;
    QToolButton* BotonRebobinar = nullptr;
    QToolButton* BotonAvanzar = nullptr;
    ui::FunctionKeyButton* BUltimaCaptura = nullptr; // F2
    ui::FunctionKeyButton* BAbrirVideo = nullptr;    // F3
    ui::FunctionKeyButton* BGuardarImagen = nullptr; // F11
    ui::FunctionKeyButton* BGuardarVideo = nullptr;  // F12
    ui::TCopyFile* CopyFile1 = nullptr;

    // The patient whose clips and stills the window keeps.
    const QString& paciente() const { return m_paciente; }
    // Where recordings and stills are made: "Videos/Temp" beside the program.
    const QString& carpetaTrabajo() const { return m_carpeta; }
    // The CD drive of "Video.ini" [Video] "Grabadora".
    const QString& unidadCD() const { return m_unidadCD; }
    void setUnidadCD(const QString& unidad) { m_unidadCD = unidad; }
    bool pausada() const { return m_pausada; }
    // The CD write this window started, while it runs.
    GrabacionCD* grabacionCD() const;
    // The full-screen preview while it is shown.
    QWidget* pantallaCompleta() const { return m_pantallaCompleta; }

    void ejecutar(Orden orden);
    void BUltimaCapturaClick();
    void BAbrirVideoClick();
    void BGuardarImagenClick();
    void BGuardarVideoClick();
    // Plays the clip of the list item (what a double click on it does).
    void reproducirVideo(QListWidgetItem* item);
    // Writes `fichero` to the CD drive of "Video.ini".
    void IniciarGrabacionCD(const QString& fichero);
    void CargarVideos();
    void log(const QString& linea);

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

private:
    void construir();
    void aplicarVideoIni();
    void mostrarInformacion();
    void mostrarVideos();
    void ocultarCD();
    void reproducir(const QString& fichero);
    void verPantallaCompleta();
    void cerrarPantallaCompleta();
    void ponerZoom(int zoom);
    void seguirReproductor();
    // The preview started; when no video source can be started the person is told.
    bool arrancarPrevio();
    void avisarSinFuente();

    QString m_paciente;
    QString m_carpeta;
    QString m_unidadCD;
    bool m_pausada = false;
    bool m_moviendoPosicion = false; // the position bar follows the player: no seek
    QPointer<GrabacionCD> m_grabacion;
    QPointer<QWidget> m_pantallaCompleta;
};

} // namespace velmora
