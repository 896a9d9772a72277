/*
 * Builds a record form from tables that describe its fields and buttons, then runs it: storing
 * edits, moving through records, travelling between fields by keyboard and describing controls in
 * information mode. crearCampos creates the controls and lists them in m_campos, which the focus,
 * key and event-filter code searches later. crearOrdenes creates and lays out the buttons, and
 * navegacion supplies ready descriptions for the standard ones, whose clicks end in irA. Pending
 * edits are posted before any move or close there, so an exception from the post leaves the form
 * on the same record.
 */
#include "core/VentanaFicha.h"

#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "platform/db/Table.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

// The width the command rows may take: the 800-pixel display less the window's frame and margins.
constexpr int kAnchoOrdenes = 740;
constexpr int kAnchoMinimoBoton = 64;
constexpr int kAnchoAyuda = 44;
constexpr int kSeparacionBotones = 4;

// As wide as the centred caption with the key label clear of it on both sides.
int anchoBoton(QAbstractButton* boton)
{
    const QFontMetrics medida(boton->font());
    QString titulo = boton->text();
    // The mnemonic mark is not drawn as part of the caption, so it must not be measured.
    titulo.remove(QLatin1Char('&'));
    int ancho = boton->sizeHint().width();
    // A 60-pixel caption with a 15-pixel key label gives 60 + 30 + 16 = 106; a result under 64 is
    // raised to the minimum below.
    if (auto* tecla = qobject_cast<ui::FunctionKeyButton*>(boton))
        ancho = medida.horizontalAdvance(titulo) + 2 * medida.horizontalAdvance(tecla->keyLabel()) + 16;
    return std::max(kAnchoMinimoBoton, ancho);
}

// The fewest rows, each of `porFila` buttons in order, in which every row fits `disponible`.
int botonesPorFila(const std::vector<int>& anchos, int disponible)
{
    // Goes from one full row down to two buttons a row, keeping only lengths that spread the
    // buttons evenly over their rows. With 7 buttons it tries 7, 4, 3 and 2: a length of 6 needs 2
    // rows, whose even share is 4, so 6 is skipped and no row of 6 is followed by a lone button.
    const int total = int(anchos.size());
    for (int porFila = total; porFila > 1; --porFila) {
        const int filas = (total + porFila - 1) / porFila;
        const int equilibrado = (total + filas - 1) / filas;
        if (equilibrado != porFila)
            continue;
        bool cabe = true;
        for (int inicio = 0; inicio < total && cabe; inicio += porFila) {
            int ancho = 0;
            // The gap is counted after the last button too, so three buttons of 100 count as 312
            // and the test errs towards the narrower side.
            for (int i = inicio; i < std::min(total, inicio + porFila); ++i)
                ancho += anchos[size_t(i)] + kSeparacionBotones;
            cabe = ancho <= disponible;
        }
        if (cabe)
            return porFila;
    }
    // Reached when not even two fit side by side, and also with no buttons at all; a result of at
    // least 1 keeps the caller's divisions valid.
    return 1;
}

bool esFlechaConCtrl(const QKeyEvent* event)
{
    // Arrows on the numeric keypad carry an extra modifier, dropped here so that they count as
    // well. Ctrl together with Shift or Alt does not match.
    const Qt::KeyboardModifiers modificadores = event->modifiers() & ~Qt::KeypadModifier;
    const int tecla = event->key();
    return modificadores == Qt::ControlModifier &&
           (tecla == Qt::Key_Left || tecla == Qt::Key_Right || tecla == Qt::Key_Up || tecla == Qt::Key_Down);
}

} // namespace

TVentanaFicha::TVentanaFicha(const QString& formulario, db::Table* TDatos::*tabla, QWidget* parent)
    : ui::FormBase(formulario, parent), m_tabla(tabla)
{
}

TVentanaFicha::~TVentanaFicha() = default;

db::Table& TVentanaFicha::tabla() const
{
    // m_tabla is a pointer to a member of the data module, resolved at each call, so Datos must
    // point to a live module with that table set.
    return *(Datos->*m_tabla);
}

