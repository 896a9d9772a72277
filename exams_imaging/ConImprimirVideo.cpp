/*
 * Shows the pictures of Imagenes2 with the company's data in a report preview on screen and tells
 * the caller whether it was printed.
 */
#include "exams_imaging/ConImprimirVideo.h"

#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"

namespace velmora {

TForm4::TForm4(QWidget* parent)
    : ui::FormBase(QStringLiteral("Form4"), parent), m_informe(std::make_unique<report::Report>())
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("ImprimirVideo"));
    claimTable(*Datos->Imagenes2);
    claimTable(*Datos->Empresas);
    m_informe->loadTemplate(QStringLiteral("Imprimir Video.rtm"));
    m_informe->bindPipeline(QStringLiteral("Imagenes2"), Datos->Imagenes2);
    m_informe->bindPipeline(QStringLiteral("Empresas"), Datos->Empresas);
    // An empty page is not printed.
    m_informe->setNoDataAction(report::NoDataAction::PrintNothing);
}

TForm4::~TForm4() = default;

bool TForm4::previsualizar()
{
    // With no pictures it returns before moving Empresas or starting the report.
    if (Datos->Imagenes2->IsEmpty())
        return false;
    Datos->Empresas->First();
    m_informe->setDeviceType(QStringLiteral("Screen"));
    // Any outcome but Printed gives false, the same answer as having no pictures.
    return m_informe->print(this) == report::PrintOutcome::Printed;
}

} // namespace velmora
