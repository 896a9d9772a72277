/*
 * Builds a questionnaire window from a Descripcion. The constructor lays out the title line, the
 * boxes of fields and the commands, then looks for the row of the consultation in progress and
 * enables the fields and permit buttons only if there is one. The questionnaire's value decides
 * the table, the data source its fields are bound to and the kind of permit it leads to. The
 * permit buttons all end in abrirPermiso, which stores pending edits, sets the global flags for
 * the chosen variant and runs the permit window by name.
 */
#include "exams_imaging/VentanaCuestionario.h"

#include "core/ConMain.h"
#include "core/Datos.h"
#include "exams_imaging/VentanaPermiso.h"
#include "platform/db/Table.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The table of each questionnaire and the data source its fields are bound to.
struct TablaCuestionario
{
    // Pointers to members of TDatos, not to tables: they only say which member is meant and need a
    // TDatos object, as in `Datos->*fuente`, to reach the real one.
    db::Table* TDatos::*tabla;
    db::DataSource* TDatos::*fuente;
};

// The constructor hands the table of this pair to the base class and crearGrupos binds the fields
// to the source, so both must belong to the same TestN. The table tablaCuestionario returns has to
// be that one too, since it is the one whose row is shown.
TablaCuestionario tablaDe(Cuestionario cuestionario)
{
    switch (cuestionario) {
    case Cuestionario::MedicinaInternaC:
        return {&TDatos::Test1, &TDatos::Test1Source};
    case Cuestionario::OftalmologicoC:
        return {&TDatos::Test2, &TDatos::Test2Source};
    case Cuestionario::PsicologicoC:
        return {&TDatos::Test3, &TDatos::Test3Source};
    case Cuestionario::MedicinaInternaA:
        return {&TDatos::Test4, &TDatos::Test4Source};
    case Cuestionario::OftalmologicoA:
        return {&TDatos::Test5, &TDatos::Test5Source};
    case Cuestionario::PsicologicoA:
        // Leaves the switch for the return below it, which gives the function a result on every
        // path.
        break;
    }
    return {&TDatos::Test6, &TDatos::Test6Source};
}

// Decides the captions of the permit buttons, whether BotonSeguridad exists and which permit
// window opens. A questionnaire not listed here is treated as one for driving.
bool esDeArmas(Cuestionario cuestionario)
{
    return cuestionario == Cuestionario::MedicinaInternaA || cuestionario == Cuestionario::OftalmologicoA ||
           cuestionario == Cuestionario::PsicologicoA;
}

constexpr int kAnchoPuntuacion = 52; // a score: a few digits

} // namespace

std::vector<cuestionario::Grupo> cuestionario::gruposOftalmologia()
{
    // The boxes form a grid two columns wide: the two headed boxes share row 0, and the two plain
    // ones end in 1, 2 (one row, two columns), so each runs under both. A third text in a field
    // makes it a check box with that caption.
    return {
        {"AGUDEZA VISUAL", 0, 0, {{"AGUDEZA_VISUAL_OD", "O.D."}, {"AGUDEZA_VISUAL_OI", "O.I."}}},
        {"ESTENOPEICO", 0, 1, {{"ESTENOPEICO_OD", "O.D."}, {"ESTENOPEICO_OI", "O.I."}}},
        {"",
         1,
         0,
         {{"SENTIDO_LUMINOSO", "Test de Deslumbramiento", "Normal/Anormal"},
          {"EXTRINSECA", "M.O.E.: Motilidad Ocular Extrínseca", "Conservada/No Conservada"},
          {"INTRINSECA", "M.O.I.: Motilidad Ocular Intrínseca", "Conservada/No Conservada"},
          {"ESTEREOPSIS", "Test de Estereopsis", "Positivo/Negativo"}},
         1,
         2},
        {"", 2, 0, {{"OBSERVACIONES", "Observaciones"}, {"CALIFICACION", "Calificación"}}, 1, 2},
    };
}

