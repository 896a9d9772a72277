/*
 * Lists the names of Doctores and writes the chosen one to AuxAgendaDoctor at once, through
 * elegir. Because each change of row is stored as it happens, "Aceptar" has nothing left to save
 * and closing with Esc undoes nothing. On opening, the tables are claimed first, then the widgets
 * are built, the list is loaded and the initial name is chosen, each step relying on the one
 * before.
 */
#include "patients_agenda/ConSeleccionarDoctor.h"

#include "core/Datos.h"
#include "patients_agenda/AyudasVentana.h"
#include "platform/db/Table.h"
#include "platform/ui/ApplicationErrors.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TSeleccionarDoctor::TSeleccionarDoctor(QWidget* parent)
    : ui::FormBase(QStringLiteral("SeleccionarDoctor"), parent)
{
    setObjectName(QStringLiteral("TSeleccionarDoctor"));
    setWindowTitle(QStringLiteral(" Seleccionar Doctor"));
    setModal(true);
    // The agenda windows hold these tables; opened here when the dialog runs on its own.
    for (db::Table* tabla : {Datos->Doctores, Datos->AuxAgendaDoctor})
        if (!tabla->Active())
            claimTable(*tabla);
    construir();
    ui::guard([this] {
        cargarLista();
        abrir();
    });
}

TSeleccionarDoctor::~TSeleccionarDoctor() = default;

void TSeleccionarDoctor::construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(14, 12, 14, 12);
    raiz->setSpacing(10);
    ListaSeleccion = new QListWidget(this);
    ListaSeleccion->setObjectName(QStringLiteral("ListaSeleccion"));
    ListaSeleccion->setFixedHeight(100);
    ListaSeleccion->setSelectionMode(QAbstractItemView::SingleSelection);
    raiz->addWidget(ListaSeleccion);
    auto* botones = new QHBoxLayout;
    BotonAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    BotonAceptar->setAutoDefault(false);
    botones->addStretch();
    botones->addWidget(BotonAceptar);
    botones->addStretch();
    raiz->addLayout(botones);
    // This signal also fires when code changes the current row, so the methods that do so block it
    // first.
    connect(ListaSeleccion, &QListWidget::currentRowChanged, this,
            [this](int) { ui::guard([this] { ListaSeleccionChange(); }); });
    connect(BotonAceptar, &QPushButton::clicked, this, ui::guarded([this] { BotonAceptarClick(); }));
    setFixedWidth(260);
}

void TSeleccionarDoctor::cargarLista()
{
    db::Table& doctores = *Datos->Doctores;
    // Reading the names moves the shared cursor of Doctores, so the caller's row is marked and
    // restored; an empty table has no row to return to.
    const db::Bookmark marca = doctores.GetBookmark();
    QStringList nombres;
    for (doctores.First(); !doctores.Eof(); doctores.Next())
        nombres << Datos->DoctoresDOCTOR->AsString();
    if (!doctores.IsEmpty())
        doctores.GotoBookmark(marca);
    // Without the block, refilling the list could change the current row and store a doctor nobody
    // chose.
    const QSignalBlocker bloqueo(ListaSeleccion);
    ListaSeleccion->clear();
    ListaSeleccion->addItems(nombres);
}

void TSeleccionarDoctor::abrir()
{
    db::Table& aux = *Datos->AuxAgendaDoctor;
    if (aux.IsEmpty())
        return;
    // The list starts on the logged-in user (the row's USUARIO), exactly as written.
    const QString usuario = Datos->AuxAgendaDoctorUSUARIO->AsString();
    // The match is case-sensitive: a user "ANA" does not find "Ana". Without a match no row is
    // chosen and AuxAgendaDoctor.DOCTOR keeps its value.
    const QList<QListWidgetItem*> hallados = ListaSeleccion->findItems(usuario, Qt::MatchExactly);
    if (hallados.isEmpty())
        return;
    {
        // Blocked so that the name is stored once, by the explicit call to elegir below, and not a
        // second time through the signal.
        const QSignalBlocker bloqueo(ListaSeleccion);
        ListaSeleccion->setCurrentItem(hallados.first());
    }
    elegir(usuario);
}

void TSeleccionarDoctor::elegir(const QString& doctor)
{
    // Doctores is moved even when AuxAgendaDoctor has no row to write to.
    Datos->Doctores->Locate(QStringLiteral("DOCTOR"), {doctor});
    db::Table& aux = *Datos->AuxAgendaDoctor;
    if (aux.IsEmpty())
        return;
    aux.Edit();
    Datos->AuxAgendaDoctorDOCTOR->setAsString(doctor);
    aux.Post();
}

void TSeleccionarDoctor::ListaSeleccionChange()
{
    // There is no current item when the list has no row chosen; then nothing is written.
    if (QListWidgetItem* item = ListaSeleccion->currentItem())
        elegir(item->text());
}

void TSeleccionarDoctor::BotonAceptarClick()
{
    accept();
}

void TSeleccionarDoctor::showEvent(QShowEvent* event)
{
    ui::FormBase::showEvent(event);
    centrarSobrePrincipal(this);
    ListaSeleccion->setFocus();
}

} // namespace velmora
