#pragma once

#include "core/VentanaFicha.h"

#include <exception>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace velmora {

namespace db {
class Table;
}

namespace ui {
class DBRichEdit;
class RichTextToolbar;
} // namespace ui

// The layout of a history window, its title line (`titulo`, "Panel") at the top.
QVBoxLayout* crearRaizHistoria(QWidget& ventana, QLabel*& titulo);

// " Historia actual del paciente ": the clinical history of the consultation the daily
// consultation has in hand (Consulta ranged on it), in a rich-text editor with its formatting
// bar. The first change (a keystroke, a format, an import or the capture) starts the edit of
// the consultation and takes its lock; closing stores a pending change. A consultation closed by
// another user is shown read-only, without import or print; one another user closes while the
// window is open refuses the first change with message 124 and is shown read-only from then on. "Importar
// Historia" (F4) loads an
// ".rtf" file, and may make it the file captured into every new history; "Imprimir Historia"
// (F3) prints the history.
//
// Opened on a snapshot (Origen::Instantanea, ConsultaP standing on it), it shows the history as
// the snapshot holds it, dated FechaConsultaP, always read-only: nothing is imported, printed
// or posted.
class THistoriaActual : public TVentanaFicha
{
    Q_OBJECT

public:
    enum class Origen { Consulta, Instantanea };

    explicit THistoriaActual(QWidget* parent = nullptr, Origen origen = Origen::Consulta);
    ~THistoriaActual() override;

    QLabel* Panel = nullptr; // the patient and the date
    ui::RichTextToolbar* Panel2 = nullptr;
    ui::DBRichEdit* Texto = nullptr;
    ui::FunctionKeyButton* BotonImportar = nullptr;         // F4
    ui::FunctionKeyButton* BotonImprimirHistoria = nullptr; // F3

    void BotonImportarClick();
    void BotonImprimirHistoriaClick();

    // The window's application exception handler: a file that cannot be read gives message 17,
    // a record another workstation holds message 53, anything else the default error box.
    static void ErrorAplicacion(const std::exception& error);

protected:
    void FormClose() override;

private:
    void construir();
    // Loads the capture file into an empty history the consultation allows to change.
    void capturar();
    // Replaces the history with the content of `fichero`; false when it could not start the edit.
    bool cargar(const QString& fichero);
    void TextoChange();
    void soloLectura();
    // Refuses an edit of the window's consultation once another user has closed it.
    void vigilarCierreAjeno();

    Origen m_origen;
    db::Table* m_vigilada = nullptr;
    std::function<void(db::Table&)> m_afterEditAnterior;
};

} // namespace velmora
