/*
 * Builds the window for a store document summary and prints it for the chosen ranges. A
 * ClaseResumen decides the titles, the tables claimed and whether there is a supplier group. The
 * article and supplier boxes edit fields of the Busquedas table, which the constructor fills with
 * the first and last codes, while the dates stay in their own controls. Printing checks the dates,
 * posts any pending edit, gathers the ranges with rangoElegido() and hands the selection to the
 * base class's print.
 */
#include "store/VentanaResumenAlmacen.h"

#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "platform/db/Table.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace velmora {

// The window keeps a reference to clase, not a copy, so the object passed in must outlive the
// window.
TVentanaResumenAlmacen::TVentanaResumenAlmacen(const almacen::ClaseResumen& clase, QWidget* parent)
    : TVentanaResumen(QString::fromLatin1(clase.clase).mid(1), parent), m_clase(clase)
{
    setObjectName(QString::fromLatin1(clase.clase));
    setWindowTitle(QString::fromUtf8(clase.titulo));
    resize(534, clase.proveedores ? 404 : 348);
    claimTable(*Datos->Materiales);
    claimTable(*Datos->Busquedas);
    if (clase.proveedores)
        claimTable(*Datos->Proveedores);
    claimTable(*Datos->Empresas);
    // The header and line tables are found by name and the result is dereferenced at once, so both
    // names in clase must be tables that Datos knows.
    for (const char* tabla : {clase.cabecera, clase.lineas})
        claimTable(*Datos->tableByName(QString::fromLatin1(tabla)));
    // Must exist before the range boxes below, which take their lists from its article and
    // supplier sources.
    m_rangos = std::make_unique<almacen::RangosResumen>(*Datos, clase);

    LMDGroupBox6 = grupo("LMDGroupBox6", QStringLiteral(" Rango de Fechas "));
    Calendario1 = fecha(LMDGroupBox6, 0, "Calendario1", QStringLiteral("De"));
    Calendario2 = fecha(LMDGroupBox6, 1, "Calendario2", QStringLiteral("A"));

    const QString codigo = QStringLiteral("CODIGO");
    const QString descripcion = QStringLiteral("DESCRIPCION");
    LMDGroupBox2 = grupo("LMDGroupBox2", clase.protesis ? QStringLiteral(" Prótesis")
                                                        : QStringLiteral(" Materiales Fungibles "));
    // Each box ties two sources together: the chosen code is held in a Busquedas field, here
    // BUSCAR_MATERIAL, and the list offered comes from m_rangos.
    DeMaterial = rango(LMDGroupBox2, 0, "DeMaterial", QStringLiteral("De"), Datos->BusquedasSource,
                       QStringLiteral("BUSCAR_MATERIAL"), m_rangos->articulosSource(), codigo, descripcion);
    AMaterial = rango(LMDGroupBox2, 1, "AMaterial", QStringLiteral("A"), Datos->BusquedasSource,
                      QStringLiteral("BUSCAR_MATERIAL2"), m_rangos->articulosSource(), codigo, descripcion);
    // Without suppliers this group and its two boxes stay null, so later code has to test for them
    // before use.
    if (clase.proveedores) {
        const QString proveedor = QStringLiteral("CODIGO_PROVEEDORES");
        LMDGroupBox1 = grupo("LMDGroupBox1", clase.protesis ? QStringLiteral(" Laboratorios")
                                                            : QStringLiteral(" Proveedores "));
        DeProveedor =
            rango(LMDGroupBox1, 0, "DeProveedor", QStringLiteral("De"), Datos->BusquedasSource,
                  QStringLiteral("BUSCAR_PROVEEDOR"), m_rangos->proveedoresSource(), proveedor, descripcion);
        AProveedor =
            rango(LMDGroupBox1, 1, "AProveedor", QStringLiteral("A"), Datos->BusquedasSource,
                  QStringLiteral("BUSCAR_PROVEEDOR2"), m_rangos->proveedoresSource(), proveedor, descripcion);
    }
    LMDGroupBox5 = grupo("LMDGroupBox5", QString());
    mostrar(QString::fromUtf8(clase.mostrar), LMDGroupBox5);

    const QString lineas = QStringLiteral("Pinche aquí para mostrar las lineas de cada %1.")
                               .arg(QString::fromLatin1(clase.documento));
    ui::InformationMode::setDescription(LMDGroupBox5, lineas);
    ui::InformationMode::setDescription(BMostrar, lineas);
    describir(
        {{LMDGroupBox6, "Seleccione el rango de fechas por las que quiera obtener el listado resumen."}});
    if (clase.protesis)
        describir({
            {LMDGroupBox2, "Seleccione el rango de prótesis por los que quiera obtener el listado resumen."},
            {LMDGroupBox1,
             "Seleccione el rango de laboratorios por los que quiera obtener el listado resumen."},
        });
    else
        describir(
            {{LMDGroupBox2,
              "Seleccione el rango de materiales fungibles por los que quiera obtener el listado resumen."}});
    if (LMDGroupBox1 && !clase.protesis)
        describir({{LMDGroupBox1,
                    "Seleccione el rango de proveedores por los que quiera obtener el listado resumen."}});

    // The ranges that hold every article and supplier of the window's kind.
    db::Table& busquedas = *Datos->Busquedas;
    // The ranges live in a record of Busquedas. An empty table gets a new one and otherwise the
    // current record is edited, so opening the window again overwrites the codes left there
    // before.
    if (busquedas.IsEmpty())
        busquedas.Append();
    else
        busquedas.Edit();
    // An empty code is stored as a null value and not as an empty string, for instance when there
    // is no first or last code to offer.
    auto poner = [](db::Field* campo, const QString& valor) {
        campo->setValue(valor.isEmpty() ? QVariant() : QVariant(valor));
    };
    const auto [primerArticulo, ultimoArticulo] = m_rangos->extremosArticulos();
    poner(Datos->BusquedasBUSCAR_MATERIAL, primerArticulo);
    poner(Datos->BusquedasBUSCAR_MATERIAL2, ultimoArticulo);
    if (clase.proveedores) {
        const auto [primero, ultimo] = m_rangos->extremosProveedores();
        poner(Datos->BusquedasBUSCAR_PROVEEDOR, primero);
        poner(Datos->BusquedasBUSCAR_PROVEEDOR2, ultimo);
    }
    busquedas.Post();
    Calendario1->setFocus();
}

