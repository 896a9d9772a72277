/*
 * Provides a drop-down bound to a text field and the dialog that uses it among other controls to
 * edit a patient's antecedents. The drop-down reloads when its link reports a data change, and
 * writes only when the user picks an item. The dialog first builds its controls with their field
 * names, then Enlazar gives them a source, fixes the row they write to and fills the heading.
 */
#include "patients_agenda/ConAntecedentesPaciente.h"

#include "core/Datos.h"
#include "core/FilaAbierta.h"
#include "patients_agenda/AyudasVentana.h"
#include "platform/db/Dataset.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

// ---- fixed-text drop-down -------------------------------------------------------------------

DBComboTextos::DBComboTextos(const QStringList& textos, QWidget* parent) : QComboBox(parent), m_link(this)
{
    setEditable(false);
    addItems(textos);
    connect(&m_link, &ui::FieldLink::dataChanged, this, &DBComboTextos::cargar);
    // Qt emits activated only for a choice made by the user, so the index changes made by cargar
    // do not come back as edits.
    connect(this, &QComboBox::activated, this, &DBComboTextos::elegido);
    cargar();
}

void DBComboTextos::setDataSource(db::DataSource* source)
{
    m_link.setDataSource(source);
    cargar();
}

void DBComboTextos::setDataField(const QString& fieldName)
{
    m_link.setFieldName(fieldName);
    cargar();
}

// Shows the field's text by finding the matching item. With "A+" stored, index 2 is selected and
// the placeholder is empty. With "a+" stored, the case-sensitive search gives -1 and the text
// appears as the placeholder. An unbound or empty field also gives -1, but with an empty
// placeholder, so the box looks blank.
void DBComboTextos::cargar()
{
    const db::Field* campo = m_link.field();
    const QString texto = campo ? campo->AsString() : QString();
    // While the flag is set elegido returns at once, so loading a value cannot start an edit.
    m_cargando = true;
    const int indice = int(findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive));
    setCurrentIndex(indice);
    // A stored text that is not one of the items is still shown.
    setPlaceholderText(indice < 0 ? texto : QString());
    m_cargando = false;
}

void DBComboTextos::elegido(int indice)
{
    if (m_cargando)
        return;
    db::Field* campo = m_link.field();
    // The box already shows the picked item at this point, so a refused choice has to be undone by
    // loading the field again.
    if (m_readOnly || !m_link.canModify() || !campo || indice < 0) {
        cargar();
        return;
    }
    const QString texto = itemText(indice);
    // Picking the text already stored returns before edit, so the row is neither locked nor marked
    // as changed.
    if (campo->AsString() == texto)
        return;
    // The edit comes first because it takes the row's lock; if it throws, the field is not written
    // and the box goes back to the field's text.
    const bool escrito = ui::guard([&] {
        m_link.edit();
        campo->setAsString(texto);
    });
    if (!escrito)
        cargar();
}

// A disabled box would look greyed out; blocking the list, the keys and the wheel one by one keeps
// the value readable while it cannot be changed.
void DBComboTextos::showPopup()
{
    if (m_readOnly)
        return;
    QComboBox::showPopup();
}

