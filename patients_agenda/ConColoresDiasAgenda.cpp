/*
 * Builds a dialog of twelve colour panels over one options row and stores the number of the
 * clicked colour in that row. ColorDiasConsulta decides which field is edited, COLOR_CITA when it
 * is 1 and COLOR_DESCANSO otherwise, and the panel of the other field's colour is blocked. A click
 * arrives in eventFilter, which hands the panel's number to GuardarColor, and that marks the panel
 * and posts the field. Colours count from 1 and the panel array from 0, so every access shifts by
 * one.
 */
#include "patients_agenda/ConColoresDiasAgenda.h"

#include "core/Datos.h"
#include "core/EdicionCatalogo.h"
#include "patients_agenda/ConConfigurarAgenda.h"
#include "patients_agenda/GeneracionHuecos.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace velmora {

namespace {

const char* const kPaneles[12] = {"Marron", "Verde", "Oliva",    "Purpura", "Teal", "Plata",
                                  "Rojo",   "Lima",  "Amarillo", "Rosa",    "Azul", "Agua"};

} // namespace

// The options row is held by reference, so a table passed in must outlive the dialog; with
// nullptr, Datos must already exist.
TColoresDiasAgenda::TColoresDiasAgenda(QWidget* parent, db::Table* opciones)
    : ui::FormBase(QStringLiteral("ColoresDiasAgenda"), parent,
                   Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint),
      m_opciones(opciones ? *opciones : *Datos->SistemaCalendario)
{
    setObjectName(QStringLiteral("TColoresDiasAgenda"));
    setWindowTitle(QStringLiteral(" Selección de color"));
    auto* rejilla = new QGridLayout;
    rejilla->setSpacing(6);
    for (int i = 0; i < 12; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QLatin1String(kPaneles[i]));
        panel->setFixedSize(40, 30);
        panel->setAlignment(Qt::AlignCenter);
        panel->setFrameShape(QFrame::Panel);
        panel->setLineWidth(2);
        // A label does not paint its window colour on its own; without this the palette set below
        // would not show.
        panel->setAutoFillBackground(true);
        QPalette paleta = panel->palette();
        paleta.setColor(QPalette::Window, ObtenerColor(i + 1));
        paleta.setColor(QPalette::WindowText, Qt::white);
        panel->setPalette(paleta);
        QFont letra = panel->font();
        letra.setBold(true);
        panel->setFont(letra);
        // A label has no click signal, so its mouse events are caught in eventFilter.
        panel->installEventFilter(this);
        Paneles[size_t(i)] = panel;
        rejilla->addWidget(panel, i / 4, i % 4);
    }
    BotonSalir =
        new ui::FunctionKeyButton(QStringLiteral("Salir"), Qt::Key_Escape, this, QStringLiteral("Esc"));
    BotonSalir->setObjectName(QStringLiteral("BotonSalir"));
    auto* capa = new QVBoxLayout(this);
    capa->addLayout(rejilla);
    capa->addWidget(BotonSalir, 0, Qt::AlignRight);
    connect(BotonSalir, &QPushButton::clicked, this, [this] { close(); });

    // Without a row both colours stay 0, which lies outside 1 to 12, so no panel is blocked or
    // marked.
    const bool filaValida = m_opciones.Active() && !m_opciones.IsEmpty();
    const int cita = filaValida ? int(m_opciones.FieldByName(QStringLiteral("COLOR_CITA"))->AsInteger()) : 0;
    const int descanso =
        filaValida ? int(m_opciones.FieldByName(QStringLiteral("COLOR_DESCANSO"))->AsInteger()) : 0;
    // The colour the other kind of day uses cannot be chosen.
    if (ColorDiasConsulta == 1) {
        BloquearColor(descanso);
        MarcarColor(cita);
    } else {
        BloquearColor(cita);
        MarcarColor(descanso);
    }
    setFixedSize(sizeHint());
}

void TColoresDiasAgenda::BloquearColor(int indice)
{
    if (indice < 1 || indice > 12)
        return;
    QLabel* panel = Paneles[size_t(indice - 1)];
    // The disabled state is what eventFilter tests; the X only shows it.
    panel->setEnabled(false);
    panel->setText(QStringLiteral("X"));
}

void TColoresDiasAgenda::MarcarColor(int indice)
{
    // All panels are raised first, so at most one is left sunken and an index out of range clears
    // the mark.
    for (QLabel* panel : Paneles)
        panel->setFrameShadow(QFrame::Raised);
    if (indice >= 1 && indice <= 12)
        Paneles[size_t(indice - 1)]->setFrameShadow(QFrame::Sunken);
}

bool TColoresDiasAgenda::marcado(int indice) const
{
    return indice >= 1 && indice <= 12 && Paneles[size_t(indice - 1)]->frameShadow() == QFrame::Sunken;
}

void TColoresDiasAgenda::GuardarColor(int indice)
{
    if (!m_opciones.Active() || m_opciones.IsEmpty())
        return;
    if (!editando(m_opciones))
        m_opciones.Edit();
    MarcarColor(indice);
    m_opciones
        .FieldByName(ColorDiasConsulta == 1 ? QStringLiteral("COLOR_CITA") : QStringLiteral("COLOR_DESCANSO"))
        ->setAsInteger(indice);
    m_opciones.Post();
}

bool TColoresDiasAgenda::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 12; ++i) {
            // Event filters run before the widget's own handling of its disabled state, so a
            // blocked panel has to be refused here.
            if (watched == Paneles[size_t(i)] && Paneles[size_t(i)]->isEnabled()) {
                ui::guard([this, i] { GuardarColor(i + 1); });
                return true;
            }
        }
    }
    return ui::FormBase::eventFilter(watched, event);
}

} // namespace velmora
