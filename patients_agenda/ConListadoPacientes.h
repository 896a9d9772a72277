#pragma once

#include "platform/ui/FormBase.h"

#include <exception>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;

namespace velmora {

namespace ui {
class DateEdit;
class DBLookupComboBox;
class FunctionKeyButton;
class InformationButton;
} // namespace ui

class CodigosPacientes;

// " Listado de Pacientes": prints the patient file to the screen preview, filtered by up to six
// criteria and sorted by one of four keys, in the layout chosen in "Tipo de Listado". The code
// range, the layout and the order are kept in the window while it is open and stored when it
// closes, for the next listing of any workstation (the layout for this one).
class TListadoPacientes : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TListadoPacientes(QWidget* parent = nullptr);
    ~TListadoPacientes() override;

    QCheckBox* BCodigos = nullptr;
    QComboBox* DePaciente = nullptr;
    QComboBox* APaciente = nullptr;
    QCheckBox* BApellidos = nullptr;
    QLineEdit* EditApellidos = nullptr;
    QCheckBox* BPoblacion = nullptr;
    QLineEdit* EditPoblacion = nullptr;
    QCheckBox* BNacimiento = nullptr;
    ui::DateEdit* Calendario1 = nullptr;
    ui::DateEdit* Calendario2 = nullptr;
    QCheckBox* BProximaVisita = nullptr; // "Fecha Próxima Renovación" in the certificate-centre mode
    ui::DateEdit* Calendario3 = nullptr;
    ui::DateEdit* Calendario4 = nullptr;
    QCheckBox* BCompania = nullptr; // "&Tarifa" in the certificate-centre mode
    ui::DBLookupComboBox* Compania = nullptr;

    QCheckBox* BOrdenCodigo = nullptr;
    QCheckBox* BOrdenNombre = nullptr;
    QCheckBox* BOrdenDireccion = nullptr;
    QCheckBox* BOrdenLocalidad = nullptr;

    QListWidget* ListaListados = nullptr; // "Tipo de Listado": the layouts of ListadosPacientes

    ui::FunctionKeyButton* BotonImprimir = nullptr; // F3
    ui::FunctionKeyButton* BotonSalir = nullptr;    // Esc
    ui::InformationButton* BotonAyuda = nullptr;

    void BotonImprimirClick();
    // The template name of the layout chosen in the list.
    QString plantillaElegida() const;

    // A date typed in a wrong form gives message 55; anything else the default error box.
    static void ErrorAplicacion(const std::exception& error);

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    void filtroMarcado(QCheckBox* filtro);
    void ordenMarcado(QCheckBox* orden);

    CodigosPacientes* m_codigos = nullptr;
};

} // namespace velmora
