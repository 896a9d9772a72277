/*
 * Fills the MarcoBusqueda frame with four search options and a one-column result list, and runs
 * the search on the shared query CEspecialidades. Each search empties the list, runs the query
 * again and shows what it holds; closing empties the list and then closes the query.
 */
#include "patients_agenda/ConBusquedaDirecciones.h"

#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "patients_agenda/Direcciones.h"
#include "platform/db/Query.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeView>

namespace velmora {

TBusquedaDirecciones::TBusquedaDirecciones(QWidget* parent)
    : MarcoBusqueda(QStringLiteral("BusquedaDirecciones"), QStringLiteral("TBusquedaDirecciones"),
                    QStringLiteral("Búsqueda de Direcciones"),
                    QStringLiteral(" Seleccione el argumento de Búsqueda y la palabra/s "), parent)
{
    // The table is claimed before one of its fields, BUSCAR_DIRECCION, is handed to the result
    // list below.
    claimTable(*Datos->Busquedas);
    auto* opciones = new QHBoxLayout;
    // Each row holds the address of a member pointer, so the loop can create the button and store
    // it in one go. In ModoNotasAgenda only the caption of BHospital changes: the search still
    // receives OpcionDireccion::Hospital.
    const struct
    {
        QRadioButton** miembro;
        const char* nombre;
        QString titulo;
    } botones[] = {
        {&BNombre, "BNombre", QStringLiteral("&Apellidos")},
        {&BHospital, "BHospital",
         activo(ModoNotasAgenda) ? QStringLiteral("Colegiado") : QStringLiteral("&Hospital")},
        {&BEspecialidad, "BEspecialidad", QStringLiteral("&Especialidad")},
        {&BDireccion, "BDireccion", QStringLiteral("&Dirección")},
    };
    for (const auto& b : botones) {
        auto* opcion = new QRadioButton(b.titulo, GroupBox1);
        opcion->setObjectName(QString::fromLatin1(b.nombre));
        *b.miembro = opcion;
        opciones->addWidget(opcion);
        // The clicked signal comes from the user and not from setChecked, so checking BNombre
        // below does not move the focus.
        connect(opcion, &QRadioButton::clicked, Edit1, [this] { Edit1->setFocus(); });
    }
    BNombre->setChecked(true);
    opciones->addStretch();
    static_cast<QBoxLayout*>(GroupBox1->layout())->addLayout(opciones);

    Lista = crearResultados(new ModeloResultados(QStringLiteral("DOCTOR"), {QStringLiteral("DOCTOR")}, this),
                            Datos->BusquedasBUSCAR_DIRECCION, {1});
}

TBusquedaDirecciones::~TBusquedaDirecciones() = default;

void TBusquedaDirecciones::BotonBuscarClick()
{
    using direcciones::OpcionDireccion;
    // Apellidos is the fallback, which is why BNombre itself is not tested.
    const OpcionDireccion opcion = BHospital->isChecked()       ? OpcionDireccion::Hospital
                                   : BEspecialidad->isChecked() ? OpcionDireccion::Especialidad
                                   : BDireccion->isChecked()    ? OpcionDireccion::Direccion
                                                                : OpcionDireccion::Apellidos;
    db::Query& consulta = *Consultas->CEspecialidades;
    // The list lets go of the earlier results before the query it showed is run again.
    vaciarResultados();
    const bool encontradas = direcciones::buscarDirecciones(consulta, opcion, Edit1->text());
    mostrarResultados(consulta);
    if (!encontradas) {
        MensajeInformacion->PonerMensaje(68);
        MensajeInformacion->ShowModal();
        Edit1->setFocus();
        return;
    }
    Lista->setFocus();
}

void TBusquedaDirecciones::FormClose()
{
    // Same order as in a search: the list is emptied while its query is still open.
    vaciarResultados();
    Consultas->CEspecialidades->Close();
}

} // namespace velmora
