#pragma once

#include "platform/ui/FormBase.h"

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QPushButton;

namespace velmora {

namespace ui {
class DateEdit;
}

// The reason dialogs of a consultation. They talk to their caller (the daily consultation or the
// agenda) only through ModoNuevaConsulta (in: 1 a new consultation, 0 the one Consulta stands
// on), FechaNuevaConsulta ("dd/mm/yyyy", in and out), MotivoNuevaConsulta (out) and
// NuevaConsultaCancelada (1 from creation until "Continuar" accepts).

// What both reason dialogs share: the consultation's date, "&Continuar" (the default button) and
// "C&ancelar", which Esc also clicks.
class DialogoMotivo : public ui::FormBase
{
    Q_OBJECT

public:
    ui::DateEdit* DateEdit1 = nullptr;
    QPushButton* BotonContinuar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    virtual void BotonContinuarClick() = 0;
    void BotonCancelarClick();

protected:
    DialogoMotivo(const QString& formName, const QString& objectName, const QString& title, QWidget* parent);
    // Adds the buttons and lays out the dialog: its fields above the row of buttons.
    void colocar(QFormLayout* campos);
    bool FormKeyDown(QKeyEvent* event) override;
};

// " Motivo de la Consulta": the date and the reason, typed in upper case.
class TMotivoConsulta : public DialogoMotivo
{
    Q_OBJECT

public:
    explicit TMotivoConsulta(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;

    void BotonContinuarClick() override;
};

// " Tipo de Permiso/s": the date and the permit kind of a certificate-centre consultation; at
// least one of the two kinds is always ticked.
class TMotivoConsulta2 : public DialogoMotivo
{
    Q_OBJECT

public:
    explicit TMotivoConsulta2(QWidget* parent = nullptr);

    QCheckBox* BConduccion = nullptr;
    QCheckBox* BArmas = nullptr;

    void BotonContinuarClick() override;
};

// The permit kind stored as the reason: "Conducción", "Armas" or "Conducción y Armas".
QString tipoPermiso(bool conduccion, bool armas);

} // namespace velmora
