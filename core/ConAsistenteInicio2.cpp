/*
 * Supplies the page stack, the buttons and the user checks on which first-run wizards are built,
 * and then a two-page wizard that uses them. A derived constructor adds its pages in order and
 * shows the first; titles and texts are stored in that same order, so one index finds the page,
 * its heading and its scrolling text. The base wires the buttons to virtual handlers, which choose
 * the moves and enable or disable the buttons. The user page has to be added before the checks or
 * the creation run, since both read its edits.
 */
#include "core/ConAsistenteInicio2.h"

#include "core/ConClaveNueva.h"
#include "core/Datos.h"
#include "core/PanelDesplazable.h"
#include "platform/ui/Balloon.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmora {

AsistenteUsuario::AsistenteUsuario(const QString& formName, QWidget* parent) : ui::FormBase(formName, parent)
{
    setWindowTitle(QStringLiteral(" Asistente Inicial"));
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    Titulo = new QLabel(this);
    Titulo->setObjectName(QStringLiteral("Titulo"));
    QFont letra = Titulo->font();
    letra.setBold(true);
    letra.setPointSize(letra.pointSize() + 2);
    Titulo->setFont(letra);
    raiz->addWidget(Titulo);
    Paginas = new QStackedWidget(this);
    Paginas->setObjectName(QStringLiteral("Paginas"));
    raiz->addWidget(Paginas, 1);

    auto* botones = new QHBoxLayout;
    BotonAtras = new QPushButton(QStringLiteral("<< Atrás"), this);
    BotonAtras->setObjectName(QStringLiteral("BotonAtras"));
    BotonSiguiente = new QPushButton(QStringLiteral("Siguiente >>"), this);
    BotonSiguiente->setObjectName(QStringLiteral("BotonSiguiente"));
    BotonFinalizar = new QPushButton(QStringLiteral("Finalizar"), this);
    BotonFinalizar->setObjectName(QStringLiteral("BotonFinalizar"));
    botones->addStretch();
    for (QPushButton* boton : {BotonAtras, BotonSiguiente, BotonFinalizar}) {
        // Push buttons in a dialog are auto-default, so without this Enter in one of the edits
        // would press a button and turn the page or finish.
        boton->setAutoDefault(false);
        botones->addWidget(boton);
    }
    raiz->addLayout(botones);
    BotonAtras->setEnabled(false);
    BotonFinalizar->setEnabled(false);
    // The handlers are pure virtual in this class. The lambdas call them at click time, when the
    // derived object is complete, so connecting them from the base constructor is possible.
    connect(BotonAtras, &QPushButton::clicked, this, ui::guarded([this] { BotonAtrasClick(); }));
    connect(BotonSiguiente, &QPushButton::clicked, this, ui::guarded([this] { BotonSiguienteClick(); }));
    connect(BotonFinalizar, &QPushButton::clicked, this, ui::guarded([this] { BotonFinalizarClick(); }));
    setFixedSize(520, 360);
}

QVBoxLayout* AsistenteUsuario::anadirPagina(const QString& titulo, const QStringList& texto)
{
    auto* pagina = new QWidget(Paginas);
    // The count is read before the page joins the stack, so names start at 1 while indexes start
    // at 0: the first page is Pagina1 with Texto1, at index 0.
    pagina->setObjectName(QStringLiteral("Pagina%1").arg(Paginas->count() + 1));
    auto* disposicion = new QVBoxLayout(pagina);
    auto* panel = new PanelDesplazable(texto, pagina);
    panel->setObjectName(QStringLiteral("Texto%1").arg(Paginas->count() + 1));
    panel->setFixedHeight(90);
    disposicion->addWidget(panel);
    Paginas->addWidget(pagina);
    m_titulos << titulo;
    m_textos << panel;
    // A click on a page or its text takes an open balloon away.
    pagina->installEventFilter(this);
    connect(panel, &PanelDesplazable::pulsado, this, [this] { balloon()->hideBalloon(); });
    return disposicion;
}

void AsistenteUsuario::anadirPaginaUsuario(const QString& titulo, const QStringList& texto,
                                           const QString& etiquetaNombre)
{
    QVBoxLayout* disposicion = anadirPagina(titulo, texto);
    // The page just added is the last in the stack, whatever number of pages came before it.
    QWidget* pagina = Paginas->widget(Paginas->count() - 1);
    auto* campos = new QFormLayout;
    Edit1 = new QLineEdit(pagina);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(30);
    NuevaClave = crearEditClave(QStringLiteral("NuevaClave"), pagina);
    RepetirClave = crearEditClave(QStringLiteral("RepetirClave"), pagina);
    campos->addRow(etiquetaNombre, Edit1);
    campos->addRow(QStringLiteral("Clave Usuario"), NuevaClave);
    campos->addRow(QStringLiteral("Confirmar Clave"), RepetirClave);
    disposicion->addLayout(campos);
    disposicion->addStretch();
    // The edits need the filter as well: a mouse press goes to the edit under the pointer, and the
    // filter on the page does not see it.
    for (QLineEdit* edit : {Edit1, NuevaClave, RepetirClave})
        edit->installEventFilter(this);
}

