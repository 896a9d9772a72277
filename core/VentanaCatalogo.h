#pragma once

#include "core/VentanaFicha.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QGroupBox;
class QLabel;
class QVBoxLayout;

namespace velmora {

class CodigoNuevoSinDuplicados;
class TDatos;

namespace db {
class DataSource;
class Table;
} // namespace db

namespace ui {
class DBEdit;
class FunctionKeyButton;
} // namespace ui

// A window that edits a catalogue one record at a time: a banner that counts the records, a
// group of fields, and a row of function-key buttons that append, delete and move through the
// records (built with TVentanaFicha's tables). What was typed is posted when another record is
// shown and when the window closes. The window is modal; a record another workstation is editing
// gives message 53.
class TVentanaCatalogo : public TVentanaFicha
{
    Q_OBJECT

public:
    ~TVentanaCatalogo() override;

    QLabel* Panel3 = nullptr; // the catalogue's name, then " <Record>: N/M "
    QGroupBox* GroupBox1 = nullptr;

    ui::FunctionKeyButton* BotonNuevo = nullptr;  // F4
    ui::FunctionKeyButton* BotonBorrar = nullptr; // F9

    // The window's application exception handler: a record another workstation is editing gives
    // message 53; anything else the default error box.
    static void ErrorAplicacion(const std::exception& error);

protected:
    // `tabla`: the member of the data module that holds the catalogue. `vacio` is the banner's
    // text while the catalogue has no record; `registro` its text for a record, with %1 and %2
    // for the record's position and the number of records.
    TVentanaCatalogo(const QString& formulario, db::Table* TDatos::*tabla, QString vacio, QString registro,
                     QWidget* parent);

    // The window's outer layout, with the banner at its top.
    QVBoxLayout* crearRaiz();
    // Redraws the banner whenever the shown record, its state or the name in `nombre` changes.
    void seguirRegistro(db::DataSource* fuente, ui::DBEdit* nombre);

    // Enables the fields and the buttons that need a record to work on.
    virtual void activarEdicion(bool activar);
    void actualizarCabecera();

    // Appends a record after the last one and gives it its code with `ponerCodigo`; into an empty
    // catalogue the record is stored at once. The focus goes to `foco`.
    void nuevoRegistro(const std::function<void()>& ponerCodigo, QWidget* foco);
    // Asks the question that `ponerPregunta` puts into MensajePregunta and, on yes, runs `borrar`
    // with a check that asks the one `ponerConfirmacion` puts there before the rows that go with
    // the record are deleted. False when nothing was attempted (an empty catalogue, the answer
    // no).
    bool borrarRegistro(const std::function<void()>& ponerPregunta,
                        const std::function<void()>& ponerConfirmacion,
                        const std::function<void(const std::function<bool()>&)>& borrar);

    // Disables action `numero` of the main window while this window is open (the menu cannot open
    // a second copy); closing the window gives the action back the state it had.
    void reservarAccion(int numero);

    void FormClose() override;

    std::unique_ptr<CodigoNuevoSinDuplicados> m_numeracion;

private:
    void devolverAcciones();

    QString m_vacio;
    QString m_registro;
    std::vector<std::pair<int, bool>> m_acciones; // the actions reserved, with their former state
};

} // namespace velmora
