#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace velmora {

namespace db {
class Table;
}
namespace ui {
class FormBase;
}

// The row a dialog was opened on, in a table the dialog shares with the other windows of the
// process. The dialog writes only to that row: its row id and its key are kept when the dialog
// opens, and every write finds the row again under its lock. When the row is gone (another
// workstation deleted it or changed its key) the dialog says "Otro usuario ha borrado el
// registro o ha cambiado su clave.", takes no more input, gives up what was typed and closes;
// nothing is written anywhere, also not to the row the shared cursor moved on to.
//
// The shared cursor leaves the kept row only when the data layer finds the row gone, and the
// data layer reports that itself (a keystroke that starts an edit, for one); a row re-read under
// its lock whose key is not the kept one, and a write of the dialog's own through editar or
// guardar that finds the row gone, are reported here.
//
//     TNotas::TNotas(QWidget* parent) : ui::FormBase(QStringLiteral("Notas"), parent),
//         m_fila(*this, *Datos->AgendaConsulta) { ... }
//     void TNotas::FormClose()
//     {
//         if (m_fila.editar())
//             m_fila.guardar();
//     }
class FilaAbierta : public QObject
{
    Q_OBJECT

public:
    // Keeps the row `tabla` stands on now: its row id and the values of `campos` ("A;B"; empty:
    // the table's primary key). On a table without a current row it keeps none: editar finds
    // nothing to edit, and guardar stores what the dialog's controls started.
    FilaAbierta(ui::FormBase& dialogo, db::Table& tabla, const QString& campos = {});
    ~FilaAbierta() override;

    // Whether the dialog lost its row: it is closing and writes nothing more.
    bool perdida() const { return m_perdida; }
    // Whether the table stands on the kept row, and while it is edited, the row as read again
    // under its lock still holds the kept key.
    bool enSuFila() const;

    // Puts the kept row in edit (its lock taken and the row read again) unless it is being
    // edited already. False when the row is gone: the dialog said so and is closing; false too
    // when there is no kept row and nothing is being edited.
    bool editar();
    // Stores the pending edit of the kept row, if any. False when the row is gone: the dialog
    // said so, gave up the edit and is closing. Other errors of the post are thrown.
    bool guardar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void revisar();
    void perder();
    void avisar();
    void perderYAvisar();
    void cerrar();
    void soltar();
    void deshacerTecleado();
    bool mismaClave() const;
    bool conFila() const { return m_filaId != 0; }

    ui::FormBase& m_dialogo;
    db::Table& m_tabla;
    qint64 m_filaId = 0; // 0: no kept row
    QStringList m_campos;
    QStringList m_clave;
    bool m_perdida = false;
    bool m_avisoPendiente = false;
};

} // namespace velmora
