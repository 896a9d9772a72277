/*
 * Builds a modal window around one listing frame and, when the frame's print command fires, runs a
 * query over the catalogue and feeds its rows to a report. The frame supplies the output device,
 * and the edition flag selects both the caption and the template.
 */
#include "exams_imaging/ConListadoExploracionesC.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "exams_imaging/ListadoExploraciones.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/ListingFrame.h"

#include <QHBoxLayout>

namespace velmora {

TListadoExploracionesC::TListadoExploracionesC(QWidget* parent)
    : ui::FormBase(QStringLiteral("ListadoExploracionesC"), parent)
{
    setObjectName(QStringLiteral("TListadoExploracionesC"));
    setWindowTitle(activo(ModoDental) ? QStringLiteral(" Listado de Trabajos")
                                      : QStringLiteral(" Listado de Exploraciones Complementarias"));
    setModal(true);
    claimTable(*Datos->ExploracionesC);

    auto* raiz = new QHBoxLayout(this);
    Opciones = new ui::ListingFrame(this); // switches the information mode off
    raiz->addWidget(Opciones);
    Opciones->connectCommands(this, [this] { BotonImprimirClick(); });
}

void TListadoExploracionesC::BotonImprimirClick()
{
    // The catalogue in code order through a cursor of its own: the shared table stays as it is.
    db::Query catalogo(*Datos->Database1, QStringLiteral("ExploracionesC"));
    catalogo.setSQL(QStringLiteral("SELECT * FROM ExploracionesC ORDER BY CODIGO_EXPLORACIONC"));
    // Open before the report reads it and closed only after print() returns, because the pipeline
    // takes its rows from this cursor.
    catalogo.Open();
    // Declared after the query, so it is destroyed first and its pipeline never points to a cursor
    // that is gone.
    report::Report informe;
    informe.loadTemplate(listado_exploraciones::plantillaCatalogo(activo(ModoDental)));
    informe.bindPipeline(QStringLiteral("ExploracionesC"), &catalogo);
    informe.setDeviceType(Opciones->outputDevice());
    informe.print(this);
    catalogo.Close();
}

} // namespace velmora
