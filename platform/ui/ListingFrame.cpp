/*
 * Builds the shared parts of listing windows: the choice of output, the print and exit commands,
 * and the date fields. A ticked box goes through setChoice, whose choiceChanged signal makes the
 * frame store the matching output and emit outputChanged; setOutput enters the same path from
 * code. The frame's commands act only once connectCommands has tied them to a window and a print
 * function, while addCommandRow creates and connects its own. Both commands ask the information
 * mode before acting.
 */
#include "platform/ui/ListingFrame.h"

#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora::ui {

ChoiceGroup::ChoiceGroup(const QString& title, const QStringList& captions, const QStringList& names,
                         QWidget* parent)
    : QGroupBox(title, parent)
{
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < captions.size(); ++i) {
        auto* check = new QCheckBox(captions.at(i), this);
        // value() gives an empty name when `names` is shorter than `captions`.
        check->setObjectName(names.value(i));
        layout->addWidget(check);
        m_boxes.push_back(check);
        // Ticked by any means, it becomes the choice; unticking the chosen box (a click on
        // it) ticks it again.
        connect(check, &QCheckBox::toggled, this, [this, i](bool on) {
            // With box 2 chosen, a click on it arrives as off with i equal to m_choice, and
            // setChoice(2) ticks it again without a signal. Any other box going off is ignored.
            if (on || i == m_choice)
                setChoice(i);
        });
    }
    // Runs through the handler above and so through setChoice(0). Nobody can be connected to
    // choiceChanged yet, so an owner hears nothing of this first choice.
    if (!m_boxes.empty())
        m_boxes.front()->setChecked(true);
}

void ChoiceGroup::setChoice(int index)
{
    // An index out of range leaves the present choice as it is.
    if (index < 0 || index >= count())
        return;
    const bool differs = index != m_choice;
    m_choice = index;
    for (int i = 0; i < count(); ++i) {
        // Without the blocker each setChecked would emit toggled and call setChoice again from
        // inside this loop.
        const QSignalBlocker block(m_boxes[size_t(i)]);
        m_boxes[size_t(i)]->setChecked(i == index);
    }
    // Emitted last, when the boxes already show the new choice, and only when it is a different
    // one.
    if (differs)
        Q_EMIT choiceChanged(index);
}

namespace {

// Indexed by the position of the box in the frame's group, so the order must match the captions
// given there: box 2 is Excel, box 3 PDF.
constexpr ListingFrame::Output kOutputs[] = {ListingFrame::Output::Screen, ListingFrame::Output::Printer,
                                             ListingFrame::Output::ExcelFile, ListingFrame::Output::PDFFile};

// A listing's "Imprimir" (F3) and "Salir" (Esc) over `parent`, each described.
std::pair<FunctionKeyButton*, FunctionKeyButton*> createCommands(QWidget* parent)
{
    auto* print = new FunctionKeyButton(QStringLiteral("Imprimir"), QKeySequence(Qt::Key_F3), parent);
    print->setObjectName(QStringLiteral("BotonImprimir"));
    InformationMode::setDescription(
        print,
        QStringLiteral("Botón utilizado para imprimir el listado. La tecla de función asignada es F3"));
    // With Esc bound to this button, the key takes the same way as a click, so with the
    // information mode on it explains the button instead of closing the window.
    auto* exit = new FunctionKeyButton(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape), parent);
    exit->setObjectName(QStringLiteral("BotonSalir"));
    InformationMode::setDescription(
        exit, QStringLiteral(
                  "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC"));
    return {print, exit};
}

// "Imprimir" runs `imprimir` through the application's error handler, "Salir" closes `window`;
// with the information mode on, each shows its description instead.
void connectCommands(FunctionKeyButton* printButton, FunctionKeyButton* exitButton, QWidget* window,
                     std::function<void()> imprimir)
{
    // `window` is the context of both connections, so they end with it. `imprimir` is kept until
    // then: what it captures must live as long, and it must not be empty, since calling an empty
    // std::function throws.
    QObject::connect(printButton, &QAbstractButton::clicked, window,
                     guarded([printButton, imprimir = std::move(imprimir)] {
                         if (!InformationMode::intercept(printButton))
                             imprimir();
                     }));
    QObject::connect(exitButton, &QAbstractButton::clicked, window, [exitButton, window] {
        if (!InformationMode::intercept(exitButton))
            window->close();
    });
}

} // namespace

