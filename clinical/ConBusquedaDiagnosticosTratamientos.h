#pragma once

#include "clinical/CatalogoTratamientos.h"
#include "core/MarcoBusqueda.h"

#include <optional>

class QListWidget;
class QRadioButton;

namespace velmora {

// " Búsqueda de Diagnósticos/Tratamientos": looks for words in the catalogue's diagnosis names,
// treatment names or C.I.E. codes. The result is listed; picking a row leaves its key in
// Busquedas (BUSCAR_DIAGNOSTICO or BUSCAR_TRATAMIENTO). A search without result gives message
// 117. When the dialog closes after a row was picked, Diagnosticos (on its primary index) stands
// on the diagnosis picked, or on the diagnosis of the treatment picked, with
// ConservarTratamientoBuscado set so that the catalogue keeps that treatment selected; closed
// without a pick, the catalogue stays where it was.
class TBusquedaDiagnosticosTratamientos : public MarcoBusqueda
{
    Q_OBJECT

public:
    explicit TBusquedaDiagnosticosTratamientos(QWidget* parent = nullptr);
    ~TBusquedaDiagnosticosTratamientos() override;

    QRadioButton* BDiagnosticos = nullptr; // "Nombre &Diagnóstico", chosen at start
    QRadioButton* BTratamientos = nullptr; // "Nombre &Tratamiento"
    QRadioButton* BCIE = nullptr;          // "&C.I.E."
    QListWidget* Lista = nullptr;          // the diagnoses or the treatments found

    void BotonBuscarClick() override;
    OpcionCatalogo opcion() const;

protected:
    // A search of the catalogue claiming Busquedas under `formulario`, named `objeto`; a search
    // that finds nothing shows message `sinResultado`.
    TBusquedaDiagnosticosTratamientos(const QString& formulario, const QString& objeto, int sinResultado,
                                      QWidget* parent);

    // The option of the search whose row was picked; the key picked (empty: nothing was picked)
    // and, for a treatment, its diagnosis (for a diagnosis, the key again).
    OpcionCatalogo opcionElegida() const { return m_resultado.value_or(OpcionCatalogo::Diagnostico); }
    const QString& claveElegida() const { return m_clave; }
    const QString& diagnosticoElegido() const { return m_diagnostico; }
    // Empties the result list and closes the queries.
    void cerrarConsultas();

    void FormClose() override;

private:
    void elegir(int fila);

    int m_sinResultado = 117;

    // The option of the search whose result the list shows.
    std::optional<OpcionCatalogo> m_resultado;
    // The row picked: its key and, for a treatment, its diagnosis.
    QString m_clave;
    QString m_diagnostico;
    bool m_cargando = false;
};

} // namespace velmora