QGridLayout* TVentanaFicha::crearCampos(QWidget* caja, db::DataSource* fuente, Disposicion disposicion,
                                        const std::vector<Campo>& campos)
{
    auto* rejilla = new QGridLayout(caja);
    const bool encima = disposicion == Disposicion::RotuloEncima;
    rejilla->setHorizontalSpacing(encima ? 12 : 8);
    rejilla->setVerticalSpacing(encima ? 2 : 10);

    for (const Campo& campo : campos) {
        using Tipo = ficha::Control::Tipo;
        const Tipo tipo = campo.control.m_tipo;
        QWidget* control = nullptr;
        switch (tipo) {
        case Tipo::Texto:
            control = new ui::DBEdit(fuente, campo.dato, caja);
            break;
        case Tipo::Memo:
            control = new ui::DBMemo(fuente, campo.dato, caja);
            break;
        case Tipo::Fecha:
            control = new ui::DBDateEdit(fuente, campo.dato, caja);
            break;
        case Tipo::Dato:
            control = new ui::DBText(fuente, campo.dato, caja);
            break;
        case Tipo::Casilla:
            control = new ui::DBCheckBox(campo.rotulo.texto, fuente, campo.dato, caja);
            break;
        case Tipo::CasillaLibre:
            // Unlike the bound check box above, this one gets neither data source nor field:
            // campo.dato is not used, and its state is up to the window that asked for it.
            control = new QCheckBox(campo.rotulo.texto, caja);
            break;
        case Tipo::Lista: {
            auto* lista = new ui::DBLookupComboBox(caja);
            // Two sources meet here: campo.lista.fuente offers the rows to choose from, while
            // fuente holds the record whose field takes the choice.
            lista->setListSource(campo.lista.fuente);
            lista->setLookupField(campo.lista.clave);
            lista->setLookupDisplay(campo.lista.muestra);
            lista->setDataField(campo.dato);
            lista->setDataSource(fuente);
            control = lista;
            break;
        }
        case Tipo::Propio:
            // The window's own factory must return a real widget, since the pointer is used
            // straight away without a test.
            control = campo.control.m_crear(caja);
            break;
        }
        // This name is also the address used by campo.vecinos: FormKeyDown finds the neighbouring
        // control by it, so renaming a field means updating its neighbours' entries.
        control->setObjectName(campo.nombre);
        campo.control.m_poner(control);
        if (!campo.descripcion.isEmpty())
            ui::InformationMode::setDescription(control, campo.descripcion);
        control->installEventFilter(this);

        // A check box carries its caption itself.
        QLabel* rotulo = nullptr;
        if (!campo.rotulo.texto.isEmpty() && tipo != Tipo::Casilla && tipo != Tipo::CasillaLibre) {
            rotulo = new QLabel(campo.rotulo.texto, caja);
            if (!campo.rotulo.nombre.isEmpty())
                rotulo->setObjectName(campo.rotulo.nombre);
            if (campo.rotulo.miembro)
                *campo.rotulo.miembro = rotulo;
            // The buddy link lets a mnemonic in the caption move the focus to the control. The
            // filter on the caption is what lets a double click there empty a look-up list.
            rotulo->setBuddy(control);
            rotulo->installEventFilter(this);
        }

        const ficha::Celda& c = campo.celda;
        if (encima) {
            // With captions above, each logical row takes two grid rows: row 1 puts its caption in
            // grid row 2 and its control in grid row 3.
            if (rotulo)
                rejilla->addWidget(rotulo, c.fila * 2, c.columna, 1, c.ancho);
            rejilla->addWidget(control, c.fila * 2 + 1, c.columna, 1, c.ancho);
        } else if (rotulo) {
            // With captions at the side, the caption occupies the given column and the control
            // starts one further right, so c.ancho spans the control alone and the next field must
            // leave room for both.
            rejilla->addWidget(rotulo, c.fila, c.columna);
            rejilla->addWidget(control, c.fila, c.columna + 1, 1, c.ancho);
        } else {
            // Without a caption the control starts in the given column itself, in line with the
            // other fields' captions.
            rejilla->addWidget(control, c.fila, c.columna, 1, c.ancho);
        }
        // Nothing in this code takes entries out again, and campoConFoco uses each control without
        // a test, so the controls have to live as long as the window handles events.
        m_campos.push_back({control, rotulo, campo.vecinos});
    }
    return rejilla;
}

