#pragma once

#include "core/VentanaFicha.h"

#include <exception>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;

namespace velmora {

namespace db {
class CursorState;
}

namespace ui {
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
} // namespace ui

// " Pacientes (Modificaciones)": the patients that have earlier versions (Pacientes filtered to
// "(USUARIO<>'')"), the current data above and, below, the version chosen among the patient's
// copies in PacientesP (oldest first). F5 to F8 move through the patients, Ctrl+F5 to Ctrl+F8
// through the versions; "Buscar" (F2) finds a patient (message 57 when he has no versions).
// Everything is read-only. Closing hands the patient shown over as the patient in hand and
// gives Pacientes back the filter and index it had when the window opened.
class TPacientesP : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TPacientesP(QWidget* parent = nullptr);
    ~TPacientesP() override;

    // The fields of one panel: the current patient's, or the version's.
    struct Campos
    {
        ui::DBEdit* Codigo = nullptr;
        ui::DBEdit* Historia = nullptr;
        ui::DBEdit* Nombre = nullptr;
        ui::DBEdit* Apellidos = nullptr;
        ui::DBEdit* NIF = nullptr;
        ui::DBLookupComboBox* Sexo = nullptr;
        ui::DBDateEdit* Nacimiento = nullptr;
        ui::DBEdit* Direccion = nullptr;
        ui::DBEdit* Telefono = nullptr;
        ui::DBEdit* CPostal = nullptr;
        ui::DBEdit* Poblacion = nullptr;
        ui::DBLookupComboBox* Provincia = nullptr;
        ui::DBLookupComboBox* Compania = nullptr;
        ui::DBLookupComboBox* Profesion = nullptr;
    };

    QLabel* Panel2 = nullptr;   // " Paciente: " and the name
    Campos Actual;              // Pacientes
    Campos Version;             // PacientesP
    QLabel* Label222 = nullptr; // " Modificación: n/m Realizada por: USUARIO_MOD "
    QPushButton* BotonAntecedentes = nullptr;
    QPushButton* BotonAgenda = nullptr;
    QPushButton* BitBtn1 = nullptr;               // the version's antecedents
    QPushButton* BitBtn2 = nullptr;               // the version's agenda
    ui::FunctionKeyButton* BotonBuscar = nullptr; // F2
    ui::FunctionKeyButton* BitBtn5 = nullptr;     // Ctrl+F5
    ui::FunctionKeyButton* BitBtn4 = nullptr;     // Ctrl+F6
    ui::FunctionKeyButton* BitBtn3 = nullptr;     // Ctrl+F7
    ui::FunctionKeyButton* BitBtn6 = nullptr;     // Ctrl+F8

    void BotonBuscarClick();
    void BotonAntecedentesClick();
    void BotonAgendaClick();
    void BitBtn1Click();
    void BitBtn2Click();

    // The window's application exception handler: a record another workstation holds gives
    // message 53, anything else the default error box.
    static void ErrorAplicacion(const std::exception& error);

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

private:
    void construir();
    // The versions of the patient shown: PacientesP ranged on him, the version buttons on while
    // he has any, and the version line for the first.
    void cambioPaciente();
    void lineaVersion();
    void activarVersiones(bool activar);
    void versiones(Paso paso);

    QString m_paciente; // whose versions PacientesP holds
    // The filter and index of the shared Pacientes as the window found them (the own-patients
    // filter of a patient file open behind it), put back when it closes.
    std::unique_ptr<db::CursorState> m_estadoPacientes;
    // Following the two tables' moves, until the window closes.
    QMetaObject::Connection m_sigueActual;
    QMetaObject::Connection m_sigueVersion;
};

} // namespace velmora
