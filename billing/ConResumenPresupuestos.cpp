/*
 * Builds the window that asks for the limits of a budget listing and hands them to the report. The
 * patient limits live in the DE_PACIENTE and A_PACIENTE fields of the Auxiliar row, to which the
 * two lookup boxes are bound, while the dates stay in four date boxes. The validity tick box
 * decides which pair of dates counts, both for what can be typed and for what is read. On
 * printing, the limits are gathered into one RangoResumen, the budgets are selected with it, and
 * imprimirResumen gets the answer together with the step that prepares the report.
 */
#include "billing/ConResumenPresupuestos.h"

#include "billing/Caja.h"
#include "billing/ResumenPresupuestos.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "platform/db/Table.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>

namespace velmora {

TResumenPresupuestos::TResumenPresupuestos(QWidget* parent)
    : TVentanaResumen(QStringLiteral("ResumenPresupuestos"), parent)
{
    setObjectName(QStringLiteral("TResumenPresupuestos"));
    setWindowTitle(QStringLiteral(" Resumen de Presupuestos a Pacientes"));
    resize(534, 412);
    for (db::Table* tabla : {Datos->Pacientes, Datos->Auxiliar, Datos->Empresas, Datos->PresupuestosCabecera,
                             Datos->Presupuestos})
        claimTable(*tabla);

    LMDGroupBox6 = grupo("LMDGroupBox6", QStringLiteral(" Rango de Fechas Prespuesto "));
    Calendario1 = fecha(LMDGroupBox6, 0, "Calendario1", QStringLiteral("De"));
    Calendario2 = fecha(LMDGroupBox6, 1, "Calendario2", QStringLiteral("A"));

    LMDGroupBox1 = grupo("LMDGroupBox1", QStringLiteral(" Rango de Fechas Validez "));
    BValidez = new QCheckBox(QStringLiteral("Validez"), LMDGroupBox1);
    BValidez->setObjectName(QStringLiteral("BValidez"));
    // The cast is unchecked: it relies on the group having been given a QGridLayout.
    static_cast<QGridLayout*>(LMDGroupBox1->layout())->addWidget(BValidez, 0, 2);
    Calendario3 = fecha(LMDGroupBox1, 0, "Calendario3", QStringLiteral("De"));
    Calendario4 = fecha(LMDGroupBox1, 1, "Calendario4", QStringLiteral("A"));

    LMDGroupBox2 = grupo("LMDGroupBox2", QStringLiteral(" Pacientes "));
    const QString codigo = QStringLiteral("CODIGO_PACIENTE");
    DePaciente = rango(LMDGroupBox2, 0, "DePaciente", QStringLiteral("De"), Datos->AuxiliarSource,
                       QStringLiteral("DE_PACIENTE"), Datos->PacientesSource, codigo, codigo);
    APaciente = rango(LMDGroupBox2, 1, "APaciente", QStringLiteral("A"), Datos->AuxiliarSource,
                      QStringLiteral("A_PACIENTE"), Datos->PacientesSource, codigo, codigo);

    mostrar(QStringLiteral("&Mostrar Líneas Presupuesto"));
    describir({
        {LMDGroupBox6,
         "Seleccione el rango de fechas de prespuesto por las que quiera obtener el listado resumen."},
        {LMDGroupBox1, "Seleccione el rango de fechas de validez del presupuesto por las que quiera obtener "
                       "el listado resumen."},
        {LMDGroupBox2, "Seleccione el rango de pacientes por los que quiera obtener el listado resumen."},
        {BMostrar, "Pinche aquí para mostrar las lineas de cada Presupuesto."},
    });

    // The range of every patient: from the lowest code to the highest.
    const auto [primero, ultimo] = presupuestos::pacientesExtremos(*Datos);
    db::Table& auxiliar = *Datos->Auxiliar;
    // The limits need a row to be written to: an empty table gets a new one, otherwise the current
    // row is reused.
    if (auxiliar.IsEmpty())
        auxiliar.Append();
    else
        auxiliar.Edit();
    // An empty code, as when there are no patients, is stored as null and not as an empty text.
    Datos->AuxiliarDE_PACIENTE->setValue(primero.isEmpty() ? QVariant() : primero);
    Datos->AuxiliarA_PACIENTE->setValue(ultimo.isEmpty() ? QVariant() : ultimo);
    auxiliar.Post();

    // Setting up the box emits no toggled signal, so the unticked state is applied by hand: budget
    // dates open, validity dates closed.
    BValidezClick();
    connect(BValidez, &QCheckBox::toggled, this, [this] { BValidezClick(); });
    Calendario1->setFocus();
}

void TResumenPresupuestos::BValidezClick()
{
    LMDGroupBox6->setEnabled(!BValidez->isChecked());
    // Only the two date boxes are switched, not their group: the tick box sits in that group and
    // could not be ticked again once the group was disabled.
    for (QWidget* caja : std::initializer_list<QWidget*>{Calendario3, Calendario4})
        caja->setEnabled(BValidez->isChecked());
}

void TResumenPresupuestos::BotonImprimirClick()
{
    const bool validez = BValidez->isChecked();
    const auto dias =
        caja::leerRangoFechas(this, validez ? Calendario3 : Calendario1, validez ? Calendario4 : Calendario2);
    if (!dias)
        return;
    // A limit just chosen may still be in an unposted edit, so the row is posted before its codes
    // are read.
    db::Table& auxiliar = *Datos->Auxiliar;
    if (editando(auxiliar))
        auxiliar.Post();
    const presupuestos::RangoResumen rango{.dePaciente = Datos->AuxiliarDE_PACIENTE->AsString(),
                                           .aPaciente = Datos->AuxiliarA_PACIENTE->AsString(),
                                           .desde = dias->first,
                                           .hasta = dias->second,
                                           .validez = validez};
    presupuestos::ResumenPresupuestos resumen(*Datos);
    const bool hayFilas = resumen.seleccionar(rango);
    // The bound step keeps only the address of the local resumen, so it must not be called after
    // this method returns.
    imprimirResumen(hayFilas, std::bind_front(&presupuestos::ResumenPresupuestos::preparar, &resumen));
}

} // namespace velmora
