#pragma once

#include "core/VentanaFicha.h"
#include "exams_imaging/Permisos.h"

class QLabel;
class QPushButton;
class QWidget;

namespace velmora {

// The sunken title line of the questionnaire and permit windows ("Panel2").
QLabel* crearLineaTitulo(QWidget* ventana);

// A permit record window: the consultation's record of its kind, created on the first opening
// with its registration number, marked with the variant the questionnaire's button chose, and
// shown in that variant's panel. " Volver al &Cuestionario" (Esc) and the close box close the
// window the same way: the record is checked (registroValido, in FormCloseQuery) and only then
// stored (FormClose); "Datos del Paciente" checks it, stores it and opens the patient card. A
// record that registroValido refuses is never stored, and the window stays open.
class TVentanaPermiso : public TVentanaFicha
{
    Q_OBJECT

public:
    ~TVentanaPermiso() override;

    QLabel* Panel2 = nullptr; // the title line
    QPushButton* VerPaciente = nullptr;

    void VerPacienteClick();
    TipoPermiso tipo() const { return m_tipo; }
    VariantePermiso variante() const { return m_variante; }

protected:
    TVentanaPermiso(TipoPermiso tipo, const QString& formulario, QWidget* parent);

    // Lays out the panels the window made (one is shown), the title line and the commands, and
    // opens the record.
    void montar(const std::vector<QWidget*>& paneles, QWidget* visible);

    // Whether what the window shows may be stored; a window that refuses says why and puts the
    // focus where it can be put right.
    virtual bool registroValido() { return true; }
    bool FormCloseQuery() override;

private:
    TipoPermiso m_tipo;
    VariantePermiso m_variante;
};

} // namespace velmora
