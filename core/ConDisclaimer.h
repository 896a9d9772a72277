#pragma once

#include "platform/ui/FormBase.h"

class QLabel;
class QPushButton;

namespace velmora {

class PanelDesplazable;

// The notice the Cutora edition shows on its first run, before the wizard: the permitted use of
// the product and the protection of personal data, as a scrolling text. "&Aceptar" stays
// disabled, and the window cannot be closed, until the text has run through once.
class TDisclaimer : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TDisclaimer(QWidget* parent = nullptr);

    QLabel* Titulo = nullptr;
    PanelDesplazable* Texto = nullptr;
    QPushButton* BotonAceptar = nullptr;

    void BotonAceptarClick();

protected:
    bool FormCloseQuery() override;
    void FormClose() override;
    void showEvent(QShowEvent* event) override;
};

} // namespace velmora
