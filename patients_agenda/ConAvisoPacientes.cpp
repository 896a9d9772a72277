/*
 * Shows one doctor's notices in a read-only grid bound to AuxAvisosSource and lets the user delete
 * one. The constructor opens no table and sets no range, so the caller must have placed the
 * doctor's record and the range of notices beforehand. Deletion hands the whole data module to
 * eliminarAviso instead of a row number, so the grid passes nothing on itself.
 */
#include "patients_agenda/ConAvisoPacientes.h"

#include "core/Datos.h"
#include "patients_agenda/AvisosPacientes.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TAvisoPacientes::TAvisoPacientes(QWidget* parent) : ui::FormBase(QStringLiteral("AvisoPacientes"), parent)
{
    setObjectName(QStringLiteral("TAvisoPacientes"));
    setWindowTitle(QStringLiteral(" Avisos pendientes de realizar"));
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    // The doctor's name is read once, here; the caption does not follow a later move of that
    // record.
    Caja2 =
        new QLabel(QStringLiteral("Avisos del Dr./Dra.:  ") + Datos->AuxAgendaDoctorDOCTOR->AsString(), this);
    Caja2->setObjectName(QStringLiteral("Caja2"));
    raiz->addWidget(Caja2);
    Rejilla = new ui::DBGrid(this);
    Rejilla->setObjectName(QStringLiteral("Rejilla"));
    Rejilla->setDataSource(Datos->AuxAvisosSource);
    Rejilla->setColumns(
        {ui::GridColumn{QStringLiteral("DESCRIPCION")}, ui::GridColumn{QStringLiteral("PIEZA")},
         ui::GridColumn{QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("CODIGO")},
         ui::GridColumn{QStringLiteral("PACIENTE")}, ui::GridColumn{QStringLiteral("TELEFONO")},
         ui::GridColumn{QStringLiteral("DIRECCION")}, ui::GridColumn{QStringLiteral("POBLACION")}});
    // The bound equals the number of columns listed above, so a column added there means raising
    // it too.
    for (int i = 0; i < 7; ++i)
        Rejilla->setColumnReadOnly(i, true);
    raiz->addWidget(Rejilla, 1);
    auto* botones = new QHBoxLayout;
    BotonEliminar = new QPushButton(QStringLiteral("&Eliminar Aviso"), this);
    BotonEliminar->setObjectName(QStringLiteral("BotonEliminar"));
    BotonSalir = new QPushButton(QStringLiteral("&Salir"), this);
    BotonSalir->setObjectName(QStringLiteral("BotonSalir"));
    // In a dialog, Enter presses an autoDefault button; with this off, Enter in the grid cannot
    // set off a deletion.
    for (QPushButton* b : {BotonEliminar, BotonSalir})
        b->setAutoDefault(false);
    botones->addStretch();
    botones->addWidget(BotonEliminar);
    botones->addWidget(BotonSalir);
    botones->addStretch();
    raiz->addLayout(botones);
    connect(BotonEliminar, &QPushButton::clicked, this, ui::guarded([this] { BotonEliminarClick(); }));
    connect(BotonSalir, &QPushButton::clicked, this, [this] { close(); });
    setFixedSize(760, 360);
}

TAvisoPacientes::~TAvisoPacientes() = default;

void TAvisoPacientes::BotonEliminarClick()
{
    eliminarAviso(*Datos);
}

} // namespace velmora
