/*
 * Searches the suppliers' catalogue by one of five columns and lists the code and name of each
 * match. The constructor builds the radio buttons and the result list, tied to
 * BusquedasBUSCAR_PROVEEDOR; BotonBuscarClick maps the checked button to a column and runs
 * almacen::buscarProveedores on the shared CProveedores query. The list shows that query's rows,
 * so it is emptied before the query is run again or closed.
 */
#include "store/ConBusquedaLaboratorios.h"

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

TBusquedaLaboratorios::TBusquedaLaboratorios(QWidget* parent)
    : MarcoBusqueda(QStringLiteral("BusquedaLaboratorios"), QStringLiteral("TBusquedaLaboratorios"),
                    activo(ModoDental)
                        ? QStringLiteral(" Búsqueda de Laboratorios Prótesicos o de Proveedores")
                        : QStringLiteral(" Búsqueda de Proveedores"),
                    QStringLiteral(" Seleccione el argumento de Búsqueda y la palabra/s "), parent)
{
    claimTable(*Datos->Busquedas);
    auto* opciones = new QHBoxLayout;
    struct Opcion
    {
        // Address of the window's own pointer, so the loop can fill BCodigo and the others, which
        // are used right after it and in BotonBuscarClick.
        QRadioButton** miembro;
        const char* nombre;
        const char* titulo;
    };
    const Opcion botones[] = {{&BCodigo, "BCodigo", "&Codigo"},
                              {&BNombre, "BNombre", "&Nombre"},
                              {&BDireccion, "BDireccion", "&Dirección"},
                              {&BPoblacion, "BPoblacion", "&Población"},
                              {&BTelefono, "BTelefono", "&Teléfono"}};
    for (const Opcion& b : botones) {
        auto* opcion = new QRadioButton(QString::fromUtf8(b.titulo), GroupBox1);
        opcion->setObjectName(QString::fromLatin1(b.nombre));
        *b.miembro = opcion;
        opciones->addWidget(opcion);
        // Reacts to clicks only; the setChecked call below emits no clicked signal, so building
        // the window does not move the focus.
        connect(opcion, &QRadioButton::clicked, Edit1, [this] { Edit1->setFocus(); });
    }
    BCodigo->setChecked(true);
    opciones->addStretch();
    // The cast is unchecked and relies on the base giving GroupBox1 a box layout. Adding
    // `opciones` there also hands over its ownership.
    static_cast<QBoxLayout*>(GroupBox1->layout())->addLayout(opciones);

    Lista = crearResultados(
        new ModeloResultados(QStringLiteral("CODIGO_PROVEEDORES"),
                             {QStringLiteral("CODIGO_PROVEEDORES"), QStringLiteral("DESCRIPCION")}, this),
        Datos->BusquedasBUSCAR_PROVEEDOR, {90, 330});
}

TBusquedaLaboratorios::~TBusquedaLaboratorios() = default;

void TBusquedaLaboratorios::BotonBuscarClick()
{
    using almacen::ColumnaProveedor;
    // The buttons share a parent and so exclude one another; Codigo is the fallback when none of
    // the other four is checked.
    const ColumnaProveedor columna = BNombre->isChecked()      ? ColumnaProveedor::Nombre
                                     : BDireccion->isChecked() ? ColumnaProveedor::Direccion
                                     : BPoblacion->isChecked() ? ColumnaProveedor::Poblacion
                                     : BTelefono->isChecked()  ? ColumnaProveedor::Telefono
                                                               : ColumnaProveedor::Codigo;
    db::Query& consulta = *Consultas->CProveedores;
    vaciarResultados();
    const bool encontrados = almacen::buscarProveedores(consulta, columna, Edit1->text());
    // Runs for an empty result too, before the message, so the list already reflects this search
    // when the dialog opens.
    mostrarResultados(consulta);
    if (!encontrados) {
        MensajeInformacion->PonerMensaje(activo(ModoDental) ? 134 : 153);
        MensajeInformacion->ShowModal();
        // After a failed search the focus returns to the text for another try; after a successful
        // one it goes to the list.
        Edit1->setFocus();
        return;
    }
    Lista->setFocus();
}

void TBusquedaLaboratorios::FormClose()
{
    vaciarResultados();
    Consultas->CProveedores->Close();
}

} // namespace velmora
