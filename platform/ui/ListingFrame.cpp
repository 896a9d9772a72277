#include "platform/ui/ListingFrame.h"

#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmora::ui {

ListingFrame::ListingFrame(QWidget* parent) : QWidget(parent)
{
    InformationMode::setOn(false);

    m_group = new QGroupBox(QStringLiteral(" Opciones de Impresión "), this);
    m_group->setObjectName(QStringLiteral("LMDGroupBox4"));
    BPantalla = new QCheckBox(QStringLiteral("&Pantalla "), m_group);
    BPantalla->setObjectName(QStringLiteral("BPantalla"));
    BImpresora = new QCheckBox(QStringLiteral("&Impresora "), m_group);
    BImpresora->setObjectName(QStringLiteral("BImpresora"));
    BExcell = new QCheckBox(QStringLiteral("&Excel "), m_group);
    BExcell->setObjectName(QStringLiteral("BExcell"));
    BPDF = new QCheckBox(QStringLiteral("P&DF "), m_group);
    BPDF->setObjectName(QStringLiteral("BPDF"));
    auto* choices = new QVBoxLayout(m_group);
    for (QCheckBox* check : {BPantalla, BImpresora, BExcell, BPDF})
        choices->addWidget(check);

    BotonImprimir = new FunctionKeyButton(QStringLiteral("Imprimir"), QKeySequence(Qt::Key_F3), this);
    BotonImprimir->setObjectName(QStringLiteral("BotonImprimir"));
    BotonSalir = new FunctionKeyButton(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape), this);
    BotonSalir->setObjectName(QStringLiteral("BotonSalir"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BotonImprimir);
    buttons->addWidget(BotonSalir);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);
    layout->addLayout(buttons);

    for (Output output : {Output::Screen, Output::Printer, Output::ExcelFile, Output::PDFFile}) {
        // A click on the ticked box keeps it ticked; a click on another moves the choice.
        connect(box(output), &QCheckBox::clicked, this, [this, output] { setOutput(output); });
    }
    setOutput(Output::Screen);
}

QCheckBox* ListingFrame::box(Output output) const
{
    switch (output) {
    case Output::Screen:
        return BPantalla;
    case Output::Printer:
        return BImpresora;
    case Output::ExcelFile:
        return BExcell;
    case Output::PDFFile:
        return BPDF;
    }
    return BPantalla;
}

void ListingFrame::setOutput(Output output)
{
    const bool differs = output != m_output;
    m_output = output;
    for (Output each : {Output::Screen, Output::Printer, Output::ExcelFile, Output::PDFFile})
        box(each)->setChecked(each == output);
    if (differs)
        Q_EMIT outputChanged(output);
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
    return QStringLiteral("Screen");
}

QString ListingFrame::outputDevice() const
{
    return deviceName(m_output);
}

} // namespace velmora::ui
