/*
 * Shows and stores the path of an external program in the SistemaCalendario row of the current
 * user. The constructor builds a read-only box and fills it from the table; after that the box
 * changes just when a newly picked path has been posted. The selection checks the length first,
 * then creates or edits the row, and undoes the edit if the write fails. Errors thrown on the way
 * end in the handler installed by the constructor.
 */
#include "core/ConConfigurarVademecum.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "core/TableDefinitions.h"
#include "core/VentanaCatalogo.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogRunner.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmora {

TConfigurarVademecum::TConfigurarVademecum(QWidget* parent)
    : TVentanaFicha(QStringLiteral("ConfigurarVademecum"), &TDatos::SistemaCalendario, parent)
{
    setObjectName(QStringLiteral("TConfigurarVademecum"));
    setWindowTitle(QStringLiteral(" Configurar Vademecum"));
    setModal(true);
    // This window does not derive from TVentanaCatalogo, so it borrows its error display
    // explicitly.
    installExceptionHandler(
        [](const std::exception& error, QWidget*) { TVentanaCatalogo::ErrorAplicacion(error); });
    claimTable(*Datos->SistemaCalendario);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    raiz->setSpacing(8);
    auto* caja = new QGroupBox(this);
    caja->setObjectName(QStringLiteral("GroupBox1"));
    raiz->addWidget(caja);
    // The null source leaves the box unbound: it shows a copy of the path and cannot put the table
    // into edit mode.
    crearCampos(caja, nullptr, Disposicion::RotuloEncima,
                {{.control = {&Edit1,
                              [](QWidget* padre) {
                                  auto* ruta = new QLineEdit(padre);
                                  // The path can be changed through the file dialog alone, which
                                  // keeps typed text from skipping the length check.
                                  ruta->setReadOnly(true);
                                  ruta->setMinimumWidth(420);
                                  return ruta;
                              }},
                  .nombre = "Edit1",
                  .rotulo = {"Archivo Ejecutable del Vademecum"},
                  .descripcion = "Directorio y unidad en el que está instalado el Vademecum"}});
    raiz->addLayout(crearOrdenes(
        {{&BotonSeleccionar, "BotonSeleccionar", "&Seleccionar", Qt::Key_F2,
          "Botón utilizado para seleccionar el fichero ejecutable del vademecum. La tecla de función "
          "asignada "
          "es F2",
          [this] { BotonSeleccionarClick(); }},
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));

    db::Table& sistema = *Datos->SistemaCalendario;
    // With no row, or a row without a path, the box stays blank.
    if (!sistema.IsEmpty() && !Datos->SistemaCalendarioVADEMECUM->IsNull())
        Edit1->setText(Datos->SistemaCalendarioVADEMECUM->AsString());
}

TConfigurarVademecum::~TConfigurarVademecum() = default;

QString TConfigurarVademecum::textoRutaLarga(int maximo)
{
    return QStringLiteral("La ruta del vademecum no puede tener más de %1 caracteres. Instálelo en una "
                          "carpeta de ruta más corta.")
        .arg(maximo);
}

void TConfigurarVademecum::BotonSeleccionarClick()
{
    const QString ruta = ui::DialogRunner::openFileName(this, QStringLiteral("Seleccionar"), {},
                                                        QStringLiteral("*.EXE (*.[Ee][Xx][Ee])"));
    // Cancelling the dialog gives an empty path, and the stored one is kept.
    if (ruta.isEmpty())
        return;
    // A longer path would be stored cut short: the path of another file, or of none.
    const int maximo = fieldSize(QStringLiteral("SistemaCalendario"), QStringLiteral("VADEMECUM"));
    // The limit itself is allowed: if the field held 50 characters, a path of 50 would be stored
    // and one of 51 refused.
    if (ruta.size() > maximo) {
        ui::DialogRunner::message(QMessageBox::Information, this, windowTitle(), textoRutaLarga(maximo));
        return;
    }
    db::Table& sistema = *Datos->SistemaCalendario;
    // A user without a row gets one here, marked with UsuarioActual so that it belongs to that
    // user. An existing row is edited and keeps its other fields.
    if (sistema.IsEmpty()) {
        sistema.Append();
        Datos->SistemaCalendarioUSUARIO->setAsString(UsuarioActual);
    } else {
        sistema.Edit();
    }
    try {
        Datos->SistemaCalendarioVADEMECUM->setAsString(ruta);
        sistema.Post();
    } catch (...) {
        // A failed write can leave the table in insert or edit mode. Cancelling returns it to
        // browsing before the error goes on to the handler; the state is tested because there may
        // be nothing left to cancel.
        if (sistema.State() != db::DataSetState::Browse)
            sistema.Cancel();
        throw;
    }
    // Reached just after a successful Post, so the box shows what is stored.
    Edit1->setText(ruta);
}

} // namespace velmora
