/*
 * Gathers the filters, order and layout of a list of patients, opens the query for them and shows
 * the report on screen. Construction builds the controls first and then fills in the remembered
 * order and layout and the full range of codes. Each filter has a check box that enables its
 * inputs, and only ticked filters reach the query. Printing uses the shared CPacientes query and
 * leaves it open; closing the window saves the choices and closes that query.
 */
#include "patients_agenda/ConListadoPacientes.h"

#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "core/ErrorListado.h"
#include "core/Globales.h"
#include "patients_agenda/BusquedaPacientes.h"
#include "patients_agenda/CodigosPacientes.h"
#include "patients_agenda/ListadoPacientes.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/ListingFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Each layout item carries two hidden values: its NOMBRE under Qt::UserRole and its OBSERVACIONES
// under this role, so the two numbers must differ.
constexpr int kRolObservaciones = Qt::UserRole + 1;

// What a text filter holds is typed in upper case, as the patient file stores those fields.
void enMayusculas(QLineEdit* campo)
{
    // textEdited comes from the user's typing only, so the setText below does not call this again.
    QObject::connect(campo, &QLineEdit::textEdited, campo, [campo](const QString& texto) {
        const QString mayusculas = texto.toUpper();
        if (mayusculas == texto)
            return;
        // setText moves the cursor to the end, so its place is put back. Typing "a" after the G of
        // "GRCIA" gives "GaRCIA" with the cursor at 2; the text becomes "GARCIA" and the cursor
        // stays at 2.
        const int cursor = campo->cursorPosition();
        campo->setText(mayusculas);
        campo->setCursorPosition(cursor);
    });
}

} // namespace

TListadoPacientes::TListadoPacientes(QWidget* parent)
    : ui::FormBase(QStringLiteral("ListadoPacientes"), parent)
{
    setObjectName(QStringLiteral("TListadoPacientes"));
    setWindowTitle(QStringLiteral(" Listado de Pacientes"));
    setModal(true);
    ui::InformationMode::setOn(false);
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });
    // Claimed before construir, which already reads ListadosPacientes and binds the company combo
    // to Companias and Busquedas.
    for (db::Table* t : {Datos->Pacientes, Datos->Companias, Datos->ListadosPacientes, Datos->Auxiliar,
                         Datos->Configuracion, Datos->Busquedas, Datos->Empresas, Datos->Provincias})
        claimTable(*t);
    construir();

    // The choices of the listing before: its order and layout; every patient's codes.
    switch (listado::ordenGuardado(*Datos)) {
    case listado::OrdenPacientes::Codigo:
        // setChecked does not emit clicked, so ordenMarcado does not run here. The four boxes are
        // still unticked at this point, so ticking one is enough to have a single order.
        BOrdenCodigo->setChecked(true);
        break;
    case listado::OrdenPacientes::Nombre:
        BOrdenNombre->setChecked(true);
        break;
    case listado::OrdenPacientes::Direccion:
        BOrdenDireccion->setChecked(true);
        break;
    case listado::OrdenPacientes::Localidad:
        BOrdenLocalidad->setChecked(true);
        break;
    }
    // When no item carries the remembered name, no row is selected here and plantillaElegida
    // returns an empty string until one is chosen.
    const QString marcada = listado::plantillaMarcada(*Datos);
    for (int i = 0; i < ListaListados->count(); ++i)
        if (ListaListados->item(i)->data(Qt::UserRole).toString() == marcada)
            ListaListados->setCurrentRow(i);
    const auto [primero, ultimo] = listado::codigosExtremos(*Datos);
    DePaciente->setEditText(primero);
    APaciente->setEditText(ultimo);
    QSqlQuery q = Datos->Database1->exec(QStringLiteral("SELECT MIN(COMPANIA) FROM Companias"), {},
                                         QStringLiteral("Companias"));
    // MIN over an empty table still returns one row, holding null, so the search value is then
    // stored as null. The empty QVariant covers a query that returns no row at all.
    const QVariant primeraCompania = q.next() ? q.value(0) : QVariant();
    q.finish();
    // The combo shows the BUSCAR_COMPANIA field, so its first choice is made by storing the value
    // there and not by setting the control.
    guardarBusqueda(*Datos, QStringLiteral("BUSCAR_COMPANIA"), primeraCompania);
    Compania->invalidateList();
}

TListadoPacientes::~TListadoPacientes() = default;

