/*
 * Lets the user tick the explorations a patient has had in one consultation. The constructor
 * claims its tables, builds the widgets, finds the patient and creates m_pruebas, whose cargar
 * supplies the lines shown in Lista. From then on a line number means the same entry in both, so a
 * tick travels from ListaClickCheck to m_pruebas as a bare index, and seleccionarCodigo comes back
 * the same way. Ticks are handed over for saving only in FormCloseQuery.
 */
#include "exams_imaging/ConPruebasConsulta.h"

#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/Usuarios.h"
#include "exams_imaging/Audiometria.h"
#include "exams_imaging/PruebasConsulta.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("PruebasConsulta");

} // namespace

TPruebasConsulta::TPruebasConsulta(QWidget* parent) : TVentanaFicha(kFormulario, &TDatos::AuxLista, parent)
{
    setObjectName(QStringLiteral("TPruebasConsulta"));
    setWindowTitle(QStringLiteral(" Exploraciones realizadas al paciente "));
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });
    // The claims come before the first Lookup below, so the window's own reads start on claimed
    // tables.
    for (db::Table* tabla :
         {Datos->Pacientes, Datos->Consulta, Datos->ExploracionesC, Datos->PruebasPacientes, Datos->AuxLista})
        claimTable(*tabla);
    if (FicheroLog == QLatin1String("SI"))
        Datos->AnotarFicheroF(QStringLiteral("Pruebas Consulta"), QStringLiteral("Abrir"));

    // Panel, Lista and Progreso are null until this call, and the rest of the constructor uses
    // them.
    construir();

    const QString paciente = PacienteActual(*Datos);
    const QVariantList nombre =
        Datos->Pacientes
            ->Lookup(QStringLiteral("CODIGO_PACIENTE"), {paciente}, QStringLiteral("NOMBRE;APELLIDOS"))
            .toList();
    // The fields come back in the order they were asked for. If the lookup finds nothing, toList
    // gives an empty list and value() yields blank texts, so the panel still shows the date.
    Panel->setText(nombre.value(0).toString() + QLatin1Char(' ') + nombre.value(1).toString() +
                   QStringLiteral(". ") + FechaConsultaActiva);
    // Must exist before either load below, as both dereference it. Day comes first in the date
    // text; a text in another form gives an invalid QDate.
    m_pruebas = std::make_unique<PruebasConsulta>(
        *Datos, paciente, QDate::fromString(FechaConsultaActiva, QStringLiteral("dd/MM/yyyy")));

    if (activo(ModoNotasAgenda))
        CargarExploracionesTarifa();
    else
        CargarExploraciones();
    Lista->setFocus();
    // The daily consultation's "Espere unos instantes" has served its time.
    if (parentWidget())
        if (auto* espera = parentWidget()->findChild<QWidget*>(QStringLiteral("PanelEspera2"),
                                                               Qt::FindDirectChildrenOnly))
            espera->hide();
}

// Defined here because the header only forward-declares PruebasConsulta, and unique_ptr needs the
// complete type to delete it.
TPruebasConsulta::~TPruebasConsulta() = default;

