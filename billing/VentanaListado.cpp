/*
 * Holds the frame shared by the billing listing dialogs and the behaviour common to those run over
 * a range of dates. The base window puts the print options on the left and an empty column on the
 * right, which a derived window fills with groups from top to bottom and closes with terminar. Its
 * look-up lists write the chosen keys into Busquedas, and their registration in m_listas is what
 * gives them the Esc and Enter handling. The date listings also keep the users table unfiltered
 * from construction to FormClose. To print, validarFechas stores the keys, the boxes give the
 * detail, opcionesInforme adds the settings and imprimir runs the report.
 */
#include "billing/VentanaListado.h"

#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/ErrorListado.h"
#include "core/Globales.h"
#include "core/ReglasDatos.h"
#include "core/Usuarios.h"
#include "platform/db/CursorState.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/ListingFrame.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

TVentanaListado::TVentanaListado(const QString& formName, const QString& titulo, QWidget* parent)
    : ui::FormBase(formName, parent)
{
    setObjectName(QLatin1Char('T') + formName);
    setWindowTitle(titulo);
    setModal(true);

    auto* raiz = new QHBoxLayout(this);
    Opciones = new ui::ListingFrame(this); // switches the information mode off
    raiz->addWidget(Opciones);
    m_derecha = new QVBoxLayout;
    raiz->addLayout(m_derecha, 1);
    // BotonImprimirClick is pure virtual: the lambda reaches it only when the command runs, once
    // the derived window is complete. A direct call from this constructor would find no override.
    Opciones->connectCommands(this, [this] { BotonImprimirClick(); });
}

// Groups stack in the order of the calls. The group comes back without a layout; fechas and
// rangoCompanias each install their own, so one group can take only one of them.
QGroupBox* TVentanaListado::grupo(const char* nombre, const QString& titulo, const QString& descripcion)
{
    auto* g = new QGroupBox(titulo, this);
    g->setObjectName(QString::fromLatin1(nombre));
    ui::InformationMode::setDescription(g, descripcion);
    m_derecha->addWidget(g);
    return g;
}

void TVentanaListado::fechas(QGroupBox* grupo, ui::DateEdit** desde, ui::DateEdit** hasta)
{
    auto* rejilla = new QGridLayout(grupo);
    std::tie(*desde, *hasta) = ui::addDateRange(grupo, rejilla);
    // Each date box repeats the group's description, so the information mode has the same text for
    // the box as for the group around it; grupo must have set it before.
    for (ui::DateEdit* caja : {*desde, *hasta})
        ui::InformationMode::setDescription(caja, ui::InformationMode::description(grupo));
    rejilla->setColumnStretch(2, 1);
}

// Two bindings meet here: `lista` with `clave` and `texto` supplies the entries, while `campo` is
// where the choice is kept in Busquedas. A list created without this method gets neither the Esc
// nor the Enter handling.
ui::DBLookupComboBox* TVentanaListado::listaBusqueda(QWidget* grupo, const char* nombre, const QString& campo,
                                                     db::DataSource* lista, const QString& clave,
                                                     const QString& texto)
{
    auto* combo = new ui::DBLookupComboBox(grupo);
    combo->setObjectName(QString::fromLatin1(nombre));
    combo->setListSource(lista);
    combo->setLookupField(clave);
    combo->setLookupDisplay(texto);
    combo->setDataField(campo);
    combo->setDataSource(Datos->BusquedasSource);
    combo->setMinimumWidth(200);
    // The dropped-down view receives the keys, not the combo, so the filter has to sit on the view
    // for eventFilter to see Enter.
    combo->view()->installEventFilter(this);
    m_listas << combo;
    return combo;
}

// Both lists read the same CompaniasSource but keep their choice in different fields, so choosing
// one end leaves the other field alone.
void TVentanaListado::rangoCompanias(QGroupBox* grupo, ui::DBLookupComboBox** de, ui::DBLookupComboBox** a)
{
    auto* companias = new QGridLayout(grupo);
    *de = listaBusqueda(grupo, "DeCompania", QStringLiteral("AUX_BUSCAR_COMPANIA1"), Datos->CompaniasSource,
                        QStringLiteral("COMPANIA"), QStringLiteral("NOMBRE"));
    *a = listaBusqueda(grupo, "ACompania", QStringLiteral("AUX_BUSCAR_COMPANIA2"), Datos->CompaniasSource,
                       QStringLiteral("COMPANIA"), QStringLiteral("NOMBRE"));
    companias->addWidget(new QLabel(QStringLiteral("De"), grupo), 0, 0);
    companias->addWidget(*de, 0, 1);
    companias->addWidget(new QLabel(QStringLiteral("A"), grupo), 1, 0);
    companias->addWidget(*a, 1, 1);
}

// Call it last: the stretch pushes the button to the bottom, and a group added afterwards would
// land below it.
void TVentanaListado::terminar()
{
    m_derecha->addStretch();
    auto* fila = new QHBoxLayout;
    fila->addStretch();
    BotonAyuda = new ui::InformationButton(QStringLiteral("?"), this);
    BotonAyuda->setObjectName(QStringLiteral("BotonAyuda"));
    BotonAyuda->setFixedWidth(44);
    fila->addWidget(BotonAyuda);
    m_derecha->addLayout(fila);
}

