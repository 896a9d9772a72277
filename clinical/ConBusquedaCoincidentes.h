#pragma once

#include "clinical/BusquedaCoincidentes.h"
#include "core/MarcoBusqueda.h"

class QRadioButton;
class QTreeView;

namespace velmora {

// " Búsqueda de Consultas Similares": looks for the consultations that carry a diagnosis or a
// treatment whose name holds some words, or every consultation of the patients who have a video
// or an image whose name holds them, and lists them (date, patient code, reason). The patient of
// the line chosen becomes the patient in hand when the dialog closes, as the patient search hands
// its patient over; his code is also left in Busquedas.BUSCAR_PACIENTE when it is a number.
// Closing without choosing a line leaves both as they were.
class TBusquedaCoincidentes : public MarcoBusqueda
{
    Q_OBJECT

public:
    explicit TBusquedaCoincidentes(QWidget* parent = nullptr);
    ~TBusquedaCoincidentes() override;

    QRadioButton* BDiagnosticos = nullptr;
    QRadioButton* BTratamientos = nullptr;
    QRadioButton* BVideo = nullptr; // hidden in the dermatology edition
    QRadioButton* BImagen = nullptr;
    QTreeView* Lista = nullptr;

    void BotonBuscarClick() override;
    coincidentes::Argumento argumento() const;
    // The patient of the line chosen in this dialog; empty while none is.
    const QString& pacienteElegido() const { return m_elegido; }

protected:
    void FormClose() override;

private:
    void elegir(int fila);

    ModeloResultados* m_modelo = nullptr;
    QString m_elegido;
    bool m_cargando = false;
};

} // namespace velmora
