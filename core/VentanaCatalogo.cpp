/*
 * Adds to TVentanaFicha what a catalogue window needs: a banner that follows the table, fixed
 * flows for appending and deleting, and a temporary hold on actions of the main window. Derived
 * windows supply the varying steps as callbacks, and the methods here decide when those run. The
 * banner text is worked out anew from the table on each connected signal, so no position is
 * cached. The held actions wait in m_acciones until closing or destruction gives them back.
 */
#include "core/VentanaCatalogo.h"

#include "core/ConMain.h"
#include "core/ConMensajePregunta.h"
#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "platform/db/Table.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace velmora {

TVentanaCatalogo::TVentanaCatalogo(const QString& formulario, db::Table* TDatos::*tabla, QString vacio,
                                   QString registro, QWidget* parent)
    : TVentanaFicha(formulario, tabla, parent), m_vacio(std::move(vacio)), m_registro(std::move(registro))
{
    setModal(true);
    installExceptionHandler([](const std::exception& error, QWidget*) { ErrorAplicacion(error); });
}

TVentanaCatalogo::~TVentanaCatalogo()
{
    // Covers a window destroyed without FormClose having run; after a normal close the list is
    // already empty and nothing happens.
    devolverAcciones();
}

void TVentanaCatalogo::reservarAccion(int numero)
{
    if (!Main || !Main->Action(numero))
        return;
    // Reserve each number once: a second call would note the already disabled state, and the
    // restore would end by applying that one.
    m_acciones.emplace_back(numero, Main->Action(numero)->isEnabled());
    Main->Action(numero)->setEnabled(false);
}

void TVentanaCatalogo::devolverAcciones()
{
    if (Main)
        for (const auto& [numero, activa] : m_acciones)
            Main->Action(numero)->setEnabled(activa);
    m_acciones.clear();
}

void TVentanaCatalogo::FormClose()
{
    // Posting comes first; if it throws, the actions stay reserved until a later close or the
    // destructor.
    TVentanaFicha::FormClose();
    devolverAcciones();
}

QVBoxLayout* TVentanaCatalogo::crearRaiz()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 8, 10, 8);
    raiz->setSpacing(8);

    Panel3 = new QLabel(m_vacio, this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel3->setAlignment(Qt::AlignCenter);
    Panel3->setMinimumHeight(28);
    QFont negrita = Panel3->font();
    negrita.setBold(true);
    negrita.setPointSizeF(negrita.pointSizeF() * 1.2);
    Panel3->setFont(negrita);
    raiz->addWidget(Panel3);
    return raiz;
}

void TVentanaCatalogo::seguirRegistro(db::DataSource* fuente, ui::DBEdit* nombre)
{
    connect(fuente, &db::DataSource::recordChanged, this, ui::guarded([this] { actualizarCabecera(); }));
    connect(fuente, &db::DataSource::stateChanged, this, ui::guarded([this] { actualizarCabecera(); }));
    connect(nombre, &ui::DBEdit::changed, this, ui::guarded([this] { actualizarCabecera(); }));
}

void TVentanaCatalogo::activarEdicion(bool activar)
{
    // BotonNuevo is not in the list, so an empty catalogue can still be given its first record.
    for (QWidget* control : std::initializer_list<QWidget*>{GroupBox1, BotonBorrar, BotonInicio,
                                                            BotonAnterior, BotonSiguiente, BotonFinal})
        if (control) // a catalogue may do without some of the moves
            control->setEnabled(activar);
}

void TVentanaCatalogo::actualizarCabecera()
{
    db::Table& catalogo = tabla();
    if (!catalogo.Active())
        return;
    const qint64 total = catalogo.RecordCount();
    // Tested before IsEmpty so that a first record still being typed shows as a record. The
    // pending one is added to the count: 7 counted records give 8 of 8.
    if (catalogo.State() == db::DataSetState::Insert) {
        // The new record goes after every other one: its code is the highest.
        Panel3->setText(m_registro.arg(total + 1).arg(total + 1));
        return;
    }
    if (catalogo.IsEmpty()) {
        Panel3->setText(m_vacio);
        return;
    }
    Panel3->setText(m_registro.arg(catalogo.RecNo()).arg(total));
}

void TVentanaCatalogo::nuevoRegistro(const std::function<void()>& ponerCodigo, QWidget* foco)
{
    db::Table& catalogo = tabla();
    if (!catalogo.IsEmpty()) {
        // Going to the last record stores a new one still pending.
        catalogo.Last();
        catalogo.Append();
        ponerCodigo();
    } else {
        // Enabled before the focus is set below, because a disabled widget does not accept focus.
        activarEdicion(true);
        catalogo.Append();
        ponerCodigo();
        catalogo.Post();
    }
    foco->setFocus();
}

bool TVentanaCatalogo::borrarRegistro(const std::function<void()>& ponerPregunta,
                                      const std::function<void()>& ponerConfirmacion,
                                      const std::function<void(const std::function<bool()>&)>& borrar)
{
    if (tabla().IsEmpty())
        return false;
    ponerPregunta();
    MensajePregunta->ShowModal();
    if (RespuestaMensaje != 1)
        return false;
    // Both questions answer through RespuestaMensaje, so the check reads it right after its own
    // dialog. The final result is true once borrar has run, even if this second answer was no.
    borrar([&ponerConfirmacion] {
        ponerConfirmacion();
        MensajePregunta->ShowModal();
        return RespuestaMensaje == 1;
    });
    if (tabla().IsEmpty())
        activarEdicion(false);
    return true;
}

void TVentanaCatalogo::ErrorAplicacion(const std::exception& error)
{
    if (avisarRegistroBloqueado(error))
        return;
    ui::ApplicationErrors::showDefault(error);
}

} // namespace velmora