// The base class is built before m_cuestionario, so the table is looked up from the argument; the
// member has no value yet at that point.
TVentanaCuestionario::TVentanaCuestionario(const cuestionario::Descripcion& descripcion, QWidget* parent)
    : TVentanaFicha(QString::fromLatin1(descripcion.formulario), tablaDe(descripcion.cuestionario).tabla,
                    parent),
      m_cuestionario(descripcion.cuestionario)
{
    setObjectName(QString::fromLatin1(descripcion.clase));
    setWindowTitle(QString::fromUtf8(descripcion.titulo));
    db::Table& tabla = tablaCuestionario(*Datos, m_cuestionario);
    claimTable(tabla);

    auto* raiz = new QVBoxLayout(this);
    raiz->setSpacing(4);
    Panel2 = crearLineaTitulo(this);
    raiz->addWidget(Panel2);

    // One parent for all the boxes of fields, so that a single setEnabled below switches them
    // together. It must exist before crearGrupos, which installs the grid of boxes on it.
    CajaPacientes = new QWidget(this);
    CajaPacientes->setObjectName(QStringLiteral("CajaPacientes"));
    raiz->addWidget(CajaPacientes);
    crearGrupos(descripcion);

    std::vector<Orden> ordenes;
    const bool armas = esDeArmas(m_cuestionario);
    ordenes.push_back({&BotonPermiso,
                       QStringLiteral("BotonPermiso"),
                       armas ? QStringLiteral("&Permiso Armas") : QStringLiteral("&Permiso Conducir"),
                       {},
                       {},
                       [this] { BotonPermisoClick(); }});
    ordenes.push_back({&BotonPermisoInt,
                       QStringLiteral("BotonPermisoInt"),
                       armas ? QStringLiteral("Permiso Armas &Int") : QStringLiteral("Permiso Conducir &Int"),
                       {},
                       {},
                       [this] { BotonPermisoIntClick(); }});
    // For a driving questionnaire this order is left out and BotonSeguridad keeps its initial
    // null, which is why it is tested before being enabled further down.
    if (armas)
        ordenes.push_back({&BotonSeguridad,
                           QStringLiteral("BotonSeguridad"),
                           QStringLiteral("Seguridad Privada"),
                           {},
                           {},
                           [this] { BotonSeguridadClick(); }});
    ordenes.push_back({&BotonSalir,
                       QStringLiteral("BotonSalir"),
                       QStringLiteral("&Salir"),
                       QKeySequence(Qt::Key_Escape),
                       {},
                       [this] { BotonSalirClick(); }});
    // crearOrdenes receives the addresses of the button members and fills them, so the setEnabled
    // calls below have to come after it.
    raiz->addLayout(crearOrdenes(ordenes, false));

    // The consultation's row: the first opening makes it, later ones show it as it is.
    const ConsultaPermiso consulta = consultaEnCurso(*Datos);
    situarCuestionario(*Datos, m_cuestionario, consulta, Datos->AuxAgendaConsultaUSUARIO->AsString());
    // Without a consultation, or with no row in the table, the window still opens, but its fields
    // and permit buttons are disabled and the title line stays blank. BotonSalir is not touched,
    // so the user can leave.
    const bool conFila = consulta.valida() && !tabla.IsEmpty();
    CajaPacientes->setEnabled(conFila);
    BotonPermiso->setEnabled(conFila);
    BotonPermisoInt->setEnabled(conFila);
    if (BotonSeguridad)
        BotonSeguridad->setEnabled(conFila);
    if (conFila)
        Panel2->setText(lineaTitulo(*Datos, tabla.FieldByName(QStringLiteral("FECHA"))->AsDate()));
}

TVentanaCuestionario::~TVentanaCuestionario() = default;

