#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;

namespace velmora::ui {

class FunctionKeyButton;

// The frame shared by the listing windows: the group " Opciones de Impresión " of four check
// boxes that act as one choice ("&Pantalla " ticked at start, "&Impresora ", "&Excel ",
// "P&DF "; ticking one unticks the others, clicking the ticked one keeps it ticked), and the
// buttons "Imprimir" (F3) and "Salir" (Esc). Creating it switches the information mode off.
class ListingFrame : public QWidget
{
    Q_OBJECT

public:
    enum class Output { Screen, Printer, ExcelFile, PDFFile };

    explicit ListingFrame(QWidget* parent = nullptr);

    Output output() const { return m_output; }
    void setOutput(Output output);
    // The report's output device for the choice: "Screen", "Printer", "ExcelFile", "PDFFile".
    QString outputDevice() const;
    static QString deviceName(Output output);

    QGroupBox* opciones() const { return m_group; }
    QCheckBox* BPantalla;
    QCheckBox* BImpresora;
    QCheckBox* BExcell;
    QCheckBox* BPDF;
    FunctionKeyButton* BotonImprimir;
    FunctionKeyButton* BotonSalir;

Q_SIGNALS:
    void outputChanged(velmora::ui::ListingFrame::Output output);

private:
    QCheckBox* box(Output output) const;

    QGroupBox* m_group;
    Output m_output = Output::Screen;
};

} // namespace velmora::ui
