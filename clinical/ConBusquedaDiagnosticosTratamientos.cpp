/*
 * Dialog that searches the catalogue for diagnoses or treatments and, on closing, moves the
 * Diagnosticos table to the pick. A search copies the query's rows into list items that carry
 * their keys as item data, and m_resultado records which option filled the list. Picking a row
 * turns that data into m_clave and m_diagnostico, which outlive the list and the queries, so
 * FormClose can release those first. A derived dialog can reuse the search and replace the closing
 * step.
 */
#include "clinical/ConBusquedaDiagnosticosTratamientos.h"

#include "clinical/ConTratamiento.h"
#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "patients_agenda/BusquedaPacientes.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>

namespace velmora {

TBusquedaDiagnosticosTratamientos::TBusquedaDiagnosticosTratamientos(QWidget* parent)
    : TBusquedaDiagnosticosTratamientos(QStringLiteral("BusquedaDiagnosticosTratamientos"),
                                        QStringLiteral("TBusquedaDiagnosticosTratamientos"), 117, parent)
{
}

TBusquedaDiagnosticosTratamientos::TBusquedaDiagnosticosTratamientos(const QString& formulario,
                                                                     const QString& objeto, int sinResultado,
                                                                     QWidget* parent)
    : MarcoBusqueda(formulario, objeto, QStringLiteral(" Búsqueda de Diagnósticos/Tratamientos"),
                    QStringLiteral(" Seleccione el argumento de Búsqueda y la palabra/s "), parent),
      m_sinResultado(sinResultado)
{
    // Claimed because each pick is written to this table through guardarBusqueda.
    claimTable(*Datos->Busquedas);
    auto* opciones = new QHBoxLayout;
    BDiagnosticos = new QRadioButton(QStringLiteral("Nombre &Diagnóstico"), GroupBox1);
    BDiagnosticos->setObjectName(QStringLiteral("BDiagnosticos"));
    BTratamientos = new QRadioButton(QStringLiteral("Nombre &Tratamiento"), GroupBox1);
    BTratamientos->setObjectName(QStringLiteral("BTratamientos"));
    BCIE = new QRadioButton(QStringLiteral("&C.I.E."), GroupBox1);
    BCIE->setObjectName(QStringLiteral("BCIE"));
    BDiagnosticos->setChecked(true);
    for (QRadioButton* boton : {BDiagnosticos, BTratamientos, BCIE}) {
        opciones->addWidget(boton);
        // Choosing what to search goes on to the words.
        connect(boton, &QRadioButton::clicked, Edit1, [this] { Edit1->setFocus(); });
    }
    opciones->addStretch();
    qobject_cast<QBoxLayout*>(GroupBox1->layout())->addLayout(opciones);

    Lista = new QListWidget(GroupBox2);
    colocarLista(Lista);
    connect(Lista, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> filas = Lista->selectedItems();
        // Refilling the list is not a pick, and a selection that becomes empty keeps the previous
        // one.
        if (!m_cargando && !filas.isEmpty())
            ui::guard([&] { elegir(Lista->row(filas.first())); });
    });
    // Qt tabs in creation order by default, which would leave these options behind the frame's own
    // search button; the chain puts them between the words and that button.
    setTabOrder(Edit1, BDiagnosticos);
    setTabOrder(BDiagnosticos, BTratamientos);
    setTabOrder(BTratamientos, BCIE);
    setTabOrder(BCIE, BotonBuscar);
}

TBusquedaDiagnosticosTratamientos::~TBusquedaDiagnosticosTratamientos() = default;

OpcionCatalogo TBusquedaDiagnosticosTratamientos::opcion() const
{
    if (BTratamientos->isChecked())
        return OpcionCatalogo::Tratamiento;
    if (BCIE->isChecked())
        return OpcionCatalogo::CIE;
    return OpcionCatalogo::Diagnostico;
}

