/*
 * Turns typed words into a LIKE pattern and gives search windows their common frame and a result
 * list that reads its query in batches. A subclass builds its list with crearResultados, and its
 * BotonBuscarClick runs a query and hands it to mostrarResultados, which reloads ModeloResultados
 * from it. Further rows are read from that same query as the view asks for them, so the query has
 * to stay alive, with its cursor unmoved, while its rows are shown. Picking a row stores its key
 * in a field of Busquedas through ponerBusqueda; m_cargando holds that back while the list is
 * being filled.
 */
#include "core/MarcoBusqueda.h"

#include "core/Datos.h"
#include "platform/db/Query.h"
#include "platform/db/SpanishText.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScopeGuard>
#include <QTreeView>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int kFilasVisibles = 7;

} // namespace

// The text is cut before the escapes go in, so they don't count against the column's size. With
// the escape "\", typing " 50% " gives "%50\%%". Blank input gives "%%", which matches every text
// that is not null. The escape passes through the upper-casing with the rest, so it should be a
// character that has no case.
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

// The table is left in Browse state whether or not the value is accepted, so the next call can
// start its own edit. The error still reaches the caller.
void ponerBusqueda(db::Field& campo, const QVariant& valor)
{
    db::Table& busquedas = *Datos->Busquedas;
    if (busquedas.IsEmpty())
        busquedas.Append();
    else
        busquedas.Edit();
    try {
        campo.setValue(valor);
        busquedas.Post();
    } catch (...) {
        // A failure may come before or after the table leaves its editing state, so Cancel is
        // called only while an edit or an append is pending.
        if (busquedas.State() != db::DataSetState::Browse)
            busquedas.Cancel();
        throw;
    }
}

ModeloResultados::ModeloResultados(QString clave, QStringList columnas, QObject* parent)
    : QAbstractTableModel(parent), m_clave(std::move(clave)), m_columnas(std::move(columnas))
{
}

// The model keeps a pointer to the query, not a copy of its rows: closing the query or moving its
// cursor elsewhere changes what the later batches read. The first batch is read inside the reset,
// so the views see it at once without asking for more.
void ModeloResultados::recargar(db::Query& consulta)
{
    beginResetModel();
    m_consulta = &consulta;
    m_filas.clear();
    m_fin = !consulta.Active() || consulta.IsEmpty();
    // Reading goes on from the cursor, which may stand on any row when the query arrives.
    if (!m_fin)
        consulta.First();
    leer(m_filas);
    endResetModel();
}

void ModeloResultados::vaciar()
{
    beginResetModel();
    // Dropping the pointer together with m_fin = true means no later fetch can touch a query that
    // its owner may close or destroy.
    m_consulta = nullptr;
    m_filas.clear();
    m_fin = true;
    endResetModel();
}

// A linear scan in which the first of several equal keys wins. Right after a reload only the first
// kLote rows are there, so the key of row 150 answers -1 until the second batch is read.
int ModeloResultados::filaDe(const QVariant& clave) const
{
    for (size_t i = 0; i < m_filas.size(); ++i)
        if (m_filas[i].first == clave)
            return int(i);
    return -1;
}

// A valid parent is a row of the table, and rows have no children; without the 0 a tree view would
// find the whole table again under each row.
int ModeloResultados::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_filas.size());
}

int ModeloResultados::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columnas.size());
}

QVariant ModeloResultados::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(m_filas.size()))
        return {};
    return m_filas[size_t(index.row())].second.value(index.column());
}

bool ModeloResultados::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_fin;
}

void ModeloResultados::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_fin)
        return;
    // The batch goes into a separate vector because beginInsertRows must announce the exact range
    // before m_filas changes. With 100 rows held and 40 new ones, it announces rows 100 to 139.
    std::vector<Fila> nuevas;
    leer(nuevas);
    if (nuevas.empty())
        return;
    beginInsertRows(QModelIndex(), int(m_filas.size()), int(m_filas.size() + nuevas.size()) - 1);
    m_filas.insert(m_filas.end(), std::make_move_iterator(nuevas.begin()),
                   std::make_move_iterator(nuevas.end()));
    endInsertRows();
}