bool TVentanaListado::FormKeyDown(QKeyEvent* event)
{
    // Esc closes a dropped-down list, not the window.
    if (event->key() == Qt::Key_Escape)
        for (QComboBox* lista : std::as_const(m_listas))
            if (lista->view()->isVisible()) {
                lista->hidePopup();
                return true;
            }
    return false;
}

bool TVentanaListado::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(event);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            for (ui::DBLookupComboBox* lista : std::as_const(m_listas)) {
                // The key reaches a list's view only while the list is dropped down.
                if (lista->view() != watched)
                    continue;
                // The highlighted entry is taken as a click would take it, then the window
                // decides where the focus goes.
                const int fila = lista->view()->currentIndex().row();
                // The row is read before the popup closes, so the entry taken is the one
                // highlighted when Enter was pressed.
                lista->hidePopup();
                if (fila >= 0) {
                    lista->setCurrentIndex(fila);
                    // setCurrentIndex does not emit activated, which Qt keeps for choices by the
                    // user; without this line the handlers of a click would not run.
                    Q_EMIT lista->activated(fila);
                }
                // Also called when nothing was highlighted (row -1): the list then keeps its
                // value, but the window still moves on.
                listaElegida(lista);
                return true;
            }
        }
    }
    return ui::FormBase::eventFilter(watched, event);
}

TListadoFechasUsuarios::TListadoFechasUsuarios(const QString& formName, const QString& titulo,
                                               QWidget* parent)
    : TVentanaListado(formName, titulo, parent)
{
    installExceptionHandler([](const std::exception& error, QWidget*) { errorAplicacionListado(error); });
    for (db::Table* t : {Datos->Busquedas, Datos->Companias, Datos->Doctores, Datos->Empresas})
        claimTable(*t);
    // Every user is listed, and the users table comes back as it was.
    m_doctores = std::make_unique<db::CursorState>(*Datos->Doctores, db::CursorState::KeepRow);
    // Created after m_doctores, so the state of the users cursor is saved before the users are
    // shown without their filter.
    m_usuarios = std::make_unique<UsuariosSinFiltro>(*Datos);
    Datos->Companias->setIndexName(QString());

    LMDGroupBox6 =
        grupo("LMDGroupBox6", QStringLiteral(" Rango de Fechas"),
              QStringLiteral("Seleccione el rango de fechas por las que quiera obtener el listado."));
    fechas(LMDGroupBox6, &Calendario1, &Calendario2);
}

// Defaulted here because the header only forward-declares the types held by the two unique_ptr
// members, and destroying them needs the full definitions.
TListadoFechasUsuarios::~TListadoFechasUsuarios() = default;

// Both dates are checked before anything is posted, so a wrong one leaves the search keys still
// being edited. Post runs only when an edit is open.
void TListadoFechasUsuarios::validarFechas()
{
    Calendario1->checkValidDate();
    Calendario2->checkValidDate();
    if (editando(*Datos->Busquedas))
        Datos->Busquedas->Post();
}

// Needs the two boxes, which are null until terminarConDetalle has run.
listadosfact::Detalle TListadoFechasUsuarios::detalleElegido() const
{
    return listadosfact::detallePor(CbPruebas->isChecked(), CbPacientes->isChecked());
}

// The settings are read at each call, so a change of switch takes effect on the next listing
// without reopening the window.
listadosfact::OpcionesInforme TListadoFechasUsuarios::opcionesInforme(listadosfact::Detalle detalle)
{
    listadosfact::OpcionesInforme opciones;
    opciones.sinMembrete = sinDatosEmpresa(*Datos);
    opciones.detalle = detalle;
    opciones.tresDecimales = activo(TresDecimales);
    return opciones;
}

void TListadoFechasUsuarios::imprimir(listadosfact::InformeAuxiliar& aux, const QString& plantilla,
                                      const listadosfact::OpcionesInforme& opciones)
{
    report::Report informe;
    aux.preparar(informe, plantilla, opciones);
    informe.setDeviceType(Opciones->outputDevice());
    informe.print(this);
}

// The two check boxes are independent: none, one or both can be ticked, and detallePor turns the
// pair into one detail. Since this ends with terminar, other groups must be added before.
void TListadoFechasUsuarios::terminarConDetalle()
{
    LMDGroupBox1 = grupo("LMDGroupBox1", QStringLiteral(" Detallar por..."),
                         QStringLiteral("Seleccione una de las dos opciones para detallar el tipo de listado "
                                        "que quiere obtener."));
    auto* detalle = new QHBoxLayout(LMDGroupBox1);
    CbPruebas = new QCheckBox(QStringLiteral("C&onceptos de Facturación"), LMDGroupBox1);
    CbPruebas->setObjectName(QStringLiteral("CbPruebas"));
    CbPacientes = new QCheckBox(QStringLiteral("Pa&cientes "), LMDGroupBox1);
    CbPacientes->setObjectName(QStringLiteral("CbPacientes"));
    detalle->addWidget(CbPruebas);
    detalle->addWidget(CbPacientes);
    terminar();
}

// The guards are released in reverse order of creation, the unfiltered users first and the saved
// cursor state last. Doing it at closing gives the table back even if the window object lives
// longer; the destructor then finds both empty.
void TListadoFechasUsuarios::FormClose()
{
    m_usuarios.reset();
    m_doctores.reset();
}

} // namespace velmora
