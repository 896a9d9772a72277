/*
 * Dialog that searches consultations by words and lists the matches with date, patient and reason.
 * A search turns the checked option into an Argumento, lets coincidentes::buscar run it and loads
 * the model from the shared CConsulta query. Picking a row stores its patient code in m_elegido,
 * and FormClose makes that patient the current one after emptying the list and closing the
 * queries. While a search reloads the list, m_cargando keeps selection changes from counting as
 * picks.
 */
#include "clinical/ConBusquedaCoincidentes.h"

#include "core/ConMensajeInformacion.h"
#include "core/Consultas.h"
#include "core/Datos.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/ColumnFit.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTreeView>

namespace velmora {

TBusquedaCoincidentes::TBusquedaCoincidentes(QWidget* parent)
    : MarcoBusqueda(QStringLiteral("BusquedaCoincidentes"), QStringLiteral("TBusquedaCoincidentes"),
                    QStringLiteral(" Búsqueda de Consultas Similares"),
                    QStringLiteral(" Seleccione el argumento de Búsqueda y la palabra/s "), parent)
{
    // Claimed up front because elegir writes BUSCAR_PACIENTE in this table.
    claimTable(*Datos->Busquedas);
    auto* opciones = new QHBoxLayout;
    BDiagnosticos = new QRadioButton(QStringLiteral("&Diagnóstico"), GroupBox1);
    BDiagnosticos->setObjectName(QStringLiteral("BDiagnosticos"));
    BTratamientos = new QRadioButton(QStringLiteral("&Tratamiento"), GroupBox1);
    BTratamientos->setObjectName(QStringLiteral("BTratamientos"));
    BVideo = new QRadioButton(QStringLiteral("&Vídeo"), GroupBox1);
    BVideo->setObjectName(QStringLiteral("BVideo"));
    BImagen = new QRadioButton(QStringLiteral("&Imagen"), GroupBox1);
    BImagen->setObjectName(QStringLiteral("BImagen"));
    BDiagnosticos->setChecked(true);
    // The dermatology edition keeps no videos; the options after it close up.
    if (activo(EdicionCutora))
        BVideo->hide();
    for (QRadioButton* boton : {BDiagnosticos, BTratamientos, BVideo, BImagen}) {
        opciones->addWidget(boton);
        // Choosing what to search goes on to the words.
        connect(boton, &QRadioButton::clicked, Edit1, [this] { Edit1->setFocus(); });
    }
    opciones->addStretch();
    // GroupBox1 must already have a box layout from MarcoBusqueda for the row of options to join.
    qobject_cast<QBoxLayout*>(GroupBox1->layout())->addLayout(opciones);

    // The patient code is named twice: alone as the row key that elegir reads back, and again
    // among the columns.
    m_modelo = new ModeloResultados(
        QStringLiteral("CODIGO_PACIENTE"),
        {QStringLiteral("FECHA"), QStringLiteral("CODIGO_PACIENTE"), QStringLiteral("DIAGNOSTICO")}, this);
    Lista = new QTreeView(GroupBox2);
    Lista->setHeaderHidden(true);
    Lista->setModel(m_modelo);
    colocarLista(Lista);
    ui::fitColumnsToWidth(Lista, Lista->header(), {80, 70, 250});
    // setModel gives the view a new selection model, so this connection must come after it. An
    // empty selection is ignored, which keeps the last pick.
    connect(Lista->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList filas = Lista->selectionModel()->selectedRows();
        if (!m_cargando && !filas.isEmpty())
            ui::guard([&] { elegir(filas.first().row()); });
    });
    setMinimumWidth(520);
    Edit1->setFocus();
}

TBusquedaCoincidentes::~TBusquedaCoincidentes() = default;

coincidentes::Argumento TBusquedaCoincidentes::argumento() const
{
    if (BTratamientos->isChecked())
        return coincidentes::Argumento::Tratamiento;
    if (BVideo->isChecked())
        return coincidentes::Argumento::Video;
    if (BImagen->isChecked())
        return coincidentes::Argumento::Imagen;
    return coincidentes::Argumento::Diagnostico;
}

void TBusquedaCoincidentes::BotonBuscarClick()
{
    // Read once, so the message for an empty result matches the search that ran.
    const coincidentes::Argumento buscado = argumento();
    db::Query& consultas = *Consultas->CConsulta;
    bool hay = false;
    {
        m_cargando = true;
        // Lowers the flag even when the search throws; otherwise later clicks on the list would be
        // ignored.
        const auto fin = qScopeGuard([this] { m_cargando = false; });
        // Emptied before searching, so a search that fails or finds nothing leaves no old rows to
        // pick.
        m_modelo->vaciar();
        hay = coincidentes::buscar(consultas, buscado, Edit1->text());
        if (hay)
            m_modelo->recargar(consultas);
    }
    if (!hay) {
        // Each kind of search has its own message.
        switch (buscado) {
        case coincidentes::Argumento::Tratamiento:
            MensajeInformacion->PonerMensaje(101);
            break;
        case coincidentes::Argumento::Video:
            MensajeInformacion->PonerMensaje(103);
            break;
        case coincidentes::Argumento::Imagen:
            MensajeInformacion->PonerMensaje(104);
            break;
        case coincidentes::Argumento::Diagnostico:
            MensajeInformacion->PonerMensaje(102);
            break;
        }
        MensajeInformacion->ShowModal();
        Edit1->setFocus();
        return;
    }
    Lista->setFocus();
}

void TBusquedaCoincidentes::elegir(int fila)
{
    m_elegido = m_modelo->clave(fila).toString();
    // The search keys table keeps the patient as a number; a code that is none is not stored there.
    bool numero = false;
    // "12" is stored as 12, while "A12" fails the conversion and leaves BUSCAR_PACIENTE as it was.
    // Either way m_elegido keeps the text, which is what FormClose hands over.
    const int codigo = m_elegido.toInt(&numero);
    if (numero)
        ponerBusqueda(*Datos->BusquedasBUSCAR_PACIENTE, codigo);
}

void TBusquedaCoincidentes::FormClose()
{
    // The rows go before their query is closed. The queries belong to the shared Consultas module
    // and not to this dialog, so they are closed here explicitly.
    m_modelo->vaciar();
    for (db::Query* q : {Consultas->CDiagnosticosPacientes, Consultas->CTratamientosPacientes,
                         Consultas->CVideos, Consultas->CImagenes2, Consultas->CConsulta})
        q->Close();
    if (!m_elegido.isEmpty())
        ponerPacienteActual(*Datos, m_elegido);
}

} // namespace velmora
