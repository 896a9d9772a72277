/*
 * Finds billing concepts by words of their name and remembers the one picked. Searching fills the
 * list model from the CPruebas query, then marks the concept already held in Busquedas if it is
 * among the results. Picking a row writes its code to Busquedas.BUSCAR_PRUEBA, and closing moves
 * the Pruebas cursor to that code. The m_cargando flag separates selections made by the code from
 * those made by the user.
 */
#include "billing/ConBusquedaConceptosF.h"

#include "billing/Conceptos.h"
#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QScopeGuard>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("BusquedaConceptosF");

} // namespace

TBusquedaConceptosF::TBusquedaConceptosF(QWidget* parent)
    : MarcoBusqueda(kFormulario, QStringLiteral("TBusquedaConceptosF"),
                    QStringLiteral(" Búsqueda de Conceptos de Facturación"),
                    QStringLiteral(" Introduzca la palabra/s de búsqueda"), parent)
{
    // Busquedas keeps the concept picked.
    claimTable(*Datos->Busquedas);
    Lista = new QListView(GroupBox2);
    Lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_modelo = new ModeloResultados(QStringLiteral("CODIGO_PRUEBA"), {QStringLiteral("NOMBRE_PRUEBA")}, this);
    Lista->setModel(m_modelo);
    colocarLista(Lista);
    connect(Lista->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // An empty selection is ignored, so losing the selection does not erase the stored code.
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
        // Emptying and refilling the model can disturb the selection, which must not be taken for
        // a pick. The scope guard clears the flag even when the query throws; otherwise later
        // clicks would be ignored.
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
    // A negative row means the stored concept is not among these results. The list then shows no
    // pick, and the stored code stays as it is.
    const int fila = m_modelo->filaDe(elegido->Value());
    if (fila < 0)
        return;
    // Setting the current index selects the row and fires the selection handler. Without the flag,
    // merely showing the stored concept would write it to Busquedas again.
    m_cargando = true;
    const auto fin = qScopeGuard([this] { m_cargando = false; });
    Lista->setCurrentIndex(m_modelo->index(fila, 0));
}

void TBusquedaConceptosF::elegir(int fila)
{
    ponerBusqueda(*Datos->BusquedasBUSCAR_PRUEBA, m_modelo->clave(fila));
}

void TBusquedaConceptosF::FormClose()
{
    // The concepts table goes to the concept picked, in this search or an earlier one; a concept
    // deleted since leaves it where it was.
    db::Table& pruebas = *Datos->Pruebas;
    db::Field* elegido = Datos->BusquedasBUSCAR_PRUEBA;
    // Set up before the lookup so that the list is emptied and the query closed on every way out,
    // including an error from FindKey.
    const auto cerrar = qScopeGuard([this] {
        m_modelo->vaciar();
        Consultas->CPruebas->Close();
    });
    // The Active tests come first because the dialog may close when either table is no longer
    // open, and the later conditions read Busquedas.
    if (pruebas.Active() && Datos->Busquedas->Active() && !Datos->Busquedas->IsEmpty() && !elegido->IsNull())
        pruebas.FindKey({elegido->AsInteger()});
}

} // namespace velmora
