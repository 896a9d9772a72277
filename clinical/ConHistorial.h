#pragma once

#include "core/VentanaFicha.h"

#include <QDate>
#include <QList>
#include <exception>

class QLabel;
class QTabBar;

namespace velmora {

namespace ui {
class DBRichEdit;
}

// " Historial del paciente": the histories of all the patient's consultations, read-only, one tab
// per consultation date (oldest first; past 30 consultations, the newest 30), the newest shown.
// "Imprimir Historial" (F3) prints the history of the tab shown.
class THistorial : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit THistorial(QWidget* parent = nullptr);
    ~THistorial() override;

    QLabel* Panel = nullptr; // the patient and the consultation's reason
    QTabBar* Carpeta = nullptr;
    ui::DBRichEdit* Texto = nullptr;
    ui::FunctionKeyButton* BotonImprimirHistorial = nullptr; // F3

    // Ranges Consulta on the consultation of the tab shown.
    void MostrarConsulta();
    void BotonImprimirHistorialClick();

    // The window's application exception handler: a file that cannot be read is passed over, a
    // record another workstation holds gives message 53, anything else the default error box.
    static void ErrorAplicacion(const std::exception& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();

    QString m_paciente;
    QList<QDate> m_fechas;
};

} // namespace velmora
