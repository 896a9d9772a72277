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
    ui::FunctionKeyButton* BotonExportar = nullptr;          // F2, over the snapshots only

    // Ranges Consulta on the consultation of the tab shown.
    void MostrarConsulta();
    void BotonImprimirHistorialClick();
    void BotonExportarClick();

    // The consultation a tab shows: its date and, over the snapshots, its snapshot number.
    QDate fechaHoja(int hoja) const;
    int numeroHoja(int hoja) const;

    // The window's application exception handler: a file that cannot be read is passed over, a
    // record another workstation holds gives message 53, anything else the default error box.
    static void ErrorAplicacion(const std::exception& error);

protected:
    // The window over the consultations, or (`instantaneas`) over the patient's snapshots in
    // ConsultaP as THistorialP shows them.
    THistorial(QWidget* parent, bool instantaneas);

    bool eventFilter(QObject* watched, QEvent* event) override;

    db::Table& consultas() const;
    QString paciente() const { return m_paciente; }
    // The patient's name and surnames.
    QStringList nombre() const;

private:
    void construir();

    bool m_instantaneas;
    QString m_paciente;
};

// " Historial del paciente" of the history of modifications: one tab per snapshot of the patient
// in hand ("dd/mm/yyyy (nnnn)", oldest first; past 30, the newest 30), the newest shown, each
// read-only. "Imprimir Historial" (F3) prints every snapshot of the patient; "Exportar
// Historial" (F2) saves the snapshot shown as an ".rtf" file under the name the save dialog
// gives (nothing added to it), written whole or not at all.
class THistorialP : public THistorial
{
    Q_OBJECT

public:
    explicit THistorialP(QWidget* parent = nullptr);
    ~THistorialP() override;
};

} // namespace velmora
