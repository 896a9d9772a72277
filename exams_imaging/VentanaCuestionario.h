#pragma once

#include "core/VentanaFicha.h"
#include "exams_imaging/Permisos.h"

#include <vector>

class QLabel;
class QPushButton;
class QWidget;

namespace velmora {

// How a questionnaire window shows its table: groups of fields, each in a box with its heading
// (none: a plain box), placed in a grid of boxes.
namespace cuestionario {

struct Campo
{
    const char* dato;         // the field
    const char* rotulo;       // the label before it
    const char* casilla = {}; // a boolean field: the caption of its check box
};

struct Grupo
{
    const char* titulo; // the box's heading; empty: none
    int fila;           // the box's place in the grid of boxes
    int columna;
    std::vector<Campo> campos;
    int filas = 1;             // the rows of the grid of boxes the box spans
    int columnas = 1;          // and its columns
    bool puntuaciones = false; // scores: the column heads "PD" and "PC" over short fields
    const char* nota = {};     // a line of its own over the fields (a second heading)
    int anchoMaximo = 0;       // the widest its text fields may grow, in pixels; 0: no limit
};

struct Descripcion
{
    Cuestionario cuestionario;
    const char* clase;      // the window's class ("TTestMedicinaInternaA")
    const char* formulario; // the name its table is claimed under
    const char* titulo;     // its caption
    std::vector<Grupo> grupos;
};

// The fields of both ophthalmology questionnaires, which share their layout.
std::vector<Grupo> gruposOftalmologia();

} // namespace cuestionario

// One of the six questionnaires of the permit examinations: the row of its table for the
// consultation `Consulta` stands on (created on the first opening, with the questionnaire's
// starting values and the current user as its doctor), the title line with the patient and the
// date, the permit buttons of its kind and "&Salir" (Esc). There is no accept button: what was
// typed is stored when the window closes. A consultation closed by another user still opens its
// questionnaires for editing: the centre's three doctors fill one consultation's sheets.
class TVentanaCuestionario : public TVentanaFicha
{
    Q_OBJECT

public:
    ~TVentanaCuestionario() override;

    QLabel* Panel2 = nullptr;         // the title line
    QWidget* CajaPacientes = nullptr; // the fields
    QPushButton* BotonPermiso = nullptr;
    QPushButton* BotonPermisoInt = nullptr;
    QPushButton* BotonSeguridad = nullptr; // firearms only

    // The permit buttons: each sets the variant of the permit window and opens it modally.
    void BotonPermisoClick();
    void BotonPermisoIntClick();
    void BotonSeguridadClick();

    TipoPermiso tipoPermiso() const;

protected:
    TVentanaCuestionario(const cuestionario::Descripcion& descripcion, QWidget* parent);

private:
    void crearGrupos(const cuestionario::Descripcion& descripcion);
    void abrirPermiso(VariantePermiso variante);

    Cuestionario m_cuestionario;
};

} // namespace velmora