ListingFrame::ListingFrame(QWidget* parent) : QWidget(parent)
{
    // The switch is shared by the process, so creating a frame ends the mode for the other windows
    // too, and their information buttons move back.
    InformationMode::setOn(false);

    m_group = new ChoiceGroup(QStringLiteral(" Opciones de Impresión "),
                              {QStringLiteral("&Pantalla "), QStringLiteral("&Impresora "),
                               QStringLiteral("&Excel "), QStringLiteral("P&DF ")},
                              {QStringLiteral("BPantalla"), QStringLiteral("BImpresora"),
                               QStringLiteral("BExcell"), QStringLiteral("BPDF")},
                              this);
    m_group->setObjectName(QStringLiteral("LMDGroupBox4"));
    BPantalla = m_group->box(0);
    BImpresora = m_group->box(1);
    BExcell = m_group->box(2);
    BPDF = m_group->box(3);

    std::tie(BotonImprimir, BotonSalir) = createCommands(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BotonImprimir);
    buttons->addWidget(BotonSalir);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);
    layout->addLayout(buttons);

    InformationMode::setDescription(
        m_group,
        QStringLiteral("Seleccione cómo desea imprimir el listado: por pantalla, por impresora, como "
                       "documento excel o como documento .pdf"));

    connect(m_group, &ChoiceGroup::choiceChanged, this, [this](int index) {
        // Stored before the signal, so that a slot calling outputDevice gets the new device.
        // setChoice has already checked the index against the four boxes.
        m_output = kOutputs[index];
        Q_EMIT outputChanged(m_output);
    });
}

void ListingFrame::setOutput(Output output)
{
    // Leaves m_output to the choiceChanged handler, so boxes, value and signal change together;
    // choosing the box already ticked emits nothing.
    for (int i = 0; i < 4; ++i)
        if (kOutputs[i] == output)
            m_group->setChoice(i);
}

QString ListingFrame::deviceName(Output output)
{
    switch (output) {
    case Output::Screen:
        return QStringLiteral("Screen");
    case Output::Printer:
        return QStringLiteral("Printer");
    case Output::ExcelFile:
        return QStringLiteral("ExcelFile");
    case Output::PDFFile:
        return QStringLiteral("PDFFile");
    }
    // Reached only by a value outside the enumerators. With no default in the switch, compilers
    // can warn when a new output lacks its case.
    return QStringLiteral("Screen");
}

QString ListingFrame::outputDevice() const
{
    return deviceName(m_output);
}

void ListingFrame::connectCommands(QWidget* window, std::function<void()> imprimir)
{
    // The qualified name is needed: inside the class, the member of the same name hides the free
    // function.
    velmora::ui::connectCommands(BotonImprimir, BotonSalir, window, std::move(imprimir));
}

std::tuple<FunctionKeyButton*, FunctionKeyButton*, InformationButton*>
addCommandRow(QWidget* window, QBoxLayout* layout, std::function<void()> imprimir)
{
    const auto [printButton, exitButton] = createCommands(window);
    connectCommands(printButton, exitButton, window, std::move(imprimir));
    auto* help = new InformationButton(QStringLiteral("?"), window);
    help->setObjectName(QStringLiteral("BotonAyuda"));
    help->setFixedWidth(44);
    auto* row = new QHBoxLayout;
    row->addWidget(printButton);
    row->addWidget(exitButton);
    // The stretch keeps the two commands at the left and pushes the information button to the
    // right edge.
    row->addStretch();
    row->addWidget(help);
    layout->addLayout(row);
    return {printButton, exitButton, help};
}

DateEdit* addDateRow(QWidget* group, QGridLayout* grid, int row, const QString& name, const QString& label,
                     const QDate& date)
{
    auto* box = new DateEdit(group);
    box->setObjectName(name);
    box->setDate(date);
    box->setFixedWidth(120);
    auto* caption = new QLabel(label, group);
    caption->setBuddy(box);
    grid->addWidget(caption, row, 0);
    grid->addWidget(box, row, 1);
    return box;
}

DateRange addDateRange(QWidget* group, QGridLayout* grid, const QDate& desde, const QDate& hasta)
{
    // Takes rows 0 and 1 of `grid`, so further rows of the caller start at 2. A braced list is
    // evaluated in order: "De" is created first and so comes first in the tab order.
    return {addDateRow(group, grid, 0, QStringLiteral("Calendario1"), QStringLiteral("De"), desde),
            addDateRow(group, grid, 1, QStringLiteral("Calendario2"), QStringLiteral("A"), hasta)};
}

std::tuple<QGroupBox*, DateEdit*, DateEdit*> addDateGroup(QWidget* window, const QDate& desde,
                                                          const QDate& hasta)
{
    auto* group = new QGroupBox(QStringLiteral(" Rango de Fechas"), window);
    group->setObjectName(QStringLiteral("GrupoFechas"));
    // A layout constructed with a widget installs itself there, so `group` owns the grid and no
    // pointer to it has to be kept.
    const auto [de, a] = addDateRange(group, new QGridLayout(group), desde, hasta);
    return {group, de, a};
}

} // namespace velmora::ui
