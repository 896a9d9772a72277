#include "core/FilaAbierta.h"

#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/EditBinding.h"
#include "platform/ui/FormBase.h"

#include <QEvent>
#include <QSet>

namespace velmora {

FilaAbierta::FilaAbierta(ui::FormBase& dialogo, db::Table& tabla, const QString& campos)
    : m_dialogo(dialogo), m_tabla(tabla)
{
    m_campos = campos.isEmpty() ? tabla.definition().primaryKey : db::fieldList(campos);
    m_filaId = tabla.Active() ? tabla.currentRowId() : 0;
    if (!conFila())
        return;
    for (const QString& campo : m_campos)
        m_clave << tabla.FieldByName(campo)->AsString();
    m_dialogo.installEventFilter(this);
    connect(&tabla, &db::Dataset::stateChanged, this, [this] { revisar(); });
    connect(&tabla, &db::Dataset::recordChanged, this, [this] { revisar(); });
}

FilaAbierta::~FilaAbierta() = default;

bool FilaAbierta::mismaClave() const
{
    for (qsizetype i = 0; i < m_campos.size(); ++i)
        if (m_tabla.FieldByName(m_campos.at(i))->AsString() != m_clave.at(i))
            return false;
    return true;
}

bool FilaAbierta::enSuFila() const
{
    if (m_perdida)
        return false;
    if (!conFila())
        return true;
    if (!m_tabla.Active() || m_tabla.currentRowId() != m_filaId)
        return false;
    // Browsing, the fields show the row as the cursor read it; editing, as read under the lock.
    return m_tabla.State() == db::DataSetState::Browse || mismaClave();
}

void FilaAbierta::revisar()
{
    if (m_perdida || !conFila() || !m_tabla.Active())
        return;
    if (m_tabla.currentRowId() != m_filaId) {
        // The data layer found the row gone and moved the cursor on; it reports it itself.
        perder();
        return;
    }
    if (m_tabla.State() == db::DataSetState::Edit && !mismaClave()) {
        // Read again under the lock, the row holds another key: nobody has said so yet.
        m_avisoPendiente = true;
        perder();
    }
}

void FilaAbierta::deshacerTecleado()
{
    QSet<ui::PendingEdit*> vistos;
    for (QWidget* control : m_dialogo.findChildren<QWidget*>()) {
        ui::PendingEdit* tecleado = ui::PendingEdit::of(control);
        if (!tecleado || vistos.contains(tecleado))
            continue;
        vistos.insert(tecleado);
        if (tecleado->hasPendingEdit())
            tecleado->revertEdit();
    }
}

void FilaAbierta::perder()
{
    if (m_perdida)
        return;
    m_perdida = true;
    // No typing of the dialog may reach the row the cursor stands on now: what was typed is
    // given up and the dialog takes no more input until it closes.
    deshacerTecleado();
    m_dialogo.setEnabled(false);
    // Closed once the work that found the loss is over (it may be the table's own edit).
    QMetaObject::invokeMethod(
        this, [this] { cerrar(); }, Qt::QueuedConnection);
}

void FilaAbierta::avisar()
{
    m_avisoPendiente = false;
    ui::ApplicationErrors::handle(db::EDBEngineError::recordDeleted(m_tabla.TableName()));
}

void FilaAbierta::cerrar()
{
    if (m_avisoPendiente)
        avisar();
    deshacerTecleado();
    if (m_dialogo.isVisible())
        m_dialogo.close();
}

void FilaAbierta::soltar()
{
    deshacerTecleado();
    // An edit in hand is not of the kept row: it is given up unwritten.
    ui::guard([this] {
        if (m_tabla.Active() && m_tabla.State() != db::DataSetState::Browse)
            m_tabla.Cancel();
    });
}

bool FilaAbierta::editar()
{
    if (m_perdida)
        return false;
    if (!conFila())
        return m_tabla.Active() && m_tabla.State() != db::DataSetState::Browse;
    if (!enSuFila()) {
        perderYAvisar();
        return false;
    }
    if (m_tabla.State() != db::DataSetState::Browse)
        return true;
    try {
        m_tabla.Edit();
    } catch (const db::EDBEngineError& error) {
        if (!db::isRecordDeleted(error))
            throw;
        perderYAvisar();
        return false;
    }
    if (!enSuFila()) {
        m_tabla.Cancel();
        perderYAvisar();
        return false;
    }
    return true;
}

bool FilaAbierta::guardar()
{
    if (m_perdida)
        return false;
    if (m_tabla.State() == db::DataSetState::Browse)
        return true;
    if (!enSuFila()) {
        perderYAvisar();
        return false;
    }
    try {
        m_tabla.Post();
    } catch (const db::EDBEngineError& error) {
        if (!db::isRecordDeleted(error))
            throw;
        perderYAvisar();
        return false;
    }
    return true;
}

void FilaAbierta::perderYAvisar()
{
    perder();
    avisar();
}

bool FilaAbierta::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_dialogo && m_perdida) {
        // A dialog that lost its row before it was shown closes as soon as it shows; one that
        // hides leaves nothing of its own in the table.
        if (event->type() == QEvent::Show)
            QMetaObject::invokeMethod(
                this, [this] { cerrar(); }, Qt::QueuedConnection);
        else if (event->type() == QEvent::Hide)
            soltar();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
