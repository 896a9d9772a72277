#pragma once

#include "core/VentanaFicha.h"

#include <vector>

namespace velmora {

namespace ui {
class DBRichEdit;
class RichTextToolbar;
} // namespace ui

// What the two report editors share (a report type's and a consultation's report): the rich text
// of the MEMO_INFORME field of their table with the formatting bar above it, and the commands
// "Imprimir Informe" (F3) and "Salir" (Esc).
class TEditorInforme : public TVentanaFicha
{
    Q_OBJECT

public:
    ~TEditorInforme() override;

    ui::RichTextToolbar* Panel2 = nullptr;
    ui::DBRichEdit* Texto = nullptr;
    ui::FunctionKeyButton* BotonImprimir = nullptr; // F3

    virtual void BotonImprimirClick() = 0;

protected:
    TEditorInforme(const QString& formulario, db::Table* TDatos::*tabla, QWidget* parent);
    // Builds the window over `fuente`, which shows the table's fields: the fields `encima` one row
    // each above the text; `impresion` is the information mode's text of the print.
    void construirEditor(db::DataSource* fuente, std::vector<Campo> encima, const QString& impresion);
};

} // namespace velmora
