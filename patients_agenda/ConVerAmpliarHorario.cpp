/*
 * Takes four hours from the person and hands them to ampliarHorario, along with the month's
 * configured bounds, to extend one day. The day and doctor are read from the parent dialog, both
 * to fill the fields and again on "Aceptar". The outcome stays in m_resultado for the caller to
 * read after the dialog closes. Under any other parent the dialog still opens, but "Aceptar"
 * writes nothing.
 */
#include "patients_agenda/ConVerAmpliarHorario.h"

#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "patients_agenda/CamposHora.h"
#include "patients_agenda/ConVerHorarioConfiguracionAgenda.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/MaskEdit.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TVerAmpliarHorario::TVerAmpliarHorario(QWidget* parent, int intervalo, const ParametrosMes& configurados)
    : ui::FormBase(QStringLiteral("VerAmpliarHorario"), parent,
                   Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint),
      m_intervalo(intervalo), m_configurados(configurados)
{
    setObjectName(QStringLiteral("TVerAmpliarHorario"));
    setWindowTitle(QStringLiteral("Ampliar Horario"));
    // Null when the parent is of another type or absent; the uses below test it first.
    m_horario = qobject_cast<TVerHorarioConfiguracionAgenda*>(parent);

    auto* grupo = new QGroupBox(QStringLiteral(" Horarios de Consulta "), this);
    auto* rejilla = new QGridLayout(grupo);
    // Builds one label and edit pair. `columna` counts pairs, not grid columns: pair 1 puts its
    // label in grid column 2 and its edit in column 3.
    auto campo = [&](const char* nombre, const char* rotulo, int fila, int columna) {
        auto* edit = new ui::MaskEdit(QStringLiteral("!90:00;1;_"), grupo);
        edit->setObjectName(QLatin1String(nombre));
        edit->setFixedWidth(64);
        auto* etiqueta = new QLabel(QString::fromUtf8(rotulo), grupo);
        etiqueta->setBuddy(edit);
        rejilla->addWidget(etiqueta, fila, columna * 2);
        rejilla->addWidget(edit, fila, columna * 2 + 1);
        connect(edit, &ui::MaskEdit::exited, this, [this, edit] { horaAbandonada(edit); });
        return edit;
    };
    CampoHinicio1 = campo("CampoHinicio1", "Hora inicio mañana", 0, 0);
    CampoHFinal1 = campo("CampoHFinal1", "Hora final mañana", 0, 1);
    CampoHInicio2 = campo("CampoHInicio2", "Hora inicio tarde", 1, 0);
    CampoHFinal2 = campo("CampoHFinal2", "Hora final tarde", 1, 1);
    BotonAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    BotonCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BotonCancelar->setObjectName(QStringLiteral("BotonCancelar"));
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(BotonAceptar);
    botones->addWidget(BotonCancelar);
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(grupo);
    capa->addLayout(botones);

    // The day's extended bounds, else the month's configured ones.
    const QList<HoraDia> huecos = m_horario ? huecosDia(*Datos, m_horario->doctor(), m_horario->dia(),
                                                        m_horario->mes(), m_horario->anio())
                                            : QList<HoraDia>();
    const ParametrosMes campos = camposAmpliacion(huecos, m_configurados);
    CampoHinicio1->setText(campos.hInicio1);
    CampoHFinal1->setText(campos.hFinal1);
    CampoHInicio2->setText(campos.hInicio2);
    CampoHFinal2->setText(campos.hFinal2);

    connect(BotonAceptar, &QPushButton::clicked, this, ui::guarded([this] { BotonAceptarClick(); }));
    connect(BotonCancelar, &QPushButton::clicked, this, [this] { reject(); });
    setFixedSize(sizeHint());
}

void TVerAmpliarHorario::BotonAceptarClick()
{
    // Starting from the configured copy keeps the other parameters of the month; only the four
    // bounds are replaced by what was typed.
    ParametrosMes campos = m_configurados;
    campos.hInicio1 = CampoHinicio1->Text();
    campos.hFinal1 = CampoHFinal1->Text();
    campos.hInicio2 = CampoHInicio2->Text();
    campos.hFinal2 = CampoHFinal2->Text();
    // An interval of 0, the constructor's default, gives no step between slots, so the dialog just
    // closes and m_resultado stays as it was.
    if (m_horario && m_intervalo > 0) {
        // Override cursors are stacked for the whole application, so this one must be taken off on
        // both ways out. An exception that skipped the restore would leave the wait cursor on
        // every window. It is thrown on to the guard around the click, and accept() is then not
        // reached, so the dialog stays open.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            m_resultado = ampliarHorario(*Datos, m_horario->doctor(), m_horario->dia(), m_horario->mes(),
                                         m_horario->anio(), m_intervalo, campos, m_configurados);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        // Restored before the message, which would otherwise be answered under the wait cursor.
        QApplication::restoreOverrideCursor();
        // Hours in the wrong order are reported with the text the extension returned; the dialog
        // still closes as accepted afterwards, and the caller can see the same flag in
        // resultado().
        if (m_resultado.ordenIncorrecto) {
            MensajeInformacion->PonerMensaje(3, m_resultado.textoOrden);
            MensajeInformacion->ShowModal();
        }
    }
    accept();
}

void TVerAmpliarHorario::horaAbandonada(ui::MaskEdit* campo)
{
    // Closing the dialog or leaving it for another window is not leaving the field for the next.
    if (isClosing() || !isVisible() || !isActiveWindow())
        return;
    // The four fields share one m_avisandoHora, so the flag belongs to the dialog and not to the
    // field being left.
    avisarHoraErronea(campo, m_avisandoHora);
}

bool TVerAmpliarHorario::FormKeyDown(QKeyEvent* event)
{
    // Ctrl with an arrow key moves between the hours as in the configuration window; from the
    // last one forward goes to "Aceptar".
    if (event->modifiers() != Qt::ControlModifier)
        return false;
    // The order inside the braces is the order in which the focus travels: morning start and end,
    // then afternoon start and end.
    return CamposHora{CampoHinicio1, CampoHFinal1, CampoHInicio2, CampoHFinal2}.moverFoco(event,
                                                                                          BotonAceptar);
}

} // namespace velmora
