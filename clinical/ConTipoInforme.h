#pragma once

#include "clinical/EditorInforme.h"

class QLineEdit;

namespace velmora {

// The editor of the report type on which Informes stands: " Crear Informe" for the type just
// stored as "INFORME SIN NOMBRE", "Ver/Modificar Informe" for another. The name is typed in upper
// case and stored when the window closes (and before printing): an empty name, or the name of
// another type, gives message 42 and keeps the stored name, the text typed stored with it. The
// text is edited in place, with the formatting bar. "Imprimir Informe" (F3) prints the type.
class TTipoInforme : public TEditorInforme
{
    Q_OBJECT

public:
    // `nuevo`: the type was stored a moment ago and gets its first name here.
    explicit TTipoInforme(bool nuevo, QWidget* parent = nullptr);
    explicit TTipoInforme(QWidget* parent = nullptr) : TTipoInforme(false, parent) {}
    ~TTipoInforme() override;

    QLineEdit* CampoNombreFichero = nullptr;

    void BotonImprimirClick() override;

protected:
    void FormClose() override;
    void showEvent(QShowEvent* event) override;

private:
    // Stores the typed name (message 42 when it is refused).
    void guardarNombre();
};

} // namespace velmora
