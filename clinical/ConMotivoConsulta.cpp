/*
 * Asks for the date and reason of a consultation and hands the answer back through global
 * variables. DialogoMotivo supplies the date field, the cancel path and the buttons, while each
 * derived dialog creates its own fields, passes them to colocar and implements
 * BotonContinuarClick. A derived constructor has to call colocar after creating its fields, since
 * the buttons and the outer layout are made there. Callers should read NuevaConsultaCancelada
 * before the date and the reason, because those two may have been written even when the answer was
 * a refusal.
 */
#include "clinical/ConMotivoConsulta.h"

#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DateEdit.h"

#include <QCheckBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The date travels as text in FechaNuevaConsulta and is both read and written with this pattern,
// so the two directions must stay alike.
const QString kFormatoFecha = QStringLiteral("dd/MM/yyyy");
constexpr Qt::WindowFlags kMarco =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The proposed date of a new consultation; today when the caller left none that reads as a date.
QDate fechaPropuesta()
{
    // Spaces around the text are ignored. A text such as 31/02/2024 has the right form but names
    // no day, so it is not valid and today is used.
    const QDate fecha = QDate::fromString(FechaNuevaConsulta.trimmed(), kFormatoFecha);
    return fecha.isValid() ? fecha : QDate::currentDate();
}

} // namespace

// Builds the text in two steps. With both kinds, motivo is first "Conducción" and then "Conducción
// y Armas"; with armas alone it is still empty at the second step and becomes "Armas". With
// neither the result is empty, which TMotivoConsulta2 prevents by keeping one box ticked.
QString tipoPermiso(bool conduccion, bool armas)
{
    QString motivo;
    if (conduccion)
        motivo = QStringLiteral("Conducción");
    if (armas)
        motivo = motivo.isEmpty() ? QStringLiteral("Armas") : motivo + QStringLiteral(" y Armas");
    return motivo;
}

DialogoMotivo::DialogoMotivo(const QString& formName, const QString& objectName, const QString& title,
                             QWidget* parent)
    : ui::FormBase(formName, parent, kMarco)
{
    setObjectName(objectName);
    setWindowTitle(title);
    NuevaConsultaCancelada = 1;
    // Created in the base constructor, before the derived dialog's fields, so the date comes first
    // in tab order.
    DateEdit1 = new ui::DateEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
}

void DialogoMotivo::colocar(QFormLayout* campos)
{
    // The buttons come after the dialog's fields, in creation and so in tab order.
    BotonContinuar = new QPushButton(QStringLiteral("&Continuar"), this);
    BotonContinuar->setObjectName(QStringLiteral("BotonContinuar"));
    BotonContinuar->setDefault(true);
    BotonCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    BotonCancelar->setObjectName(QStringLiteral("BotonCancelar"));
    // The virtual method is looked up when the button is clicked, so the derived dialog's version
    // runs although the connection is made during construction.
    connect(BotonContinuar, &QPushButton::clicked, this, ui::guarded([this] { BotonContinuarClick(); }));
    connect(BotonCancelar, &QPushButton::clicked, this, ui::guarded([this] { BotonCancelarClick(); }));
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BotonContinuar);
    botones->addWidget(BotonCancelar);
    auto* capa = new QVBoxLayout(this);
    capa->addLayout(campos);
    capa->addLayout(botones);
}

void DialogoMotivo::BotonCancelarClick()
{
    NuevaConsultaCancelada = 1;
    reject();
}

// Esc goes through BotonCancelarClick so that the flag is set as well as the dialog closed. Esc
// with Ctrl is not taken here.
bool DialogoMotivo::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & Qt::ControlModifier)) {
        BotonCancelarClick();
        return true;
    }
    return false;
}

