#include "billing/ConListadoConsulta.h"

#include "billing/ListadosFacturacion.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/ErrorListado.h"
#include "core/Globales.h"
#include "core/MarcoBusqueda.h"
#include "core/ReglasDatos.h"
#include "core/Usuarios.h"
#include "platform/db/CursorState.h"
#include "platform/report/Report.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/ListingFrame.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace velmora {

TListadoConsulta::TListadoConsulta(QWidget* parent)
    : TVentanaListado(QStringLiteral("ListadoConsulta"),
                      QStringLiteral(" Listado de Consultas por Compañías"), parent)
{
    const bool certificados = activo(ModoCertificados);
    if (certificados)
        setWindowTitle(QStringLiteral("Listado de Consultas por Tipo de Tarifa"));
    installExceptionHandler([](const std::exception& error, QWidget*) { errorAplicacionListado(error); });
    for (db::Table* t : {Datos->Busquedas, Datos->Companias, Datos->Doctores, Datos->Empresas})
        claimTable(*t);
    // Every user is listed, and the users table comes back as it was.
    m_doctores = std::make_unique<db::CursorState>(*Datos->Doctores, db::CursorState::KeepRow);
    m_usuarios = std::make_unique<UsuariosSinFiltro>(*Datos);
    Datos->Companias->setIndexName(QString());

    LMDGroupBox6 =
        grupo("LMDGroupBox6", QStringLiteral(" Rango de Fechas"),
              QStringLiteral("Seleccione el rango de fechas por las que quiera obtener el listado."));
    fechas(LMDGroupBox6, &Calendario1, &Calendario2);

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
    auto* companias = new QGridLayout(LMDGroupBox2);
    DeCompania = listaBusqueda(LMDGroupBox2, "DeCompania", QStringLiteral("AUX_BUSCAR_COMPANIA1"),
                               Datos->CompaniasSource, QStringLiteral("COMPANIA"), QStringLiteral("NOMBRE"));
    ACompania = listaBusqueda(LMDGroupBox2, "ACompania", QStringLiteral("AUX_BUSCAR_COMPANIA2"),
                              Datos->CompaniasSource, QStringLiteral("COMPANIA"), QStringLiteral("NOMBRE"));
    companias->addWidget(new QLabel(QStringLiteral("De"), LMDGroupBox2), 0, 0);
    companias->addWidget(DeCompania, 0, 1);
    companias->addWidget(new QLabel(QStringLiteral("A"), LMDGroupBox2), 1, 0);
    companias->addWidget(ACompania, 1, 1);

    LMDGroupBox1 = grupo("LMDGroupBox1", QStringLiteral(" Detallar por..."),
                         QStringLiteral("Seleccione una de las dos opciones para detallar el tipo de listado "
                                        "que quiere obtener."));
    auto* detalle = new QHBoxLayout(LMDGroupBox1);
    CbPruebas = new QCheckBox(QStringLiteral("C&onceptos de Facturación"), LMDGroupBox1);
    CbPruebas->setObjectName(QStringLiteral("CbPruebas"));
    CbPacientes = new QCheckBox(QStringLiteral("Pa&cientes "), LMDGroupBox1);
    CbPacientes->setObjectName(QStringLiteral("CbPacientes"));
    detalle->addWidget(CbPruebas);
    detalle->addWidget(CbPacientes);
    terminar();

    // Every company, from the lowest code to the highest, and the first user.
    const auto [primera, ultima] = listadosfact::companiasExtremas(*Datos);
    ponerBusqueda(*Datos->BusquedasAUX_BUSCAR_COMPANIA1, primera);
    ponerBusqueda(*Datos->BusquedasAUX_BUSCAR_COMPANIA2, ultima);
    primerDoctor();

    connect(CbTodos, &QCheckBox::clicked, this, ui::guarded([this] { CbTodosClick(); }));
    Calendario1->setFocus();
}

TListadoConsulta::~TListadoConsulta() = default;

void TListadoConsulta::primerDoctor()
{
    db::Table& doctores = *Datos->Doctores;
    if (doctores.rangeActive())
        doctores.CancelRange();
    doctores.First();
    ponerBusqueda(*Datos->BusquedasBUSCAR_DOCTOR,
                  doctores.IsEmpty() ? QVariant() : Datos->DoctoresDOCTOR->Value());
}

bool TListadoConsulta::event(QEvent* event)
{
    // Each return to the window (its first showing, the preview closed) starts again from the
    // first user.
    if (event->type() == QEvent::WindowActivate && !isClosing() && m_usuarios)
        ui::guard([this] { primerDoctor(); });
    return TVentanaListado::event(event);
}

void TListadoConsulta::CbTodosClick()
{
    if (CbTodos->isChecked())
        ponerBusqueda(*Datos->BusquedasBUSCAR_DOCTOR, QVariant());
    else
        primerDoctor();
    Doctores->invalidateList();
}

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
    Calendario1->checkValidDate();
    Calendario2->checkValidDate();
    if (editando(*Datos->Busquedas))
        Datos->Busquedas->Post();
    listadosfact::PeticionConsultas peticion;
    peticion.desde = Calendario1->date();
    peticion.hasta = Calendario2->date();
    const QVariant de = Datos->BusquedasAUX_BUSCAR_COMPANIA1->Value();
    const QVariant a = Datos->BusquedasAUX_BUSCAR_COMPANIA2->Value();
    if (!CbTodos->isChecked())
        peticion.doctor = Datos->BusquedasBUSCAR_DOCTOR->AsString();
    peticion.detalle = listadosfact::detallePor(CbPruebas->isChecked(), CbPacientes->isChecked());
    // An empty end of the range holds no company.
    const bool rango = !de.isNull() && !a.isNull();
    if (rango) {
        peticion.deCompania = de.toLongLong();
        peticion.aCompania = a.toLongLong();
    }
    // The lines are looked for apart only when none of an existing company was found.
    if (!rango || (listadosfact::llenarConsultas(*Datos, peticion) == 0 &&
                   !listadosfact::hayLineasConsultas(*Datos, peticion))) {
        MensajeInformacion->PonerMensaje(59);
        MensajeInformacion->ShowModal();
        return;
    }

    listadosfact::OpcionesInforme opciones;
    opciones.sinMembrete = sinDatosEmpresa(*Datos);
    opciones.detalle = peticion.detalle;
    opciones.tresDecimales = activo(TresDecimales);
    opciones.comisiones = BComisiones->isChecked();
    opciones.certificados = activo(ModoCertificados);
    if (peticion.doctor) {
        opciones.etiqueta = QStringLiteral("Dr.\\Dra.:");
        opciones.valor = *peticion.doctor;
    }
    listadosfact::InformeAuxiliar aux(*Datos, QStringLiteral("AuxCompania"),
                                      QStringLiteral("AuxDetalleCompania"), QStringLiteral("COMPANIA"),
                                      db::FieldType::Integer);
    report::Report informe;
    aux.preparar(informe, listadosfact::plantillaConsultas(opciones.sinMembrete, opciones.comisiones),
                 opciones);
    informe.setDeviceType(Opciones->outputDevice());
    informe.print(this);
    if (Datos->Doctores->rangeActive())
        Datos->Doctores->CancelRange();
}

void TListadoConsulta::FormClose()
{
    m_usuarios.reset();
    m_doctores.reset();
}

} // namespace velmora
