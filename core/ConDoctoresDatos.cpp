/*
 * Edits the complementary data of one user through controls bound to the Doctores table. The
 * constructor ties m_fila to the row that is current at that moment and then builds the fields
 * over DoctoresSource, so what is typed goes into the table's own row. No button saves or cancels:
 * the exit button just closes the window, and closing hands over to m_fila, which stores the row.
 */
#include "core/ConDoctoresDatos.h"

#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmora {

// Doctores must already stand on the wanted user: m_fila is built from the table before the body
// runs, and the title takes the DOCTOR value of that same row.
TDoctoresDatos::TDoctoresDatos(QWidget* parent)
    : ui::FormBase(QStringLiteral("DoctoresDatos"), parent), m_fila(*this, *Datos->Doctores)
{
    setObjectName(QStringLiteral("TDoctoresDatos"));
    setWindowTitle(QStringLiteral(" Datos complementarios del usuario") + QLatin1Char(' ') +
                   Datos->DoctoresDOCTOR->AsString());
    setModal(true);
    construir();
}

TDoctoresDatos::~TDoctoresDatos() = default;

void TDoctoresDatos::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(14, 12, 14, 12);
    auto* campos = new QFormLayout;
    raiz->addLayout(campos);

    db::DataSource* fuente = Datos->DoctoresSource;
    // Creates one bound field and adds it to the form, so the order of the calls below is the
    // order on screen and, by Qt's default, the tab order.
    const auto edit = [&](const QString& nombre, const QString& campo, const QString& etiqueta) {
        auto* e = new ui::DBEdit(fuente, campo, this);
        e->setObjectName(nombre);
        campos->addRow(etiqueta, e);
        return e;
    };
    EditNombre =
        edit(QStringLiteral("EditNombre"), QStringLiteral("NOMBRE"), QStringLiteral("Nombre y Apellidos"));
    EditDireccion =
        edit(QStringLiteral("EditDireccion"), QStringLiteral("DIRECCION"), QStringLiteral("Dirección"));
    EditTelefono =
        edit(QStringLiteral("EditTelefono"), QStringLiteral("TELEFONO"), QStringLiteral("Teléfono y FAX"));
    EditMovil = edit(QStringLiteral("EditMovil"), QStringLiteral("MOVIL"), QStringLiteral("Móvil"));
    EditPoblacion =
        edit(QStringLiteral("EditPoblacion"), QStringLiteral("POBLACION"), QStringLiteral("Población"));
    EditCodigoPostal = edit(QStringLiteral("EditCodigoPostal"), QStringLiteral("CODIGO_POSTAL"),
                            QStringLiteral("Código Postal"));

    // Two tables meet here. The list comes from Provincias, which shows NOMBRE and is matched by
    // its PROVINCIA key; that key is what goes into the PROVINCIA field of Doctores.
    ComboProvincia = new ui::DBLookupComboBox(this);
    ComboProvincia->setObjectName(QStringLiteral("ComboProvincia"));
    ComboProvincia->setListSource(Datos->ProvinciasSource);
    ComboProvincia->setLookupField(QStringLiteral("PROVINCIA"));
    ComboProvincia->setLookupDisplay(QStringLiteral("NOMBRE"));
    ComboProvincia->setDataField(QStringLiteral("PROVINCIA"));
    ComboProvincia->setDataSource(fuente);
    campos->addRow(QStringLiteral("Provincia"), ComboProvincia);

    auto* botones = new QHBoxLayout;
    BotonSalir = new ui::FunctionKeyButton(QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape), this);
    BotonSalir->setObjectName(QStringLiteral("BotonSalir"));
    botones->addStretch();
    botones->addWidget(BotonSalir);
    raiz->addLayout(botones);
    connect(BotonSalir, &QPushButton::clicked, this, ui::guarded([this] { BotonSalirClick(); }));

    setMinimumWidth(440);
}

// Closing leads to FormClose, where the row is stored, so this exit needs no saving of its own.
void TDoctoresDatos::BotonSalirClick()
{
    close();
}

void TDoctoresDatos::FormClose()
{
    // What was typed is stored when the window closes; a failure keeps the window open, a user
    // gone closes it with nothing stored.
    m_fila.guardar();
}

} // namespace velmora
