#include "core/MarcoBusqueda.h"

#include "platform/db/SpanishText.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int kFilasVisibles = 7;

} // namespace

QString patronBusqueda(const QString& tecleado, int tamanoCampo, QChar escape)
{
    QString texto;
    for (const QChar c : db::searchedText(tecleado.trimmed(), tamanoCampo)) {
        if (!escape.isNull() && (c == QLatin1Char('%') || c == QLatin1Char('_') || c == escape))
            texto += escape;
        texto += c;
    }
    return QLatin1Char('%') + db::spanishUpper(texto) + QLatin1Char('%');
}

MarcoBusqueda::MarcoBusqueda(const QString& formulario, const QString& objeto, const QString& titulo,
                             const QString& rotuloPalabras, QWidget* parent)
    : ui::FormBase(formulario, parent)
{
    setObjectName(objeto);
    setWindowTitle(titulo);
    setModal(true);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);

    GroupBox1 = new QGroupBox(rotuloPalabras, this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* texto = new QVBoxLayout(GroupBox1);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    texto->addWidget(Edit1);
    raiz->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral(" Resultado de la Búsqueda "), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    m_resultado = new QVBoxLayout(GroupBox2);
    raiz->addWidget(GroupBox2);

    auto* botones = new QHBoxLayout;
    BotonBuscar = new ui::FunctionKeyButton(QStringLiteral("Buscar"), QKeySequence(Qt::Key_F2), this);
    BotonBuscar->setObjectName(QStringLiteral("BotonBuscar"));
    BotonSalir = new ui::FunctionKeyButton(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape), this);
    BotonSalir->setObjectName(QStringLiteral("BotonSalir"));
    botones->addStretch();
    botones->addWidget(BotonBuscar);
    botones->addWidget(BotonSalir);
    raiz->addLayout(botones);

    // The search is the subclass's; it runs when "Buscar" is clicked, after construction.
    connect(BotonBuscar, &QAbstractButton::clicked, this, ui::guarded([this] { BotonBuscarClick(); }));
    connect(BotonSalir, &QAbstractButton::clicked, this, ui::guarded([this] { BotonSalirClick(); }));

    setMinimumWidth(460);
}

MarcoBusqueda::~MarcoBusqueda() = default;

void MarcoBusqueda::colocarLista(QListView* lista)
{
    m_lista = lista;
    lista->setObjectName(QStringLiteral("Lista"));
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    lista->setUniformItemSizes(true);
    const int alto = QFontMetrics(lista->font()).height() + 2;
    lista->setFixedHeight(alto * kFilasVisibles + 2 * lista->frameWidth() + 4);
    lista->installEventFilter(this);
    m_resultado->addWidget(lista);

    // Enter in the text box moves on to "Buscar", whose Enter runs the search.
    setTabOrder(Edit1, BotonBuscar);
    setTabOrder(BotonBuscar, lista);
    setTabOrder(lista, BotonSalir);
}

bool MarcoBusqueda::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lista && m_lista && event->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(event);
        const bool flecha = tecla->key() == Qt::Key_Down || tecla->key() == Qt::Key_Up;
        QItemSelectionModel* seleccion = m_lista->selectionModel();
        if (flecha && tecla->modifiers() == Qt::NoModifier && seleccion &&
            m_lista->currentIndex().isValid() && !seleccion->hasSelection()) {
            seleccion->select(m_lista->currentIndex(), QItemSelectionModel::ClearAndSelect);
            return true;
        }
    }
    return ui::FormBase::eventFilter(watched, event);
}

void MarcoBusqueda::BotonSalirClick()
{
    close();
}

} // namespace velmora
