#pragma once

#include "platform/ui/EditBinding.h"
#include "platform/ui/FormBase.h"

#include <memory>

#include <QComboBox>

class QLabel;

namespace velmora {

class FilaAbierta;

namespace ui {
class DBEdit;
class DBMemo;
class FunctionKeyButton;
} // namespace ui

// A drop-down of fixed texts for one text field: it shows the field's text, and picking an item
// starts the edit of the row (taking its lock; when that fails the choice is undone) and writes
// the item into the field.
class DBComboTextos : public QComboBox
{
    Q_OBJECT

public:
    explicit DBComboTextos(const QStringList& textos, QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    void setDataField(const QString& fieldName);
    db::Field* Field() const { return m_link.field(); }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void cargar();
    void elegido(int indice);

    ui::FieldLink m_link;
    bool m_readOnly = false;
    bool m_cargando = false;
};

// The patient's antecedents (" Antecedentes del Paciente") on the current row of Pacientes:
// medical antecedents, family and surgical antecedents, allergies, blood group and habits. Esc
// stores pending changes and closes; "Salir" closes and leaves them pending on the row, as the
// opener stores them with its next post or move. Only the patient it was opened on gets them:
// when another workstation deletes him meanwhile, it says so and closes, and nothing is kept.
//
// The consultation and the history viewers set the controls read-only (SoloLectura) and may
// show a history copy instead of Pacientes (Enlazar).
class TAntecedentesPaciente : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TAntecedentesPaciente(QWidget* parent = nullptr);
    ~TAntecedentesPaciente() override;

    QLabel* Panel = nullptr;           // NOMBRE + " " + APELLIDOS
    ui::DBMemo* CampoAgenda = nullptr; // "Médicos" (ANTECEDENTES)
    ui::DBEdit* CampoFamiliares = nullptr;
    ui::DBEdit* CampoQuirurgicos = nullptr;
    ui::DBEdit* CampoAlergias = nullptr;
    DBComboTextos* CampoGrupo = nullptr; // "Grupo y RH"
    ui::DBEdit* CampoHabitos = nullptr;
    ui::FunctionKeyButton* BotonSalir = nullptr;

    // Every editing control read-only (or editable again).
    void SoloLectura(bool activar);
    // The controls show the rows of `fuente` (a dataset with the fields of Pacientes).
    void Enlazar(db::DataSource* fuente);

    void BotonSalirClick();

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void construir();
    void ponerCabecera();

    db::DataSource* m_fuente = nullptr;
    std::unique_ptr<FilaAbierta> m_fila; // the row of m_fuente the dialog writes to
};

} // namespace velmora