void TPruebasConsulta::construir()
{
    auto* raiz = new QVBoxLayout(this);
    Panel = new QLabel(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameShape(QFrame::Panel);
    Panel->setFrameShadow(QFrame::Sunken);
    Panel->setAlignment(Qt::AlignCenter);
    Panel->setMinimumHeight(26);
    QFont negrita = Panel->font();
    negrita.setBold(true);
    Panel->setFont(negrita);
    raiz->addWidget(Panel);

    GroupBox1 = new QGroupBox(QStringLiteral(" Exploraciones Complementarias "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    QGridLayout* rejilla =
        crearCampos(GroupBox1, nullptr, Disposicion::RotuloEncima,
                    {{.control = {&Lista, [](QWidget* padre) { return new ui::CheckListBox(padre); }},
                      .nombre = "Lista",
                      .descripcion = QStringLiteral(
                          "Muestra todas las exploraciones complementarias existentes en el "
                          "programa. Seleccione aquellas que se le hayan realizado al paciente. "
                          "Para la creación de nuevas exploraciones: menú Configurar - Opción "
                          "\"Configurar Exploraciones Complementarias\".")}});
    Progreso = new QProgressBar(GroupBox1);
    Progreso->setObjectName(QStringLiteral("Progreso"));
    Progreso->setTextVisible(false);
    Progreso->setMaximumHeight(8);
    // rowCount() is the first row past those crearCampos has made, so the bar lands under the
    // list.
    rejilla->addWidget(Progreso, rejilla->rowCount(), 0);
    raiz->addWidget(GroupBox1, 1);

    raiz->addLayout(crearOrdenes(
        {{&BotonBuscar, "BotonBuscar", "Buscar", Qt::Key_F2,
          "Botón utilizado para acceder a la pantalla de búsqueda de exploraciones complementarias. La tecla "
          "de función asignada es F2",
          [this] { BotonBuscarClick(); }},
         {&BAudio, "BAudio", QStringLiteral("Audiometría"), Qt::Key_F5, {}, [this] { BAudioClick(); }},
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));
    // F5 acts only while the button shows.
    const bool audiometria = activo(ModoAudiometria);
    BAudio->setVisible(audiometria);
    BAudio->setEnabled(audiometria);

    Lista->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(Lista, &ui::CheckListBox::clickCheck, this,
            [this](int linea) { ui::guard([&] { ListaClickCheck(linea); }); });
    resize(460, 520);
}

// Replaces the whole list, adding lines in the order received so that line n of Lista stays entry
// n of m_pruebas. Sorting or skipping here would make marcar change the wrong exploration.
void TPruebasConsulta::mostrarLineas(const QList<LineaPrueba>& lineas)
{
    Lista->clear();
    for (const LineaPrueba& linea : lineas)
        Lista->addLine(linea.nombre, linea.marcada);
    Progreso->setValue(0);
    // With no lines there is nothing to select, and lineaInicial is not asked.
    if (Lista->lineCount() > 0)
        Lista->setItemIndex(PruebasConsulta::lineaInicial(lineas));
}

void TPruebasConsulta::CargarExploraciones()
{
    // std::nullopt asks for the catalogue with no company given. The maximum is set before the
    // value because QProgressBar ignores a value outside its range: step 110 of 120 would be lost
    // while the maximum was still 100.
    mostrarLineas(m_pruebas->cargar(std::nullopt, [this](int hechos, int total) {
        Progreso->setMaximum(total);
        Progreso->setValue(hechos);
    }));
}

void TPruebasConsulta::CargarExploracionesTarifa()
{
    // The patient comes from m_pruebas, so the tariff belongs to the same patient whose
    // explorations are being loaded. A blank company is still passed as a value, not as
    // std::nullopt.
    const QVariant compania = Datos->Pacientes->Lookup(QStringLiteral("CODIGO_PACIENTE"),
                                                       {m_pruebas->paciente()}, QStringLiteral("COMPANIA"));
    mostrarLineas(m_pruebas->cargar(compania, [this](int hechos, int total) {
        Progreso->setMaximum(total);
        Progreso->setValue(hechos);
    }));
}

// Runs after the box has already changed, so isChecked gives the new state.
void TPruebasConsulta::ListaClickCheck(int linea)
{
    if (linea < 0 || linea >= Lista->lineCount())
        return;
    // Setting the opposite of the present state restores the earlier one: a box just ticked reads
    // true and is set to false. m_pruebas is not told, so its marks stay as loaded.
    if (ConsultaSoloLectura) {
        // Another user's closed consultation: the click is undone.
        Lista->setChecked(linea, !Lista->isChecked(linea));
        return;
    }
    m_pruebas->marcar(linea, Lista->isChecked(linea));
}

void TPruebasConsulta::BotonBuscarClick()
{
    // With an empty catalogue there is nothing to search, so the window is not opened.
    if (Datos->ExploracionesC->IsEmpty())
        return;
    // A shared global, set before the search window runs so that no value from an earlier use
    // remains.
    BusquedaDesdeConfiguracion = 0;
    ejecutarVentana(QStringLiteral("TBusquedaPruebasConsulta"), this, QStringLiteral("Buscar"));
}

void TPruebasConsulta::seleccionarCodigo(const QVariant& codigo)
{
    // The index found in m_pruebas is used on Lista directly; the test at both ends covers a code
    // that is not listed.
    const int linea = m_pruebas->lineaDeCodigo(codigo);
    if (linea >= 0 && linea < Lista->lineCount())
        Lista->setItemIndex(linea);
}

void TPruebasConsulta::BAudioClick()
{
    // Tested again because the method is public and can be called without the button.
    if (!activo(ModoAudiometria))
        return;
    // The record is made on the first opening, even of a consultation shown read-only.
    TablaDePaso audiometrias(*Datos, *Datos->Audiometrias, formName());
    // Has to come before the filter, which is built from the number it returns.
    const QString numero =
        audiometria::prepararAudiometria(*Datos, m_pruebas->paciente(), m_pruebas->fecha());
    audiometrias.filtrar(QStringLiteral("(NUMERO_AUDIOMETRIA=") + literalFiltro(numero) +
                         QStringLiteral(")"));
    // Puts the table on the filtered record before the window opens. The local audiometrias stays
    // alive until ejecutarVentana has returned.
    audiometrias.tabla().First();
    ejecutarVentana(QStringLiteral("TAudiometria"), this, BAudio->text());
}

// Never refuses to close. If guardar throws, neither the log entry nor the return is reached, and
// the exception goes to the caller.
bool TPruebasConsulta::FormCloseQuery()
{
    // Another user's closed consultation is only shown: its rows stay as its author left them.
    if (!ConsultaSoloLectura)
        m_pruebas->guardar();
    if (FicheroLog == QLatin1String("SI"))
        Datos->AnotarFicheroF(QStringLiteral("Pruebas Consulta"), QStringLiteral("Cerrar"));
    return true;
}

// Static, so the handler installed in the constructor can call it without capturing the window.
void TPruebasConsulta::ErrorAplicacion(const std::exception& error)
{
    if (esRegistroBloqueado(error)) {
        MensajeInformacion->PonerMensaje(53);
        MensajeInformacion->ShowModal();
        return;
    }
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