void TListadoPacientes::construir()
{
    // The filters beside the order and the commands; the layouts below, across the window.
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);
    auto* arriba = new QHBoxLayout;
    raiz->addLayout(arriba);

    auto* filtros = new QGroupBox(QStringLiteral(" Filtros "), this);
    filtros->setObjectName(QStringLiteral("GrupoFiltros"));
    auto* rejilla = new QGridLayout(filtros);
    auto casilla = [&](QCheckBox** miembro, const char* nombre, const QString& texto, int fila) {
        auto* c = new QCheckBox(texto, filtros);
        c->setObjectName(QString::fromLatin1(nombre));
        *miembro = c;
        rejilla->addWidget(c, fila, 0);
        // toggled also fires when code changes the box, so the inputs follow it however it
        // changes. The box itself is passed because filtroMarcado tells the filters apart by it.
        connect(c, &QCheckBox::toggled, this, [this, c] { filtroMarcado(c); });
    };
    auto fecha = [&](ui::DateEdit** miembro, const char* nombre, int fila, int columna) {
        auto* d = new ui::DateEdit(filtros);
        d->setObjectName(QString::fromLatin1(nombre));
        // Both ends start at today, so a date filter ticked and left untouched asks for the range
        // from today to today.
        d->setDate(QDate::currentDate());
        d->setFixedWidth(110);
        *miembro = d;
        rejilla->addWidget(d, fila, columna);
    };
    // In this window the mode changes only two captions, those of the next visit and of the
    // company; the filters behind them stay the same. Printing passes the mode on to the report
    // too.
    const bool certificados = activo(ModoCertificados);

    casilla(&BCodigos, "BCodigos", QStringLiteral(" &Códigos"), 0);
    // Both code lists come from this one object, which FormClose closes.
    m_codigos = new CodigosPacientes(*Datos, this);
    DePaciente = m_codigos->crearLista(filtros, QStringLiteral("DePaciente"));
    APaciente = m_codigos->crearLista(filtros, QStringLiteral("APaciente"));
    rejilla->addWidget(DePaciente, 0, 1);
    rejilla->addWidget(APaciente, 0, 2);

    casilla(&BApellidos, "BApellidos", QStringLiteral(" &Apellidos"), 1);
    EditApellidos = new QLineEdit(filtros);
    EditApellidos->setObjectName(QStringLiteral("EditApellidos"));
    EditApellidos->setMaxLength(50);
    rejilla->addWidget(EditApellidos, 1, 1, 1, 2);
    casilla(&BPoblacion, "BPoblacion", QStringLiteral(" &Población"), 2);
    EditPoblacion = new QLineEdit(filtros);
    EditPoblacion->setObjectName(QStringLiteral("EditPoblacion"));
    EditPoblacion->setMaxLength(50);
    rejilla->addWidget(EditPoblacion, 2, 1, 1, 2);
    enMayusculas(EditApellidos);
    enMayusculas(EditPoblacion);

    casilla(&BNacimiento, "BNacimiento", QStringLiteral(" &Fecha Nacimiento"), 3);
    fecha(&Calendario1, "Calendario1", 3, 1);
    fecha(&Calendario2, "Calendario2", 3, 2);
    casilla(&BProximaVisita, "BProximaVisita",
            certificados ? QStringLiteral("Fecha Próxima Renovación")
                         : QStringLiteral(" F&echa Próxima Visita"),
            4);
    fecha(&Calendario3, "Calendario3", 4, 1);
    fecha(&Calendario4, "Calendario4", 4, 2);

    casilla(&BCompania, "BCompania", certificados ? QStringLiteral("&Tarifa") : QStringLiteral(" C&ompañía"),
            5);
    Compania = new ui::DBLookupComboBox(filtros);
    Compania->setObjectName(QStringLiteral("Compania"));
    // The list shows NOMBRE from Companias, but the COMPANIA code of the choice goes to
    // BUSCAR_COMPANIA in Busquedas. Printing reads the code from there, not from the control.
    Compania->setListSource(Datos->CompaniasSource);
    Compania->setLookupField(QStringLiteral("COMPANIA"));
    Compania->setLookupDisplay(QStringLiteral("NOMBRE"));
    Compania->setDataField(QStringLiteral("BUSCAR_COMPANIA"));
    Compania->setDataSource(Datos->BusquedasSource);
    rejilla->addWidget(Compania, 5, 1, 1, 2);
    // The empty row under the last filter takes the spare height, so the filters stay together at
    // the top.
    rejilla->setRowStretch(6, 1);
    arriba->addWidget(filtros);

    auto* derecha = new QVBoxLayout;
    arriba->addLayout(derecha);
    auto* orden = new QGroupBox(QStringLiteral(" Orden "), this);
    orden->setObjectName(QStringLiteral("GrupoOrden"));
    auto* ordenes = new QGridLayout(orden);
    // Each entry points to the member to fill, so one loop creates the four boxes and sets their
    // pointers.
    const struct
    {
        QCheckBox** miembro;
        const char* nombre;
        const char* texto;
    } cajasOrden[] = {{&BOrdenCodigo, "BOrdenCodigo", "Có&digo "},
                      {&BOrdenNombre, "BOrdenNombre", "&Nombre "},
                      {&BOrdenDireccion, "BOrdenDireccion", "Di&rección "},
                      {&BOrdenLocalidad, "BOrdenLocalidad", "&Localidad "}};
    int n = 0;
    for (const auto& o : cajasOrden) {
        // The captions hold accented letters and need fromUtf8; the object names are plain ASCII,
        // for which fromLatin1 is enough.
        auto* c = new QCheckBox(QString::fromUtf8(o.texto), orden);
        c->setObjectName(QString::fromLatin1(o.nombre));
        *o.miembro = c;
        // Two boxes to a row: the fourth, with n = 3, goes to row 1, column 1.
        ordenes->addWidget(c, n / 2, n % 2);
        ++n;
        // clicked and not toggled: ordenMarcado changes the other boxes itself, and with toggled
        // each of those changes would call it again with the wrong box as the chosen order.
        connect(c, &QCheckBox::clicked, this, [this, c] { ordenMarcado(c); });
    }
    derecha->addWidget(orden);

    auto* tipos = new QGroupBox(QStringLiteral(" Tipo de Listado "), this);
    tipos->setObjectName(QStringLiteral("GrupoTipo"));
    auto* listaCaja = new QVBoxLayout(tipos);
    ListaListados = new QListWidget(tipos);
    ListaListados->setObjectName(QStringLiteral("ListaListados"));
    {
        // A query of its own reads the layouts, so the ListadosPacientes cursor is not moved.
        QSqlQuery q = Datos->ListadosPacientes->database().exec(
            QStringLiteral("SELECT DESCRIPCION, NOMBRE, OBSERVACIONES FROM ListadosPacientes"), {},
            QStringLiteral("ListadosPacientes"));
        while (q.next()) {
            auto* item = new QListWidgetItem(q.value(0).toString(), ListaListados);
            item->setData(Qt::UserRole, q.value(1).toString());
            item->setData(kRolObservaciones, q.value(2).toString());
        }
        q.finish();
    }
    // Four rows high, as wide as the longest name.
    ListaListados->setFixedHeight(ListaListados->sizeHintForRow(0) * 4 + 2 * ListaListados->frameWidth() + 2);
    // The list scrolls beyond four rows, so the width of the scroll bar is added and it does not
    // cover the end of the longest name.
    ListaListados->setMinimumWidth(ListaListados->sizeHintForColumn(0) + 2 * ListaListados->frameWidth() +
                                   ListaListados->verticalScrollBar()->sizeHint().width() + 4);
    listaCaja->addWidget(ListaListados);
    raiz->addWidget(tipos);
    // Clicking a layout explains it in a balloon beside the list, until the list is left.
    connect(ListaListados, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        balloon()->showAt(ListaListados, item->data(kRolObservaciones).toString());
    });
    // itemClicked says when to show the balloon but nothing tells when the list loses the focus;
    // eventFilter watches for that and hides it.
    ListaListados->installEventFilter(this);
    derecha->addStretch();

    std::tie(BotonImprimir, BotonSalir, BotonAyuda) =
        ui::addCommandRow(this, derecha, [this] { BotonImprimirClick(); });

    // The boxes start unticked and have not emitted toggled yet, so this first pass disables their
    // inputs. It has to come after every input exists, since filtroMarcado uses the pointers.
    for (QCheckBox* filtro : {BCodigos, BApellidos, BPoblacion, BNacimiento, BProximaVisita, BCompania})
        filtroMarcado(filtro);
}

