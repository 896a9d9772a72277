/*
 * Runs the word search over the complementary explorations and, on closing, hands the picked code
 * to whoever opened the window. BotonBuscarClick fills the list from the shared query
 * CExploracionesC; the pick travels through the field BUSCAR_EXPLORACIONC, which the constructor
 * clears and FormClose reads.
 */
#include "exams_imaging/ConBusquedaPruebasConsulta.h"

#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "exams_imaging/ConPruebasConsulta.h"
#include "exams_imaging/PruebasConsulta.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTreeView>

namespace velmora {

TBusquedaPruebasConsulta::TBusquedaPruebasConsulta(QWidget* parent)
    : MarcoBusqueda(QStringLiteral("BusquedaPruebasConsulta"), QStringLiteral("TBusquedaPruebasConsulta"),
                    activo(ModoDental) ? QStringLiteral(" Búsqueda de Trabajos")
                                       : QStringLiteral(" Búsqueda de Exploraciones complementarias"),
                    QStringLiteral(" Introduzca la palabra/s de búsqueda"), parent)
{
    claimTable(*Datos->Busquedas);
    Lista = crearResultados(new ModeloResultados(QStringLiteral("CODIGO_EXPLORACIONC"),
                                                 {QStringLiteral("NOMBRE_EXPLORACIONC")}, this),
                            Datos->BusquedasBUSCAR_EXPLORACIONC, {1});
    // The null value matters: FormClose takes null to mean that nothing was picked.
    ponerBusqueda(*Datos->BusquedasBUSCAR_EXPLORACIONC, QVariant());
}

TBusquedaPruebasConsulta::~TBusquedaPruebasConsulta() = default;

void TBusquedaPruebasConsulta::BotonBuscarClick()
{
    db::Query& consulta = *Consultas->CExploracionesC;
    // The old results are let go before the shared query is run again.
    vaciarResultados();
    const bool encontradas = buscarExploraciones(consulta, Edit1->text());
    mostrarResultados(consulta);
    if (!encontradas) {
        MensajeInformacion->PonerMensaje(activo(ModoDental) ? 130 : 58);
        MensajeInformacion->ShowModal();
        Edit1->setFocus();
        return;
    }
    Lista->setFocus();
}

void TBusquedaPruebasConsulta::FormClose()
{
    // The guard runs on each way out below, after the pick has been used, so an early return still
    // empties the list and closes the query.
    const auto cerrar = qScopeGuard([this] {
        vaciarResultados();
        Consultas->CExploracionesC->Close();
    });
    const QVariant elegida =
        Datos->Busquedas->IsEmpty() ? QVariant() : Datos->BusquedasBUSCAR_EXPLORACIONC->Value();
    if (elegida.isNull())
        return;
    if (BusquedaDesdeConfiguracion == 1) {
        db::Table& catalogo = *Datos->ExploracionesC;
        // FindKey looks the value up in the active index. An empty index name returns the table to
        // its primary key, against which the code is matched.
        if (!catalogo.IndexName().isEmpty())
            catalogo.setIndexName(QString());
        // A code no longer in the catalogue leaves it where it was.
        catalogo.FindKey({elegida});
        return;
    }
    // The cast gives null when the parent is another kind of window, and then nothing is selected.
    if (auto* pruebas = qobject_cast<TPruebasConsulta*>(parentWidget()))
        pruebas->seleccionarCodigo(elegida);
}

} // namespace velmora
