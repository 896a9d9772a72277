/*
 * Asks for a range of days and prints the cash-book entries that fall in it to the screen preview.
 * Accepting reads the two dates, claims the Cajas and Empresas tables, narrows Cajas with a date
 * filter and hands over to imprimir, which builds the report from the filtered table. Both tables
 * are the shared ones of Datos, so the filter and the selected entry are put back before the
 * dialog closes. Dates that cannot be read end the attempt before either table is claimed, with
 * the dialog still open.
 */
#include "billing/ConListadoDeCaja.h"

#include "billing/Caja.h"
#include "core/ConMensajeInformacion.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "platform/db/CursorState.h"
#include "platform/report/Report.h"
#include "platform/ui/DateEdit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <functional>

namespace velmora {

TListadoDeCaja::TListadoDeCaja(QWidget* parent) : ui::FormBase(QStringLiteral("ListadoDeCaja"), parent)
{
    setObjectName(QStringLiteral("TListadoDeCaja"));
    setWindowTitle(QStringLiteral("Listado del Diario de Caja"));
    setModal(true);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(12, 12, 12, 10);
    raiz->setSpacing(10);

    GrupoFechas = new QGroupBox(QStringLiteral(" Fechas"), this);
    GrupoFechas->setObjectName(QStringLiteral("GrupoFechas"));
    auto* fechas = new QHBoxLayout(GrupoFechas);
    // Both boxes start on today, so a range accepted untouched covers a single day.
    const auto fecha = [&](const QString& nombre, const QString& texto) {
        auto* caja = new ui::DateEdit(GrupoFechas);
        caja->setObjectName(nombre);
        caja->setFixedWidth(120);
        caja->setDate(QDate::currentDate());
        auto* etiqueta = new QLabel(texto, GrupoFechas);
        etiqueta->setBuddy(caja);
        fechas->addWidget(etiqueta);
        fechas->addWidget(caja);
        return caja;
    };
    Calendario1 = fecha(QStringLiteral("Calendario1"), QStringLiteral("De"));
    fechas->addSpacing(20);
    Calendario2 = fecha(QStringLiteral("Calendario2"), QStringLiteral("A"));
    fechas->addStretch();
    raiz->addWidget(GrupoFechas);

    auto* botones = new QHBoxLayout;
    botones->addStretch();
    BotonAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BotonAceptar->setObjectName(QStringLiteral("BotonAceptar"));
    BotonCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BotonCancelar->setObjectName(QStringLiteral("BotonCancelar"));
    for (QPushButton* boton : {BotonAceptar, BotonCancelar}) {
        boton->setMinimumWidth(95);
        botones->addWidget(boton);
    }
    raiz->addLayout(botones);

    connect(BotonAceptar, &QPushButton::clicked, this, ui::guarded([this] { BotonAceptarClick(); }));
    connect(BotonCancelar, &QPushButton::clicked, this, ui::guarded([this] { BotonCancelarClick(); }));
    Calendario1->setFocus();
}

bool TListadoDeCaja::FormKeyDown(QKeyEvent* event)
{
    // Only a bare Esc cancels; with a modifier the key is left unhandled here. Clicking the button
    // sends it through the same guarded slot as the mouse.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        BotonCancelar->click();
        return true;
    }
    return false;
}

void TListadoDeCaja::BotonCancelarClick()
{
    reject();
}

void TListadoDeCaja::BotonAceptarClick()
{
    // The filter text carries only dates read back from what was typed, never the typing.
    const auto dias = caja::leerRangoFechas(this, Calendario1, Calendario2);
    if (!dias)
        return;

    db::Table& cajas = *Datos->Cajas;
    db::Table& empresas = *Datos->Empresas;
    {
        // Set up before the claims, so a throw in the second claim or in the printing still
        // releases the tables. The inner guard keeps an error of the release from leaving a
        // destructor, which would end the program. Declared before estado, it runs after it: the
        // cursor is restored while the tables are still claimed.
        const auto soltar = qScopeGuard([&] {
            ui::guard([&] {
                releaseTable(cajas);
                releaseTable(empresas);
            });
        });
        claimTable(cajas);
        claimTable(empresas);
        // The cash book's filter and the entry selected in it are back afterwards.
        const db::CursorState estado(cajas, db::CursorState::KeepRow);
        cajas.setFilter(caja::filtroFechas(dias->first, dias->second));
        cajas.setFiltered(true);
        imprimir();
    }
    // Reached also when there was nothing to print, so the dialog closes after that message too;
    // an exception above skips it.
    accept();
}

void TListadoDeCaja::imprimir()
{
    db::Table& cajas = *Datos->Cajas;
    // The filter is already on, so empty means no entry in the range, even when the cash book
    // holds others.
    if (cajas.IsEmpty()) {
        MensajeInformacion->PonerMensaje(110);
        MensajeInformacion->ShowModal();
        return;
    }
    report::Report informe;
    caja::prepararInforme(informe, cajas, *Datos->Empresas, activo(TresDecimales));
    informe.setDeviceType(QStringLiteral("Screen"));
    // The report walks the entries; the cash book's grid follows them only once, afterwards.
    cajas.DisableControls();
    // Runs on a throw from the printing as well, so the grid is not left disconnected from the
    // table.
    const auto avisar = qScopeGuard([&] { ui::guard([&] { cajas.EnableControls(); }); });
    informe.print(this);
}

} // namespace velmora
