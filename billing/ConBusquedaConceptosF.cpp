#include "billing/ConBusquedaConceptosF.h"

#include "billing/Conceptos.h"
#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QAbstractListModel>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QScopeGuard>
#include <utility>
#include <vector>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("BusquedaConceptosF");

} // namespace

// The concepts a search found, read from the query a batch at a time as the list scrolls, so a
// search that matches the whole catalogue shows its first rows at once.
class ModeloConceptosEncontrados : public QAbstractListModel
{
public:
    static constexpr int kLote = 100;

    explicit ModeloConceptosEncontrados(QObject* parent) : QAbstractListModel(parent) {}

    // Starts over from the first row of the query (closed: no rows).
    void recargar(db::Query& consulta)
    {
        beginResetModel();
        m_consulta = &consulta;
        m_filas.clear();
        m_fin = !consulta.Active() || consulta.IsEmpty();
        if (!m_fin)
            consulta.First();
        leer(m_filas);
        endResetModel();
    }

    void vaciar()
    {
        beginResetModel();
        m_consulta = nullptr;
        m_filas.clear();
        m_fin = true;
        endResetModel();
    }

    qint64 codigo(int fila) const { return m_filas.at(size_t(fila)).first; }

    // The row of `codigo` among those read so far; -1 when it is not there.
    int filaDe(qint64 codigo) const
    {
        for (size_t i = 0; i < m_filas.size(); ++i)
            if (m_filas[i].first == codigo)
                return int(i);
        return -1;
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_filas.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_filas.size()))
            return {};
        if (role == Qt::DisplayRole)
            return m_filas[size_t(index.row())].second;
        return {};
    }

    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && !m_fin; }

    void fetchMore(const QModelIndex& parent) override
    {
        if (parent.isValid() || m_fin)
            return;
        std::vector<std::pair<qint64, QString>> nuevas;
        leer(nuevas);
        if (nuevas.empty())
            return;
        beginInsertRows(QModelIndex(), int(m_filas.size()), int(m_filas.size() + nuevas.size()) - 1);
        m_filas.insert(m_filas.end(), nuevas.begin(), nuevas.end());
        endInsertRows();
    }

private:
    // Reads the next batch from the query's current row on.
    void leer(std::vector<std::pair<qint64, QString>>& destino)
    {
        if (!m_consulta)
            return;
        db::Field* codigo = m_consulta->FieldByName(QStringLiteral("CODIGO_PRUEBA"));
        db::Field* nombre = m_consulta->FieldByName(QStringLiteral("NOMBRE_PRUEBA"));
        for (int n = 0; n < kLote && !m_fin; ++n) {
            destino.emplace_back(codigo->AsInteger(), nombre->AsString());
            m_consulta->Next();
            m_fin = m_consulta->Eof();
        }
    }

    db::Query* m_consulta = nullptr;
    std::vector<std::pair<qint64, QString>> m_filas;
    bool m_fin = true;
};

TBusquedaConceptosF::TBusquedaConceptosF(QWidget* parent)
    : MarcoBusqueda(kFormulario, QStringLiteral("TBusquedaConceptosF"),
                    QStringLiteral(" Búsqueda de Conceptos de Facturación"),
                    QStringLiteral(" Introduzca la palabra/s de búsqueda"), parent)
{
    // Busquedas keeps the concept picked.
    claimTable(*Datos->Busquedas);
    Lista = new QListView(GroupBox2);
    Lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_modelo = new ModeloConceptosEncontrados(this);
    Lista->setModel(m_modelo);
    colocarLista(Lista);
    connect(Lista->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList filas = Lista->selectionModel()->selectedIndexes();
        if (!m_cargando && !filas.isEmpty())
            ui::guard([&] { elegir(filas.first().row()); });
    });
}

TBusquedaConceptosF::~TBusquedaConceptosF() = default;

void TBusquedaConceptosF::BotonBuscarClick()
{
    db::Query& consulta = *Consultas->CPruebas;
    bool encontrados = false;
    {
        m_cargando = true;
        const auto fin = qScopeGuard([this] { m_cargando = false; });
        m_modelo->vaciar();
        encontrados = buscarConceptos(consulta, Edit1->text());
        m_modelo->recargar(consulta);
    }
    if (!encontrados) {
        MensajeInformacion->PonerMensaje(149);
        MensajeInformacion->ShowModal();
        Edit1->setFocus();
        return;
    }
    mostrarElegido();
    Lista->setFocus();
}

void TBusquedaConceptosF::mostrarElegido()
{
    db::Field* elegido = Datos->BusquedasBUSCAR_PRUEBA;
    if (Datos->Busquedas->IsEmpty() || elegido->IsNull())
        return;
    const int fila = m_modelo->filaDe(elegido->AsInteger());
    if (fila < 0)
        return;
    m_cargando = true;
    const auto fin = qScopeGuard([this] { m_cargando = false; });
    Lista->setCurrentIndex(m_modelo->index(fila));
}

void TBusquedaConceptosF::elegir(int fila)
{
    db::Table& busquedas = *Datos->Busquedas;
    const qint64 codigo = m_modelo->codigo(fila);
    if (busquedas.IsEmpty())
        busquedas.Append();
    else
        busquedas.Edit();
    try {
        Datos->BusquedasBUSCAR_PRUEBA->setAsInteger(codigo);
        busquedas.Post();
    } catch (...) {
        if (busquedas.State() != db::DataSetState::Browse)
            busquedas.Cancel();
        throw;
    }
}

void TBusquedaConceptosF::FormClose()
{
    // The concepts table goes to the concept picked, in this search or an earlier one; a concept
    // deleted since leaves it where it was.
    db::Table& pruebas = *Datos->Pruebas;
    db::Field* elegido = Datos->BusquedasBUSCAR_PRUEBA;
    const auto cerrar = qScopeGuard([this] {
        m_modelo->vaciar();
        Consultas->CPruebas->Close();
    });
    if (pruebas.Active() && Datos->Busquedas->Active() && !Datos->Busquedas->IsEmpty() && !elegido->IsNull())
        pruebas.FindKey({elegido->AsInteger()});
}

} // namespace velmora
