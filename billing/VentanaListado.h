#pragma once

#include "billing/ListadosFacturacion.h"
#include "platform/ui/FormBase.h"

#include <QList>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QVBoxLayout;

namespace velmora {

class UsuariosSinFiltro;

namespace db {
class CursorState;
class DataSource;
} // namespace db

namespace ui {
class DateEdit;
class DBLookupComboBox;
class InformationButton;
class ListingFrame;
} // namespace ui

// The billing listing dialogs: the print options with "Imprimir" (F3) and "Salir" (Esc) on the
// left, the window's groups on the right, the information button under them. Esc while one of
// the window's look-up lists is dropped down only closes that list.
class TVentanaListado : public ui::FormBase
{
    Q_OBJECT

public:
    TVentanaListado(const QString& formName, const QString& titulo, QWidget* parent);

    ui::ListingFrame* Opciones = nullptr; // BPantalla.., BotonImprimir (F3), BotonSalir (Esc)
    ui::InformationButton* BotonAyuda = nullptr;

    // "Imprimir", after the information mode's check.
    virtual void BotonImprimirClick() = 0;

protected:
    // A group of the right-hand column, `nombre` its object name, described for the information
    // mode by `descripcion`.
    QGroupBox* grupo(const char* nombre, const QString& titulo, const QString& descripcion);
    // The two date boxes "De" and "A" of `grupo`, today's date in both.
    void fechas(QGroupBox* grupo, ui::DateEdit** desde, ui::DateEdit** hasta);
    // A look-up list of `grupo` bound to `campo` of the search keys table Busquedas, listing
    // `lista` by `clave`, showing `texto`.
    ui::DBLookupComboBox* listaBusqueda(QWidget* grupo, const char* nombre, const QString& campo,
                                        db::DataSource* lista, const QString& clave, const QString& texto);
    // The two look-up lists "De" (DeCompania) and "A" (ACompania) of `grupo`, a range of
    // companies bound to AUX_BUSCAR_COMPANIA1 and AUX_BUSCAR_COMPANIA2.
    void rangoCompanias(QGroupBox* grupo, ui::DBLookupComboBox** de, ui::DBLookupComboBox** a);
    // Ends the right-hand column with the information button.
    void terminar();

    bool FormKeyDown(QKeyEvent* event) override;
    // Enter in the dropped-down list of `lista` has taken its entry.
    virtual void listaElegida(ui::DBLookupComboBox*) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

    QVBoxLayout* m_derecha = nullptr;
    QList<ui::DBLookupComboBox*> m_listas;
};

// The billing listings of a range of dates over every user: the listings' handler (a date that
// is no date: message 55), the search keys, companies, users and practice claimed, every user
// listed while the window is open and the users table as before once it closes, the group
// " Rango de Fechas" first and " Detallar por..." last.
class TListadoFechasUsuarios : public TVentanaListado
{
    Q_OBJECT

public:
    TListadoFechasUsuarios(const QString& formName, const QString& titulo, QWidget* parent);
    ~TListadoFechasUsuarios() override;

    QGroupBox* LMDGroupBox6 = nullptr; // " Rango de Fechas"
    ui::DateEdit* Calendario1 = nullptr;
    ui::DateEdit* Calendario2 = nullptr;
    QGroupBox* LMDGroupBox1 = nullptr; // " Detallar por..."
    QCheckBox* CbPruebas = nullptr;
    QCheckBox* CbPacientes = nullptr;

protected:
    // "Imprimir"'s first step: a date typed wrongly stops it through the listings' handler, and
    // the search keys being edited are posted.
    void validarFechas();
    // The group " Detallar por..." (by billing concept, by patient) and the information button.
    void terminarConDetalle();
    // What the " Detallar por..." boxes ask for.
    listadosfact::Detalle detalleElegido() const;
    // The report options both listings start from: `detalle`, the practice's letterhead left out
    // when CHECK_EMPRESA says so, money with three decimals when the switch is on.
    static listadosfact::OpcionesInforme opcionesInforme(listadosfact::Detalle detalle);
    // "Imprimir"'s last step: `plantilla` loaded over the scratch tables of `aux` with `opciones`,
    // sent to the output chosen.
    void imprimir(listadosfact::InformeAuxiliar& aux, const QString& plantilla,
                  const listadosfact::OpcionesInforme& opciones);
    void FormClose() override;

    std::unique_ptr<db::CursorState> m_doctores;
    std::unique_ptr<UsuariosSinFiltro> m_usuarios;
};

} // namespace velmora
