#pragma once

#include "platform/ui/FormBase.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QVBoxLayout;

namespace velmora {

namespace db {
class DataSource;
class Dataset;
} // namespace db

namespace report {
class Report;
}

namespace ui {
class DateEdit;
class DBLookupComboBox;
class ListingFrame;
} // namespace ui

// The frame of the summary listings (budgets, store documents): the output choice with
// "Imprimir" (F3) and "Salir" (Esc) on the left, and on the right, from top to bottom, the
// window's range groups (dates, codes picked in look-up combos) and its "show the lines" box.
// The window is modal; "Imprimir" runs BotonImprimirClick() under the application exception
// handler; Esc while a range combo's list is dropped down closes the list, moves the focus to
// "Salir" and keeps the window open.
class TVentanaResumen : public ui::FormBase
{
    Q_OBJECT

public:
    ui::ListingFrame* Opciones = nullptr; // LMDGroupBox4: BPantalla.., BotonImprimir, BotonSalir
    QCheckBox* BMostrar = nullptr;

    virtual void BotonImprimirClick() = 0;

protected:
    TVentanaResumen(const QString& formulario, QWidget* parent);

    // A group of the right-hand column, its rows laid out by the helpers below.
    QGroupBox* grupo(const char* nombre, const QString& titulo);
    // A date edit on row `fila` of `grupo`, captioned `texto`, showing today.
    ui::DateEdit* fecha(QGroupBox* grupo, int fila, const char* nombre, const QString& texto);
    // A look-up combo on row `fila` of `grupo` that stores `clave` of `lista`'s rows in `campo`
    // of `fuente`, showing `muestra`.
    ui::DBLookupComboBox* rango(QGroupBox* grupo, int fila, const char* nombre, const QString& texto,
                                db::DataSource* fuente, const QString& campo, db::DataSource* lista,
                                const QString& clave, const QString& muestra);
    // The "show the lines" box, in `grupo` or else below the groups.
    QCheckBox* mostrar(const QString& texto, QGroupBox* grupo = nullptr);
    // The information texts of the window's own controls; the output group and the two buttons
    // have theirs already.
    static void describir(std::initializer_list<std::pair<QWidget*, const char*>> textos);

    // Loads a summary's template into the report: over the practice's row, without its letterhead
    // when CHECK_EMPRESA says so, the lines shown under each document when BMostrar is ticked,
    // money with three decimals when the switch is on.
    using PrepararResumen = std::function<void(report::Report& informe, db::Dataset& empresas,
                                               bool sinMembrete, bool mostrarLineas, bool tresDecimales)>;
    // "Imprimir"'s last step, once the summary has selected its rows: message 94 when it found
    // none (`hayFilas` false); otherwise the report `preparar` loads, sent to the output chosen.
    void imprimirResumen(bool hayFilas, const PrepararResumen& preparar);

    bool FormKeyDown(QKeyEvent* event) override;

private:
    QVBoxLayout* m_columna = nullptr;
    std::vector<ui::DBLookupComboBox*> m_rangos;
};

} // namespace velmora
