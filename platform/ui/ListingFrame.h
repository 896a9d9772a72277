#pragma once

#include <QDate>
#include <QGroupBox>
#include <QWidget>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QGridLayout;

namespace velmora::ui {

class DateEdit;
class FunctionKeyButton;
class InformationButton;

// A group of check boxes that act as one choice, as the listings' groups do: clicking a box
// ticks it and unticks the others; a box that becomes ticked by any means (a click, code, its
// accelerator) unticks the others; clicking the ticked box keeps it ticked. Exactly one box is
// ticked at any time; the first at start.
class ChoiceGroup : public QGroupBox
{
    Q_OBJECT

public:
    // One box per caption, stacked; `names` are the boxes' object names.
    ChoiceGroup(const QString& title, const QStringList& captions, const QStringList& names,
                QWidget* parent = nullptr);

    int choice() const { return m_choice; }
    void setChoice(int index);
    QCheckBox* box(int index) const { return m_boxes.at(size_t(index)); }
    int count() const { return int(m_boxes.size()); }

Q_SIGNALS:
    void choiceChanged(int index);

private:
    std::vector<QCheckBox*> m_boxes;
    int m_choice = 0;
};

// The frame shared by the listing windows: the group " Opciones de Impresión " of four check
// boxes that act as one choice ("&Pantalla " ticked at start, "&Impresora ", "&Excel ",
// "P&DF "; ticking one unticks the others, clicking the ticked one keeps it ticked), and the
// buttons "Imprimir" (F3) and "Salir" (Esc), each described for the information mode. Creating
// it switches the information mode off.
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

    // Wires the buttons: "Imprimir" runs `imprimir` through the application's error handler,
    // "Salir" closes `window`; with the information mode on, each shows its description instead.
    void connectCommands(QWidget* window, std::function<void()> imprimir);

    ChoiceGroup* opciones() const { return m_group; }
    QCheckBox* BPantalla;
    QCheckBox* BImpresora;
    QCheckBox* BExcell;
    QCheckBox* BPDF;
    FunctionKeyButton* BotonImprimir;
    FunctionKeyButton* BotonSalir;

Q_SIGNALS:
    void outputChanged(velmora::ui::ListingFrame::Output output);

private:
    ChoiceGroup* m_group;
    Output m_output = Output::Screen;
};

// The command row of a listing with no output to choose (it shows on the screen), added to
// `layout`: "Imprimir" and "Salir", described and wired for `window` as ListingFrame's are (so
// "Imprimir" runs `imprimir`), then, at the right end, the information button "?".
std::tuple<FunctionKeyButton*, FunctionKeyButton*, InformationButton*>
addCommandRow(QWidget* window, QBoxLayout* layout, std::function<void()> imprimir);

// The boxes of a listing's range of days: first "De", then "A".
using DateRange = std::pair<DateEdit*, DateEdit*>;

// A date box named `name`, 120 wide, showing `date`, with its label `label` before it, on row
// `row` of `grid` (columns 0 and 1); both belong to `group`.
DateEdit* addDateRow(QWidget* group, QGridLayout* grid, int row, const QString& name, const QString& label,
                     const QDate& date);
// A listing's range of days on rows 0 and 1 of `grid`: "De" (Calendario1) showing `desde` and
// "A" (Calendario2) showing `hasta`.
DateRange addDateRange(QWidget* group, QGridLayout* grid, const QDate& desde = QDate::currentDate(),
                       const QDate& hasta = QDate::currentDate());
// A listing's group " Rango de Fechas" (GrupoFechas) of `window`, holding the range of days
// addDateRange lays out: the group, then "De", then "A".
std::tuple<QGroupBox*, DateEdit*, DateEdit*> addDateGroup(QWidget* window,
                                                          const QDate& desde = QDate::currentDate(),
                                                          const QDate& hasta = QDate::currentDate());

} // namespace velmora::ui
