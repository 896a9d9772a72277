/*
 * Turns two dates, a company and a doctor into a commission request, has it filled and prints the
 * result through the auxiliary commission tables. The lists are tied to shared search fields of
 * Busquedas, which the print command reads back, while the tick boxes decide whether those fields
 * count. Printing checks the dates, fills, stops with a message if there is nothing, and only then
 * builds the report's options.
 */
#include "billing/ConListadoComision.h"

#include "billing/ListadosFacturacion.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/MarcoBusqueda.h"
#include "platform/ui/DBLookupComboBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSqlQuery>

namespace velmora {

namespace {

// The first user in the users table's order, with every user shown; the cursor goes there.
QVariant primerUsuario()
{
    db::Table& doctores = *Datos->Doctores;
    doctores.First();
    // The value comes from the record under the cursor, so First has to run before it. With no
    // users the result is null and the search field is emptied.
    return doctores.IsEmpty() ? QVariant() : Datos->DoctoresDOCTOR->Value();
}

// The name of company `codigo`, read by its key.
QString nombreCompania(const QVariant& codigo)
{
    QSqlQuery q = Datos->Database1->exec(QStringLiteral("SELECT NOMBRE FROM Companias WHERE COMPANIA = ?"),
                                         {codigo}, QStringLiteral("Companias"));
    // A code with no row gives an empty name, and so does a null code, since SQL equality never
    // holds for null.
    const QString nombre = q.next() ? q.value(0).toString() : QString();
    q.finish();
    return nombre;
}

} // namespace

TListadoComision::TListadoComision(QWidget* parent)
    : TListadoFechasUsuarios(QStringLiteral("ListadoComision"),
                             QStringLiteral(" Listado de Comisiones por Doctor"), parent)
{

    LMDGroupBox2 = grupo("LMDGroupBox2", QStringLiteral(" Compañías "),
                         QStringLiteral("Seleccione una compañía o bien la opción de todas para obtener la "
                                        "consulta que desea."));
    auto* companias = new QHBoxLayout(LMDGroupBox2);
    ComboCompanias =
        listaBusqueda(LMDGroupBox2, "ComboCompanias", QStringLiteral("AUX_BUSCAR_COMPANIA1"),
                      Datos->CompaniasSource, QStringLiteral("COMPANIA"), QStringLiteral("NOMBRE"));
    CbTodas = new QCheckBox(QStringLiteral("&Todas"), LMDGroupBox2);
    CbTodas->setObjectName(QStringLiteral("CbTodas"));
    companias->addWidget(ComboCompanias, 1);
    companias->addWidget(CbTodas);

    LMDGroupBox7 = grupo("LMDGroupBox7", QStringLiteral(" Doctores "),
                         QStringLiteral("Seleccione un doctor o bien la opción de todos para obtener la "
                                        "consulta que desea."));
    auto* doctores = new QHBoxLayout(LMDGroupBox7);
    ComboDoctores = listaBusqueda(LMDGroupBox7, "ComboDoctores", QStringLiteral("BUSCAR_DOCTOR"),
                                  Datos->DoctoresSource, QStringLiteral("DOCTOR"), QStringLiteral("DOCTOR"));
    CbTodos = new QCheckBox(QStringLiteral("&Todos"), LMDGroupBox7);
    CbTodos->setObjectName(QStringLiteral("CbTodos"));
    doctores->addWidget(ComboDoctores, 1);
    doctores->addWidget(CbTodos);

    terminarConDetalle();

    // The first company (lowest code) and the first user.
    ponerBusqueda(*Datos->BusquedasAUX_BUSCAR_COMPANIA1, listadosfact::companiasExtremas(*Datos).first);
    // Neither box is ticked here, so the window opens proposing one company and one doctor rather
    // than all of them.
    ponerBusqueda(*Datos->BusquedasBUSCAR_DOCTOR, primerUsuario());

    // Qt emits clicked for the user's click and not for setChecked. Choosing from a list can
    // therefore untick its box without running the handler, which would replace the choice just
    // made with the first entry.
    connect(CbTodas, &QCheckBox::clicked, this, ui::guarded([this] { CbTodasClick(); }));
    connect(CbTodos, &QCheckBox::clicked, this, ui::guarded([this] { CbTodosClick(); }));
    connect(ComboCompanias, &QComboBox::activated, this, [this] { CbTodas->setChecked(false); });
    connect(ComboDoctores, &QComboBox::activated, this, [this] { CbTodos->setChecked(false); });
    Calendario1->setFocus();
}

void TListadoComision::CbTodasClick()
{
    // Unticking goes back to the lowest code, not to the company chosen before: with companies 2,
    // 5 and 9 and 5 chosen, a tick and an untick end on 2.
    ponerBusqueda(*Datos->BusquedasAUX_BUSCAR_COMPANIA1,
                  CbTodas->isChecked() ? QVariant() : listadosfact::companiasExtremas(*Datos).first);
}

void TListadoComision::CbTodosClick()
{
    ponerBusqueda(*Datos->BusquedasBUSCAR_DOCTOR, CbTodos->isChecked() ? QVariant() : primerUsuario());
}

void TListadoComision::BotonImprimirClick()
{
    validarFechas();
    listadosfact::PeticionComisiones peticion;
    peticion.desde = Calendario1->date();
    peticion.hasta = Calendario2->date();
    const QVariant compania = Datos->BusquedasAUX_BUSCAR_COMPANIA1->Value();
    // With the box ticked the company stays unset in the request. Unticked with an empty field it
    // becomes -1, so the request still names a single company and is not widened to all.
    if (!CbTodas->isChecked())
        peticion.compania = compania.isNull() ? -1 : compania.toLongLong();
    if (!CbTodos->isChecked())
        peticion.comisionista = Datos->BusquedasBUSCAR_DOCTOR->AsString();
    peticion.detalle = detalleElegido();

    // The period's lines are looked for apart only when none earned anything.
    if (listadosfact::llenarComisiones(*Datos, peticion) == 0 &&
        !listadosfact::hayLineasComisiones(*Datos, peticion)) {
        // Both tests must come out empty to get here. A period with lines but no earnings goes on
        // and prints.
        MensajeInformacion->PonerMensaje(59);
        MensajeInformacion->ShowModal();
        return;
    }

    listadosfact::OpcionesInforme opciones = opcionesInforme(peticion.detalle);
    if (!CbTodas->isChecked()) {
        opciones.etiqueta = QStringLiteral("Compañía:");
        opciones.valor = nombreCompania(compania);
    }
    listadosfact::InformeAuxiliar aux(*Datos, QStringLiteral("AuxComisiones"),
                                      QStringLiteral("AuxDetalleComisiones"), QStringLiteral("COMISIONISTA"),
                                      db::FieldType::String);
    // The template depends on sinMembrete, so opciones has to be built before it is picked.
    imprimir(aux, listadosfact::plantillaComisiones(opciones.sinMembrete), opciones);
}

} // namespace velmora
