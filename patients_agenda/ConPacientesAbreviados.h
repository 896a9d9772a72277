#pragma once

#include "patients_agenda/PacientesAbreviados.h"
#include "platform/ui/FormBase.h"

#include <memory>

class QLabel;
class QPushButton;

namespace velmora {

namespace ui {
class DBEdit;
class DBLookupComboBox;
class FunctionKeyButton;
} // namespace ui

// The quick creation of a patient (" Creación de pacientes (forma abreviada)"), opened modally
// by the agenda. The new patient is stored with the next automatic code as the dialog opens;
// "Aceptar" keeps it with what was typed, "Cancelar" (Esc) deletes it and takes the counter
// back when no other workstation has taken a number meanwhile. Either way the dialog hands the
// patient in hand over as it closes: the new patient, or after "Cancelar" the one there was.
// When the patient cannot be created (the counter is locked by another workstation, the code
// is taken) the message is shown and the dialog closes with nothing stored.
//
// Pacientes is normally open (the agenda holds it); it is claimed here otherwise.
class TPacientesAbreviados : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TPacientesAbreviados(QWidget* parent = nullptr);
    ~TPacientesAbreviados() override;

    ui::DBEdit* CampoCodigo = nullptr;
    ui::DBEdit* LMDDBEdit1 = nullptr; // N.I.F.
    ui::DBEdit* CampoNombre = nullptr;
    ui::DBEdit* CampoApellidos = nullptr;
    ui::DBEdit* CampoTelefono = nullptr;
    ui::DBLookupComboBox* CampoCompania = nullptr;
    QLabel* EtiquetaCompania = nullptr;
    QPushButton* BotonAceptar = nullptr;
    ui::FunctionKeyButton* BotonCancelar = nullptr;

    const AltaAbreviada& alta() const { return *m_alta; }

    void BotonAceptarClick();
    void BotonCancelarClick();
    // Clears the company and stores the row (Del in the company list, a double click on its label).
    void BorrarCompania();
    // Appends the check letter to the NIF (a double click on the N.I.F. field).
    void AnadirLetraNIF();

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    void abrir();
    // Stores the row being edited; false (with the message shown and the focus on the code)
    // when its code belongs to another patient, so nothing typed is lost.
    bool guardarPaciente();

    std::unique_ptr<AltaAbreviada> m_alta;
    bool m_conTelefono = false;
    bool m_aceptado = false;
};

} // namespace velmora
