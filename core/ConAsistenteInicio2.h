#pragma once

#include "core/AsistenteInicio.h"
#include "platform/ui/FormBase.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace velmora {

class PanelDesplazable;

// What both first-run wizards share: the heading that names the page, the pages with their
// scrolling texts (each runs while its page shows), the user page with its three edits and the
// checks that keep it until they pass, the buttons "<< Atrás", "Siguiente >>" and "Finalizar",
// and the rule that the wizard closes only while "Finalizar" is enabled.
class AsistenteUsuario : public ui::FormBase
{
    Q_OBJECT

public:
    QLabel* Titulo = nullptr;
    QStackedWidget* Paginas = nullptr;
    QLineEdit* Edit1 = nullptr; // the user's name
    QLineEdit* NuevaClave = nullptr;
    QLineEdit* RepetirClave = nullptr;
    QPushButton* BotonAtras = nullptr;
    QPushButton* BotonSiguiente = nullptr;
    QPushButton* BotonFinalizar = nullptr;

    // The page shown (0 the first) and its scrolling text.
    int pagina() const;
    PanelDesplazable* textoPagina(int pagina) const;

    virtual void BotonAtrasClick() = 0;
    virtual void BotonSiguienteClick() = 0;
    virtual void BotonFinalizarClick() = 0;

protected:
    AsistenteUsuario(const QString& formName, QWidget* parent);

    // Adds a page with its title and scrolling text; returns the page's layout for more controls.
    QVBoxLayout* anadirPagina(const QString& titulo, const QStringList& texto);
    // The user page: the scrolling text and the three edits, the name's labelled `etiquetaNombre`.
    void anadirPaginaUsuario(const QString& titulo, const QStringList& texto, const QString& etiquetaNombre);
    void mostrarPagina(int pagina);
    // The four checks (and the password no other user has), with a balloon beside the field of
    // the first that fails; true when all pass.
    bool usuarioCorrecto();
    // Makes the first user from the page's edits (nothing when the name exists).
    void crearUsuario();

    bool FormCloseQuery() override;
    void FormClose() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList m_titulos;
    QList<PanelDesplazable*> m_textos;
};

// The first-run wizard of every edition but Cutora's: a welcome page and the page of the first
// user, who is made when "Finalizar" finds the page right.
class TAsistenteInicio2 : public AsistenteUsuario
{
    Q_OBJECT

public:
    explicit TAsistenteInicio2(QWidget* parent = nullptr);

    void BotonAtrasClick() override;
    void BotonSiguienteClick() override;
    void BotonFinalizarClick() override;
};

} // namespace velmora
