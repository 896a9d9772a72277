/*
 * Offers the catalogue's diagnoses in an editable combo box and hands back whatever its edit line
 * holds. The constructor reads the Diagnosticos table once, so the list is a snapshot for the life
 * of the dialog. A caller may preset the line with ponerTexto before running the dialog and reads
 * texto() afterwards; the dialog itself stores nothing.
 */
#include "exams_imaging/ConDiagnosticoExploracion.h"

#include "core/Datos.h"
#include "core/ReclamoTabla.h"
#include "core/TableDefinitions.h"
#include "platform/db/Table.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TDiagnosticoExploracion::TDiagnosticoExploracion(QWidget* parent)
    : ui::FormBase(QStringLiteral("DiagnosticoExploracion"), parent,
                   Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TDiagnosticoExploracion"));
    setWindowTitle(QStringLiteral("Diagnóstico de la exploración"));

    TextoExploracion = new QComboBox(this);
    TextoExploracion->setObjectName(QStringLiteral("TextoExploracion"));
    TextoExploracion->setEditable(true);
    // Without NoInsert, pressing Enter on typed text would add it to the list as if it were a
    // catalogue diagnosis.
    TextoExploracion->setInsertPolicy(QComboBox::NoInsert);
    TextoExploracion->setMinimumWidth(420);
    TextoExploracion->setMaxVisibleItems(15);
    // The limit comes from the definition of the TEXTO column of Exploraciones, so typed text
    // cannot outgrow the field.
    TextoExploracion->lineEdit()->setMaxLength(
        fieldSize(QStringLiteral("Exploraciones"), QStringLiteral("TEXTO")));
    {
        // The claim on the table lives in this block only and ends before the buttons are built.
        // The texts are copied out first, so the combo box does not depend on the table's cursor.
        ReclamoTabla diagnosticos(*Datos->Diagnosticos, QStringLiteral("DiagnosticosExploracion"));
        QStringList textos;
        for (diagnosticos->First(); !diagnosticos->Eof(); diagnosticos->Next())
            textos << Datos->DiagnosticosDIAGNOSTICO->AsString();
        diagnosticos->First();
        TextoExploracion->addItems(textos);
    }
    // Filling an empty combo box selects its first item. Dropping the selection and clearing the
    // line makes the dialog open blank instead of proposing the first diagnosis.
    TextoExploracion->setCurrentIndex(-1);
    TextoExploracion->setEditText(QString());

    BotonContinuar = new QPushButton(QStringLiteral("Continuar"), this);
    BotonContinuar->setObjectName(QStringLiteral("BotonContinuar"));
    BotonContinuar->setDefault(true);
    BotonCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BotonCancelar->setObjectName(QStringLiteral("BotonCancelar"));
    connect(BotonContinuar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BotonCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral(" Texto"), TextoExploracion);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BotonContinuar);
    botones->addWidget(BotonCancelar);
    auto* capa = new QVBoxLayout(this);
    capa->addLayout(campos);
    capa->addLayout(botones);
}

QString TDiagnosticoExploracion::texto() const
{
    // For an editable combo box this is the edit line, so typed text comes back as well as a
    // picked one. It can be empty, and it can be read after a rejection too.
    return TextoExploracion->currentText();
}

void TDiagnosticoExploracion::ponerTexto(const QString& texto)
{
    // Sets the line without looking for the text in the list, so a text that is not in the
    // catalogue shows too. Text beyond the line's maximum length is cut.
    TextoExploracion->setEditText(texto);
}

} // namespace velmora
