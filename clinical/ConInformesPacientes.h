#pragma once

#include "core/VentanaFicha.h"

class QLabel;
class QListWidget;

namespace velmora {

// " Informes del paciente ": the reports of the consultation the daily consultation has in hand
// (InformesPacientes ranged on it, the lock flags set) and, below, the types it has no report of.
// "Añadir Informe" (F2) adds a report of the selected type, numbered, with the type's text;
// "Ver/Modificar Informe" (F5) opens the selected report in its editor, holding the report's
// record lock until the text is stored back; "Borrar Informe" (F9) deletes it after question 14.
// A consultation closed by another user is only shown: nothing is added, deleted or stored back.
class TInformesPacientes : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TInformesPacientes(QWidget* parent = nullptr);
    ~TInformesPacientes() override;

    QLabel* Panel = nullptr;                         // the patient
    QListWidget* ListaInformes = nullptr;            // the consultation's reports
    QListWidget* ListaTiposInformes = nullptr;       // the types it has no report of
    ui::FunctionKeyButton* BotonAnadir = nullptr;    // F2
    ui::FunctionKeyButton* BotonModificar = nullptr; // F5
    ui::FunctionKeyButton* BotonBorrar = nullptr;    // F9

    void BotonAnadirClick();
    void BotonModificarClick();
    void BotonBorrarClick();
    void ListaInformesClick();

protected:
    void FormClose() override;

private:
    // Fills both lists again; the report `elegido` is the selected one (none: the last).
    void CargarListas(const QString& elegido = {});
    // The selected report: InformesPacientes on it and its name kept in Busquedas.
    void elegirInforme(const QString& nombre);
    QString informeElegido() const;
};

} // namespace velmora