TMotivoConsulta::TMotivoConsulta(QWidget* parent)
    : DialogoMotivo(QStringLiteral("MotivoConsulta"), QStringLiteral("TMotivoConsulta"),
                    QStringLiteral(" Motivo de la Consulta"), parent)
{
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(100);
    Edit1->setMinimumWidth(360);
    // The reason is typed in upper case, as the engine's upper-case edit did.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& texto) {
        // setText moves the cursor to the end, so without restoring it a letter typed in the
        // middle of the text would throw the user out of place. setText does not emit textEdited,
        // so the slot does not call itself.
        const int cursor = Edit1->cursorPosition();
        Edit1->setText(texto.toUpper());
        Edit1->setCursorPosition(cursor);
    });
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Fecha de la Consulta"), DateEdit1);
    campos->addRow(QStringLiteral(" Texto"), Edit1);
    colocar(campos);

    // Every mode other than 1 reads the current row of Consulta, which must therefore stand on the
    // right consultation before the dialog is created.
    if (ModoNuevaConsulta == 1) {
        DateEdit1->setDate(fechaPropuesta());
    } else {
        // The consultation on which Consulta stands: its date cannot change, its reason can.
        DateEdit1->setDate(Datos->ConsultaFECHA->AsDate());
        DateEdit1->setReadOnly(true);
        Edit1->setText(Datos->ConsultaDIAGNOSTICO->AsString());
    }
}

void TMotivoConsulta::BotonContinuarClick()
{
    // A date that does not exist is refused by its conversion error; the dialog stays open.
    DateEdit1->checkValidDate();
    // The globals are written only after the date has passed its check, so a refused date leaves
    // them as they were.
    NuevaConsultaCancelada = 0;
    FechaNuevaConsulta = DateEdit1->date().toString(kFormatoFecha);
    // Converted again because a reason loaded from Consulta with setText does not pass through the
    // textEdited slot.
    MotivoNuevaConsulta = Edit1->text().toUpper();
    accept();
}

TMotivoConsulta2::TMotivoConsulta2(QWidget* parent)
    : DialogoMotivo(QStringLiteral("MotivoConsulta2"), QStringLiteral("TMotivoConsulta2"),
                    QStringLiteral(" Tipo de Permiso/s"), parent)
{
    BConduccion = new QCheckBox(QStringLiteral("Permiso Conducción "), this);
    BConduccion->setObjectName(QStringLiteral("BConduccion"));
    BConduccion->setChecked(true);
    BArmas = new QCheckBox(QStringLiteral("Permiso Armas "), this);
    BArmas->setObjectName(QStringLiteral("BArmas"));
    // Unticking one kind ticks the other, so one is always ticked.
    connect(BConduccion, &QCheckBox::toggled, this, [this](bool marcado) {
        if (!marcado)
            BArmas->setChecked(true);
    });
    // The two slots cannot chase each other: each acts only when its own box is cleared, and all
    // it does is tick the other.
    connect(BArmas, &QCheckBox::toggled, this, [this](bool marcado) {
        if (!marcado)
            BConduccion->setChecked(true);
    });
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Fecha"), DateEdit1);
    campos->addRow(BConduccion);
    campos->addRow(BArmas);
    colocar(campos);

    // Outside mode 1 this dialog starts from today and not from the date in Consulta, and the date
    // can still be changed.
    DateEdit1->setDate(ModoNuevaConsulta == 1 ? fechaPropuesta() : QDate::currentDate());
}

void TMotivoConsulta2::BotonContinuarClick()
{
    DateEdit1->checkValidDate();
    NuevaConsultaCancelada = 0;
    FechaNuevaConsulta = DateEdit1->date().toString(kFormatoFecha);
    MotivoNuevaConsulta = tipoPermiso(BConduccion->isChecked(), BArmas->isChecked());
    // Choosing both kinds needs a confirmation. An answer other than 1 sets the flag back to 1 and
    // the dialog closes as rejected, although the date and the reason are already in their
    // globals.
    if (BConduccion->isChecked() && BArmas->isChecked()) {
        MensajePregunta->PonerMensaje(50);
        MensajePregunta->ShowModal();
        if (RespuestaMensaje != 1)
            NuevaConsultaCancelada = 1;
    }
    if (NuevaConsultaCancelada)
        reject();
    else
        accept();
}

} // namespace velmora
