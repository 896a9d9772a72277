/*
 * Holds the shared body of the cash-book entry dialogs and the one that adds an entry. mostrar()
 * carries an entry into the controls and leer() carries it back, checking the date first and then
 * the amount. "Aceptar" runs leer(), then the virtual guardar(), then closes the dialog; a refused
 * value stops that chain before anything is stored. The two private edit boxes put off their
 * checks so that leer() is the place where bad typing is reported.
 */
#include "billing/ConEntregaApuntes.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DialogRunner.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The date box of an entry: what it holds is checked on "Aceptar", with a message in Spanish,
// rather than when the focus leaves it.
class FechaApunte : public ui::DateEdit
{
public:
    explicit FechaApunte(QWidget* parent) : ui::DateEdit(parent)
    {
        setCheckOnExit(false);
        setValidateOnExit(false);
    }
};

// The amount box of an entry. A typed text that is no number stays in the box as typed until
// "Aceptar" refuses it; it never turns into 0 on the way.
class ImporteApunte : public ui::CurrencyEdit
{
public:
    explicit ImporteApunte(QWidget* parent) : ui::CurrencyEdit(parent)
    {
        // textEdited comes only from the person's typing, not from text set by the program. An
        // amount put in by setValue() therefore does not count as pending, and importe() returns
        // it as it was stored.
        connect(this, &QLineEdit::textEdited, this, [this] { m_pendiente = true; });
    }

    // The amount: the value last read, or the typing not read yet; nothing when the typing is
    // no number.
    std::optional<double> importe()
    {
        // Without pending typing the stored value is the amount, and the displayed text is not
        // parsed again.
        if (!m_pendiente)
            return value();
        const std::optional<double> leido = caja::leerImporte(numberText());
        if (leido) {
            // Once read, the typing becomes the stored value and a second call takes the short way
            // above. If the reading fails the flag stays set, so the next call tries the text
            // again.
            m_pendiente = false;
            setValue(*leido);
        }
        return leido;
    }

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        // For typing that cannot be read, the currency box's own focus handling is skipped and the
        // plain line edit's is called. The widget still loses the focus properly, but the text is
        // left alone.
        if (m_pendiente && !caja::leerImporte(numberText())) {
            QLineEdit::focusOutEvent(event);
            return;
        }
        ui::CurrencyEdit::focusOutEvent(event);
        // When the focus goes to another window or a popup, the flag is kept and importe() will
        // read the text itself. Only a move for another reason, such as Tab to the next control,
        // settles the typing.
        const bool aOtraVentana =
            event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
        if (!aOtraVentana)
            m_pendiente = false;
    }

private:
    bool m_pendiente = false;
};

QString formatoImporteDialogo()
{
    return activo(TresDecimales) ? QStringLiteral(",0.000") : QStringLiteral(",0.00;-,0.00");
}

} // namespace

