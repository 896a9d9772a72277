/*
 * Drives a three-page wizard by page index: 0 welcome, 1 user, 2 data import. The fields of page 1
 * are checked on the way forward, and "Finalizar" is enabled only on page 2, so the last step
 * creates the user without checking again. The optional import runs after that.
 */
#include "core/ConAsistenteInicio.h"

#include "core/PanelDesplazable.h"
#include "platform/ui/Balloon.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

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
    // anadirPagina returns just the layout, so the page is taken from the stack by its index. A
    // page added before this one would shift that 2, and also the numbers the button methods
    // compare with.
    QWidget* pagina = Paginas->widget(2);
    CheckFiltrar = new QCheckBox(QStringLiteral("&Filtrar Datos de Versión anterior de CUTORA  "), pagina);
    CheckFiltrar->setObjectName(QStringLiteral("CheckFiltrar"));
    filtro->addWidget(CheckFiltrar);
    GrupoFiltrando = new GrupoTraspasoCutora(pagina);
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
    // No branch is needed for a failed check: usuarioCorrecto has then put the focus on the wrong
    // field and shown its balloon, and the page stays.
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
        // The name and passwords can be edited again on page 1, so "Finalizar" goes off until they
        // pass the checks once more; crearUsuario relies on that.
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
        // The user exists by now: the wizard closes whatever the import does, and an error goes
        // on to the error box.
        try {
            GrupoFiltrando->filtrar(VarianteTraspaso::PrimeraEjecucion);
        } catch (...) {
            accept();
            throw;
        }
    }
    accept();
}

} // namespace velmora
