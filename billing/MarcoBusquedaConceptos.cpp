/*
 * Builds by hand the window that the concept searches derive from: a word box on top, an empty
 * result box below it and a row with two buttons. The constructor puts no list in the result box.
 * A subclass creates one with GroupBox2 as parent and passes it to colocarLista, which sizes it,
 * adds it to the layout and completes the tab order. Button clicks run through ui::guarded, one
 * into the subclass's BotonBuscarClick and the other into BotonSalirClick.
 */
#include "billing/MarcoBusquedaConceptos.h"

#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int kFilasVisibles = 7;

} // namespace

MarcoBusquedaConceptos::MarcoBusquedaConceptos(const QString& formulario, const QString& objeto,
                                               const QString& rotuloPalabras, QWidget* parent)
    : ui::FormBase(formulario, parent)
{
    setObjectName(objeto);
    setWindowTitle(QStringLiteral(" Búsqueda de Conceptos de Facturación"));
    setModal(true);
    // Datos and its Busquedas table must exist before the window is created, since both are
    // dereferenced here.
    claimTable(*Datos->Busquedas);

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
    // Kept in a member because the list arrives later, when colocarLista adds it to this layout.
    m_resultado = new QVBoxLayout(GroupBox2);
    raiz->addWidget(GroupBox2);

    // Created without a parent; addLayout below hands it over to raiz.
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

MarcoBusquedaConceptos::~MarcoBusquedaConceptos() = default;

void MarcoBusquedaConceptos::colocarLista(QListView* lista)
{
    lista->setObjectName(QStringLiteral("Lista"));
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    lista->setUniformItemSizes(true);
    // With a font 16 pixels high and a frame of 1, the list gets (16 + 2) * 7 + 2 * 1 + 4 = 132
    // pixels. The font is measured once, so one set afterwards does not change the height.
    const int alto = QFontMetrics(lista->font()).height() + 2;
    lista->setFixedHeight(alto * kFilasVisibles + 2 * lista->frameWidth() + 4);
    m_resultado->addWidget(lista);

    // Enter in the text box moves on to "Buscar", whose Enter runs the search.
    setTabOrder(Edit1, BotonBuscar);
    // Each call puts its second widget right after its first, so the chain has to be built in this
    // order.
    setTabOrder(BotonBuscar, lista);
    setTabOrder(lista, BotonSalir);
}

void MarcoBusquedaConceptos::BotonSalirClick()
{
    close();
}

} // namespace velmora