QGridLayout* TVentanaFicha::crearOrdenes(const std::vector<Orden>& ordenes, bool ayuda)
{
    std::vector<QAbstractButton*> botones;
    std::vector<int> anchos;
    for (const Orden& orden : ordenes) {
        QAbstractButton* boton = nullptr;
        if (orden.tecla.isEmpty())
            boton = new QPushButton(orden.titulo, this);
        else
            boton = new ui::FunctionKeyButton(orden.titulo, orden.tecla, this, orden.rotuloTecla);
        boton->setObjectName(orden.nombre);
        orden.boton.m_poner(boton);
        if (!orden.descripcion.isEmpty())
            ui::InformationMode::setDescription(boton, orden.descripcion);
        // The flag and the action are copied into the handler because the Orden belongs to the
        // caller's vector, which may be gone by the time of a click.
        const bool describe = orden.describe;
        alPulsar(boton, [boton, describe, accion = orden.accion] {
            // In information mode an intercepted click only describes the button and its action is
            // skipped. An order with describe off runs its action in either mode.
            if (describe && ui::InformationMode::intercept(boton))
                return;
            if (accion)
                accion();
        });
        // The same measured width is fixed on the button and passed to botonesPorFila, so the row
        // calculation works with the widths really shown.
        anchos.push_back(anchoBoton(boton));
        boton->setFixedWidth(anchos.back());
        botones.push_back(boton);
    }

    // Created without a parent: the caller has to add it to the window's layout, which then takes
    // ownership.
    auto* rejilla = new QGridLayout;
    rejilla->setHorizontalSpacing(kSeparacionBotones);
    rejilla->setVerticalSpacing(kSeparacionBotones);
    // With the information button, 740 less 44 and a gap of 4 leaves 692 pixels for the orders.
    const int disponible = kAnchoOrdenes - (ayuda ? kAnchoAyuda + kSeparacionBotones : 0);
    const int porFila = botonesPorFila(anchos, disponible);
    for (size_t i = 0; i < botones.size(); ++i)
        rejilla->addWidget(botones[i], int(i) / porFila, int(i) % porFila);
    // The buttons keep to the left; the information button stands at the right of the last row.
    rejilla->setColumnStretch(porFila, 1);
    if (ayuda) {
        BotonAyuda = new ui::InformationButton(QStringLiteral("?"), this);
        BotonAyuda->setObjectName(QStringLiteral("BotonAyuda"));
        BotonAyuda->setFixedWidth(kAnchoAyuda);
        // Seven buttons at four a row give (7 - 1) / 4 = 1, the second row. The button goes in
        // column porFila + 1 because column porFila is the stretching space.
        const int ultimaFila = botones.empty() ? 0 : (int(botones.size()) - 1) / porFila;
        rejilla->addWidget(BotonAyuda, ultimaFila, porFila + 1);
    }
    return rejilla;
}

ficha::Orden TVentanaFicha::navegacion(Paso paso, const QString& descripcion)
{
    switch (paso) {
    case Paso::Inicio:
        // The address of the member travels with the description so that crearOrdenes can hand
        // back the button it creates; using the result in another window would fill this window's
        // member.
        return {
            &BotonInicio, QStringLiteral("BotonInicio"), QStringLiteral("Inicio"), QKeySequence(Qt::Key_F5),
            descripcion,  [this] { BotonInicioClick(); }};
    case Paso::Anterior:
        return {&BotonAnterior,
                QStringLiteral("BotonAnterior"),
                QStringLiteral("Anterior"),
                QKeySequence(Qt::Key_F6),
                descripcion,
                [this] { BotonAnteriorClick(); }};
    case Paso::Siguiente:
        return {&BotonSiguiente,
                QStringLiteral("BotonSiguiente"),
                QStringLiteral("Siguiente"),
                QKeySequence(Qt::Key_F7),
                descripcion,
                [this] { BotonSiguienteClick(); }};
    case Paso::Final:
        return {&BotonFinal, QStringLiteral("BotonFinal"), QStringLiteral("Final"), QKeySequence(Qt::Key_F8),
                descripcion, [this] { BotonFinalClick(); }};
    // Leaves the switch for the return below, which also gives the function a result on every
    // path.
    case Paso::Salir:
        break;
    }
    return {&BotonSalir, QStringLiteral("BotonSalir"), QStringLiteral("Salir"), QKeySequence(Qt::Key_Escape),
            descripcion, [this] { BotonSalirClick(); }};
}

