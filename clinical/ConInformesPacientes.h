#pragma once

#include <QDate>
#include <QString>
#include <functional>

#include "core/VentanaFicha.h"

class QLabel;
class QListWidget;
class QVBoxLayout;

namespace velmora {

namespace db {
class Field;
}

// What the report windows of a patient share: the patient's name in bold on top, the group
// " Lista de informes seleccionados " with the report list, and the chosen report: the window's
// table on it and its name kept in Busquedas.BUSCAR_INFORME.
class TVentanaInformes : public TVentanaFicha
{
    Q_OBJECT

public:
    QLabel* Panel = nullptr;              // the patient
    QListWidget* ListaInformes = nullptr; // the reports

protected:
    TVentanaInformes(const QString& formulario, db::Table* TDatos::*tabla, QWidget* parent);

    // Lays the panel and the report list out in `raiz`, the list `lineas` lines high and
    // stretched by `estiramiento`; Ctrl+Down moves from it to `abajo` (none when empty).
    void crearLista(QVBoxLayout* raiz, int lineas, const char* abajo, int estiramiento);
    // The current patient's name on the panel, followed by `cola`.
    void mostrarPaciente(const QString& cola = {});
    void elegirInforme(const QString& nombre);
    // The name selected in the list; empty when none is.
    QString informeElegido() const;
    // The chosen report's name, as kept in Busquedas.BUSCAR_INFORME.
    QString informeGuardado() const;
    // Copies `texto` (report `nombre`'s text) into the editor's buffer InformesAux and shows it
    // in the report editor.
    void abrirEditor(const QString& nombre, const db::Field& texto);
};

// " Informes del paciente ": the reports of the consultation the daily consultation has in hand
// (InformesPacientes ranged on it, the lock flags set) and, below, the types it has no report of.
// "Añadir Informe" (F2) adds a report of the selected type, numbered, with the type's text;
// "Ver/Modificar Informe" (F5) opens the selected report in its editor, holding the report's
// record lock until the text is stored back; "Borrar Informe" (F9) deletes it after question 14.
// A consultation closed by another user is only shown: nothing is added, deleted or stored back.
class TInformesPacientes : public TVentanaInformes
{
    Q_OBJECT

public:
    explicit TInformesPacientes(QWidget* parent = nullptr);
    ~TInformesPacientes() override;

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
    // Runs `escribir`, a write on the consultation's reports. When it finds the consultation gone,
    // or closed by another user, since the window opened, that is said, nothing is written and
    // the window closes: false.
    bool escribirEnConsulta(const std::function<void()>& escribir);

    // The consultation the window shows, as the daily consultation handed it over.
    QString m_paciente;
    QDate m_fecha;
};

} // namespace velmora
