#pragma once

#include "core/VentanaFicha.h"
#include "exams_imaging/Imagenes.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace velmora {

class PanelImagen;

namespace report {
class Report;
}

namespace ui {
class TCopyFile;
} // namespace ui

// A marker on the picture: a numbered, coloured circle or rounded square whose text shows as its
// tooltip, or a black mask. It carries its row, so deleting or editing acts on that marker even
// when another one lies at the same point.
class FormaIndicativo : public QWidget
{
    Q_OBJECT

public:
    FormaIndicativo(const Indicativo& indicativo, const QColor& color, bool circulo, QWidget* parent);

    qint64 fila() const { return m_indicativo.fila; }
    const Indicativo& indicativo() const { return m_indicativo; }
    void ponerTexto(const QString& texto);
    QColor color() const { return m_color; }
    bool circulo() const { return m_circulo; }

Q_SIGNALS:
    void soltado(velmora::FormaIndicativo* forma, Qt::MouseButton boton);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Indicativo m_indicativo;
    QColor m_color;
    bool m_circulo;
};

// " Exploración del paciente ": the pictures of the consultation in hand (the patient's own,
// "Específicas", and the practice's generic ones, "Genéricas") and the markers the doctor puts
// on them in this consultation. Opened modally by the daily consultation with `Consulta` on the
// consultation.
class TExploracion : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TExploracion(QWidget* parent = nullptr);
    ~TExploracion() override;

    QLabel* PanelPaciente = nullptr;
    PanelImagen* PanelExploracion = nullptr;
    QListWidget* ListaImagenesE = nullptr;                  // the patient's pictures
    QListWidget* ListaImagenesG = nullptr;                  // the generic pictures
    ui::FunctionKeyButton* BotonCatalogo = nullptr;         // F2, never enabled
    ui::FunctionKeyButton* BotonCatalogoPaciente = nullptr; // F3
    ui::FunctionKeyButton* BotonNuevaImagen = nullptr;      // F5
    ui::FunctionKeyButton* BitBtn2 = nullptr;               // "Imprimir", F7
    QPushButton* BotonVideo = nullptr;                      // "Capturar Vídeo", kept hidden
    ui::TCopyFile* CopyFile1 = nullptr;

    // The consultation's exploration key.
    const QString& clave() const { return m_consulta.clave; }
    // The markers on the shown picture.
    QList<FormaIndicativo*> formas() const;

    // Shows the picture of the list item (what a click on it does).
    void mostrarImagen(QListWidgetItem* item);
    // What a left click (a text marker) or a release of the middle button (a mask) on the
    // picture at `posicion` (picture-area coordinates) does, after its press.
    void pulsarImagen(const QPoint& posicion);
    void anadirMarcaTexto();
    void anadirMascara();
    // What releasing `boton` on a marker does: the right one deletes it, another edits its text.
    void IndicativoMouseUp(FormaIndicativo* forma, Qt::MouseButton boton);

    void BotonCatalogoPacienteClick();
    void BotonNuevaImagenClick();
    void BitBtn2Click();
    // The capture command: the capture window, then the video consultation.
    void BotonVideoClick();

    // Prepares the printed exploration of the shown picture in `informe` (templates, picture,
    // title, pipelines); false, after telling the person, when no picture is shown or its file
    // cannot be read.
    bool prepararInforme(report::Report& informe);

    static void ErrorAplicacion(const std::exception& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

private:
    struct Mostrada
    {
        OrigenImagen origen;
        ImagenGuardada imagen;
    };

    void construir();
    void CargarListasImagenes();
    void modoListas();
    void modoImagen();
    void aplicarSoloLectura();
    void entrarLista(QListWidget* lista);
    void quitarIndicativos();
    void CargarIndicativos();
    FormaIndicativo* crearForma(const Indicativo& indicativo);
    bool puedeMarcar() const;
    // Runs the marker change `escribir` in one transaction with the consultation held: refused
    // with its message, nothing written, when the consultation was closed by another user or
    // deleted since the window opened. False when refused.
    bool cambiarIndicativos(const std::function<void()>& escribir);
    // Places a marker of `texto` at the pressed point and shows it.
    void anadirMarca(const QString& texto);

    QString m_paciente;
    ConsultaExploracion m_consulta;
    std::optional<Mostrada> m_mostrada;
    QPoint m_posicion;          // the last press on the picture outside the information mode
    int m_numeroIndicativo = 1; // the next text marker's number on the shown picture
    OpcionesIndicativos m_opciones;
};

} // namespace velmora