DialogoApunte::DialogoApunte(const QString& formName, const QString& titulo, QWidget* parent)
    : ui::FormBase(formName, parent)
{
    setWindowTitle(titulo);
    setModal(true);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(12, 12, 12, 10);
    raiz->setSpacing(10);

    auto* campos = new QGridLayout;
    campos->setHorizontalSpacing(10);
    raiz->addLayout(campos);

    DateEdit1 = new FechaApunte(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setFixedWidth(120);
    // The calendar button is found among the date box's actions by its object name; the rest are
    // left untouched.
    for (QAction* accion : DateEdit1->actions()) {
        if (accion->objectName() != QLatin1String("Calendario"))
            continue;
        accion->setToolTip(QStringLiteral("Fecha de la Entrega"));
        // calendar() is asked at each click and not while the dialog is built, since it may return
        // null. In that case no title is set.
        connect(accion, &QAction::triggered, this, [this] {
            if (QCalendarWidget* calendario = DateEdit1->calendar())
                calendario->window()->setWindowTitle(QStringLiteral("Fecha de la Entrega"));
        });
    }

    CurrencyEdit1 = new ImporteApunte(this);
    CurrencyEdit1->setObjectName(QStringLiteral("CurrencyEdit1"));
    CurrencyEdit1->setFixedWidth(120);
    // The number of decimals and the display format both follow TresDecimales and must change
    // together: 3 with ",0.000", otherwise 2.
    CurrencyEdit1->setDecimalPlaces(activo(TresDecimales) ? 3 : 2);
    CurrencyEdit1->setDisplayFormat(formatoImporteDialogo());

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The limit comes from the CONCEPTO column, so a typed text cannot be longer than the field.
    // The 100 is used only when the data module or the field is not there.
    Edit1->setMaxLength(Datos && Datos->CajasCONCEPTO ? Datos->CajasCONCEPTO->Size() : 100);
    Edit1->setMinimumWidth(330);

    const auto fila = [&](int n, const QString& texto, QWidget* control) {
        auto* etiqueta = new QLabel(texto, this);
        etiqueta->setBuddy(control);
        campos->addWidget(etiqueta, n, 0);
        campos->addWidget(control, n, 1, Qt::AlignLeft);
    };
    fila(0, QStringLiteral("Fecha"), DateEdit1);
    fila(1, QStringLiteral("Importe"), CurrencyEdit1);
    fila(2, QStringLiteral("Concepto"), Edit1);

    GrupoTipo = new QGroupBox(QStringLiteral(" Tipo de Apunte "), this);
    GrupoTipo->setObjectName(QStringLiteral("GrupoTipo"));
    auto* tipos = new QHBoxLayout(GrupoTipo);
    CbIngreso = new QRadioButton(QStringLiteral(" &Ingreso"), GrupoTipo);
    CbIngreso->setObjectName(QStringLiteral("CbIngreso"));
    CbGasto = new QRadioButton(QStringLiteral(" &Gasto "), GrupoTipo);
    CbGasto->setObjectName(QStringLiteral("CbGasto"));
    CbGasto->setChecked(true);
    tipos->addWidget(CbIngreso);
    tipos->addSpacing(30);
    tipos->addWidget(CbGasto);
    tipos->addStretch();
    raiz->addWidget(GrupoTipo);

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    BotonAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    BotonCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BotonCancelar->setObjectName(QStringLiteral("BotonCancelar"));
    for (QPushButton* boton : {BotonAceptar, BotonCancelar}) {
        boton->setMinimumWidth(95);
        botones->addWidget(boton);
    }
    raiz->addLayout(botones);

    connect(BotonAceptar, &QPushButton::clicked, this, ui::guarded([this] { BotonAceptarClick(); }));
    connect(BotonCancelar, &QPushButton::clicked, this, ui::guarded([this] { BotonCancelarClick(); }));

    // Each call places a control after the one before it, so the chain has to be written in the
    // order Tab should follow.
    setTabOrder(DateEdit1, CurrencyEdit1);
    setTabOrder(CurrencyEdit1, Edit1);
    setTabOrder(Edit1, CbIngreso);
    setTabOrder(CbIngreso, CbGasto);
    setTabOrder(CbGasto, BotonAceptar);
    setTabOrder(BotonAceptar, BotonCancelar);
    DateEdit1->setFocus();
}

void DialogoApunte::mostrar(const caja::Apunte& apunte)
{
    DateEdit1->setDate(apunte.fecha);
    CurrencyEdit1->setValue(apunte.importe);
    Edit1->setText(apunte.concepto);
    (apunte.tipo == caja::TipoApunte::Ingreso ? CbIngreso : CbGasto)->setChecked(true);
}

std::optional<caja::Apunte> DialogoApunte::leer()
{
    const QString textoFecha = DateEdit1->dateText();
    const std::optional<QDate> fecha = caja::leerFecha(textoFecha);
    if (!fecha) {
        rechazar(DateEdit1, caja::textoFechaNoValida(textoFecha));
        return std::nullopt;
    }
    // The cast is valid only because the constructor creates CurrencyEdit1 as an ImporteApunte. If
    // another class is put there, this line must change with it.
    const std::optional<double> importe = static_cast<ImporteApunte*>(CurrencyEdit1)->importe();
    if (!importe) {
        rechazar(CurrencyEdit1, caja::textoImporteNoValido(CurrencyEdit1->numberText()));
        return std::nullopt;
    }
    caja::Apunte apunte;
    apunte.fecha = *fecha;
    apunte.importe = *importe;
    // Radio buttons with the same parent exclude each other and "Gasto" starts checked, so testing
    // one of them is enough.
    apunte.tipo = CbIngreso->isChecked() ? caja::TipoApunte::Ingreso : caja::TipoApunte::Gasto;
    apunte.concepto = Edit1->text();
    return apunte;
}

void DialogoApunte::rechazar(QWidget* control, const QString& texto)
{
    // The message comes first because it takes the focus while open. Afterwards the focus returns
    // to the refused control with its text selected, and typing replaces it.
    ui::DialogRunner::message(QMessageBox::Warning, this, windowTitle(), texto);
    control->setFocus(Qt::OtherFocusReason);
    if (auto* linea = qobject_cast<QLineEdit*>(control))
        linea->selectAll();
}

void DialogoApunte::BotonAceptarClick()
{
    const std::optional<caja::Apunte> apunte = leer();
    if (!apunte)
        return;
    // Storing comes before closing: if guardar() throws, accept() is not reached and the dialog
    // stays open with what was typed.
    guardar(*apunte);
    accept();
}

void DialogoApunte::BotonCancelarClick()
{
    reject();
}

bool DialogoApunte::FormKeyDown(QKeyEvent* event)
{
    // Esc presses the button instead of calling reject(), so the keyboard and the mouse take the
    // same path.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BotonCancelar->click();
        return true;
    }
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    struct Paso
    {
        QWidget* desde;
        int tecla;
        QWidget* hasta;
    };
    // Each row reads as control, key, next control, and the walk goes forward only. Ctrl+Right in
    // the date leads to the amount and Ctrl+Down there to the concept; Ctrl+Right in the concept
    // matches no row, so the method returns false.
    const Paso pasos[] = {
        {DateEdit1, Qt::Key_Right, CurrencyEdit1}, {CurrencyEdit1, Qt::Key_Down, Edit1},
        {Edit1, Qt::Key_Down, CbIngreso},          {CbIngreso, Qt::Key_Right, CbGasto},
        {CbGasto, Qt::Key_Right, BotonAceptar},    {BotonAceptar, Qt::Key_Right, BotonCancelar},
    };
    QWidget* foco = QApplication::focusWidget();
    for (const Paso& paso : pasos) {
        if (paso.desde == foco && paso.tecla == event->key()) {
            paso.hasta->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

// ---- new entry ------------------------------------------------------------------------------

TEntregaApuntes::TEntregaApuntes(QWidget* parent)
    : DialogoApunte(QStringLiteral("EntregaApuntes"), QStringLiteral("Introducir Apunte"), parent)
{
    setObjectName(QStringLiteral("TEntregaApuntes"));
    DateEdit1->setDate(QDate::currentDate());
    CurrencyEdit1->clear();
    CbGasto->setChecked(true);
}

void TEntregaApuntes::guardar(const caja::Apunte& apunte)
{
    // Writes to the shared Cajas table, the same one the cash-book grid displays.
    caja::anadirApunte(*Datos->Cajas, apunte);
}

} // namespace velmora
