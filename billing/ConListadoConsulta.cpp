/*
 * Lists the consultations of a span of dates for a range of companies and one doctor or all, by
 * filling auxiliary tables from a request and printing them. Doctor and companies are kept in
 * shared search fields of Busquedas, where the print command reads them. The constructor, each
 * activation of the window and the unticking of CbTodos all reset the doctor through primerDoctor.
 * Choosing in the lists moves the focus forward up to the print button.
 */
#include "billing/ConListadoConsulta.h"

#include "billing/ListadosFacturacion.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/MarcoBusqueda.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/ListingFrame.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

namespace velmora {

TListadoConsulta::TListadoConsulta(QWidget* parent)
    : TListadoFechasUsuarios(QStringLiteral("ListadoConsulta"),
                             QStringLiteral(" Listado de Consultas por Compañías"), parent)
{
    const bool certificados = activo(ModoCertificados);
    if (certificados)
        setWindowTitle(QStringLiteral("Listado de Consultas por Tipo de Tarifa"));

    LMDGroupBox7 = grupo("LMDGroupBox7", QStringLiteral(" Doctores"),
                         QStringLiteral("Seleccione un doctor o bien la opción de todos para obtener la "
                                        "consulta que desea."));
    auto* doctores = new QGridLayout(LMDGroupBox7);
    Doctores = listaBusqueda(LMDGroupBox7, "Doctores", QStringLiteral("BUSCAR_DOCTOR"), Datos->DoctoresSource,
                             QStringLiteral("DOCTOR"), QStringLiteral("DOCTOR"));
    CbTodos = new QCheckBox(QStringLiteral("&Todos"), LMDGroupBox7);
    CbTodos->setObjectName(QStringLiteral("CbTodos"));
    BComisiones = new QCheckBox(QStringLiteral("I&ncluir Comisiones"), LMDGroupBox7);
    BComisiones->setObjectName(QStringLiteral("BComisiones"));
    doctores->addWidget(Doctores, 0, 0);
    doctores->addWidget(CbTodos, 0, 1);
    doctores->addWidget(BComisiones, 1, 0, 1, 2);
    doctores->setColumnStretch(0, 1);

    LMDGroupBox2 =
        grupo("LMDGroupBox2", certificados ? QStringLiteral("Tarifas") : QStringLiteral(" Compañías"),
              QStringLiteral("Seleccione el rango de compañías de las cuales quiera obtener el "
                             "listado."));
    rangoCompanias(LMDGroupBox2, &DeCompania, &ACompania);

    terminarConDetalle();

    // Every company, from the lowest code to the highest, and the first user.
    const auto [primera, ultima] = listadosfact::companiasExtremas(*Datos);
    ponerBusqueda(*Datos->BusquedasAUX_BUSCAR_COMPANIA1, primera);
    ponerBusqueda(*Datos->BusquedasAUX_BUSCAR_COMPANIA2, ultima);
    primerDoctor();

    connect(CbTodos, &QCheckBox::clicked, this, ui::guarded([this] { CbTodosClick(); }));
    Calendario1->setFocus();
}

void TListadoConsulta::primerDoctor()
{
    // The range is cancelled before First, which would otherwise stop at the first user inside it:
    // with users A, B and C and a range left on C, the field would get C instead of A.
    db::Table& doctores = *Datos->Doctores;
    if (doctores.rangeActive())
        doctores.CancelRange();
    doctores.First();
    ponerBusqueda(*Datos->BusquedasBUSCAR_DOCTOR,
                  doctores.IsEmpty() ? QVariant() : Datos->DoctoresDOCTOR->Value());
}

// The reset is skipped while the window is closing or m_usuarios is not set. The base handler runs
// in either case, so the activation itself is still processed.
bool TListadoConsulta::event(QEvent* event)
{
    // Each return to the window (its first showing, the preview closed) starts again from the
    // first user.
    if (event->type() == QEvent::WindowActivate && !isClosing() && m_usuarios)
        ui::guard([this] { primerDoctor(); });
    return TListadoFechasUsuarios::event(event);
}

void TListadoConsulta::CbTodosClick()
{
    if (CbTodos->isChecked())
        ponerBusqueda(*Datos->BusquedasBUSCAR_DOCTOR, QVariant());
    else
        primerDoctor();
    Doctores->invalidateList();
}

// The last branch serves ACompania, the one list of this window not tested by name.
void TListadoConsulta::listaElegida(ui::DBLookupComboBox* lista)
{
    // Enter in a dropped-down list takes its entry and moves on: doctor, first company, last
    // company, "Imprimir". That Enter is used up here, so it never prints.
    if (lista == Doctores)
        DeCompania->setFocus(Qt::TabFocusReason);
    else if (lista == DeCompania)
        ACompania->setFocus(Qt::TabFocusReason);
    else
        Opciones->BotonImprimir->setFocus(Qt::TabFocusReason);
}

void TListadoConsulta::BotonImprimirClick()
{
    validarFechas();
    listadosfact::PeticionConsultas peticion;
    peticion.desde = Calendario1->date();
    peticion.hasta = Calendario2->date();
    const QVariant de = Datos->BusquedasAUX_BUSCAR_COMPANIA1->Value();
    const QVariant a = Datos->BusquedasAUX_BUSCAR_COMPANIA2->Value();
    // An unset doctor asks for all of them. The box alone decides this, not the content of the
    // field.
    if (!CbTodos->isChecked())
        peticion.doctor = Datos->BusquedasBUSCAR_DOCTOR->AsString();
    peticion.detalle = detalleElegido();
    // An empty end of the range holds no company.
    const bool rango = !de.isNull() && !a.isNull();
    // The codes are copied only when both ends are set, since toLongLong would turn a null into
    // code 0.
    if (rango) {
        peticion.deCompania = de.toLongLong();
        peticion.aCompania = a.toLongLong();
    }
    // The lines are looked for apart only when none of an existing company was found.
    if (!rango || (listadosfact::llenarConsultas(*Datos, peticion) == 0 &&
                   !listadosfact::hayLineasConsultas(*Datos, peticion))) {
        // An empty end gets here without running the fill or the search, because the || stops at
        // it. With both ends set, the fill must return 0 and the search must find no lines either,
        // so lines whose company no longer exists still lead to a printed report.
        MensajeInformacion->PonerMensaje(59);
        MensajeInformacion->ShowModal();
        return;
    }

    listadosfact::OpcionesInforme opciones = opcionesInforme(peticion.detalle);
    // Set before the template is picked below, since the choice depends on it as well as on
    // sinMembrete.
    opciones.comisiones = BComisiones->isChecked();
    opciones.certificados = activo(ModoCertificados);
    // The heading names a doctor only when one was asked for; the same test makes the dereference
    // valid.
    if (peticion.doctor) {
        opciones.etiqueta = QStringLiteral("Dr.\\Dra.:");
        opciones.valor = *peticion.doctor;
    }
    listadosfact::InformeAuxiliar aux(*Datos, QStringLiteral("AuxCompania"),
                                      QStringLiteral("AuxDetalleCompania"), QStringLiteral("COMPANIA"),
                                      db::FieldType::Integer);
    imprimir(aux, listadosfact::plantillaConsultas(opciones.sinMembrete, opciones.comisiones), opciones);
    // Leaves the users table without a range after printing, so that the doctor list is not
    // limited to part of the users.
    if (Datos->Doctores->rangeActive())
        Datos->Doctores->CancelRange();
}

} // namespace velmora
