/*
 * Shows the commissionists proposed for one consultation in a tick list and, on acceptance,
 * replaces that consultation's distribution. The patient and date are noted in the constructor,
 * and filling the list, taking back and sharing all use those two values and not the Consulta row
 * of the moment. Accepting runs the taking back and the sharing inside one transaction, and the
 * dialog closes only after it has succeeded.
 */
#include "billing/ConSeleccionarComisionistas.h"

#include "billing/ComisionesCobro.h"
#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/CheckListBox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("SeleccionarComisionistas");

} // namespace

TSeleccionarComisionistas::TSeleccionarComisionistas(QWidget* parent) : ui::FormBase(kFormulario, parent)
{
    setObjectName(QStringLiteral("TSeleccionarComisionistas"));
    setWindowTitle(QStringLiteral(" Seleccione los Comisionistas de la Consulta"));
    setModal(true);
    construir();
    // The consultation is noted once: the distribution applies to the one the list was made for.
    m_paciente = Datos->ConsultaCODIGO_PACIENTE->AsString();
    m_fecha = Datos->ConsultaFECHA->AsDate();
    llenarLista();
}

TSeleccionarComisionistas::~TSeleccionarComisionistas() = default;

void TSeleccionarComisionistas::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    raiz->setSpacing(8);

    Lista = new ui::CheckListBox(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    raiz->addWidget(Lista, 1);

    auto* botones = new QHBoxLayout;
    BotonAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    // Without auto default, Enter pressed in the list does not accept the dialog.
    BotonAceptar->setAutoDefault(false);
    botones->addStretch();
    botones->addWidget(BotonAceptar);
    botones->addStretch();
    raiz->addLayout(botones);
    connect(BotonAceptar, &QPushButton::clicked, this, ui::guarded([this] { BotonAceptarClick(); }));

    resize(320, 300);
}

void TSeleccionarComisionistas::llenarLista()
{
    for (const Comisionista& doctor : comisionistasPropuestos(*Datos, m_paciente, m_fecha))
        Lista->addLine(doctor.doctor, doctor.elegido);
    if (Lista->lineCount() > 0)
        Lista->setItemIndex(0);
}

bool TSeleccionarComisionistas::FormKeyDown(QKeyEvent* event)
{
    // Plain Esc presses the button, so it distributes the commissions where a dialog would
    // normally cancel. With a modifier held, the key is left unhandled here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BotonAceptar->click();
        return true;
    }
    return false;
}

void TSeleccionarComisionistas::BotonAceptarClick()
{
    // Taking back and sharing again go together: a failure in between rolls both back and the
    // dialog stays open.
    transaccionComisiones(*Datos, [this] {
        // The old distribution goes first; in the opposite order the new one would be taken back
        // as well.
        QuitarComisiones();
        RepartirComisiones();
    });
    accept();
}

void TSeleccionarComisionistas::QuitarComisiones()
{
    quitarComisiones(*Datos, m_paciente, m_fecha);
}

void TSeleccionarComisionistas::RepartirComisiones()
{
    QList<Comisionista> lista;
    // Unticked lines are passed too, with their mark false, because the sharing also has to remove
    // the earnings of those doctors.
    for (int i = 0; i < Lista->lineCount(); ++i)
        lista.append({Lista->lineText(i), Lista->isChecked(i)});
    repartirComisiones(*Datos, m_paciente, m_fecha, lista);
}

} // namespace velmora