void TVentanaFicha::alPulsar(QAbstractButton* boton, std::function<void()> accion)
{
    // Actions can throw, for instance when a post fails, and Qt does not support exceptions
    // leaving a slot, hence the wrapper.
    connect(boton, &QAbstractButton::clicked, this, ui::guarded(std::move(accion)));
}

void TVentanaFicha::guardarPendiente()
{
    // Does nothing on a closed table or a record not being edited, so callers need not check
    // first.
    db::Table& registros = tabla();
    if (registros.Active() && editando(registros))
        registros.Post();
}

void TVentanaFicha::irA(Paso paso)
{
    // Must precede the switch: the typed values belong to the current record, and if storing them
    // throws, neither the move nor the close takes place.
    guardarPendiente();
    db::Table& registros = tabla();
    switch (paso) {
    case Paso::Inicio:
        registros.First();
        break;
    case Paso::Anterior:
        registros.Prior();
        break;
    case Paso::Siguiente:
        registros.Next();
        break;
    case Paso::Final:
        registros.Last();
        break;
    case Paso::Salir:
        close();
        break;
    }
}

void TVentanaFicha::BotonInicioClick()
{
    irA(Paso::Inicio);
}

void TVentanaFicha::BotonAnteriorClick()
{
    irA(Paso::Anterior);
}

void TVentanaFicha::BotonSiguienteClick()
{
    irA(Paso::Siguiente);
}

void TVentanaFicha::BotonFinalClick()
{
    irA(Paso::Final);
}

void TVentanaFicha::BotonSalirClick()
{
    irA(Paso::Salir);
}

void TVentanaFicha::LimpiarCampo(ui::DBLookupComboBox* lista)
{
    // Other pending edits are stored first, so emptying the list is an edit of its own.
    guardarPendiente();
    db::Table& registros = tabla();
    // An empty table has no record to change, and a list not bound to a field has nothing to
    // clear.
    if (registros.IsEmpty() || !lista->Field())
        return;
    if (!editando(registros))
        registros.Edit();
    lista->Field()->Clear();
    // Stored at once, without waiting for a move to another record.
    registros.Post();
}

void TVentanaFicha::FormClose()
{
    // What was typed into the shown record is stored before the window lets it go.
    guardarPendiente();
}

const TVentanaFicha::CampoHecho* TVentanaFicha::campoDe(const QWidget* control) const
{
    for (const CampoHecho& campo : m_campos)
        if (campo.control == control)
            return &campo;
    return nullptr;
}

const TVentanaFicha::CampoHecho* TVentanaFicha::campoConFoco() const
{
    // The focus may be on a button or in another window; no entry then matches and the result is
    // null.
    const QWidget* foco = QApplication::focusWidget();
    if (!foco)
        return nullptr;
    // The line of text inside a list or a date counts as the field.
    for (const CampoHecho& campo : m_campos)
        if (campo.control == foco || campo.control->isAncestorOf(foco))
            return &campo;
    return nullptr;
}