void TListadoPacientes::filtroMarcado(QCheckBox* filtro)
{
    QList<QWidget*> entradas;
    if (filtro == BCodigos)
        entradas = {DePaciente, APaciente};
    else if (filtro == BApellidos)
        entradas = {EditApellidos};
    else if (filtro == BPoblacion)
        entradas = {EditPoblacion};
    else if (filtro == BNacimiento)
        entradas = {Calendario1, Calendario2};
    else if (filtro == BProximaVisita)
        entradas = {Calendario3, Calendario4};
    else
        entradas = {Compania};
    for (QWidget* entrada : entradas)
        entrada->setEnabled(filtro->isChecked());
    // Ticking a filter takes the user straight to its first input. During construction the window
    // is not visible yet, so no focus is moved then.
    if (filtro->isChecked() && isVisible())
        entradas.first()->setFocus();
}

// Qt has already flipped the box when clicked arrives. Clicking a ticked Nombre therefore unticks
// it, and the loop ticks it again because it is the box passed in.
void TListadoPacientes::ordenMarcado(QCheckBox* orden)
{
    // Exactly one order: ticking one clears the others, and the ticked one stays ticked.
    for (QCheckBox* c : {BOrdenCodigo, BOrdenNombre, BOrdenDireccion, BOrdenLocalidad})
        c->setChecked(c == orden);
}