void ModeloResultados::leer(std::vector<Fila>& destino)
{
    if (!m_consulta)
        return;
    db::Field* clave = m_consulta->FieldByName(m_clave);
    std::vector<db::Field*> campos;
    for (const QString& columna : m_columnas)
        campos.push_back(m_consulta->FieldByName(columna));
    // Eof is checked after each Next, so a result of exactly 100 rows ends with its first batch
    // and canFetchMore doesn't offer an empty one. A result of 250 rows comes in batches of 100,
    // 100 and 50.
    for (int n = 0; n < kLote && !m_fin; ++n) {
        QStringList textos;
        for (db::Field* campo : campos)
            textos << campo->DisplayText();
        // The key is kept as the field's raw value, to be compared and written to Busquedas, while
        // the columns keep their display text.
        destino.emplace_back(clave->Value(), textos);
        m_consulta->Next();
        m_fin = m_consulta->Eof();
    }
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

void MarcoBusqueda::colocarLista(QAbstractItemView* lista)
{
    m_lista = lista;
    lista->setObjectName(QStringLiteral("Lista"));
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The height is worked out from the font because the list may still be empty. With a font 16
    // pixels high, a tree without header and a frame 1 pixel wide, a row takes 16 + 2 + 2 = 20 and
    // the list 20 * 7 + 2 + 4 = 146.
    int alto = QFontMetrics(lista->font()).height() + 2;
    int cabecera = 0;
    if (auto* simple = qobject_cast<QListView*>(lista)) {
        simple->setUniformItemSizes(true);
    } else if (auto* columnas = qobject_cast<QTreeView*>(lista)) {
        // A list of several columns: one line per row, no tree.
        columnas->setRootIsDecorated(false);
        columnas->setUniformRowHeights(true);
        columnas->setAllColumnsShowFocus(true);
        alto += 2;
        if (!columnas->isHeaderHidden())
            cabecera = columnas->header()->sizeHint().height();
    }
    lista->setFixedHeight(alto * kFilasVisibles + cabecera + 2 * lista->frameWidth() + 4);
    lista->installEventFilter(this);
    m_resultado->addWidget(lista);

    // Enter in the text box moves on to "Buscar", whose Enter runs the search.
    setTabOrder(Edit1, BotonBuscar);
    setTabOrder(BotonBuscar, lista);
    setTabOrder(lista, BotonSalir);
}

// The header is hidden before colocarLista, which adds its height otherwise. The connection comes
// after setModel, which gives the view a new selection model; setting another model later would
// leave the handler on the old one. Neither pointer is owned here, and both must outlive the list.
QTreeView* MarcoBusqueda::crearResultados(ModeloResultados* modelo, db::Field* elegido,
                                          const QList<int>& anchos)
{
    m_modelo = modelo;
    m_elegido = elegido;
    auto* lista = new QTreeView(GroupBox2);
    lista->setHeaderHidden(true);
    lista->setModel(modelo);
    colocarLista(lista);
    ui::fitColumnsToWidth(lista, lista->header(), anchos);
    connect(lista->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, lista] {
        const QModelIndexList filas = lista->selectionModel()->selectedRows();
        // An emptied selection leaves the last key in Busquedas as it was.
        if (!m_cargando && !filas.isEmpty())
            ui::guard([&] { ponerBusqueda(*m_elegido, m_modelo->clave(filas.first().row())); });
    });
    return lista;
}

void MarcoBusqueda::mostrarResultados(db::Query& consulta)
{
    m_cargando = true;
    // The guard clears the flag on the early return and on an exception too; left set, it would
    // keep later picks from being written.
    const auto fin = qScopeGuard([this] { m_cargando = false; });
    m_modelo->recargar(consulta);
    if (Datos->Busquedas->IsEmpty() || m_elegido->IsNull())
        return;
    const int fila = m_modelo->filaDe(m_elegido->Value());
    // In single selection mode this also selects the row, and m_cargando is still true so that the
    // key just read isn't posted again.
    if (fila >= 0)
        m_lista->setCurrentIndex(m_modelo->index(fila, 0));
}

void MarcoBusqueda::vaciarResultados()
{
    m_cargando = true;
    const auto fin = qScopeGuard([this] { m_cargando = false; });
    // There is no model when a subclass placed a list of its own with colocarLista instead of
    // crearResultados.
    if (m_modelo)
        m_modelo->vaciar();
}

// The view can have a current row that isn't selected, for instance after taking the focus with
// Tab. The arrow then selects that row and is swallowed, since the view would otherwise move on to
// the next one. Other keys, and arrows with modifiers, go their usual way.
bool MarcoBusqueda::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lista && m_lista && event->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(event);
        const bool flecha = tecla->key() == Qt::Key_Down || tecla->key() == Qt::Key_Up;
        QItemSelectionModel* seleccion = m_lista->selectionModel();
        if (flecha && tecla->modifiers() == Qt::NoModifier && seleccion &&
            m_lista->currentIndex().isValid() && !seleccion->hasSelection()) {
            seleccion->select(m_lista->currentIndex(),
                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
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
