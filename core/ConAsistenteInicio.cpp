#include "core/ConAsistenteInicio.h"

#include "core/Datos.h"
#include "core/ImportacionCutora.h"
#include "core/PanelDesplazable.h"
#include "platform/ui/Balloon.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

void pasoBusqueda(QGroupBox* grupo, QProgressBar* barra)
{
    // The bar goes round while the disk is walked: its length is not known in advance.
    barra->setValue(barra->value() >= barra->maximum() ? 0 : barra->value() + 1);
    if (barra->value() % 64 == 0)
        grupo->repaint();
}

void progresoTraspaso(QGroupBox* grupo, QProgressBar* barra, qint64 valor, qint64 maximo)
{
    const int tope = int(qMin<qint64>(maximo, INT_MAX));
    if (barra->maximum() != tope)
        barra->setMaximum(tope);
    barra->setValue(int(qMin<qint64>(valor, tope)));
    // A repaint per row would cost more than the row itself.
    if (maximo <= 0 || valor == 0 || valor == maximo || valor % 256 == 0)
        grupo->repaint();
}

TAsistenteInicio::TAsistenteInicio(QWidget* parent)
    : AsistenteUsuario(QStringLiteral("AsistenteInicio"), parent)
{
    setObjectName(QStringLiteral("TAsistenteInicio"));
    anadirPagina(QStringLiteral("Consideraciones Generales"),
                 {QStringLiteral("Bienvenido al asistente de CUTORA 2004."),
                  QStringLiteral("Siga las instrucciones que se detallan a continuación para configurar"),
                  QStringLiteral("de forma correcta el software.")});
    anadirPaginaUsuario(
        QStringLiteral("Paso 1. Configuración de Usuario Supervisor"),
        {QStringLiteral("Configure el Nombre del Doctor Supervisor e introduzca una clave"),
         QStringLiteral("para el mismo. Una vez configurado podrá dar de alta nuevos usuarios"),
         QStringLiteral("desde la opción del programa: Configurar ---> Usuarios.")},
        QStringLiteral("Usuario Supervisor"));
    QVBoxLayout* filtro =
        anadirPagina(QStringLiteral("Paso 2. Filtro de Datos"),
                     {QStringLiteral("Si dispone de una versión anterior de CUTORA instalada en su"),
                      QStringLiteral("ordenador, marque en  FILTRAR DATOS, para efectuar de forma"),
                      QStringLiteral("automática el traspaso de datos  a la versión 2004.")});
    QWidget* pagina = Paginas->widget(2);
    CheckFiltrar = new QCheckBox(QStringLiteral("&Filtrar Datos de Versión anterior de CUTORA  "), pagina);
    CheckFiltrar->setObjectName(QStringLiteral("CheckFiltrar"));
    filtro->addWidget(CheckFiltrar);
    GrupoFiltrando = new QGroupBox(QStringLiteral(" Filtrando Datos "), pagina);
    GrupoFiltrando->setObjectName(QStringLiteral("GrupoFiltrando"));
    auto* grupo = new QVBoxLayout(GrupoFiltrando);
    Progreso = new QProgressBar(GrupoFiltrando);
    Progreso->setObjectName(QStringLiteral("Progreso"));
    Progreso->setRange(0, 100);
    Progreso->setValue(0);
    grupo->addWidget(Progreso);
    GrupoFiltrando->hide();
    filtro->addWidget(GrupoFiltrando);
    filtro->addStretch();
    mostrarPagina(0);
}

void TAsistenteInicio::BotonSiguienteClick()
{
    if (pagina() == 0) {
        mostrarPagina(1);
        BotonAtras->setEnabled(true);
        Edit1->setFocus();
        return;
    }
    if (pagina() == 1 && usuarioCorrecto()) {
        balloon()->hideBalloon();
        mostrarPagina(2);
        BotonFinalizar->setEnabled(true);
        BotonSiguiente->setEnabled(false);
    }
}

void TAsistenteInicio::BotonAtrasClick()
{
    balloon()->hideBalloon();
    if (pagina() == 2) {
        mostrarPagina(1);
        BotonSiguiente->setEnabled(true);
        BotonFinalizar->setEnabled(false);
    } else if (pagina() == 1) {
        mostrarPagina(0);
        BotonAtras->setEnabled(false);
    }
}

void TAsistenteInicio::BotonFinalizarClick()
{
    crearUsuario();
    if (CheckFiltrar->isChecked()) {
        GrupoFiltrando->show();
        // The user exists by now: the wizard closes whatever the import does, and an error goes
        // on to the error box.
        try {
            QStringList encontrados;
            BuscarFichero(configuracionCutora().raiz, QLatin1String(kFicheroCutora), true, encontrados);
            if (!encontrados.isEmpty()) {
                registrarOrigenCutora(encontrados.first());
                TraspasarDatos();
            }
        } catch (...) {
            GrupoFiltrando->hide();
            accept();
            throw;
        }
        GrupoFiltrando->hide();
    }
    accept();
}

void TAsistenteInicio::BuscarFichero(const QString& carpeta, const QString& nombre, bool recursivo,
                                     QStringList& lista)
{
    velmora::BuscarFichero(carpeta, nombre, recursivo, lista,
                           [this] { pasoBusqueda(GrupoFiltrando, Progreso); });
    Progreso->setValue(0);
}

void TAsistenteInicio::TraspasarDatos()
{
    velmora::TraspasarDatos(*Datos, VarianteTraspaso::PrimeraEjecucion, [this](qint64 valor, qint64 maximo) {
        progresoTraspaso(GrupoFiltrando, Progreso, valor, maximo);
    });
}

} // namespace velmora
