/*
 * Lets the user look up an article by code or description and fills a results list from the shared
 * CMateriales query. The constructor ties the list to the BUSCAR_MATERIAL field of Busquedas,
 * BotonBuscarClick reruns the query with the chosen column and the text of Edit1, and FormClose
 * empties the list and then closes the query.
 */
#include "store/ConBusquedaMateriales.h"

#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Query.h"
#include "store/BusquedasAlmacen.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeView>

namespace velmora {

TBusquedaMateriales::TBusquedaMateriales(QWidget* parent)
    : MarcoBusqueda(QStringLiteral("BusquedaMateriales"), QStringLiteral("TBusquedaMateriales"),
                    QStringLiteral("Búsqueda de Materiales"),
                    QStringLiteral(" Seleccione el argumento de Búsqueda y la palabra/s "), parent)
{
    claimTable(*Datos->Busquedas);
    auto* opciones = new QHBoxLayout;
    BCodigo = new QRadioButton(QStringLiteral("&Código"), GroupBox1);
    BCodigo->setObjectName(QStringLiteral("BCodigo"));
    BDescripcion = new QRadioButton(QStringLiteral("&Descripción"), GroupBox1);
    BDescripcion->setObjectName(QStringLiteral("BDescripcion"));
    BCodigo->setChecked(true);
    for (QRadioButton* opcion : {BCodigo, BDescripcion}) {
        opciones->addWidget(opcion);
        // A click on either option returns the focus to the text box, so the words can be typed at
        // once.
        connect(opcion, &QRadioButton::clicked, Edit1, [this] { Edit1->setFocus(); });
    }
    opciones->addStretch();
    static_cast<QBoxLayout*>(GroupBox1->layout())->addLayout(opciones);

    Lista =
        crearResultados(new ModeloResultados(QStringLiteral("CODIGO"),
                                             {QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION")}, this),
                        Datos->BusquedasBUSCAR_MATERIAL, {80, 300});
}

TBusquedaMateriales::~TBusquedaMateriales() = default;

void TBusquedaMateriales::BotonBuscarClick()
{
    db::Query& consulta = *Consultas->CMateriales;
    // The old results go before the shared query is run again for the new search, the same order
    // FormClose keeps.
    vaciarResultados();
    const bool encontrados = almacen::buscarMateriales(
        consulta,
        BDescripcion->isChecked() ? almacen::ColumnaMaterial::Descripcion : almacen::ColumnaMaterial::Codigo,
        Edit1->text());
    mostrarResultados(consulta);
    if (!encontrados) {
        // With no match the message is 133 in dental mode and 152 otherwise, and the focus returns
        // to the text for another try.
        MensajeInformacion->PonerMensaje(activo(ModoDental) ? 133 : 152);
        MensajeInformacion->ShowModal();
        Edit1->setFocus();
        return;
    }
    Lista->setFocus();
}

void TBusquedaMateriales::FormClose()
{
    vaciarResultados();
    Consultas->CMateriales->Close();
}

} // namespace velmora
