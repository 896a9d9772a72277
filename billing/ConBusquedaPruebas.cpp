/*
 * Searches the tariffs of the current company by words of the concept name and stores the code of
 * the row picked. The typed words become a LIKE pattern, the CTarifasCompanias query runs with it,
 * and its rows are copied into a list widget that keeps each code with its text. Opening the
 * window clears both the stored concept and ConceptoElegido; the first search that finds something
 * sets ConceptoElegido to 1. Picking a row writes Busquedas.BUSCAR_PRUEBA.
 */
#include "billing/ConBusquedaPruebas.h"

#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/TableDefinitions.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("BusquedaPruebas");
// Must stay the same character as in the ESCAPE clause of buscarTarifasCompania; with a different
// one, escaped characters in the pattern would no longer be read as literals.
constexpr QChar kEscape = QLatin1Char('!');

} // namespace

// The size of NOMBRE_PRUEBA is taken from the table definition, so the pattern follows the column
// if its length changes.
QString patronBusquedaTarifa(const QString& tecleado)
{
    return patronBusqueda(
        tecleado, fieldSize(QStringLiteral("TarifasCompanias"), QStringLiteral("NOMBRE_PRUEBA")), kEscape);
}

bool buscarTarifasCompania(db::Query& consulta, const QVariant& compania, const QString& tecleado)
{
    consulta.Close();
    consulta.setSQL(
        QStringLiteral("SELECT * FROM TarifasCompanias \n"
                       "WHERE UPPER(NOMBRE_PRUEBA) LIKE :PATRON ESCAPE '!' AND COMPANIA = :COMPANIA\n"
                       " ORDER BY NOMBRE_PRUEBA"));
    consulta.ParamByName(QStringLiteral("PATRON"))->setAsString(patronBusquedaTarifa(tecleado));
    db::Param* valorCompania = consulta.ParamByName(QStringLiteral("COMPANIA"));
    // A cleared parameter is NULL, and in SQL a comparison with NULL is not true for any row.
    // Without a company the search therefore finds nothing, instead of listing the tariffs of
    // every company.
    if (compania.isNull())
        valorCompania->Clear();
    else
        valorCompania->setAsInteger(compania.toLongLong());
    consulta.Open();
    return !consulta.IsEmpty();
}

TBusquedaPruebas::TBusquedaPruebas(QWidget* parent)
    : MarcoBusqueda(kFormulario, QStringLiteral("TBusquedaPruebas"),
                    QStringLiteral(" Búsqueda de Conceptos de Facturación"),
                    QStringLiteral(" Introduzca las palabra/s de Búsqueda "), parent)
{
    // Busquedas keeps the concept picked.
    claimTable(*Datos->Busquedas);
    Lista = new QListWidget(GroupBox2);
    colocarLista(Lista);
    connect(Lista, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> filas = Lista->selectedItems();
        if (!m_cargando && !filas.isEmpty())
            ui::guard([&] { elegir(Lista->row(filas.first())); });
    });

    // Every search starts with nothing chosen.
    ponerBusqueda(*Datos->BusquedasBUSCAR_PRUEBA, QVariant());
    ConceptoElegido = 0;
}

TBusquedaPruebas::~TBusquedaPruebas() = default;

void TBusquedaPruebas::BotonBuscarClick()
{
    // The company is read at each search from the row on which Companias stands. A closed or empty
    // table gives a null value, handled as a company without tariffs.
    const QVariant compania = Datos->Companias->Active() && !Datos->Companias->IsEmpty()
                                  ? Datos->CompaniasCOMPANIA->Value()
                                  : QVariant();
    const bool encontrados = buscarTarifasCompania(*Consultas->CTarifasCompanias, compania, Edit1->text());
    // Called whether or not anything was found, so an unsuccessful search also empties the list of
    // the previous one.
    llenarLista();
    if (!encontrados) {
        // An earlier search's result stays chosen.
        MensajeInformacion->PonerMensaje(149);
        MensajeInformacion->ShowModal();
        Edit1->setFocus();
        return;
    }
    ConceptoElegido = 1;
    Lista->setFocus();
}

void TBusquedaPruebas::llenarLista()
{
    // The handler must stay quiet while the list is rebuilt: the setCurrentItem below selects a
    // row just as a click would.
    m_cargando = true;
    const auto fin = qScopeGuard([this] { m_cargando = false; });
    Lista->clear();
    db::Query& consulta = *Consultas->CTarifasCompanias;
    if (!consulta.Active())
        return;
    const QVariant elegido =
        Datos->Busquedas->IsEmpty() ? QVariant() : Datos->BusquedasBUSCAR_PRUEBA->Value();
    db::Field* codigo = Consultas->CTarifasCompaniasCODIGO_PRUEBA;
    db::Field* nombre = Consultas->CTarifasCompaniasNOMBRE_PRUEBA;
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        auto* fila = new QListWidgetItem(nombre->AsString(), Lista);
        // The code travels with the item, so elegir needs neither the query nor its cursor, which
        // has run to the end by then.
        fila->setData(Qt::UserRole, codigo->AsInteger());
        // With 12 stored, the row whose code is 12 is shown as picked. If several rows carry that
        // code, the last one ends up current.
        if (!elegido.isNull() && codigo->AsInteger() == elegido.toLongLong())
            Lista->setCurrentItem(fila);
    }
}

void TBusquedaPruebas::elegir(int fila)
{
    ponerBusqueda(*Datos->BusquedasBUSCAR_PRUEBA, Lista->item(fila)->data(Qt::UserRole));
}

void TBusquedaPruebas::FormClose()
{
    // The stored concept survives this, because the selection handler does nothing when no row is
    // selected.
    Lista->clear();
    Consultas->CTarifasCompanias->Close();
}

} // namespace velmora
