#pragma once

#include "patients_agenda/BusquedaPacientes.h"
#include "platform/ui/FormBase.h"

#include <QTableView>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace velmora {

namespace db {
class Query;
}
namespace ui {
class FunctionKeyButton;
}

class ModeloListaPacientes;

// The result list of the patient search: code, name and surnames of the rows of CPacientes,
// read a page at a time, so a search that finds every patient shows at once. The person
// chooses a row with the mouse or the arrow keys; the list then reports its code. Taking the
// focus chooses nothing by itself.
class ListaPacientes : public QTableView
{
    Q_OBJECT

public:
    ListaPacientes(db::Query& consulta, QWidget* parent = nullptr);
    ~ListaPacientes() override;

    // Rows shown without scrolling.
    void setFilasVisibles(int filas);
    int filasVisibles() const { return m_filasVisibles; }
    int filas() const;
    // The code, name and surnames shown on a row.
    QStringList fila(int fila) const;
    // The row chosen by the person; -1 when none.
    int filaElegida() const;

Q_SIGNALS:
    void elegido(const QString& codigo);

protected:
    void focusInEvent(QFocusEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void seleccionCambiada();

    ModeloListaPacientes* m_modelo;
    int m_filasVisibles = 7;
};

// The patient search (" Búsqueda de Pacientes"), opened modally by every window that needs the
// patient to work on. The chosen patient becomes the logged-in user's patient in hand
// (AuxAgendaConsulta.CODIGO_PACIENTE), which the caller reads after the dialog; leaving without
// choosing keeps the one there was.
//
// Pacientes is normally open (its opener holds it); it is claimed here otherwise.
class TBusquedaPacientes : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TBusquedaPacientes(QWidget* parent = nullptr);
    ~TBusquedaPacientes() override;

    QGroupBox* GroupBox1 = nullptr; // " Seleccione el argumento de Búsqueda y la palabra/s "
    QLineEdit* Edit1 = nullptr;
    QRadioButton* BNombre = nullptr; // "&Apellidos"
    QRadioButton* BCodigo = nullptr;
    QRadioButton* BNIF = nullptr;
    QRadioButton* BTelefono = nullptr;
    QRadioButton* BMovil = nullptr;
    QRadioButton* BDireccion = nullptr;
    QRadioButton* BPoblacion = nullptr;
    QRadioButton* BHistoria = nullptr; // "Edad" in certificate mode
    QRadioButton* BMail = nullptr;
    QRadioButton* BCompania = nullptr; // "Carnet" in certificate mode
    QGroupBox* GroupBox2 = nullptr;    // " Resultado de la Búsqueda "
    ListaPacientes* Lista = nullptr;
    ui::FunctionKeyButton* BotonBuscar = nullptr;
    ui::FunctionKeyButton* BotonSalir = nullptr;

    QRadioButton* botonOpcion(OpcionBusqueda opcion) const;
    OpcionBusqueda opcionElegida() const;

    void BotonBuscarClick();
    void BotonSalirClick();

protected:
    void showEvent(QShowEvent* event) override;
    void FormClose() override;

private:
    void construir();
    void elegir(const QString& codigo);

    QButtonGroup* m_opciones = nullptr;
    bool m_primeraVez = true;
};

} // namespace velmora
