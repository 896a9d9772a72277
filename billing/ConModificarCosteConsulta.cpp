#include "billing/ConModificarCosteConsulta.h"

#include "billing/BotonesDialogo.h"
#include "billing/Cobro.h"
#include "billing/ConNuevaTarifa.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/Errors.h"
#include "platform/db/SpanishText.h"
#include "platform/db/Table.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

#include <cmath>
#include <tuple>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("ModificarCosteConsulta");

// Keeps what is typed in upper case, "ñ" and accented letters included.
class TextoMayusculas : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& texto, int&) const override
    {
        texto = db::spanishUpper(texto);
        return Acceptable;
    }
};

// `importe` with `decimales` decimals, halves away from zero.
double redondear(double importe, int decimales)
{
    const double escala = std::pow(10.0, decimales);
    return std::round(importe * escala) / escala;
}

} // namespace

TModificarCosteConsulta::TModificarCosteConsulta(QWidget* parent) : ui::FormBase(kFormulario, parent)
{
    setObjectName(QStringLiteral("TModificarCosteConsulta"));
    setWindowTitle(QStringLiteral(" Modificar Nombre/Coste de la Consulta"));
    setModal(true);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    raiz->setSpacing(8);

    auto* campos = new QGridLayout;
    Label1 = new QLabel(QStringLiteral(" Concepto"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    CampoDescripcion = new QLineEdit(this);
    CampoDescripcion->setObjectName(QStringLiteral("CampoDescripcion"));
    CampoDescripcion->setValidator(new TextoMayusculas(CampoDescripcion));
    CampoDescripcion->setMaxLength(Datos->CosteConsultaDESCRIPCION->Size());
    CampoDescripcion->setMinimumWidth(330);
    Label1->setBuddy(CampoDescripcion);
    Label2 = new QLabel(QStringLiteral(" Precio"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    CampoPesetas = new CampoPrecio(this);
    CampoPesetas->setObjectName(QStringLiteral("CampoPesetas"));
    CampoPesetas->ponerDecimales(QStringLiteral(",0.00;-,0.00"));
    CampoPesetas->setFixedWidth(140);
    Label2->setBuddy(CampoPesetas);
    campos->addWidget(Label1, 0, 0);
    campos->addWidget(CampoDescripcion, 0, 1);
    campos->addWidget(Label2, 1, 0);
    campos->addWidget(CampoPesetas, 1, 1, Qt::AlignLeft);
    raiz->addLayout(campos);

    std::tie(BotonAceptar, BotonCancelar) = anadirBotonesDialogo(
        this, raiz, QStringLiteral("Aceptar"), QStringLiteral("Cancelar"), [this] { BotonAceptarClick(); },
        [this] { BotonCancelarClick(); });

    setTabOrder(CampoDescripcion, CampoPesetas);
    setTabOrder(CampoPesetas, BotonAceptar);
    setTabOrder(BotonAceptar, BotonCancelar);
    connect(CampoPesetas, &QLineEdit::textEdited, this, [this] { m_importeTecleado = true; });

    // The dialog works on the line current now, kept by its key, wherever the table moves
    // meanwhile.
    db::Table& lineas = *Datos->CosteConsulta;
    if (lineas.Active() && !lineas.IsEmpty()) {
        m_linea = ClaveLineaCobro::actual(*Datos);
        CampoDescripcion->setText(db::spanishUpper(Datos->CosteConsultaDESCRIPCION->AsString()));
        CampoPesetas->ponerPrecio(Datos->CosteConsultaPRECIO->AsFloat());
    } else {
        CampoPesetas->ponerPrecio(0.0);
    }
    CampoDescripcion->setFocus();
}

TModificarCosteConsulta::~TModificarCosteConsulta() = default;

void TModificarCosteConsulta::BotonAceptarClick()
{
    if (!CampoPesetas->leerTecleado()) {
        CampoPesetas->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Without a line there is nothing to change: an edit there would make a new, empty one.
    if (!m_linea) {
        reject();
        return;
    }
    double precio = CampoPesetas->value();
    if (m_importeTecleado)
        precio = redondear(precio, CampoPesetas->decimalPlaces());

    // The line is written only while it is stored under its key and its charge is open: a line
    // deleted or a charge made at another workstation closes the dialog with nothing written,
    // and the error tells why. A line in use elsewhere keeps the dialog open to try again.
    try {
        CobroConsulta::modificarLinea(*Datos, *m_linea, db::spanishUpper(CampoDescripcion->text()), precio,
                                      !activo(ModoComisiones));
    } catch (const ConsultaYaCobrada&) {
        reject();
        throw;
    } catch (const db::EDBEngineError& error) {
        if (db::isRecordDeleted(error))
            reject();
        throw;
    }
    accept();
}

void TModificarCosteConsulta::BotonCancelarClick()
{
    reject();
}

bool TModificarCosteConsulta::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BotonCancelar->click();
        return true;
    }
    return false;
}

} // namespace velmora