TVentanaResumenAlmacen::~TVentanaResumenAlmacen() = default;

// The codes come from the Busquedas fields and not from the boxes. For a class without suppliers
// both supplier codes keep their default value, and the supplier fields of Busquedas are not read,
// whatever they hold.
almacen::RangoResumenAlmacen TVentanaResumenAlmacen::rangoElegido() const
{
    almacen::RangoResumenAlmacen r;
    r.desde = Calendario1->date();
    r.hasta = Calendario2->date();
    r.deArticulo = Datos->BusquedasBUSCAR_MATERIAL->AsString();
    r.aArticulo = Datos->BusquedasBUSCAR_MATERIAL2->AsString();
    if (m_clase.proveedores) {
        r.deProveedor = Datos->BusquedasBUSCAR_PROVEEDOR->AsString();
        r.aProveedor = Datos->BusquedasBUSCAR_PROVEEDOR2->AsString();
    }
    return r;
}

void TVentanaResumenAlmacen::BotonImprimirClick()
{
    // A date typed wrongly stops the print through the exception handler in force.
    Calendario1->checkValidDate();
    Calendario2->checkValidDate();
    db::Table& busquedas = *Datos->Busquedas;
    // A range changed in the boxes can leave the record in edit. It is posted before the
    // selection, and a record not being edited is left alone.
    if (editando(busquedas))
        busquedas.Post();
    almacen::ResumenAlmacen resumen(*Datos, m_clase);
    const bool hayFilas = resumen.seleccionar(rangoElegido());
    // The bound call holds only the address of resumen, a local object, so the print has to be
    // finished with it before this method returns.
    imprimirResumen(hayFilas, std::bind_front(&almacen::ResumenAlmacen::preparar, &resumen));
}

} // namespace velmora
