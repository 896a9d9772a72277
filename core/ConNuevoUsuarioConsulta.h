#pragma once

#include "platform/ui/FormBase.h"

class QLineEdit;
class QPushButton;
class QWidget;

namespace velmora {

// A new user: a name not yet used, and a password given twice that no other user has. The new
// row gets every right but the supervisor's and own-patients'. In the certificate-centre mode
// the full name is asked for as well.
//
// Doctores must be open.
class TNuevoUsuarioConsulta : public ui::FormBase
{
    Q_OBJECT

public:
    explicit TNuevoUsuarioConsulta(QWidget* parent = nullptr);
    ~TNuevoUsuarioConsulta() override;

    QWidget* PanelCertificados = nullptr; // "Usuario" and "Nombre y Apellidos"
    QWidget* PanelUsuario = nullptr;      // "Usuario" alone
    QLineEdit* Edit1 = nullptr;           // user name, certificate-centre mode
    QLineEdit* Edit2 = nullptr;           // full name, certificate-centre mode
    QLineEdit* Edit3 = nullptr;           // user name
    QLineEdit* NuevaClave = nullptr;
    QLineEdit* RepetirClave = nullptr;
    QPushButton* BotonAceptar = nullptr;
    QPushButton* BotonCancelar = nullptr;

    // The "Usuario" edit of the panel shown.
    QLineEdit* editUsuario() const;

    void BotonAceptarClick();
    void BotonCancelarClick();

private:
    void construir();
    // The checks and the new row; true when the user was created.
    bool crearUsuario();
    void anadirFila(const QString& usuario, const QString& clave);
};

} // namespace velmora
