#pragma once

#include "core/VentanaCatalogo.h"
#include "platform/db/CursorState.h"

#include <QString>
#include <functional>
#include <optional>

class QCheckBox;

namespace velmora {

namespace db {
class DataSource;
class Field;
} // namespace db

// `fungible` outside the dental edition, `dental` in it: the texts of the catalogues that name the
// prostheses and laboratories only when the edition has them.
QString segunEdicion(const char* fungible, const char* dental);

// What the two store catalogues (materials and prostheses, suppliers and laboratories) are made of
// beyond their fields.
struct DescripcionCatalogo
{
    db::DataSource* TDatos::*fuente = nullptr; // the catalogue's data source
    QString campoCodigo;                       // the key, a text code ("CODIGO")
    QString contador;                          // the field of ContadoresDental that numbers new codes
    QString campoClase;                        // the kind mark, "SI" or empty ("FUNGIBLE")
    db::Field* TDatos::*elegido = nullptr;     // the field of Busquedas the search hands its choice over in
    std::function<void()> ponerPregunta;       // puts the question "Borrar" asks
};

// A store catalogue editor on the catalogue base: both kinds of record are shown while it is open
// (the filters the document windows put on the shared table are set aside and put back when it
// closes); "Nuevo" stores a record at once with the next code of its counter; the kind box
// (dental mode) stores the kind of the shown record as soon as it changes; "Buscar" runs the
// catalogue's search and shows the record chosen there; a record whose code was emptied is not
// stored when the window closes.
class TCatalogoAlmacen : public TVentanaCatalogo
{
    Q_OBJECT

public:
    ~TCatalogoAlmacen() override;

    ui::FunctionKeyButton* BotonBuscar = nullptr; // F2

    void BotonNuevoClick();
    void BotonBorrarClick();
    void BotonBuscarClick();

protected:
    TCatalogoAlmacen(const QString& formulario, db::Table* TDatos::*tabla, QString vacio, QString registro,
                     QWidget* parent);

    // After the window has built its fields and commands: follows the shown record with the banner
    // and the kind box `clase` (null when the edition has none).
    void prepararCatalogo(const DescripcionCatalogo& descripcion, ui::DBEdit* codigo, QCheckBox* clase,
                          QWidget* focoNuevo);
    // Runs the catalogue's search dialog.
    virtual void abrirBusqueda() = 0;
    // What else follows the kind box (the stock field of the materials).
    virtual void claseMostrada(bool) {}

    void activarEdicion(bool activar) override;
    void guardarPendiente() override;
    void FormClose() override;

private:
    // The kind box follows the shown record.
    void mostrarClase();
    // A change of the kind box: the shown record takes that kind.
    void claseCambiada(bool marcada);

    DescripcionCatalogo m_descripcion;
    QCheckBox* m_clase = nullptr;
    QWidget* m_focoNuevo = nullptr;
    std::optional<db::CursorState> m_condiciones;
    bool m_escribiendoClase = false;
};

} // namespace velmora
