#include "exams_imaging/ConListadoExploracionesC.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "exams_imaging/ListadoExploraciones.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/ListingFrame.h"

#include <QGroupBox>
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
    Opciones->opciones()->setObjectName(QStringLiteral("LMDGroupBox4"));
    raiz->addWidget(Opciones);
    const struct
    {
        QWidget* control;
        const char* texto;
    } descripciones[] = {
        {Opciones->opciones(), "Seleccione cómo desea imprimir el listado: por pantalla, por impresora, como "
                               "documento excel o como documento .pdf"},
        {Opciones->BotonImprimir,
         "Botón utilizado para imprimir el listado. La tecla de función asignada es F3"},
        {Opciones->BotonSalir,
         "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC"},
    };
    for (const auto& d : descripciones)
        ui::InformationMode::setDescription(d.control, QString::fromUtf8(d.texto));

    connect(Opciones->BotonImprimir, &QAbstractButton::clicked, this, ui::guarded([this] {
                if (!ui::InformationMode::intercept(Opciones->BotonImprimir))
                    BotonImprimirClick();
            }));
    connect(Opciones->BotonSalir, &QAbstractButton::clicked, this, [this] {
        if (!ui::InformationMode::intercept(Opciones->BotonSalir))
            close();
    });
}

void TListadoExploracionesC::BotonImprimirClick()
{
    // The catalogue in code order through a cursor of its own: the shared table stays as it is.
    db::Query catalogo(*Datos->Database1, QStringLiteral("ExploracionesC"));
    catalogo.setSQL(QStringLiteral("SELECT * FROM ExploracionesC ORDER BY CODIGO_EXPLORACIONC"));
    catalogo.Open();
    report::Report informe;
    informe.loadTemplate(listado_exploraciones::plantillaCatalogo(activo(ModoDental)));
    informe.bindPipeline(QStringLiteral("ExploracionesC"), &catalogo);
    informe.setDeviceType(Opciones->outputDevice());
    informe.print(this);
    catalogo.Close();
}

} // namespace velmora
