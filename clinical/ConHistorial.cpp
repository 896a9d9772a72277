#include "clinical/ConHistorial.h"

#include "clinical/ConHistoriaActual.h"

#include "clinical/HistoriaClinica.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "core/ReclamoTabla.h"
#include "core/ReglasDatos.h"
#include "platform/db/CursorState.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/InformationMode.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("Historial");
const QString kFormatoFecha = QStringLiteral("dd/MM/yyyy");
const QString kDescripcionCarpeta = QStringLiteral(
    "Muestra la evolución del historial del paciente a lo largo de todas las consultas realizadas.");

QStringList nombrePaciente(const QString& codigo)
{
    const QVariantList valores =
        Datos->Pacientes
            ->Lookup(QStringLiteral("CODIGO_PACIENTE"), {codigo}, QStringLiteral("NOMBRE;APELLIDOS"))
            .toList();
    return {valores.value(0).toString(), valores.value(1).toString()};
}

} // namespace

THistorial::THistorial(QWidget* parent) : TVentanaFicha(kFormulario, &TDatos::Consulta, parent)
{
    setObjectName(QStringLiteral("THistorial"));
    setWindowTitle(QStringLiteral(" Historial del paciente"));
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });
    claimTable(*Datos->Pacientes);
    claimTable(*Datos->Consulta);
    construir();

    m_paciente = PacienteActual(*Datos);
    db::Table& consulta = *Datos->Consulta;
    consulta.setIndexName(QString());
    consulta.SetRange({m_paciente}, {m_paciente});
    m_fechas = fechasHistorial(consulta);
    {
        const QSignalBlocker bloqueo(Carpeta);
        for (const QDate& fecha : m_fechas)
            Carpeta->addTab(fecha.toString(kFormatoFecha));
        Carpeta->setCurrentIndex(int(m_fechas.size()) - 1);
    }
    connect(Carpeta, &QTabBar::currentChanged, this, ui::guarded([this] { MostrarConsulta(); }));
    ui::guard([this] { MostrarConsulta(); });
    if (ConsultaSoloLectura)
        BotonImprimirHistorial->setEnabled(false);
}

THistorial::~THistorial() = default;

void THistorial::construir()
{
    QVBoxLayout* raiz = crearRaizHistoria(*this, Panel);

    Carpeta = new QTabBar(this);
    Carpeta->setObjectName(QStringLiteral("Carpeta"));
    Carpeta->setExpanding(false);
    Carpeta->setUsesScrollButtons(true);
    Carpeta->setDocumentMode(true);
    ui::InformationMode::setDescription(Carpeta, kDescripcionCarpeta);
    Carpeta->installEventFilter(this);
    raiz->addWidget(Carpeta);

    auto* caja = new QWidget(this);
    caja->setObjectName(QStringLiteral("CajaHistorial"));
    QGridLayout* rejilla = crearCampos(
        caja, Datos->ConsultaSource, Disposicion::RotuloEncima,
        {{.control = {&Texto,
                      [](QWidget* padre) {
                          return new ui::DBRichEdit(Datos->ConsultaSource, QStringLiteral("CONSULTA"), padre);
                      }},
          .nombre = "Texto",
          .descripcion = "Espacio reservado para editar el historial",
          .vecinos = {.derecha = "BotonSalir"}}});
    rejilla->setContentsMargins(0, 0, 0, 0);
    Texto->setReadOnly(true);
    raiz->addWidget(caja, 1);

    raiz->addLayout(crearOrdenes(
        {{&BotonImprimirHistorial, "BotonImprimirHistorial", "Imprimir Historial", Qt::Key_F3,
          "Botón que imprime el historial activo en pantalla. La tecla de función asignada es F3",
          [this] { BotonImprimirHistorialClick(); }},
         navegacion(
             Paso::Salir,
             "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC")}));
    resize(760, 540);
}

void THistorial::MostrarConsulta()
{
    const QStringList nombre = nombrePaciente(m_paciente);
    db::Table& consulta = *Datos->Consulta;
    const int hoja = Carpeta->currentIndex();
    if (hoja < 0 || hoja >= m_fechas.size()) {
        Panel->setText(nombre.join(QLatin1Char(' ')));
        return;
    }
    const QDate fecha = m_fechas.at(hoja);
    consulta.setIndexName(QString());
    consulta.SetRange({m_paciente, fecha}, {m_paciente, fecha});
    consulta.First();
    Panel->setText(tituloHistorial(nombre.value(0), nombre.value(1), Datos->ConsultaDIAGNOSTICO->AsString()));
}

void THistorial::BotonImprimirHistorialClick()
{
    ReclamoTabla consulta(*Datos->Consulta, kFormulario);
    ReclamoTabla empresas(*Datos->Empresas, kFormulario);
    {
        // The report walks the consultation; the editor stays on it.
        db::CursorState estado(*Datos->Consulta, db::CursorState::KeepRow);
        const QStringList nombre = nombrePaciente(m_paciente);
        report::Report informe;
        prepararImpresionHistoria(informe, *Datos, plantillaHistorial(sinDatosEmpresa(*Datos)),
                                  QStringLiteral("Historial del paciente: ") + nombre.join(QLatin1Char(' ')));
        informe.setDeviceType(QStringLiteral("Screen"));
        informe.print(this);
    }
    MostrarConsulta();
}

bool THistorial::eventFilter(QObject* watched, QEvent* event)
{
    // While the information mode is on, a click on the tabs describes them instead of turning
    // the page.
    if (watched == Carpeta && ui::InformationMode::isOn() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonDblClick)) {
        if (event->type() == QEvent::MouseButtonPress)
            ui::InformationMode::intercept(Carpeta);
        return true;
    }
    return TVentanaFicha::eventFilter(watched, event);
}

void THistorial::ErrorAplicacion(const std::exception& error)
{
    if (dynamic_cast<const db::EFOpenError*>(&error))
        return;
    if (avisarRegistroBloqueado(error))
        return;
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
