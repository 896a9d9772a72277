#pragma once

#include "platform/ui/FormBase.h"

class QCheckBox;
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

// " Motivo de la Consulta": the date and the reason, typed in upper case.
class TMotivoConsulta : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TMotivoConsulta(QWidget* parent = nullptr);

    ui::DateEdit* DateEdit1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BotonContinuar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    void BotonContinuarClick();
    void BotonCancelarClick();

protected:
    bool FormKeyDown(QKeyEvent* event) override;
};

// " Tipo de Permiso/s": the date and the permit kind of a certificate-centre consultation; at
// least one of the two kinds is always ticked.
class TMotivoConsulta2 : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TMotivoConsulta2(QWidget* parent = nullptr);

    ui::DateEdit* DateEdit1 = nullptr;
    QCheckBox* BConduccion = nullptr;
    QCheckBox* BArmas = nullptr;
    QPushButton* BotonContinuar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    void BotonContinuarClick();
    void BotonCancelarClick();

protected:
    bool FormKeyDown(QKeyEvent* event) override;
};

// The permit kind stored as the reason: "Conducción", "Armas" or "Conducción y Armas".
QString tipoPermiso(bool conduccion, bool armas);

} // namespace velmora
