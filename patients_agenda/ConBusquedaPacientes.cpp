/*
 * Searches for a patient and makes the chosen one the patient in hand. A search goes through
 * buscarPacientes, which works on the shared query CPacientes; the list's model hears the query
 * change state, takes the new row count and reads rows only as they are asked for. Selecting a row
 * emits its code, and the dialog passes that to ponerPacienteActual straight away, without waiting
 * for a confirmation. The model reads by moving the query's own cursor, so it puts the position
 * back after each page.
 */
#include "patients_agenda/ConBusquedaPacientes.h"

#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <deque>
#include <limits>

namespace velmora {

// ---- the result list ------------------------------------------------------------------------

// The rows of a query shown three columns wide, read a page at a time through the query's
// positions; a bounded number of pages is kept.
class ModeloListaPacientes : public QAbstractTableModel
{
public:
    // Together these limit the cache to 64 * 32 = 2048 rows. Row 200, for example, lies in page 3
    // at place 8, since 3 * 64 = 192.
    static constexpr int kFilasPagina = 64;
    static constexpr int kPaginasGuardadas = 32;

    ModeloListaPacientes(db::Query& consulta, QObject* parent)
        : QAbstractTableModel(parent), m_consulta(consulta)
    {
        // The query closes and opens again for each search; other notices (a move) change
        // nothing the list shows.
        connect(&consulta, &db::Dataset::stateChanged, this, [this] {
            // Only a change between open and closed reloads the list. A new search is therefore
            // noticed because the query closes first; m_activa holds the state last seen.
            if (m_consulta.Active() != m_activa)
                recargar();
        });
        // The signal tells only of later changes, so a query that is already open has to be loaded
        // here.
        recargar();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_filas;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 3;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The tooltip gives the same text as the cell, so a value too long for its column can
        // still be read.
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        return fila(index.row()).value(index.column());
    }

    // Returns the three texts of a row, reading its page first if it is not kept. A number out of
    // range gives an empty list, and so does a row whose page could not be read, so callers take
    // columns with value() and get an empty string.
    QStringList fila(int numero) const
    {
        if (numero < 0 || numero >= m_filas)
            return {};
        const int pagina = numero / kFilasPagina;
        auto encontrada = m_paginas.find(pagina);
        if (encontrada == m_paginas.end())
            encontrada = leerPagina(pagina);
        return encontrada->second.value(numero % kFilasPagina);
    }

private:
    // Rows, pages and their order are dropped together, between the two reset calls, so the view
    // never sees a count that belongs to other pages. While the query is closed m_campos may keep
    // old pointers, but with m_filas at 0 fila() returns before any read could use them.
    void recargar()
    {
        beginResetModel();
        m_paginas.clear();
        m_orden.clear();
        m_activa = m_consulta.Active();
        m_filas = 0;
        if (m_activa) {
            // RecordCount is 64 bits wide and Qt counts rows in an int, so a larger count is cut
            // instead of overflowing.
            m_filas = int(qMin<qint64>(m_consulta.RecordCount(), std::numeric_limits<int>::max()));
            // The order here is the order of the columns; seleccionCambiada relies on the code
            // being the first.
            m_campos = {m_consulta.FieldByName(QStringLiteral("CODIGO_PACIENTE")),
                        m_consulta.FieldByName(QStringLiteral("NOMBRE")),
                        m_consulta.FieldByName(QStringLiteral("APELLIDOS"))};
        }
        endResetModel();
    }

