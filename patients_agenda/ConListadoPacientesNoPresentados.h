#pragma once

#include "platform/ui/FormBase.h"

#include <exception>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;

namespace velmora {

namespace db {
class DataSource;
class Query;
} // namespace db

namespace ui {
class DateEdit;
class DBLookupComboBox;
class ListingFrame;
} // namespace ui

class CodigosPacientes;

// " Listado de pacientes no presentados": lists, per doctor, the appointments of a period whose
// patient has no consultation on that date, to the screen, the printer, an Excel file or a PDF
// file. It reads users and appointments through queries of its own: the per-user filter of the
// users table and the agenda's appointments cursor are left as they are.
class TListadoPacientesNoPresentados : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TListadoPacientesNoPresentados(QWidget* parent = nullptr);
    ~TListadoPacientesNoPresentados() override;

    ui::ListingFrame* Opciones = nullptr; // BPantalla.., BotonImprimir (F3), BotonSalir (Esc)
    QGroupBox* GrupoFechas = nullptr;     // " Rango de Fechas"
    ui::DateEdit* Calendario1 = nullptr;
    ui::DateEdit* Calendario2 = nullptr;
    QGroupBox* GrupoPacientes = nullptr; // " Pacientes "
    QComboBox* DePaciente = nullptr;
    QComboBox* APaciente = nullptr;
    QGroupBox* GrupoDoctores = nullptr; // " Doctores "
    ui::DBLookupComboBox* Doctor = nullptr;
    QCheckBox* BTodos = nullptr;

    void BotonImprimirClick();
    void BTodosClick();

    // A date typed in a wrong form gives message 55; anything else the default error box.
    static void ErrorAplicacion(const std::exception& error);

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void FormClose() override;

private:
    QString primerDoctor() const;

    CodigosPacientes* m_codigos = nullptr;
    std::unique_ptr<db::Query> m_doctores; // every user, for the doctor list
    std::unique_ptr<db::DataSource> m_fuenteDoctores;
};

} // namespace velmora
