/*
 * Holds what the permit record windows share. A derived window makes its panels and passes them to
 * montar, which lays them out, opens the consultation's record and disables the panels if there is
 * none. Closing and opening the patient card both ask registroValido first, so each derived window
 * sets its own conditions there.
 */
#include "exams_imaging/VentanaPermiso.h"

#include "core/ConMain.h"
#include "core/Datos.h"
#include "platform/db/Table.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

// The label belongs to `ventana`, and the caller still has to add it to a layout. The text stays
// empty until a record is found.
QLabel* crearLineaTitulo(QWidget* ventana)
{
    auto* linea = new QLabel(ventana);
    linea->setObjectName(QStringLiteral("Panel2"));
    linea->setFrameShape(QFrame::Panel);
    linea->setFrameShadow(QFrame::Sunken);
    linea->setAlignment(Qt::AlignCenter);
    QFont negrita = linea->font();
    negrita.setBold(true);
    linea->setFont(negrita);
    return linea;
}

// The variant is read once, while the window is built, and kept in m_variante; montar uses that
// copy to open the record.
TVentanaPermiso::TVentanaPermiso(TipoPermiso tipo, const QString& formulario, QWidget* parent)
    : TVentanaFicha(formulario, tipo == TipoPermiso::Conductores ? &TDatos::Permisos : &TDatos::Permisos2,
                    parent),
      m_tipo(tipo), m_variante(varianteActual(tipo))
{
    claimTable(tablaPermiso(*Datos, tipo));
    claimTable(*Datos->Contadores);
}

TVentanaPermiso::~TVentanaPermiso() = default;

void TVentanaPermiso::montar(const std::vector<QWidget*>& paneles, QWidget* visible)
{
    auto* raiz = new QVBoxLayout(this);
    Panel2 = crearLineaTitulo(this);
    raiz->addWidget(Panel2);
    for (QWidget* panel : paneles) {
        raiz->addWidget(panel);
        // The other panels stay in the layout but hidden, so they take up no room.
        panel->setVisible(panel == visible);
    }
    raiz->addLayout(crearOrdenes({{&BotonSalir,
                                   QStringLiteral("BotonSalir"),
                                   QStringLiteral(" Volver al &Cuestionario"),
                                   QKeySequence(Qt::Key_Escape),
                                   {},
                                   // Closing checks the record before it stores it, as the
                                   // close box does: nothing is stored first.
                                   [this] { close(); }},
                                  {&VerPaciente,
                                   QStringLiteral("VerPaciente"),
                                   QStringLiteral("Datos del Paciente"),
                                   {},
                                   {},
                                   [this] { VerPacienteClick(); }}},
                                 false));

    const ConsultaPermiso consulta = consultaEnCurso(*Datos);
    abrirPermiso(*Datos, m_tipo, consulta, m_variante, Datos->PacientesNUMERO_MUTUA->Value());
    db::Table& permisos = tablaPermiso(*Datos, m_tipo);
    // With no record there is nothing to edit: the panels and VerPaciente are disabled, while
    // BotonSalir still works.
    const bool conRegistro = consulta.valida() && !permisos.IsEmpty();
    for (QWidget* panel : paneles)
        panel->setEnabled(conRegistro);
    VerPaciente->setEnabled(conRegistro);
    if (conRegistro)
        Panel2->setText(lineaTitulo(*Datos, permisos.FieldByName(QStringLiteral("FECHA_PERMISO"))->AsDate()));
}

bool TVentanaPermiso::FormCloseQuery()
{
    return registroValido();
}

void TVentanaPermiso::VerPacienteClick()
{
    // A refused record is neither stored nor left behind: the card does not open and the user
    // stays here to correct it.
    if (!registroValido())
        return;
    guardarPendiente();
    ejecutarVentana(QStringLiteral("TConsultaFichaPaciente"), this);
    // The card may have corrected the name the title line shows.
    Panel2->setText(lineaTitulo(
        *Datos, tablaPermiso(*Datos, m_tipo).FieldByName(QStringLiteral("FECHA_PERMISO"))->AsDate()));
}

} // namespace velmora
