/*
 * Manages the hours of one day for one doctor, both fixed when the dialog is built. Cancelling
 * moves hours from ListaHorario to the free ones in ListaHorasLibres, inserting brings one back,
 * and extending is left to TVerAmpliarHorario, which reads the day and doctor from here. The lists
 * are not edited in place: after each of these actions CargarHorario and CargarHorasLibres read
 * them again from the data. Opened from the configuration window, the dialog also takes the
 * interval from it.
 */
#include "patients_agenda/ConVerHorarioConfiguracionAgenda.h"

#include "core/ConMain.h"
#include "core/ConMensajeInformacion.h"
#include "core/ConMensajeInformacion2.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "patients_agenda/ConConfiguracionAgenda.h"
#include "patients_agenda/ConVerAmpliarHorario.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/TColorCalendar.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Heights of the hour list in pixels: the lower one applies while the row of free hours shows
// beneath it, the higher one while that row is hidden.
constexpr int kAltoConLibres = 169;
constexpr int kAltoSinLibres = 200;

// Whether an appointment is booked at that hour of the day.
bool hayCita(int dia, int mes, int anio, const QString& hora, const QString& doctor)
{
    // Lookup gives a null value when no row matches, so HORA is requested only to have something
    // to test. The values must follow the order of the field names, month before day, although the
    // parameters arrive day first.
    return !Datos->AgendaConsulta
                ->Lookup(QStringLiteral("MES;DIA;ANIO;HORA;DOCTOR"), {mes, dia, anio, hora, doctor},
                         QStringLiteral("HORA"))
                .isNull();
}

} // namespace

TVerHorarioConfiguracionAgenda::TVerHorarioConfiguracionAgenda(QWidget* parent)
    : ui::FormBase(QStringLiteral("VerHorarioConfiguracionAgenda"), parent,
                   Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TVerHorarioConfiguracionAgenda"));
    // The configuration window's day and doctor; alone, today and the logged-in user.
    m_configuracion = qobject_cast<TConfiguracionAgenda*>(parent);
    const QDate fecha = m_configuracion ? m_configuracion->Calendario->CalendarDate() : QDate::currentDate();
    m_dia = fecha.day();
    m_mes = fecha.month();
    m_anio = fecha.year();
    m_doctor = m_configuracion ? m_configuracion->DoctorAgenda() : UsuarioActual;
    // Day and month carry no leading zeros: 5 March 2024 reads "5/3/2024". The same text serves
    // the title and message 5.
    m_fechaDia = QStringLiteral("%1/%2/%3").arg(m_dia).arg(m_mes).arg(m_anio);
    setWindowTitle(QStringLiteral(" Horario de consulta del día ") + m_fechaDia);

    ListaHorario = new QListWidget(this);
    ListaHorario->setObjectName(QStringLiteral("ListaHorario"));
    // Each click adds or removes an hour, so several can be cancelled together.
    ListaHorario->setSelectionMode(QAbstractItemView::MultiSelection);
    // The order is that of the text: "09:30" goes before "10:00", but "9:30" would go after it.
    ListaHorario->setSortingEnabled(true);
    // Three columns of hours, filled top to bottom.
    ListaHorario->setFlow(QListView::TopToBottom);
    ListaHorario->setWrapping(true);
    ListaHorario->setResizeMode(QListView::Adjust);
    ListaHorario->setGridSize(QSize(90, 20));
    ListaHorario->setStyleSheet(QStringLiteral("QListWidget { background: white; }"));
    // Three cells of 90 pixels and 24 to spare, 294 in all, which is too narrow for a fourth
    // column.
    ListaHorario->setFixedWidth(3 * 90 + 24);
    EtiquetaHorasLibres = new QLabel(QStringLiteral("Horas Libres"), this);
    EtiquetaHorasLibres->setObjectName(QStringLiteral("EtiquetaHorasLibres"));
    ListaHorasLibres = new QComboBox(this);
    ListaHorasLibres->setObjectName(QStringLiteral("ListaHorasLibres"));

    auto boton = [this](const char* nombre, const char* titulo, const QKeySequence& tecla,
                        const QString& rotulo = {}) {
        auto* b = new ui::FunctionKeyButton(QString::fromUtf8(titulo), tecla, this, rotulo);
        b->setObjectName(QLatin1String(nombre));
        return b;
    };
    BotonAnularHora = boton("BotonAnularHora", "Anular Hora", Qt::Key_Delete, QStringLiteral("Supr"));
    BotonInsertarHora = boton("BotonInsertarHora", "Insertar Hora", Qt::Key_Insert, QStringLiteral("Insert"));
    BotonAmpliarHorario = boton("BotonAmpliarHorario", "Ampliar Horario", Qt::Key_F5);
    BotonSalir = boton("BotonSalir", "Salir", Qt::Key_Escape, QStringLiteral("Esc"));

    auto* libres = new QHBoxLayout;
    libres->addWidget(EtiquetaHorasLibres);
    libres->addWidget(ListaHorasLibres, 1);
    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(ListaHorario);
    izquierda->addLayout(libres);
    izquierda->addStretch(1);
    auto* botones = new QVBoxLayout;
    for (QWidget* b : {BotonAnularHora, BotonInsertarHora, BotonAmpliarHorario, BotonSalir})
        botones->addWidget(b);
    botones->addStretch(1);
    auto* capa = new QHBoxLayout(this);
    capa->addLayout(izquierda);
    capa->addLayout(botones);

    connect(BotonAnularHora, &QPushButton::clicked, this, ui::guarded([this] { BotonAnularHoraClick(); }));
    connect(BotonInsertarHora, &QPushButton::clicked, this,
            ui::guarded([this] { BotonInsertarHoraClick(); }));
    connect(BotonAmpliarHorario, &QPushButton::clicked, this,
            ui::guarded([this] { BotonAmpliarHorarioClick(); }));
    connect(BotonSalir, &QPushButton::clicked, this, [this] { close(); });

    // Loaded before the size is fixed, because sizeHint depends on the list height and on whether
    // the free hours are visible. Later reloads change both inside a dialog that keeps its size.
    CargarHorario();
    CargarHorasLibres();
    setFixedSize(sizeHint());
}

