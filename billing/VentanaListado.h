#pragma once

#include "platform/ui/FormBase.h"

#include <QList>

class QComboBox;
class QGroupBox;
class QVBoxLayout;

namespace velmora {

namespace db {
class DataSource;
}

namespace ui {
class DateEdit;
class DBLookupComboBox;
class InformationButton;
class ListingFrame;
} // namespace ui

// The billing listing dialogs: the print options with "Imprimir" (F3) and "Salir" (Esc) on the
// left, the window's groups on the right, the information button under them. Esc while one of
// the window's look-up lists is dropped down only closes that list.
class TVentanaListado : public ui::FormBase
{
    Q_OBJECT

public:
    TVentanaListado(const QString& formName, const QString& titulo, QWidget* parent);

    ui::ListingFrame* Opciones = nullptr; // BPantalla.., BotonImprimir (F3), BotonSalir (Esc)
    ui::InformationButton* BotonAyuda = nullptr;

    // "Imprimir", after the information mode's check.
    virtual void BotonImprimirClick() = 0;

protected:
    // A group of the right-hand column, `nombre` its object name, described for the information
    // mode by `descripcion`.
    QGroupBox* grupo(const char* nombre, const QString& titulo, const QString& descripcion);
    // The two date boxes "De" and "A" of `grupo`, today's date in both.
    void fechas(QGroupBox* grupo, ui::DateEdit** desde, ui::DateEdit** hasta);
    // A look-up list of `grupo` bound to `campo` of the search keys table Busquedas, listing
    // `lista` by `clave`, showing `texto`.
    ui::DBLookupComboBox* listaBusqueda(QWidget* grupo, const char* nombre, const QString& campo,
                                        db::DataSource* lista, const QString& clave, const QString& texto);
    // Ends the right-hand column with the information button.
    void terminar();

    bool FormKeyDown(QKeyEvent* event) override;
    // Enter in the dropped-down list of `lista` has taken its entry.
    virtual void listaElegida(ui::DBLookupComboBox*) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

    QVBoxLayout* m_derecha = nullptr;
    QList<ui::DBLookupComboBox*> m_listas;
};

} // namespace velmora