// For each group it makes the box, describes the fields to crearCampos, which creates the
// controls, and then adds what depends on the group: the names of the check box tests, the widths,
// the note and the column heads.
void TVentanaCuestionario::crearGrupos(const cuestionario::Descripcion& descripcion)
{
    auto* cajas = new QGridLayout(CajaPacientes);
    cajas->setContentsMargins(0, 0, 0, 0);
    cajas->setSpacing(4);
    db::DataSource* fuente = Datos->*tablaDe(m_cuestionario).fuente;
    for (const cuestionario::Grupo& grupo : descripcion.grupos) {
        auto* caja = new QGroupBox(QString::fromUtf8(grupo.titulo), CajaPacientes);
        cajas->addWidget(caja, grupo.fila, grupo.columna, grupo.filas, grupo.columnas);
        // Each field has a slot in both vectors, and only the one for its kind is filled. They get
        // their full size here because crearCampos is given the addresses of the slots: growing a
        // vector afterwards could move them.
        std::vector<ui::DBEdit*> textos(grupo.campos.size(), nullptr);
        std::vector<ui::DBCheckBox*> casillas(grupo.campos.size(), nullptr);
        std::vector<Campo> campos;
        // The first grid row free for fields. With a note and scores it is 2: the note takes row 0
        // and the column heads row 1. With scores alone it is 1 and the heads take row 0, so they
        // always sit at `primera - 1`.
        const int primera = (grupo.nota ? 1 : 0) + (grupo.puntuaciones ? 1 : 0);
        for (size_t i = 0; i < grupo.campos.size(); ++i) {
            const cuestionario::Campo& c = grupo.campos[i];
            const QString dato = QString::fromLatin1(c.dato);
            const int fila = primera + int(i);
            // A check box goes to column 1, which leaves column 0 free for the test's name added
            // further down. A text field starts at column 0 and its label is made by crearCampos.
            if (c.casilla)
                campos.push_back({.control = &casillas[i],
                                  .nombre = QStringLiteral("Campo") + dato,
                                  .rotulo = {QString::fromUtf8(c.casilla)},
                                  .dato = dato,
                                  .celda = {fila, 1}});
            else
                campos.push_back({.control = &textos[i],
                                  .nombre = QStringLiteral("Campo") + dato,
                                  .rotulo = {QString::fromUtf8(c.rotulo)},
                                  .dato = dato,
                                  .celda = {fila, 0}});
        }
        QGridLayout* rejilla = crearCampos(caja, fuente, Disposicion::RotuloDelante, campos);
        rejilla->setVerticalSpacing(2);
        // The fields stay at the top of a box taller than they need.
        rejilla->setRowStretch(primera + int(grupo.campos.size()), 1);
        rejilla->setContentsMargins(6, 2, 6, 4);
        // The check box case has to be tested first, because textos[i] is null for those fields. A
        // group of scores uses the fixed width and ignores anchoMaximo.
        for (size_t i = 0; i < grupo.campos.size(); ++i) {
            const cuestionario::Campo& c = grupo.campos[i];
            // A check box carries its own caption: the test's name goes before it.
            if (c.casilla)
                rejilla->addWidget(new QLabel(QString::fromUtf8(c.rotulo), caja), primera + int(i), 0);
            else if (grupo.puntuaciones)
                textos[i]->setFixedWidth(kAnchoPuntuacion);
            else if (grupo.anchoMaximo > 0)
                textos[i]->setMaximumWidth(grupo.anchoMaximo);
        }
        if (grupo.nota)
            rejilla->addWidget(new QLabel(QString::fromUtf8(grupo.nota), caja), 0, 0, 1, 2);
        if (grupo.puntuaciones)
            rejilla->addWidget(new QLabel(QStringLiteral("PD      PC"), caja), primera - 1, 1);
    }
}

TipoPermiso TVentanaCuestionario::tipoPermiso() const
{
    return esDeArmas(m_cuestionario) ? TipoPermiso::Armas : TipoPermiso::Conductores;
}

void TVentanaCuestionario::abrirPermiso(VariantePermiso variante)
{
    // Edits are stored before the permit window runs on top of this one, so it does not start with
    // typed values still pending here.
    guardarPendiente();
    if (tipoPermiso() == TipoPermiso::Conductores) {
        // The window is opened by name and receives only a parent, so the variant travels in a
        // global that must be set before ejecutarVentana. Driving permits have one flag: 1 is
        // normal, 0 is interrupted.
        PermisoConductoresNormal = variante == VariantePermiso::Normal ? 1 : 0;
        ejecutarVentana(QStringLiteral("TPermisoConductores"), this);
        return;
    }
    // Two flags encode three variants: normal is 0 and 0, interrupted 1 and 0, security 0 and 1.
    // Both are written each time, so an earlier choice does not linger.
    PermisoArmasInterrumpido = variante == VariantePermiso::Interrumpido ? 1 : 0;
    PermisoArmasSeguridad = variante == VariantePermiso::Seguridad ? 1 : 0;
    ejecutarVentana(QStringLiteral("TPermisoArmas"), this);
}

void TVentanaCuestionario::BotonPermisoClick()
{
    abrirPermiso(VariantePermiso::Normal);
}

void TVentanaCuestionario::BotonPermisoIntClick()
{
    abrirPermiso(VariantePermiso::Interrumpido);
}

void TVentanaCuestionario::BotonSeguridadClick()
{
    abrirPermiso(VariantePermiso::Seguridad);
}

} // namespace velmora