int AsistenteUsuario::pagina() const
{
    return Paginas->currentIndex();
}

PanelDesplazable* AsistenteUsuario::textoPagina(int pagina) const
{
    // value() gives a null pointer for an index outside the list, such as the -1 that an empty
    // stack reports, so callers can test the result instead of the index.
    return m_textos.value(pagina);
}

void AsistenteUsuario::mostrarPagina(int pagina)
{
    // Only the shown page's text runs.
    if (PanelDesplazable* antes = textoPagina(Paginas->currentIndex()))
        antes->detener();
    Paginas->setCurrentIndex(pagina);
    Titulo->setText(m_titulos.value(pagina));
    // In a constructor the window is not visible yet, so only the heading and the page are set and
    // showEvent starts the text later. `pagina` must be the index of an added page, because the
    // text is used here without a test.
    if (isVisible())
        textoPagina(pagina)->iniciar();
}

bool AsistenteUsuario::usuarioCorrecto()
{
    const std::optional<FalloAsistente> fallo =
        comprobarUsuarioInicial(*Datos, Edit1->text(), NuevaClave->text(), RepetirClave->text());
    if (!fallo)
        return true;
    // The failure names its field, and this only maps it to an edit: Nombre to Edit1, Clave to
    // NuevaClave, and any other value to RepetirClave.
    QLineEdit* campo = fallo->campo == CampoAsistente::Nombre  ? Edit1
                       : fallo->campo == CampoAsistente::Clave ? NuevaClave
                                                               : RepetirClave;
    campo->setFocus();
    balloon()->showAt(campo, fallo->texto, fallo->titulo);
    return false;
}

// Does no check of its own: the caller must have had true from usuarioCorrecto for the texts now
// in the edits.
void AsistenteUsuario::crearUsuario()
{
    crearUsuarioInicial(*Datos, Edit1->text(), NuevaClave->text());
}

bool AsistenteUsuario::FormCloseQuery()
{
    return BotonFinalizar->isEnabled();
}

void AsistenteUsuario::FormClose()
{
    // Goes through the texts of all the pages, so it does not depend on which one is showing.
    // as_const keeps the loop from detaching the shared list.
    for (PanelDesplazable* texto : std::as_const(m_textos))
        texto->detener();
    balloon()->hideBalloon();
}

void AsistenteUsuario::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    // Starts the text that mostrarPagina left still while the window was hidden. The test covers a
    // wizard without pages.
    if (PanelDesplazable* texto = textoPagina(pagina()))
        texto->iniciar();
}

bool AsistenteUsuario::eventFilter(QObject* watched, QEvent* event)
{
    // The press is not consumed here: it goes on to the base filter, so hiding the balloon does
    // not by itself cost the user the click.
    if (event->type() == QEvent::MouseButtonPress)
        balloon()->hideBalloon();
    return ui::FormBase::eventFilter(watched, event);
}

// ---- TAsistenteInicio2 ------------------------------------------------------------------------

TAsistenteInicio2::TAsistenteInicio2(QWidget* parent)
    : AsistenteUsuario(QStringLiteral("AsistenteInicio2"), parent)
{
    setObjectName(QStringLiteral("TAsistenteInicio2"));
    anadirPagina(QStringLiteral("Consideraciones Generales"),
                 {QStringLiteral("Está ejecutando por primera vez el programa"),
                  QStringLiteral("Complete los datos del usuario inicial de entrada"),
                  QStringLiteral("para continuar la ejecución del software.")});
    anadirPaginaUsuario(
        QStringLiteral("Configuración de Usuario Inicial"),
        {QStringLiteral("Configure el Nombre del Doctor inicial e introduzca una clave"),
         QStringLiteral("para el mismo. Una vez configurado podrá dar de alta nuevos usuarios"),
         QStringLiteral("desde la opción del programa: Configurar ---> Usuarios.")},
        QStringLiteral("Usuario Inicial"));
    mostrarPagina(0);
}

void TAsistenteInicio2::BotonSiguienteClick()
{
    // "Siguiente >>" stays enabled on the user page, so a click there ends at this test.
    if (pagina() != 0)
        return;
    mostrarPagina(1);
    BotonAtras->setEnabled(true);
    BotonFinalizar->setEnabled(true);
    Edit1->setFocus();
}

void TAsistenteInicio2::BotonAtrasClick()
{
    if (pagina() != 1)
        return;
    balloon()->hideBalloon();
    mostrarPagina(0);
    BotonAtras->setEnabled(false);
    BotonFinalizar->setEnabled(false);
}

void TAsistenteInicio2::BotonFinalizarClick()
{
    // The user page is the last one here, so the checks run on finishing and not on a change of
    // page. When one fails, the wizard stays open with the balloon beside the field.
    if (!usuarioCorrecto())
        return;
    // Comes before accept, so an exception while the user is being made leaves the wizard open.
    crearUsuario();
    accept();
}

} // namespace velmora