void DBComboTextos::keyPressEvent(QKeyEvent* event)
{
    // Tab and Backtab still go through, so the focus can leave the box. Other keys are ignored
    // rather than swallowed, which lets Qt offer them to the parent widget, Esc among them.
    if (m_readOnly && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBComboTextos::wheelEvent(QWheelEvent* event)
{
    // Without this the wheel would change the item even though the list cannot be opened.
    if (m_readOnly)
        return;
    QComboBox::wheelEvent(event);
}

// ---- the dialog -----------------------------------------------------------------------------

TAntecedentesPaciente::TAntecedentesPaciente(QWidget* parent)
    : ui::FormBase(QStringLiteral("AntecedentesPaciente"), parent), m_fuente(Datos->PacientesSource)
{
    setObjectName(QStringLiteral("TAntecedentesPaciente"));
    setWindowTitle(QStringLiteral(" Antecedentes del Paciente"));
    setModal(true);
    // The controls must be created before Enlazar, which uses them without null checks.
    construir();
    Enlazar(m_fuente);
}

TAntecedentesPaciente::~TAntecedentesPaciente() = default;

void TAntecedentesPaciente::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(12, 10, 12, 10);
    raiz->setSpacing(8);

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

    auto* campos = new QFormLayout;
    campos->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
    CampoAgenda = new ui::DBMemo(this);
    CampoAgenda->setObjectName(QStringLiteral("CampoAgenda"));
    CampoAgenda->setDataField(QStringLiteral("ANTECEDENTES"));
    CampoAgenda->setFixedHeight(110);
    // Gives the control its object name and field only; the data source comes later from Enlazar,
    // so one set of controls can serve Pacientes or a history copy.
    const auto edit = [this](const char* nombre, const char* campo) {
        auto* e = new ui::DBEdit(this);
        e->setObjectName(QLatin1String(nombre));
        e->setDataField(QLatin1String(campo));
        return e;
    };
    CampoFamiliares = edit("CampoFamiliares", "ANT_FAMILIARES");
    CampoQuirurgicos = edit("CampoQuirurgicos", "ANT_QUIRURGICOS");
    CampoAlergias = edit("CampoAlergias", "ALERGIAS");
    CampoHabitos = edit("CampoHabitos", "HABITOS");
    // Blood groups are written with the digit zero.
    CampoGrupo = new DBComboTextos({QStringLiteral("0+"), QStringLiteral("0-"), QStringLiteral("A+"),
                                    QStringLiteral("A-"), QStringLiteral("B+"), QStringLiteral("B-"),
                                    QStringLiteral("AB+"), QStringLiteral("AB-")},
                                   this);
    CampoGrupo->setObjectName(QStringLiteral("CampoGrupo"));
    CampoGrupo->setDataField(QStringLiteral("GRUPO"));
    CampoGrupo->setFixedWidth(80);

    campos->addRow(QStringLiteral("Médicos"), CampoAgenda);
    campos->addRow(QStringLiteral("Familiares"), CampoFamiliares);
    campos->addRow(QStringLiteral("Quirúrgicos"), CampoQuirurgicos);
    campos->addRow(QStringLiteral("Alergias"), CampoAlergias);
    campos->addRow(QStringLiteral("Grupo y RH"), CampoGrupo);
    campos->addRow(QStringLiteral("Hábitos"), CampoHabitos);
    raiz->addLayout(campos);

    BotonSalir = anadirBotonSalir(this, raiz, [this] { BotonSalirClick(); });
    setFixedWidth(600);
}

// Can be called again to show another source. The row is taken anew each time, so the dialog does
// not go on writing to the row of the previous source. A control added to the dialog must be bound
// here and also handled in SoloLectura.
void TAntecedentesPaciente::Enlazar(db::DataSource* fuente)
{
    m_fuente = fuente;
    // What is typed goes to the row shown now, or to none.
    m_fila = filaDe(*this, fuente);
    CampoAgenda->setDataSource(fuente);
    for (ui::DBEdit* e : {CampoFamiliares, CampoQuirurgicos, CampoAlergias, CampoHabitos})
        e->setDataSource(fuente);
    CampoGrupo->setDataSource(fuente);
    ponerCabecera();
}

void TAntecedentesPaciente::SoloLectura(bool activar)
{
    CampoAgenda->setReadOnly(activar);
    for (ui::DBEdit* e : {CampoFamiliares, CampoQuirurgicos, CampoAlergias, CampoHabitos})
        e->setReadOnly(activar);
    CampoGrupo->setReadOnly(activar);
}

void TAntecedentesPaciente::ponerCabecera()
{
    const db::Dataset* datos = m_fuente ? m_fuente->DataSet() : nullptr;
    // Without an open dataset the heading is cleared, so no earlier patient's name stays above the
    // fields.
    if (!datos || !datos->Active()) {
        Panel->clear();
        return;
    }
    const db::Field* nombre = datos->FindField(QStringLiteral("NOMBRE"));
    const db::Field* apellidos = datos->FindField(QStringLiteral("APELLIDOS"));
    // A field the dataset lacks counts as empty text, but the space between the two parts stays:
    // "ANA" without a surname field gives "ANA ".
    Panel->setText((nombre ? nombre->AsString() : QString()) + QLatin1Char(' ') +
                   (apellidos ? apellidos->AsString() : QString()));
}

void TAntecedentesPaciente::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    // The heading is filled again on showing, as the source may have moved to another row since
    // Enlazar.
    ponerCabecera();
    centrarEnPantalla(this);
}

bool TAntecedentesPaciente::FormKeyDown(QKeyEvent* event)
{
    // Esc stores what was typed before closing.
    return cerrarConEscGuardando(this, event, m_fuente, m_fila.get());
}

void TAntecedentesPaciente::BotonSalirClick()
{
    // Nothing is posted here; storing before closing belongs to the Esc path in FormKeyDown.
    close();
}

} // namespace velmora
