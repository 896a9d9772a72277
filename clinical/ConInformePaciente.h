#pragma once

#include "clinical/EditorInforme.h"

#include <exception>

namespace velmora {

// The editor of a consultation's report, over its copy in the local buffer InformesAux (the
// reports window fills it and stores it back). As it opens, the patient's data fill the text's
// placeholders. "Imprimir Informe" (F3) prints the text. In a consultation closed by another user
// the text is only shown and does not print. Typing in a consultation closed by the person
// himself raises InformesModificados. The caption (" Informe : " and the type) is the opener's.
class TInformePaciente : public TEditorInforme
{
    Q_OBJECT

public:
    explicit TInformePaciente(QWidget* parent = nullptr);
    ~TInformePaciente() override;

    void BotonImprimirClick() override;

    // The window's application exception handler: a layout that cannot be read gives message 41,
    // a file that cannot be written message 40, anything else the default error box.
    static void ErrorAplicacion(const std::exception& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace velmora
