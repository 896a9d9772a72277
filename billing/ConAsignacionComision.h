#pragma once

#include "platform/ui/FormBase.h"

class QLabel;
class QPushButton;

namespace velmora {

namespace ui {
class DBEdit;
class DBGrid;
} // namespace ui

// Set by "&Aceptar" of the commission dialog, cleared when it opens and by "&Cancelar": decides,
// when the dialog closes, whether the percentages it changed stay.
extern quint8 ComisionAceptada;

// The doctors' commission percentages of one tariff row, one grid line per doctor as the
// tariffs window limited ComisionesDoctores. Only the "Comisión %" column can be typed in; a
// line is stored when the grid leaves it. "&Aceptar" keeps the values; "&Cancelar", Esc or any
// other close puts back the percentages the rows held when the dialog was prepared.
class TAsignacionComision : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TAsignacionComision(QWidget* parent = nullptr);
    ~TAsignacionComision() override;

    QLabel* EtiquetaCompania = nullptr; // "Compañía"
    ui::DBEdit* CampoCompania = nullptr;
    QLabel* EtiquetaConcepto = nullptr; // "Concepto"
    ui::DBEdit* CampoConcepto = nullptr;
    ui::DBGrid* Rejilla = nullptr;
    QPushButton* BotonAceptar = nullptr;  // "&Aceptar"
    QPushButton* BotonCancelar = nullptr; // "&Cancelar"

    void BotonAceptarClick();
    void BotonCancelarClick();
    // The focus entered grid column `columna`: typing edits in place everywhere but in "Doctor".
    void RejillaColEnter(int columna);

protected:
    void FormClose() override;

private:
    void construir();
};

} // namespace velmora
