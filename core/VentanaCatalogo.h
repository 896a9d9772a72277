#pragma once

#include "platform/ui/FormBase.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>

class QAbstractButton;
class QGroupBox;
class QHBoxLayout;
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
class InformationButton;
} // namespace ui

// A window that edits a catalogue one record at a time: a banner that counts the
// records, a group of fields, and a row of function-key buttons that append, delete and move
// through the records. What was typed is posted when another record is shown and when the
// window closes.
class TVentanaCatalogo : public ui::FormBase
{
    Q_OBJECT

public:
    ~TVentanaCatalogo() override;

    QLabel* Panel3 = nullptr; // the catalogue's name, then " <Record>: N/M "
    QGroupBox* GroupBox1 = nullptr;

    ui::FunctionKeyButton* BotonNuevo = nullptr;     // F4
    ui::FunctionKeyButton* BotonBorrar = nullptr;    // F9
    ui::FunctionKeyButton* BotonInicio = nullptr;    // F5
    ui::FunctionKeyButton* BotonAnterior = nullptr;  // F6
    ui::FunctionKeyButton* BotonSiguiente = nullptr; // F7
    ui::FunctionKeyButton* BotonFinal = nullptr;     // F8
    ui::FunctionKeyButton* BotonSalir = nullptr;     // Esc
    ui::InformationButton* BotonAyuda = nullptr;

    void BotonInicioClick();
    void BotonAnteriorClick();
    void BotonSiguienteClick();
    void BotonFinalClick();
    void BotonSalirClick();

    // The window's application exception handler: a record another workstation is editing gives
    // message 53; anything else the default error box.
    static void ErrorAplicacion(const std::exception& error);

protected:
    // `tabla`: the member of the data module that holds the catalogue. `vacio` is the banner's
    // text while the catalogue has no record; `registro` its text for a record, with %1 and %2
    // for the record's position and the number of records.
    TVentanaCatalogo(const QString& formulario, db::Table* TDatos::*tabla, QString vacio, QString registro,
                     QWidget* parent);

    db::Table& tabla() const;

    // The window's outer layout, with the banner at its top.
    QVBoxLayout* crearRaiz();
    // A function-key button appended to `fila`, as wide as its caption needs.
    ui::FunctionKeyButton* crearBoton(QHBoxLayout* fila, const QString& nombre, const QString& titulo,
                                      Qt::Key tecla);
    // Closes the row of buttons with the help button on its right and adds it under `raiz`.
    void cerrarBotones(QVBoxLayout* raiz, QHBoxLayout* fila);
    // Runs `accion` under the window's error handling each time `boton` is clicked.
    void alPulsar(QAbstractButton* boton, std::function<void()> accion);
    // Appends to `fila`, and connects, the buttons that move through the records and the one that
    // closes the window.
    void anadirNavegacion(QHBoxLayout* fila);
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
    // the record are deleted. False when nothing was attempted (information mode, an empty
    // catalogue, the answer no).
    bool borrarRegistro(const std::function<void()>& ponerPregunta,
                        const std::function<void()>& ponerConfirmacion,
                        const std::function<void(const std::function<bool()>&)>& borrar);
    // Stores what was typed into the shown record.
    void guardarPendiente();

    std::unique_ptr<CodigoNuevoSinDuplicados> m_numeracion;

private:
    db::Table* TDatos::*m_tabla;
    QString m_vacio;
    QString m_registro;
};

} // namespace velmora