void TVerHorarioConfiguracionAgenda::CargarHorario()
{
    ListaHorario->clear();
    for (const HoraDia& h : huecosDia(*Datos, m_doctor, m_dia, m_mes, m_anio))
        ListaHorario->addItem(h.hora);
    // The first hour is left selected after every reload, so "Anular Hora" pressed right away acts
    // on it. An empty list has no item 0 to select.
    if (ListaHorario->count() > 0) {
        ListaHorario->setCurrentRow(0);
        ListaHorario->item(0)->setSelected(true);
    }
}

void TVerHorarioConfiguracionAgenda::CargarHorasLibres()
{
    ListaHorasLibres->clear();
    const QList<HoraDia> anuladas = horasAnuladasDia(*Datos, m_doctor, m_dia, m_mes, m_anio);
    // The cancelled hours decide the whole lower part: without any, the label and the combo are
    // hidden, "Insertar Hora" is disabled and the hour list grows from 169 to 200.
    const bool hay = !anuladas.isEmpty();
    BotonInsertarHora->setEnabled(hay);
    EtiquetaHorasLibres->setVisible(hay);
    ListaHorasLibres->setVisible(hay);
    ListaHorario->setFixedHeight(hay ? kAltoConLibres : kAltoSinLibres);
    // A combo box makes the first entry added to it current by itself, which is why the index has
    // to be cleared after this loop and not before.
    for (const HoraDia& h : anuladas)
        ListaHorasLibres->addItem(h.hora);
    // No hour is chosen for the person: "Insertar Hora" waits for a choice (message 12).
    ListaHorasLibres->setCurrentIndex(-1);
}

void TVerHorarioConfiguracionAgenda::BotonAnularHoraClick()
{
    QStringList elegidas;
    for (int i = 0; i < ListaHorario->count(); ++i)
        if (ListaHorario->item(i)->isSelected())
            elegidas << ListaHorario->item(i)->text();
    if (elegidas.isEmpty()) {
        MensajeInformacion->PonerMensaje(6);
        MensajeInformacion->ShowModal();
        return;
    }
    // Every question is answered before anything is written; the hours then move in one unit.
    QStringList anular;
    // Only hours with an appointment raise a question, and a refusal skips that hour alone. With
    // 09:00, 09:30 and 10:00 selected and 09:30 booked and refused, `anular` ends up with 09:00
    // and 10:00.
    for (const QString& hora : elegidas) {
        if (hayCita(m_dia, m_mes, m_anio, hora, m_doctor)) {
            MensajeInformacion2->PonerMensaje(hora);
            MensajeInformacion2->ShowModal();
            // The answer is a shared variable, so it is read before the next question can replace
            // it; any value but 1 counts as a refusal.
            if (RespuestaMensaje != 1)
                continue;
        }
        anular << hora;
    }
    // When every hour was refused nothing is written, but the lists are still reloaded and the
    // selection returns to the first hour.
    if (!anular.isEmpty())
        anularHoras(*Datos, m_doctor, m_dia, m_mes, m_anio, anular);
    CargarHorario();
    CargarHorasLibres();
}

void TVerHorarioConfiguracionAgenda::BotonInsertarHoraClick()
{
    // With no entry chosen the combo's text is empty, which leads to message 12.
    const QString hora = ListaHorasLibres->currentText().trimmed();
    if (hora.isEmpty()) {
        MensajeInformacion->PonerMensaje(12);
        MensajeInformacion->ShowModal();
        return;
    }
    insertarHora(*Datos, m_doctor, m_dia, m_mes, m_anio, hora);
    // The reload takes the hour out of the free ones; when it was the last, the combo disappears
    // and the button is disabled.
    CargarHorario();
    CargarHorasLibres();
}

void TVerHorarioConfiguracionAgenda::BotonAmpliarHorarioClick()
{
    // The extension walks from the month's configured bounds: without them there is nothing to
    // walk from, as with a day given slots alone.
    const auto configurados = parametrosGuardados(*Datos, m_doctor, m_mes, m_anio);
    if (!configurados) {
        MensajeInformacion->PonerMensaje(5, m_fechaDia);
        MensajeInformacion->ShowModal();
        return;
    }
    // The interval is the one the configuration window holds now, which may differ from the stored
    // one; the bounds come from the stored parameters in both cases.
    const int intervalo = m_configuracion ? m_configuracion->parametros().intervalo : configurados->intervalo;
    // With a configuration window the decision is left to its refusarSinIntervalo; alone, an
    // interval of 0 or less stops here without a message.
    if (m_configuracion ? m_configuracion->refusarSinIntervalo(intervalo) : intervalo <= 0)
        return;
    // `this` must be the parent: the dialog casts it back to this class to learn the day and
    // doctor, and without it would write nothing.
    TVerAmpliarHorario ampliar(this, intervalo, *configurados);
    ui::DialogRunner::exec(ampliar);
    // Reloaded whichever way the dialog was closed, since its result is not looked at here.
    CargarHorario();
    CargarHorasLibres();
}

bool TVerHorarioConfiguracionAgenda::FormKeyDown(QKeyEvent* event)
{
    // Ctrl+Right leaves the list for "Salir" only while the list has the focus; elsewhere the key
    // is not taken.
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_Right &&
        ListaHorario->hasFocus()) {
        BotonSalir->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

} // namespace velmora
