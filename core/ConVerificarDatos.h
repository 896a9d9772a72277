#pragma once

#include "core/VerificacionBD.h"
#include "platform/ui/FormBase.h"

#include <atomic>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;

namespace velmora {

// Set once "Cancelar" (or "Salir") is pressed; the checks stop before the next one.
extern std::atomic<bool> VerificacionCancelada;
// Cleared by the first failure.
extern bool VerificacionCorrecta;

// The verification of the stores after a run that did not end cleanly. "Aceptar" runs the checks
// of the list away from the window's thread, on connections of their own, naming each table as it
// is examined and listing every failure in the memo; the heading ends with the verdict and
// "Cancelar" becomes "Salir". "Cancelar" before "Aceptar" examines nothing; during the checks it
// stops them after the one under way and closes the window. Nothing is written.
class TVerificarDatos : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TVerificarDatos(QWidget* parent = nullptr, AbrirBaseDatos abrir = abrirBaseDatosPrograma);
    ~TVerificarDatos() override;

    QLabel* Etiqueta = nullptr;
    QProgressBar* Progreso = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BotonAceptar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    void BotonAceptarClick();
    void BotonCancelarClick();
    // Whether the checks are running.
    bool verificando() const { return m_hilo != nullptr; }

protected:
    bool FormCloseQuery() override;

private:
    void comprobacionEmpieza(const Comprobacion& comprobacion);
    void anotarFallo(const QString& linea);
    void terminar();

    AbrirBaseDatos m_abrir;
    QThread* m_hilo = nullptr;
    bool m_cerrarAlTerminar = false;
};

} // namespace velmora
