#pragma once

#include "core/ContadoresEditados.h"
#include "core/VentanaFicha.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace velmora {

namespace ui {
class CurrencyEdit;
class DBCheckBox;
class DBEdit;
class DBLookupComboBox;
class DBPicture;
} // namespace ui

// The practice's own data: the one row of Empresas (name, address, logo, mail server and
// whether printed documents show them) bound to its fields, and the invoice counter of
// Contadores (with the permit-register counters in the certificate-centre mode). The counters
// are shown as they were when the window opened and only the ones changed are written, when the
// window closes: the row they live in is the one every charge takes its invoice number from.
class TConfigurarDatosEmpresa : public TVentanaFicha
{
    Q_OBJECT

public:
    explicit TConfigurarDatosEmpresa(QWidget* parent = nullptr);
    ~TConfigurarDatosEmpresa() override;

    ui::DBEdit* CampoNombre = nullptr;
    ui::DBEdit* CampoDescripcion = nullptr;
    ui::DBEdit* CampoCIF = nullptr;
    ui::DBEdit* CampoCPostal = nullptr;
    ui::DBEdit* CampoDireccion = nullptr;
    ui::DBEdit* CampoPoblacion = nullptr;
    QLabel* EtiquetaProvincia = nullptr;
    ui::DBLookupComboBox* CampoProvincia = nullptr;
    ui::DBEdit* CampoTelefono1 = nullptr;
    ui::DBEdit* CampoTelefono2 = nullptr;
    ui::DBEdit* CampoFax = nullptr;
    ui::DBEdit* CampoEMail = nullptr;
    ui::DBEdit* CampoSMTP = nullptr;
    QLabel* EtiquetaRegistro = nullptr; // "Nº Registro"
    ui::DBEdit* CampoRegistro = nullptr;
    ui::DBCheckBox* CheckLogo = nullptr;    // "Logotipo"
    ui::DBCheckBox* CheckEmpresa = nullptr; // "&No Mostrar Datos de Empresa"
    ui::DBPicture* Logotipo = nullptr;
    QPushButton* BotonCargarLogotipo = nullptr;

    QGroupBox* GrupoContadores = nullptr;
    ui::CurrencyEdit* CampoFactura = nullptr;
    QGroupBox* GrupoRegistro = nullptr; // "Números de Registro"
    ui::CurrencyEdit* CampoConductor = nullptr;
    ui::CurrencyEdit* CampoArmas = nullptr;
    QLineEdit* CampoSufijo = nullptr;

    void BotonCargarLogotipoClick();

    // The refusals of the window, for the tests.
    static QString textoContadorNoValido();
    static QString textoLogotipoNoValido(const QString& ruta);

protected:
    bool FormCloseQuery() override;
    void FormClose() override;

private:
    void construir();
    // The logo and its button follow "Logotipo".
    void mostrarLogotipo();
    // The counters this window shows, by field, as the edits hold them; nullopt (with the
    // refusal shown) when one is not a valid counter.
    std::optional<ValoresContadores> contadoresTecleados();

    QStringList m_camposContadores;
    ValoresContadores m_contadoresLeidos;
    std::optional<ValoresContadores> m_contadoresTecleados;
};

} // namespace velmora