QString TListadoPacientes::plantillaElegida() const
{
    // Without a current row the result is an empty string, and both printing and FormClose pass it
    // on as it is.
    const QListWidgetItem* item = ListaListados->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void TListadoPacientes::BotonImprimirClick()
{
    // A filter left unticked keeps its default member even when its inputs hold values, such as
    // the range of codes filled in at opening.
    listado::FiltrosPacientes filtros;
    if (BCodigos->isChecked())
        filtros.codigos = {{DePaciente->currentText().trimmed(), APaciente->currentText().trimmed()}};
    if (BApellidos->isChecked())
        filtros.apellidos = EditApellidos->text();
    if (BPoblacion->isChecked())
        filtros.poblacion = EditPoblacion->text();
    // Both dates are checked before either is read, and only for a ticked filter: a wrong date in
    // a disabled input does not matter.
    auto rango = [](ui::DateEdit* desde, ui::DateEdit* hasta) {
        desde->checkValidDate();
        hasta->checkValidDate();
        return listado::RangoFechas{desde->date(), hasta->date()};
    };
    if (BNacimiento->isChecked())
        filtros.nacimiento = rango(Calendario1, Calendario2);
    if (BProximaVisita->isChecked())
        filtros.proximaVisita = rango(Calendario3, Calendario4);
    if (BCompania->isChecked())
        filtros.compania = busquedaGuardada(*Datos, QStringLiteral("BUSCAR_COMPANIA"));
    // Codigo is the fallback: it is used when none of the other three boxes is ticked, without
    // looking at its own box. FormClose derives the order in the same way.
    filtros.orden = BOrdenNombre->isChecked()      ? listado::OrdenPacientes::Nombre
                    : BOrdenDireccion->isChecked() ? listado::OrdenPacientes::Direccion
                    : BOrdenLocalidad->isChecked() ? listado::OrdenPacientes::Localidad
                                                   : listado::OrdenPacientes::Codigo;

    db::Query& pacientes = *Consultas->CPacientes;
    // When the list cannot be opened, message 94 is shown and the window stays open with its
    // filters, so that they can be changed and tried again.
    if (!listado::abrirListadoPacientes(pacientes, filtros)) {
        MensajeInformacion->PonerMensaje(94);
        MensajeInformacion->ShowModal();
        return;
    }
    report::Report informe;
    // On false the report is dropped without a message from here, and the query stays open until
    // the next listing or the closing of the window.
    if (!listado::prepararListadoPacientes(informe, plantillaElegida(), *Datos, pacientes,
                                           activo(ModoCertificados)))
        return;
    informe.setDeviceType(QStringLiteral("Screen"));
    informe.print(this);
}

void TListadoPacientes::ErrorAplicacion(const std::exception& error)
{
    errorAplicacionListado(error);
}

// The cast gives the braced list a single element type; without it the loop over the three lists
// would not compile.
bool TListadoPacientes::FormKeyDown(QKeyEvent* event)
{
    // Esc closes a dropped-down list, not the window.
    if (event->key() == Qt::Key_Escape)
        for (QComboBox* lista : {DePaciente, APaciente, static_cast<QComboBox*>(Compania)})
            if (lista->view()->isVisible()) {
                lista->hidePopup();
                return true;
            }
    return false;
}

bool TListadoPacientes::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListaListados && event->type() == QEvent::FocusOut)
        balloon()->hideBalloon();
    // Hiding the balloon does not consume the event: it still goes to the base class, whose answer
    // is returned.
    return ui::FormBase::eventFilter(watched, event);
}

void TListadoPacientes::FormClose()
{
    // The choices are saved at every closing, whether or not anything was printed. The order and
    // the layout are the ones the constructor brings back; for the codes it fills in the full
    // range again.
    listado::EleccionListado eleccion;
    eleccion.dePaciente = DePaciente->currentText().trimmed();
    eleccion.aPaciente = APaciente->currentText().trimmed();
    eleccion.plantilla = plantillaElegida();
    eleccion.orden = BOrdenNombre->isChecked()      ? listado::OrdenPacientes::Nombre
                     : BOrdenDireccion->isChecked() ? listado::OrdenPacientes::Direccion
                     : BOrdenLocalidad->isChecked() ? listado::OrdenPacientes::Localidad
                                                    : listado::OrdenPacientes::Codigo;
    // The saving has a guard of its own, apart from the two closing steps that follow it.
    ui::guard([&] { listado::guardarEleccion(*Datos, eleccion); });
    m_codigos->cerrar();
    // Printing does not close the query, since the report reads its rows; this is where it is
    // released.
    Consultas->CPacientes->Close();
}

} // namespace velmora