    // Reads one page and stores it, even when it came out short. With 200 rows, page 3 covers rows
    // 192 to 199, as the end is cut to m_filas. Storing a failed page too keeps each repaint from
    // trying the read again; it stays until it is pushed out or recargar clears the cache.
    std::map<int, QList<QStringList>>::iterator leerPagina(int pagina) const
    {
        QList<QStringList> filas;
        const int desde = pagina * kFilasPagina;
        const int hasta = qMin(m_filas, desde + kFilasPagina);
        // Read through the query's own positions; the row it stood on is given back.
        m_consulta.DisableControls();
        try {
            const db::Bookmark antes = m_consulta.GetBookmark();
            for (int i = desde; i < hasta; ++i) {
                // Rows of the model count from 0 and the query's positions from 1.
                m_consulta.GotoBookmark({i + 1});
                QStringList valores;
                for (const db::Field* campo : m_campos)
                    valores << campo->AsString();
                filas << valores;
            }
            // The earlier position is restored only if it was a real row; a cursor that stood on
            // none has nothing to go back to.
            if (antes.rowId >= 1 && antes.rowId <= m_filas)
                m_consulta.GotoBookmark(antes);
        } catch (const std::exception& error) {
            // A read that fails (a lost connection) leaves the rows blank; it is reported once,
            // outside the view's painting.
            if (!m_errorAnunciado) {
                m_errorAnunciado = true;
                const QString mensaje = ui::errorMessage(error);
                // The text is copied into the lambda because the exception no longer exists when
                // the timer fires, once control is back in the event loop.
                QTimer::singleShot(0,
                                   [mensaje] { ui::ApplicationErrors::handle(db::EDatabaseError(mensaje)); });
            }
        }
        m_consulta.EnableControls();
        // The page read longest ago goes first, however recently it was shown. Making room before
        // the new page is added means it can never push itself out. A page is read only when it is
        // missing from m_paginas, so both containers hold the same numbers, each once.
        while (int(m_orden.size()) >= kPaginasGuardadas) {
            m_paginas.erase(m_orden.front());
            m_orden.pop_front();
        }
        m_orden.push_back(pagina);
        return m_paginas.emplace(pagina, std::move(filas)).first;
    }

    // Not owned: the query is shared and must outlive the model.
    db::Query& m_consulta;
    bool m_activa = false;
    int m_filas = 0;
    std::vector<db::Field*> m_campos;
    // Mutable because data() and fila() are const for Qt and callers, yet fill the cache as they
    // read.
    mutable std::map<int, QList<QStringList>> m_paginas;
    mutable std::deque<int> m_orden;
    mutable bool m_errorAnunciado = false;
};

ListaPacientes::ListaPacientes(db::Query& consulta, QWidget* parent)
    : QTableView(parent), m_modelo(new ModeloListaPacientes(consulta, this))
{
    // Must come before selectionModel() is used below: setModel gives the view a new selection
    // model, and a connection made to an earlier one would hear nothing.
    setModel(m_modelo);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the next control instead of walking through the cells.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(0, 80);
    setColumnWidth(1, 170);
    setFilasVisibles(m_filasVisibles);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { seleccionCambiada(); });
}

ListaPacientes::~ListaPacientes() = default;

// Fixes the height to whole rows plus the frame: 7 rows of 20 pixels with a frame of 1 give 142.
// It uses the default row height, so that must be set first; the hidden column header needs no
// room.
void ListaPacientes::setFilasVisibles(int filas)
{
    m_filasVisibles = filas;
    setFixedHeight(verticalHeader()->defaultSectionSize() * filas + 2 * frameWidth());
}

int ListaPacientes::filas() const
{
    return m_modelo->rowCount();
}

QStringList ListaPacientes::fila(int fila) const
{
    return m_modelo->fila(fila);
}

int ListaPacientes::filaElegida() const
{
    const QModelIndexList elegidas = selectionModel()->selectedRows();
    return elegidas.isEmpty() ? -1 : elegidas.first().row();
}