void TBusquedaDiagnosticosTratamientos::BotonBuscarClick()
{
    const OpcionCatalogo buscada = opcion();
    const qint64 filas = buscarEnCatalogo(*Consultas, buscada, Edit1->text());
    {
        m_cargando = true;
        const auto fin = qScopeGuard([this] { m_cargando = false; });
        Lista->clear();
        // Kept with the rows because the user may check another option without searching again,
        // and elegir must read the keys by the option that filled the list.
        m_resultado = buscada;
        const bool tratamientos = buscada == OpcionCatalogo::Tratamiento;
        // A C.I.E. search also lists diagnoses, so it shares the query and key field of the search
        // by diagnosis name.
        db::Query& consulta = tratamientos ? *Consultas->CTratamientos : *Consultas->CDiagnosticos;
        db::Field* nombre =
            tratamientos ? Consultas->CTratamientosNOMBRE_TRATAMIENTO : Consultas->CDiagnosticosDIAGNOSTICO;
        db::Field* clave =
            tratamientos ? Consultas->CTratamientosTRATAMIENTO : Consultas->CDiagnosticosNUMERO_DIAGNOSTICO;
        // Only a treatment needs a second key, that of its diagnosis; a diagnosis row leaves the
        // extra role unset.
        db::Field* diagnostico = tratamientos ? Consultas->CTratamientosNUMERO_DIAGNOSTICO : nullptr;
        for (consulta.First(); !consulta.Eof(); consulta.Next()) {
            auto* fila = new QListWidgetItem(nombre->AsString(), Lista);
            fila->setData(Qt::UserRole, clave->AsString());
            if (diagnostico)
                fila->setData(Qt::UserRole + 1, diagnostico->AsString());
        }
    }
    // Checked after the refill, so the list is already empty behind the message. Any
    // m_sinResultado other than 101 shows 117.
    if (filas == 0) {
        // The same message for every option.
        if (m_sinResultado == 101)
            MensajeInformacion->PonerMensaje(101);
        else
            MensajeInformacion->PonerMensaje(117);
        MensajeInformacion->ShowModal();
        Edit1->setFocus();
        return;
    }
    Lista->setFocus();
}

void TBusquedaDiagnosticosTratamientos::elegir(int fila)
{
    const QListWidgetItem* item = Lista->item(fila);
    if (!item || !m_resultado)
        return;
    m_clave = item->data(Qt::UserRole).toString();
    const bool tratamiento = *m_resultado == OpcionCatalogo::Tratamiento;
    // Picking treatment "7" of diagnosis "3" gives m_clave "7" and m_diagnostico "3", and saves
    // "7" as BUSCAR_TRATAMIENTO; picking diagnosis "3" gives "3" in both and saves it as
    // BUSCAR_DIAGNOSTICO.
    m_diagnostico = tratamiento ? item->data(Qt::UserRole + 1).toString() : m_clave;
    guardarBusqueda(*Datos,
                    tratamiento ? QStringLiteral("BUSCAR_TRATAMIENTO") : QStringLiteral("BUSCAR_DIAGNOSTICO"),
                    m_clave);
}

void TBusquedaDiagnosticosTratamientos::cerrarConsultas()
{
    // Clearing the rows leaves the pick intact, so callers can still use m_clave afterwards.
    Lista->clear();
    Consultas->CDiagnosticos->Close();
    Consultas->CTratamientos->Close();
}

void TBusquedaDiagnosticosTratamientos::FormClose()
{
    cerrarConsultas();
    // elegir stores a key only once a search has run, so past this point m_resultado has a value.
    if (m_clave.isEmpty())
        return;
    db::Table& diagnosticos = *Datos->Diagnosticos;
    // The catalogue follows the move once, on the diagnosis found, with the treatment picked
    // kept selected.
    ConservarTratamientoBuscado = *m_resultado == OpcionCatalogo::Tratamiento ? 1 : 0;
    diagnosticos.DisableControls();
    // Runs at the end of the scope, also on an exception. By then a failed look-up has already
    // reset ConservarTratamientoBuscado, so the controls wake up to its final value.
    const auto avisar = qScopeGuard([&diagnosticos] { diagnosticos.EnableControls(); });
    // FindKey searches the current index, and the diagnosis number is the key of the primary one.
    if (!diagnosticos.IndexName().isEmpty())
        diagnosticos.setIndexName(QString());
    // A key no longer in the catalogue leaves it where it was.
    if (!diagnosticos.FindKey({m_diagnostico}))
        ConservarTratamientoBuscado = 0;
}

} // namespace velmora
