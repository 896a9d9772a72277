#pragma once

#include "platform/ui/FormBase.h"

#include <QStringList>
#include <vector>

class QComboBox;
class QPushButton;

namespace velmora {

namespace media {
class Grabber;
}
namespace ui {
class DBEdit;
}

// One choice of the capture parameters: a list of what the device or the program offers, with
// the current item selected.
struct OpcionCaptura
{
    QString rotulo;
    QStringList elementos;
    QString actual;
};

// A small dialog that offers one or more choices of the capture device (its inputs and analog
// standards, the encoder of the recordings, its frame formats). "Aceptar" keeps the choices.
class TOpcionesCaptura : public ui::FormBase
{
    Q_OBJECT

public:
    TOpcionesCaptura(const QString& titulo, const std::vector<OpcionCaptura>& opciones,
                     QWidget* parent = nullptr);

    QList<QComboBox*> listas;
    QPushButton* BotonAceptar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    QString elegido(int indice) const;
};

// " Parámetros de Vídeo": the frames per second kept in `ConfiguracionVideo`, and the device's
// own settings: "Origen / Brillo ..." (its inputs and analog standards), "Compresión" (the
// encoder of the recordings) and "Formato" (the frame size). Each of those beeps once its
// dialog has been shown; a device that offers nothing to choose shows none. Closing posts the
// settings row. It stays on top of the capture window.
class TConfiguracionVideo : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TConfiguracionVideo(media::Grabber* grabber, QWidget* parent = nullptr);

    ui::DBEdit* EditFrames = nullptr; // "Frames x Segundo"
    QPushButton* BotonOrigen = nullptr;
    QPushButton* BotonCompresion = nullptr;
    QPushButton* BotonFormato = nullptr;
    QPushButton* BotonSalir = nullptr;

    // What each button does; each returns whether a dialog was shown.
    bool BotonOrigenClick();
    bool BotonCompresionClick();
    bool BotonFormatoClick();

protected:
    void FormClose() override;

private:
    media::Grabber* m_grabber;
};

// The frame size named by a format of the device ("YUY2 640x480"); invalid when it names none.
QSize tamanoDeFormato(const QString& formato);

} // namespace velmora