bool TVentanaFicha::FormKeyDown(QKeyEvent* event)
{
    // True means the key was used up here. With the focus outside the fields every key is left to
    // its normal handling.
    const CampoHecho* campo = campoConFoco();
    if (!campo)
        return false;
    if (esFlechaConCtrl(event)) {
        const ficha::Vecinos& v = campo->vecinos;
        const QString destino = event->key() == Qt::Key_Right  ? v.derecha
                                : event->key() == Qt::Key_Left ? v.izquierda
                                : event->key() == Qt::Key_Up   ? v.arriba
                                                               : v.abajo;
        // With no neighbour named on that side the key goes on to the control, which may have its
        // own use for Ctrl and an arrow.
        if (destino.isEmpty())
            return false;
        // A missing or disabled neighbour leaves the focus where it is, yet the key still counts
        // as handled.
        if (auto* control = findChild<QWidget*>(destino); control && control->isEnabled())
            control->setFocus(Qt::TabFocusReason);
        return true;
    }
    auto* lista = qobject_cast<ui::DBLookupComboBox*>(campo->control);
    // From here on only look-up lists pressed without modifiers matter, so Shift+Delete, for
    // example, is not taken as a request to empty the field.
    if (!lista || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // Escape is also the key of BotonSalir, so while the drop-down is open the key closes just
    // that and goes no further.
    if (event->key() == Qt::Key_Escape && lista->view()->isVisible()) {
        lista->hidePopup();
        return true;
    }
    if (event->key() == Qt::Key_Delete) {
        ui::guard([this, lista] { LimpiarCampo(lista); });
        return true;
    }
    return false;
}

bool TVentanaFicha::eventFilter(QObject* watched, QEvent* event)
{
    auto* control = qobject_cast<QWidget*>(watched);
    const CampoHecho* campo = nullptr;
    // Matches a field by its control or its caption. The test of c.rotulo keeps a field without
    // caption from matching when the watched object is not a widget and control is null.
    for (const CampoHecho& c : m_campos)
        if (c.control == control || (c.rotulo && c.rotulo == control))
            campo = &c;
    if (!campo)
        return ui::FormBase::eventFilter(watched, event);

    const bool informacion = ui::InformationMode::isOn();
    const bool descrito = !ui::InformationMode::description(campo->control).isEmpty();
    auto* lista = qobject_cast<ui::DBLookupComboBox*>(campo->control);
    const bool casilla = qobject_cast<QCheckBox*>(campo->control) != nullptr;
    // From here campo is the field even if the event came from its caption; this flag tells the
    // two apart.
    const bool enRotulo = control == campo->rotulo;
    switch (event->type()) {
    // A check box is passed over here and described on a mouse press or the space bar instead.
    case QEvent::FocusIn:
        // Entering a field describes it while the information mode is on; the field still works.
        if (!enRotulo && informacion && descrito && !casilla)
            ui::InformationMode::intercept(control);
        break;
    case QEvent::MouseButtonDblClick:
        // Works in either mode. A double click anywhere else falls through to the mouse handling
        // below.
        if (enRotulo && lista) {
            ui::guard([this, lista] { LimpiarCampo(lista); });
            return true;
        }
        [[fallthrough]];
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // While the information mode is on, a look-up list or a check box describes itself
        // instead of opening or changing.
        if (!enRotulo && informacion && descrito && (lista || casilla)) {
            // Describing on the press alone avoids a second description on release. A check box
            // changes on release, so that event has to be swallowed too, while a list opens on the
            // press.
            if (event->type() == QEvent::MouseButtonPress)
                ui::InformationMode::intercept(control);
            return lista ? event->type() == QEvent::MouseButtonPress : true;
        }
        // A field that takes no focus (a data text) describes itself when it is pressed.
        if (!enRotulo && informacion && descrito && event->type() == QEvent::MouseButtonPress &&
            campo->control->focusPolicy() == Qt::NoFocus)
            ui::InformationMode::intercept(control);
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // The space bar also toggles a check box on release, so both key events are swallowed and
        // only the press describes it.
        if (!enRotulo && informacion && descrito && casilla &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
            if (event->type() == QEvent::KeyPress)
                ui::InformationMode::intercept(control);
            return true;
        }
        break;
    default:
        break;
    }
    return ui::FormBase::eventFilter(watched, event);
}

} // namespace velmora
