#pragma once

#include "core/VentanaResumen.h"
#include "store/ResumenesAlmacen.h"

#include <memory>

class QGroupBox;

namespace velmora {

namespace ui {
class DateEdit;
class DBLookupComboBox;
} // namespace ui

// The window shared by the store document summaries: dates (both today at start), a range of
// articles of the member's kind and, except for outputs, of its suppliers or laboratories
// (from the first to the last code at start, kept in Busquedas), the lines box and the print.
// A date typed wrongly fails through the application exception handler, quoting the text, and
// nothing prints; no document in the ranges gives message 94.
class TVentanaResumenAlmacen : public TVentanaResumen
{
    Q_OBJECT

public:
    ~TVentanaResumenAlmacen() override;

    QGroupBox* LMDGroupBox6 = nullptr; // " Rango de Fechas "
    ui::DateEdit* Calendario1 = nullptr;
    ui::DateEdit* Calendario2 = nullptr;
    QGroupBox* LMDGroupBox2 = nullptr; // " Materiales Fungibles " or " Prótesis"
    ui::DBLookupComboBox* DeMaterial = nullptr;
    ui::DBLookupComboBox* AMaterial = nullptr;
    QGroupBox* LMDGroupBox1 = nullptr; // " Proveedores " or " Laboratorios" (not for outputs)
    ui::DBLookupComboBox* DeProveedor = nullptr;
    ui::DBLookupComboBox* AProveedor = nullptr;
    QGroupBox* LMDGroupBox5 = nullptr; // holds BMostrar

    const almacen::ClaseResumen& clase() const { return m_clase; }
    // The ranges as the window holds them (typed dates read, Busquedas' codes).
    almacen::RangoResumenAlmacen rangoElegido() const;

    void BotonImprimirClick() override;

protected:
    TVentanaResumenAlmacen(const almacen::ClaseResumen& clase, QWidget* parent);

private:
    const almacen::ClaseResumen& m_clase;
    std::unique_ptr<almacen::RangosResumen> m_rangos;
};

} // namespace velmora