void ListaPacientes::focusInEvent(QFocusEvent* event)
{
    // The base class runs first because it is the one that may set a current row on gaining the
    // focus; the lines below then undo that. NoUpdate leaves the selection alone, so no code is
    // reported.
    QTableView::focusInEvent(event);
    // A list that takes the focus marks no row of its own accord: the first arrow key chooses
    // the first row.
    if (!selectionModel()->hasSelection() && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

QModelIndex ListaPacientes::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (!currentIndex().isValid()) {
        // With no row chosen yet, the keys count from the first row: Down chooses it, End the
        // last one.
        const QModelIndex primera = model()->index(0, 0);
        if (!primera.isValid() || action == MoveDown || action == MoveNext || action == MoveHome ||
            action == MovePageUp || action == MoveUp || action == MovePrevious)
            return primera;
        // End and Page Down are left to the base class, which needs a row to start from. NoUpdate
        // makes the first row current without selecting it, so its patient is not reported on the
        // way to the target.
        selectionModel()->setCurrentIndex(primera, QItemSelectionModel::NoUpdate);
    }
    // A list of rows: Home and End go to the first and last row, not along the columns.
    if (action == MoveHome || action == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
}

// Runs at each change of selection, so moving with the arrow keys reports every row passed and the
// patient in hand follows. A selection that has just been cleared gives -1 and reports nothing.
void ListaPacientes::seleccionCambiada()
{
    const int elegida = filaElegida();
    if (elegida < 0)
        return;
    const QString codigo = m_modelo->fila(elegida).value(0);
    Q_EMIT elegido(codigo);
}

// ---- the dialog -----------------------------------------------------------------------------

TBusquedaPacientes::TBusquedaPacientes(QWidget* parent)
    : ui::FormBase(QStringLiteral("BusquedaPacientes"), parent)
{
    setObjectName(QStringLiteral("TBusquedaPacientes"));
    setWindowTitle(QStringLiteral(" Búsqueda de Pacientes"));
    setModal(true);
    if (FicheroLog == QLatin1String("SI"))
        Datos->AnotarFicheroF(QStringLiteral("Busqueda Pacientes"), QStringLiteral("Abrir"));
    // The opener holds the patients as a rule; the key look-ups need them open.
    if (!Datos->Pacientes->Active())
        claimTable(*Datos->Pacientes);
    construir();
    // Only the captions change in this mode; the buttons keep the ids Compania and Historia, so
    // buscarPacientes gets the same options. The buttons must exist by now, hence after construir.
    if (activo(ModoCertificados)) {
        BCompania->setText(QStringLiteral("Carnet"));
        BHistoria->setText(QStringLiteral("Edad"));
    }
    Lista->setFilasVisibles(7);
}

TBusquedaPacientes::~TBusquedaPacientes() = default;

void TBusquedaPacientes::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);
    raiz->setSpacing(8);

    GroupBox1 = new QGroupBox(QStringLiteral(" Seleccione el argumento de Búsqueda y la palabra/s "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* argumento = new QVBoxLayout(GroupBox1);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    argumento->addWidget(Edit1);
    auto* opciones = new QGridLayout;
    opciones->setHorizontalSpacing(14);
    m_opciones = new QButtonGroup(this);
    m_opciones->setExclusive(true);
    // The option's enum value becomes the button's id in the group, which lets botonOpcion and
    // opcionElegida convert by a cast. Values must not be negative, as QButtonGroup uses -1 for no
    // button. The order of the rows only decides the place on screen.
    const struct
    {
        QRadioButton** boton;
        const char* nombre;
        QString texto;
        OpcionBusqueda opcion;
    } botones[] = {
        {&BNombre, "BNombre", QStringLiteral("&Apellidos"), OpcionBusqueda::Apellidos},
        {&BCodigo, "BCodigo", QStringLiteral("&Código"), OpcionBusqueda::Codigo},
        {&BNIF, "BNIF", QStringLiteral("&N.I.F."), OpcionBusqueda::NIF},
        {&BTelefono, "BTelefono", QStringLiteral("&Teléfono"), OpcionBusqueda::Telefono},
        {&BMovil, "BMovil", QStringLiteral("&Móvil"), OpcionBusqueda::Movil},
        {&BDireccion, "BDireccion", QStringLiteral("&Dirección"), OpcionBusqueda::Direccion},
        {&BPoblacion, "BPoblacion", QStringLiteral("&Población"), OpcionBusqueda::Poblacion},
        {&BHistoria, "BHistoria", QStringLiteral("Nº &Hist."), OpcionBusqueda::Historia},
        {&BMail, "BMail", QStringLiteral("&E-mail"), OpcionBusqueda::Mail},
        {&BCompania, "BCompania", QStringLiteral("NºC&omp."), OpcionBusqueda::Compania},
    };
    int posicion = 0;
    for (const auto& b : botones) {
        auto* boton = new QRadioButton(b.texto, GroupBox1);
        boton->setObjectName(QLatin1String(b.nombre));
        *b.boton = boton;
        m_opciones->addButton(boton, int(b.opcion));
        opciones->addWidget(boton, posicion / 5, posicion % 5);
        ++posicion;
    }
    argumento->addLayout(opciones);
    raiz->addWidget(GroupBox1);
    // Choosing where to look sends the person back to the text.
    connect(m_opciones, &QButtonGroup::idClicked, this, [this] { Edit1->setFocus(); });

    GroupBox2 = new QGroupBox(QStringLiteral(" Resultado de la Búsqueda "), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* resultado = new QVBoxLayout(GroupBox2);
    Lista = new ListaPacientes(*Consultas->CPacientes, GroupBox2);
    Lista->setObjectName(QStringLiteral("Lista"));
    resultado->addWidget(Lista);
    raiz->addWidget(GroupBox2);
    connect(Lista, &ListaPacientes::elegido, this, [this](const QString& codigo) { elegir(codigo); });

    auto* botones2 = new QHBoxLayout;
    BotonBuscar = new ui::FunctionKeyButton(QStringLiteral("Buscar"), QKeySequence(Qt::Key_F2), this);
    BotonBuscar->setObjectName(QStringLiteral("BotonBuscar"));
    BotonSalir = new ui::FunctionKeyButton(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape), this);
    BotonSalir->setObjectName(QStringLiteral("BotonSalir"));
    botones2->addStretch();
    botones2->addWidget(BotonBuscar);
    botones2->addWidget(BotonSalir);
    raiz->addLayout(botones2);
    connect(BotonBuscar, &QPushButton::clicked, this, ui::guarded([this] { BotonBuscarClick(); }));
    connect(BotonSalir, &QPushButton::clicked, this, ui::guarded([this] { BotonSalirClick(); }));

    // Enter in the text goes to "Buscar", where a second Enter searches.
    setTabOrder(Edit1, BotonBuscar);
    setTabOrder(BotonBuscar, BNombre);
    setTabOrder(BNombre, Lista);
    setTabOrder(Lista, BotonSalir);
    setFixedWidth(560);
}

// Gives null for an option without a button. showEvent uses the result unchecked, so the
// remembered option has to be one of those in construir.
QRadioButton* TBusquedaPacientes::botonOpcion(OpcionBusqueda opcion) const
{
    return qobject_cast<QRadioButton*>(m_opciones->button(int(opcion)));
}

// No button is checked until the first showEvent, so a form closed before that falls back to
// Apellidos here.
OpcionBusqueda TBusquedaPacientes::opcionElegida() const
{
    const int id = m_opciones->checkedId();
    return id < 0 ? OpcionBusqueda::Apellidos : OpcionBusqueda(id);
}

void TBusquedaPacientes::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    // The remembered option and the centring apply to the first showing only; shown again, the
    // same form keeps the option and place it had.
    if (!m_primeraVez)
        return;
    m_primeraVez = false;
    botonOpcion(opcionBusquedaRecordada())->setChecked(true);
    if (QScreen* pantalla = screen()) {
        // Centred by the outer frame, title bar included: a frame of 560 by 400 in a free area of
        // 1920 by 1040 starting at 0, 0 goes to 680, 320.
        QRect marco = frameGeometry();
        marco.moveCenter(pantalla->availableGeometry().center());
        move(marco.topLeft());
    }
    Edit1->setFocus();
}

void TBusquedaPacientes::BotonBuscarClick()
{
    // Three outcomes: a key look-up that finds its patient closes the dialog as accepted, another
    // search with rows moves to the list, and one without rows shows a message and returns to the
    // text. Moving to the list selects nothing, so the patient in hand waits for a key or a click.
    const ResultadoBusqueda resultado = buscarPacientes(*Datos, *Consultas, opcionElegida(), Edit1->text());
    if (resultado.filas > 0) {
        // A key look-up has made its patient the patient in hand: nothing is left to choose.
        if (resultado.porClave)
            accept();
        else
            Lista->setFocus();
        return;
    }
    MensajeInformacion->PonerMensaje(57);
    MensajeInformacion->ShowModal();
    Edit1->setFocus();
}

void TBusquedaPacientes::BotonSalirClick()
{
    close();
}

void TBusquedaPacientes::elegir(const QString& codigo)
{
    // This runs inside the list's selection signal, whose connection is not wrapped in
    // ui::guarded, so the guard is put here to keep a database error from passing up through Qt's
    // event code.
    ui::guard([&codigo] { ponerPacienteActual(*Datos, codigo); });
}

void TBusquedaPacientes::FormClose()
{
    // The option is stored on closing whether or not a search was made, and showEvent of the next
    // dialog checks it again.
    recordarOpcionBusqueda(opcionElegida());
    // Closing the query also makes the list's model drop its rows and pages.
    Consultas->CPacientes->Close();
    // Most windows browse the patients in surname order; a caller that needs the code order
    // sets it back itself.
    db::Table& pacientes = *Datos->Pacientes;
    // Only an empty index name is replaced; an order already set by name stays as it is.
    if (pacientes.IndexName().isEmpty())
        pacientes.setIndexName(QStringLiteral("INDICE_APELLIDOS"));
    if (FicheroLog == QLatin1String("SI"))
        Datos->AnotarFicheroF(QStringLiteral("Busqueda Pacientes"), QStringLiteral("Cerrar"));
}

} // namespace velmora
