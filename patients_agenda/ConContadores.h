#pragma once

#include "core/ContadoresEditados.h"
#include "platform/ui/FormBase.h"

#include <QPointer>
#include <optional>

class QGroupBox;
class QPushButton;

namespace velmora {

namespace ui {
class CurrencyEdit;
class FunctionKeyButton;
} // namespace ui

// The editor of the automatic patient counter (" Contador de Pacientes"), opened beside the
// patient file by a double click on its code. It shows Contadores.CODIGO_PACIENTE (0 when
// empty); "&Aceptar" stores the typed whole number, so the next automatic code is that number
// plus one, while a number left as shown writes nothing (the codes taken meanwhile stay counted).
// A number that is not a whole number from 0 to 2,147,483,647 is refused with a message and
// nothing is stored. One editor is open at a time.
class TContadores : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TContadores(QWidget* parent = nullptr);
    ~TContadores() override;

    QGroupBox* GroupBox1 = nullptr; // " Valor "
    ui::CurrencyEdit* Contador = nullptr;
    QPushButton* BotonAceptar = nullptr;
    ui::FunctionKeyButton* BotonCancelar = nullptr;

    void BotonAceptarClick();
    void BotonCancelarClick();

    // The editor for the patient file's double click: a new one, or nullptr when one is open
    // already (it comes to the front).
    static ui::FormBase* abrir(QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The value typed, rounded to a whole number; nullopt (with the message shown) when it is
    // not a number or out of range.
    std::optional<qint64> valorTecleado();

    qint64 m_leido = 0; // the value shown when the editor opened
    static QPointer<TContadores> s_abierta;
};

} // namespace velmora
