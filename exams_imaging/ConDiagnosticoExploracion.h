#pragma once

#include "platform/ui/FormBase.h"

class QComboBox;
class QPushButton;

namespace velmora {

// "Diagnóstico de la exploración": the text of a marker, picked from the diagnoses of the
// catalogue (in the table's order) or typed. "Continuar" closes it accepted, "Cancelar" rejected.
class TDiagnosticoExploracion : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TDiagnosticoExploracion(QWidget* parent = nullptr);

    QComboBox* TextoExploracion = nullptr;
    QPushButton* BotonContinuar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    QString texto() const;
    void ponerTexto(const QString& texto);
};

} // namespace velmora
