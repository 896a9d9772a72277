/*
 * Shows the cash-book table in a read-only grid and offers its operations through function-key
 * buttons. Adding, changing and printing each run a modal dialog, while deleting works directly on
 * the table after a question. The grid and the handlers share Datos->Cajas and its cursor, so the
 * row selected in the grid is the one that gets deleted. Each button handler first offers the
 * click to InformationMode and does its work only if the click was not taken there.
 */
#include "billing/ConDiarioDeCaja.h"

#include "billing/ConEntregaApuntes.h"
#include "billing/ConListadoDeCaja.h"
#include "billing/ConModificarApunte.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/TDrawDBGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

using ui::InformationMode;

TDiarioDeCaja::TDiarioDeCaja(QWidget* parent) : ui::FormBase(QStringLiteral("DiarioDeCaja"), parent)
{
    setObjectName(QStringLiteral("TDiarioDeCaja"));
    setWindowTitle(QStringLiteral("Diario de Caja"));

    claimTable(*Datos->Cajas);
    db::Table& cajas = *Datos->Cajas;

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(6, 6, 6, 6);
    raiz->setSpacing(6);

    Panel2 = new QLabel(QStringLiteral("Diario de Caja"), this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A label does not paint its own background by default; without this the navy Window colour
    // set below would not show and the white text would be hard to read.
    Panel2->setAutoFillBackground(true);
    QPalette banda = Panel2->palette();
    banda.setColor(QPalette::Window, QColor(0, 0, 128));
    banda.setColor(QPalette::WindowText, Qt::white);
    Panel2->setPalette(banda);
    QFont letraBanda = Panel2->font();
    letraBanda.setBold(true);
    // Scales the font the platform gives instead of fixing a size: a 10-point default becomes 14
    // points.
    letraBanda.setPointSizeF(letraBanda.pointSizeF() * 1.4);
    Panel2->setFont(letraBanda);
    Panel2->setMinimumHeight(34);
    raiz->addWidget(Panel2);

    DrawDBGrid1 = new ui::TDrawDBGrid(this);
    DrawDBGrid1->setObjectName(QStringLiteral("DrawDBGrid1"));
    // The widths add up to 90 + 115 + 115 + 380 = 700 pixels, which fits the 760 of sizeHint()
    // with the two 6-pixel margins. A wider column needs a wider hint, or the grid has to scroll
    // sideways.
    DrawDBGrid1->setColumns({
        ui::GridColumn{QStringLiteral("FECHA"), QStringLiteral("Fecha"), {}, 90},
        ui::GridColumn{QStringLiteral("INGRESO"), QStringLiteral("Ingreso"), {}, 115},
        ui::GridColumn{QStringLiteral("GASTO"), QStringLiteral("Gasto"), {}, 115},
        ui::GridColumn{QStringLiteral("CONCEPTO"), QStringLiteral("Concepto"), {}, 380},
    });
    DrawDBGrid1->setDataSource(Datos->CajasSource);
    // Nothing is typed in the grid. Whole rows are selected, and the selection stays visible when
    // the focus goes to a button, so the person can still see which entry "Borrar" would take.
    DrawDBGrid1->setEditing(false);
    DrawDBGrid1->setRowSelect(true);
    DrawDBGrid1->setAlwaysShowSelection(true);
    DrawDBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Without this filter eventFilter() would not see the grid receive the focus.
    DrawDBGrid1->installEventFilter(this);
    raiz->addWidget(DrawDBGrid1, 1);

    auto* botones = new QHBoxLayout;
    botones->setSpacing(8);
    // Buttons line up in the order of these calls. The stretch added between "Borrar" and "Salir"
    // pushes the exit and help buttons to the right edge.
    const auto boton = [&](const QString& nombre, const QString& titulo, Qt::Key tecla) {
        return ui::addFunctionKeyButton(this, botones, nombre, titulo, QKeySequence(tecla));
    };
    BitBtn1 = boton(QStringLiteral("BitBtn1"), QStringLiteral("Introducir"), Qt::Key_F4);
    BitBtn2 = boton(QStringLiteral("BitBtn2"), QStringLiteral("Modificar"), Qt::Key_F5);
    BitBtn3 = boton(QStringLiteral("BitBtn3"), QStringLiteral("Imprimir"), Qt::Key_F7);
    BotonBorrarConsulta = boton(QStringLiteral("BotonBorrarConsulta"), QStringLiteral("Borrar"), Qt::Key_F9);
    botones->addStretch();
    BotonSalir = boton(QStringLiteral("BotonSalir"), QStringLiteral("Salir"), Qt::Key_Escape);
    BotonAyuda = new ui::InformationButton(QStringLiteral("?"), this);
    BotonAyuda->setObjectName(QStringLiteral("BotonAyuda"));
    botones->addWidget(BotonAyuda);
    raiz->addLayout(botones);

    // Takes a pointer to the handler, so each button is connected through the same ui::guarded
    // wrapper. A new button should be connected this way too.
    const auto al = [this](QAbstractButton* b, void (TDiarioDeCaja::*accion)()) {
        connect(b, &QAbstractButton::clicked, this, ui::guarded([this, accion] { (this->*accion)(); }));
    };
    al(BitBtn1, &TDiarioDeCaja::BitBtn1Click);
    al(BitBtn2, &TDiarioDeCaja::BitBtn2Click);
    al(BitBtn3, &TDiarioDeCaja::BitBtn3Click);
    al(BotonBorrarConsulta, &TDiarioDeCaja::BotonBorrarConsultaClick);
    al(BotonSalir, &TDiarioDeCaja::BotonSalirClick);

    InformationMode::setDescription(BitBtn1,
                                    QStringLiteral("Botón utilizado para introducir un nuevo apunte en el "
                                                   "diario de caja. La tecla de función asignada es F4"));
    InformationMode::setDescription(BitBtn2,
                                    QStringLiteral("Botón utilizado para modificar un apunte del diario de "
                                                   "caja. La tecla de función asignada es F5"));
    InformationMode::setDescription(BitBtn3,
                                    QStringLiteral("Botón utilizado para imprimir todos los apuntes de un "
                                                   "rango de fechas. La tecla de función asignada es F7"));
    InformationMode::setDescription(
        BotonBorrarConsulta, QStringLiteral("Botón utilizado para borrar un apunte del diario de caja. La "
                                            "tecla de función asignada es F9"));
    InformationMode::setDescription(BotonSalir,
                                    QStringLiteral("Botón utilizado para salir de la pantalla actual. "
                                                   "La tecla de función asignada es ESC"));
    InformationMode::setDescription(DrawDBGrid1,
                                    QStringLiteral("Muestra todos los apuntes del diario de caja."));

    // The cursor is moved only when the table is open; a closed one is left as it is.
    if (cajas.Active())
        cajas.Last();
    DrawDBGrid1->setFocus();
}

void TDiarioDeCaja::BitBtn1Click()
{
    // A true result means the click served to explain the button, so the handler must stop here.
    // The other handlers start with the same test, before they look at the table.
    if (InformationMode::intercept(BitBtn1))
        return;
    TEntregaApuntes dialogo(this);
    ui::DialogRunner::exec(dialogo);
}

void TDiarioDeCaja::BitBtn2Click()
{
    if (InformationMode::intercept(BitBtn2))
        return;
    // An empty cash book has no current entry to change, so the dialog is not opened.
    if (Datos->Cajas->IsEmpty())
        return;
    TModificarApunte dialogo(this);
    ui::DialogRunner::exec(dialogo);
}

void TDiarioDeCaja::BitBtn3Click()
{
    if (InformationMode::intercept(BitBtn3))
        return;
    TListadoDeCaja dialogo(this);
    ui::DialogRunner::exec(dialogo);
}

void TDiarioDeCaja::BotonBorrarConsultaClick()
{
    if (InformationMode::intercept(BotonBorrarConsulta))
        return;
    if (Datos->Cajas->IsEmpty())
        return;
    MensajePregunta->PonerMensaje(25);
    MensajePregunta->ShowModal();
    // RespuestaMensaje is a global that holds the answer, so it is read straight after the modal
    // message closes, before another message could change it. Only the value 1 deletes; with any
    // other value the entry stays.
    if (RespuestaMensaje == 1)
        Datos->Cajas->Delete();
}

void TDiarioDeCaja::BotonSalirClick()
{
    if (InformationMode::intercept(BotonSalir))
        return;
    close();
}

// Returning true marks the key as handled. The keypad flag is removed before comparing, so
// Ctrl+Delete counts from either Delete key: Control plus Keypad is reduced to Control.
// Ctrl+Shift+Delete still carries two modifiers and does not match.
bool TDiarioDeCaja::FormKeyDown(QKeyEvent* event)
{
    // The grid never deletes an entry by itself: only "Borrar" does, after asking.
    const bool ctrlSupr =
        event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    // The key is swallowed only while the grid itself has the focus; elsewhere it goes on as
    // usual.
    if (ctrlSupr && QApplication::focusWidget() == DrawDBGrid1)
        return true;
    return false;
}

bool TDiarioDeCaja::eventFilter(QObject* watched, QEvent* event)
{
    // In the information mode, entering the grid shows what it is; the grid goes on working.
    if (watched == DrawDBGrid1 && event->type() == QEvent::FocusIn && InformationMode::isOn())
        InformationMode::intercept(DrawDBGrid1);
    // The event is passed on in either case, so the grid still takes the focus normally after its
    // description was shown.
    return ui::FormBase::eventFilter(watched, event);
}

} // namespace velmora
