#pragma once

#include "core/CopiaSeguridad.h"
#include "platform/ui/FormBase.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class QTimer;

namespace velmora {

namespace cd {
class DiscWriter;
}
namespace ui {
class FunctionKeyButton;
}

// Backup of the data folder into a zip archive, optionally written to CD, and, when opened with
// ModoRestaurar = 1, the restore of an archive. While zip or CD work runs, the main button,
// "Salir" and Esc wait for it.
class TCopiaSeguridad : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TCopiaSeguridad(QWidget* parent = nullptr);
    ~TCopiaSeguridad() override;

    ui::FunctionKeyButton* BitBtn1 = nullptr; // "&Copiar" / "&Restaurar", F5
    ui::FunctionKeyButton* BitBtn2 = nullptr; // "Salir", Esc
    QGroupBox* GrupoTipo = nullptr;           // " Tipo de Copia "
    QRadioButton* BParcial = nullptr;
    QRadioButton* BCompleta = nullptr;
    QGroupBox* GrupoCD = nullptr;  // " Grabación en CD "
    QCheckBox* B1 = nullptr;       // "Grabar en CD"
    QCheckBox* B2 = nullptr;       // "Finalizar CD"
    QCheckBox* B3 = nullptr;       // "Borrar Copia de Disco Duro"
    QComboBox* cbDrives = nullptr; // item data: the drive's address
    QLabel* LCDEstado = nullptr;
    QProgressBar* Progreso = nullptr;
    QProgressBar* ProgresoCD = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QTimer* Timer1 = nullptr;

    void BitBtn1Click();
    void BitBtn2Click();
    void B1Click();

    // The folder the backup reads and the restore writes (the configured data folder).
    const QString& carpetaDatos() const { return m_carpetaDatos; }
    // Whether zip or CD work is running.
    bool ocupada() const { return m_ocupada || m_grabador != nullptr; }
    // The archive last written, and whether the last CD writing ended without error.
    const QString& ultimaCopia() const { return m_ultimaCopia; }

protected:
    bool FormCloseQuery() override { return !ocupada(); }
    void FormClose() override;
    void showEvent(QShowEvent* event) override;

private:
    void hacerCopia();
    void restaurar();
    void grabarCD(const QString& archivo);
    void Timer1Timer();
    void finGrabacion();
    // The zip bar again, in place of the CD gauge and log.
    void verProgresoZip();
    void ponerEstado(const QString& texto);
    void log(const QString& texto);
    void avanceZip(int entrada, qint64 tamano, double hecho);
    void ocupar(bool ocupada);
    void ErrorAplicacion(const std::exception& error);

    bool m_restaurar = false;
    bool m_ocupada = false;
    bool m_unidadesCargadas = false;
    QString m_carpetaDatos;
    QString m_carpetaActual; // the process's current folder at opening
    QString m_ultimaCopia;
    std::unique_ptr<cd::DiscWriter> m_grabador;
    int m_entrada = -1;
};

} // namespace velmora
