#pragma once

#include "billing/Caja.h"
#include "platform/ui/FormBase.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmora {

namespace ui {
class CurrencyEdit;
class DateEdit;
} // namespace ui

// The body of the two entry dialogs of the cash book: the date, the amount, the concept and
// the type of the entry, with "Aceptar" and "Cancelar". "Aceptar" reads what was typed and
// stores it (each dialog its own way); a date or an amount that cannot be read is refused with
// a message and the dialog stays open with the typing. Esc is "Cancelar". Ctrl with an arrow
// key walks the controls.
class DialogoApunte : public ui::FormBase
{
    Q_OBJECT

public:
    DialogoApunte(const QString& formName, const QString& titulo, QWidget* parent);

    ui::DateEdit* DateEdit1 = nullptr;
    ui::CurrencyEdit* CurrencyEdit1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QGroupBox* GrupoTipo = nullptr;
    QRadioButton* CbIngreso = nullptr;
    QRadioButton* CbGasto = nullptr;
    QPushButton* BotonAceptar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    void BotonAceptarClick();
    void BotonCancelarClick();

    // What the dialog shows.
    void mostrar(const caja::Apunte& apunte);
    // What was typed; nothing when the date or the amount cannot be read (the person was told).
    std::optional<caja::Apunte> leer();

protected:
    // Stores the entry read on "Aceptar".
    virtual void guardar(const caja::Apunte& apunte) = 0;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void rechazar(QWidget* control, const QString& texto);
};

// "Introducir Apunte": a new entry of the cash book, dated today, as an expense by default.
class TEntregaApuntes : public DialogoApunte
{
    Q_OBJECT

public:
    explicit TEntregaApuntes(QWidget* parent = nullptr);

protected:
    void guardar(const caja::Apunte& apunte) override;
};

} // namespace velmora
