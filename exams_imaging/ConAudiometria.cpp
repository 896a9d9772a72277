/*
 * Builds the audiometry form: four boxes of nine threshold edits bound to the Audiometrias source,
 * and ten small panels that show a test's value as a picture. A left click makes a panel emit
 * pulsado, which leads to pulsar; that writes the test's next value into the current row, posts it
 * and has MostrarEstado redraw the panels from the row. m_pruebas, filled by construir, ties each
 * panel to its field and kind of test, so construir has to run before MostrarEstado. With
 * ConsultaSoloLectura set, the constructor disables the controls and the click handlers return
 * early.
 */
#include "exams_imaging/ConAudiometria.h"

#include "core/Datos.h"
#include "core/Globales.h"
#include "core/PacienteActual.h"
#include "exams_imaging/Audiometria.h"
#include "platform/db/Table.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFormulario = QStringLiteral("Audiometria");

// The object name of the threshold edit of (fila, columna): pathway and ear, then frequency.
QString nombreUmbral(int fila, int columna)
{
    // Both lists are read with at(), so fila must be 0 to 3 and columna 0 to 8. The same text
    // names an edit and is how its neighbours refer to it, so the two uses must go on sharing this
    // function.
    return audiometria::kCurvas.at(fila) + audiometria::kFrecuencias.at(columna);
}

QString nombreVecino(int fila, int columna, audiometria::Flecha flecha)
{
    // vecino answers with a negative row when there is no cell in that direction; the empty name
    // then stands for "no neighbour" in the Campo.
    const auto [f, c] = audiometria::vecino(fila, columna, flecha);
    return f < 0 ? QString() : nombreUmbral(f, c);
}

// The position of a picture is the index MostrarEstado works out from the stored text: "+" is 0
// for MAS and "−" is 1 for MENOS; the Weber arrows and "=" follow MAYOR, MENOR, IGUAL. Reordering
// a list here without the lists in MostrarEstado and pulsar would show one value as another.
const QStringList kImagenesRinne{QStringLiteral("+"), QStringLiteral("−")};
const QStringList kImagenesWeber{QStringLiteral("▶"), QStringLiteral("◀"), QStringLiteral("=")};
const QStringList kImagenesEnmascaramiento{QStringLiteral("✓")};

} // namespace

// Creates one label per picture, all hidden, so a new panel answers -1 from imagen() until mostrar
// is called. The labels are children of the panel, which deletes them; m_imagenes just keeps them
// in index order.
PanelEstado::PanelEstado(const QStringList& imagenes, QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setFixedSize(34, 28);
    setCursor(Qt::PointingHandCursor);
    auto* capa = new QHBoxLayout(this);
    capa->setContentsMargins(1, 1, 1, 1);
    for (int i = 0; i < imagenes.size(); ++i) {
        auto* imagen = new QLabel(imagenes.at(i), this);
        imagen->setObjectName(QStringLiteral("Imagen%1").arg(i + 1));
        imagen->setAlignment(Qt::AlignCenter);
        QFont letra = imagen->font();
        letra.setBold(true);
        letra.setPointSize(letra.pointSize() + 3);
        imagen->setFont(letra);
        // A click on a picture is a click on its panel.
        imagen->setAttribute(Qt::WA_TransparentForMouseEvents);
        imagen->hide();
        capa->addWidget(imagen);
        m_imagenes.append(imagen);
    }
}

// An index that matches no label, such as -1, leaves them all hidden, so no range check is needed.
void PanelEstado::mostrar(int indice)
{
    for (int i = 0; i < m_imagenes.size(); ++i)
        m_imagenes.at(i)->setVisible(i == indice);
}

int PanelEstado::imagen() const
{
    // Asks isHidden rather than isVisible because a label counts as not visible while its window
    // has not been shown yet, whereas isHidden reflects what mostrar last set.
    for (int i = 0; i < m_imagenes.size(); ++i)
        if (!m_imagenes.at(i)->isHidden())
            return i;
    return -1;
}

void PanelEstado::mousePressEvent(QMouseEvent* event)
{
    // Other buttons do not move the test on; they just go through to the base class.
    if (event->button() == Qt::LeftButton)
        Q_EMIT pulsado();
    QFrame::mousePressEvent(event);
}

void PanelEstado::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT pulsado();
    QFrame::mouseDoubleClickEvent(event);
}

// The order matters here: the caption is set before it is passed to anotarAudiometria, and the
// panels are built before MostrarEstado fills them.
TAudiometria::TAudiometria(QWidget* parent) : TVentanaFicha(kFormulario, &TDatos::Audiometrias, parent)
{
    setObjectName(QStringLiteral("TAudiometria"));
    claimTable(*Datos->Pacientes);
    const QString paciente = PacienteActual(*Datos);
    // Asking Lookup for two fields gives a list, name first and surname second. If it yields no
    // list, toList is empty and value(0) and value(1) give blanks, so the caption still forms.
    const QVariantList nombre =
        Datos->Pacientes
            ->Lookup(QStringLiteral("CODIGO_PACIENTE"), {paciente}, QStringLiteral("NOMBRE;APELLIDOS"))
            .toList();
    setWindowTitle(QStringLiteral(" Audiometría del paciente ") + nombre.value(0).toString() +
                   QLatin1Char(' ') + nombre.value(1).toString() + QStringLiteral(". ") +
                   FechaConsultaActiva);
    construir();

    // The outside audiogram program reads which audiometry to draw, and whose.
    QString error;
    // A failure to note the audiometry is reported but does not stop the window from opening; the
    // thresholds and tests can still be worked on.
    if (!audiometria::anotarAudiometria(
            os::programFolder(), Datos->AudiometriasNUMERO_AUDIOMETRIA->AsString(), windowTitle(), &error))
        ui::DialogRunner::message(QMessageBox::Warning, this, windowTitle(), error);

    MostrarEstado();
    // Disabling a container disables its children as well, so PanelDatos covers the 36 edits and
    // the three groups cover their panels. The exit button is not in the list and stays usable.
    if (ConsultaSoloLectura) {
        for (QWidget* control : std::initializer_list<QWidget*>{BotonDatos, GrupoRinne, GrupoWeber,
                                                                GrupoEnmascaramiento, PanelDatos})
            control->setEnabled(false);
    }
}

TAudiometria::~TAudiometria() = default;

PanelEstado* TAudiometria::nuevoPanel(QGroupBox* grupo, const QString& nombre, const QStringList& imagenes)
{
    auto* panel = new PanelEstado(imagenes, grupo);
    panel->setObjectName(nombre);
    return panel;
}

// Lays out the threshold boxes, then the three test groups side by side, then the buttons.
// m_pruebas is filled after the panels exist because it copies their pointers.
void TAudiometria::construir()
{
    auto* raiz = new QVBoxLayout(this);

    PanelDatos = new QWidget(this);
    PanelDatos->setObjectName(QStringLiteral("PanelDatos"));
    auto* datos = new QVBoxLayout(PanelDatos);
    datos->setContentsMargins(0, 0, 0, 0);
    // The titles are indexed by the same fila as kCurvas and campoUmbral, so their order must
    // follow the order of the curves.
    const char* titulos[] = {" Aérea Oído Derecho ", " Aérea Oído Izquierdo ", " Osea Oído Derecho ",
                             " Osea Oído Izquierdo "};
    using audiometria::Flecha;
    for (int fila = 0; fila < 4; ++fila) {
        auto* grupo = new QGroupBox(QString::fromUtf8(titulos[fila]), PanelDatos);
        grupo->setObjectName(QStringLiteral("Grupo") + audiometria::kCurvas.at(fila));
        std::vector<Campo> campos;
        // The edits of a box lie together in m_umbrales at fila * 9 + columna: row 2, column 3 is
        // element 2 * 9 + 3 = 21, and the last one is 3 * 9 + 8 = 35. Each Campo carries the
        // address of its element, so the edit can be reached through the array afterwards.
        for (int columna = 0; columna < 9; ++columna)
            campos.push_back({.control = &m_umbrales[fila * 9 + columna],
                              .nombre = nombreUmbral(fila, columna),
                              .rotulo = {audiometria::kFrecuencias.at(columna)},
                              .dato = audiometria::campoUmbral(fila, columna),
                              .celda = {0, columna},
                              .vecinos = {.derecha = nombreVecino(fila, columna, Flecha::Derecha),
                                          .izquierda = nombreVecino(fila, columna, Flecha::Izquierda),
                                          .arriba = nombreVecino(fila, columna, Flecha::Arriba),
                                          .abajo = nombreVecino(fila, columna, Flecha::Abajo)}});
        crearCampos(grupo, Datos->AudiometriasSource, Disposicion::RotuloEncima, campos);
        // The widths are set in a second loop because the pointers can be used only once
        // crearCampos has made the edits.
        for (int columna = 0; columna < 9; ++columna)
            m_umbrales[fila * 9 + columna]->setFixedWidth(52);
        GruposUmbrales.append(grupo);
        datos->addWidget(grupo);
    }
    raiz->addWidget(PanelDatos);

    auto* pruebas = new QHBoxLayout;
    const auto rotulo = [](QGroupBox* grupo, const char* texto) {
        auto* etiqueta = new QLabel(QString::fromUtf8(texto), grupo);
        etiqueta->setAlignment(Qt::AlignCenter);
        return etiqueta;
    };

    GrupoRinne = new QGroupBox(QStringLiteral(" RINNE "), this);
    GrupoRinne->setObjectName(QStringLiteral("GrupoRinne"));
    auto* rinne = new QGridLayout(GrupoRinne);
    // The numbering runs against the layout: PanelRinne2 goes in the first column, under "O.D.",
    // and PanelRinne1 in the second, under "O.I.". The rows of m_pruebas agree with this.
    PanelRinne2 = nuevoPanel(GrupoRinne, QStringLiteral("PanelRinne2"), kImagenesRinne);
    PanelRinne1 = nuevoPanel(GrupoRinne, QStringLiteral("PanelRinne1"), kImagenesRinne);
    rinne->addWidget(rotulo(GrupoRinne, "O.D."), 0, 0);
    rinne->addWidget(rotulo(GrupoRinne, "O.I."), 0, 1);
    rinne->addWidget(PanelRinne2, 1, 0, Qt::AlignCenter);
    rinne->addWidget(PanelRinne1, 1, 1, Qt::AlignCenter);
    pruebas->addWidget(GrupoRinne);

    GrupoWeber = new QGroupBox(QStringLiteral(" WEBER "), this);
    GrupoWeber->setObjectName(QStringLiteral("GrupoWeber"));
    auto* weber = new QGridLayout(GrupoWeber);
    // Holds the addresses of the members, so that the loop can assign them. It runs parallel to
    // frecuencias: i = 0 fills Panel250, names it "Panel250" and labels it "250".
    PanelEstado** paneles[] = {&Panel250, &Panel500, &Panel1000, &Panel2000};
    const char* frecuencias[] = {"250", "500", "1000", "2000"};
    for (int i = 0; i < 4; ++i) {
        *paneles[i] = nuevoPanel(GrupoWeber, QStringLiteral("Panel") + QString::fromLatin1(frecuencias[i]),
                                 kImagenesWeber);
        weber->addWidget(rotulo(GrupoWeber, frecuencias[i]), 0, i);
        weber->addWidget(*paneles[i], 1, i, Qt::AlignCenter);
    }
    pruebas->addWidget(GrupoWeber);

    GrupoEnmascaramiento = new QGroupBox(QStringLiteral(" ENMASCARAMIENTO "), this);
    GrupoEnmascaramiento->setObjectName(QStringLiteral("GrupoEnmascaramiento"));
    auto* enmascaramiento = new QGridLayout(GrupoEnmascaramiento);
    PanelAereaD = nuevoPanel(GrupoEnmascaramiento, QStringLiteral("PanelAereaD"), kImagenesEnmascaramiento);
    PanelOseaD = nuevoPanel(GrupoEnmascaramiento, QStringLiteral("PanelOseaD"), kImagenesEnmascaramiento);
    PanelAereaI = nuevoPanel(GrupoEnmascaramiento, QStringLiteral("PanelAereaI"), kImagenesEnmascaramiento);
    PanelOseaI = nuevoPanel(GrupoEnmascaramiento, QStringLiteral("PanelOseaI"), kImagenesEnmascaramiento);
    enmascaramiento->addWidget(rotulo(GrupoEnmascaramiento, "O.D."), 0, 1);
    enmascaramiento->addWidget(rotulo(GrupoEnmascaramiento, "O.I."), 0, 2);
    enmascaramiento->addWidget(new QLabel(QStringLiteral("Vía Aérea"), GrupoEnmascaramiento), 1, 0);
    enmascaramiento->addWidget(new QLabel(QStringLiteral("Vía Osea"), GrupoEnmascaramiento), 2, 0);
    enmascaramiento->addWidget(PanelAereaD, 1, 1, Qt::AlignCenter);
    enmascaramiento->addWidget(PanelAereaI, 1, 2, Qt::AlignCenter);
    enmascaramiento->addWidget(PanelOseaD, 2, 1, Qt::AlignCenter);
    enmascaramiento->addWidget(PanelOseaI, 2, 2, Qt::AlignCenter);
    pruebas->addWidget(GrupoEnmascaramiento);
    pruebas->addStretch();
    raiz->addLayout(pruebas);

    using T = Prueba::Tipo;
    // This table is what MostrarEstado and pulsar work from; a new test needs a row here to be
    // shown and stored. In the masking fields the first letter of the suffix goes with the
    // pathway: ENMASCARAMIENTO_OD belongs to PanelOseaD, not to both pathways of the "O.D."
    // column.
    m_pruebas = {{PanelRinne1, QStringLiteral("RINNE_IZQUIERDO"), T::Rinne},
                 {PanelRinne2, QStringLiteral("RINNE_DERECHO"), T::Rinne},
                 {Panel250, QStringLiteral("WEBER250"), T::Weber},
                 {Panel500, QStringLiteral("WEBER500"), T::Weber},
                 {Panel1000, QStringLiteral("WEBER1000"), T::Weber},
                 {Panel2000, QStringLiteral("WEBER2000"), T::Weber},
                 {PanelAereaD, QStringLiteral("ENMASCARAMIENTO_AD"), T::Enmascaramiento},
                 {PanelAereaI, QStringLiteral("ENMASCARAMIENTO_AI"), T::Enmascaramiento},
                 {PanelOseaD, QStringLiteral("ENMASCARAMIENTO_OD"), T::Enmascaramiento},
                 {PanelOseaI, QStringLiteral("ENMASCARAMIENTO_OI"), T::Enmascaramiento}};
    // The lambda takes its own copy of prueba, since the loop's reference no longer exists when a
    // click arrives.
    for (const Prueba& prueba : m_pruebas)
        connect(prueba.panel, &PanelEstado::pulsado, this,
                [this, prueba] { ui::guard([&] { pulsar(prueba); }); });

    raiz->addLayout(crearOrdenes({{&BotonDatos,
                                   "BotonDatos",
                                   QStringLiteral("Ver Audiometría"),
                                   Qt::Key_F2,
                                   {},
                                   [this] { BotonDatosClick(); }},
                                  navegacion(Paso::Salir, {})},
                                 false));
}

void TAudiometria::MostrarEstado()
{
    db::Table& tabla = *Datos->Audiometrias;
    // Without a current row there are no fields to read, so the panels go blank.
    const bool fila = tabla.Active() && !tabla.IsEmpty();
    for (const Prueba& prueba : m_pruebas) {
        int imagen = -1;
        if (fila) {
            db::Field* campo = tabla.FieldByName(prueba.campo);
            switch (prueba.tipo) {
            case Prueba::Tipo::Rinne:
                // indexOf gives the picture directly: MENOS is 1, the "−". An empty or unknown
                // text gives -1 and shows no picture.
                imagen =
                    QStringList{QStringLiteral("MAS"), QStringLiteral("MENOS")}.indexOf(campo->AsString());
                break;
            case Prueba::Tipo::Weber:
                imagen =
                    QStringList{QStringLiteral("MAYOR"), QStringLiteral("MENOR"), QStringLiteral("IGUAL")}
                        .indexOf(campo->AsString());
                break;
            case Prueba::Tipo::Enmascaramiento:
                // A single picture is enough for a yes or no field: true shows the tick at index
                // 0, false shows nothing.
                imagen = campo->AsBoolean() ? 0 : -1;
                break;
            }
        }
        prueba.panel->mostrar(imagen);
    }
}

// Works out the next value from the picture on show, not from the field, so the panels must match
// the row when this is called; the closing MostrarEstado keeps them so.
void TAudiometria::pulsar(const Prueba& prueba)
{
    db::Table& tabla = *Datos->Audiometrias;
    if (ConsultaSoloLectura || !tabla.Active() || tabla.IsEmpty())
        return;
    const int imagen = prueba.panel->imagen();
    // A row already being edited or inserted is left in that state. The Post below then stores
    // what was pending in it together with the test's value.
    if (tabla.State() == db::DataSetState::Browse)
        tabla.Edit();
    db::Field* campo = tabla.FieldByName(prueba.campo);
    switch (prueba.tipo) {
    case Prueba::Tipo::Rinne:
        // Only "+" is passed on as MAS; a panel showing "−" and a blank one both enter as an empty
        // text and so step to the same value.
        campo->setAsString(audiometria::siguienteRinne(imagen == 0 ? QStringLiteral("MAS") : QString()));
        break;
    case Prueba::Tipo::Weber: {
        const QStringList valores{QStringLiteral("MAYOR"), QStringLiteral("MENOR"), QStringLiteral("IGUAL")};
        // value() gives an empty text for index -1, so a blank panel is a valid starting point;
        // picture 1, for example, passes MENOR.
        campo->setAsString(audiometria::siguienteWeber(valores.value(imagen)));
        break;
    }
    case Prueba::Tipo::Enmascaramiento:
        // Toggles: a blank panel (-1) stores true and a ticked one (0) stores false.
        campo->setAsBoolean(imagen < 0);
        break;
    }
    tabla.Post();
    MostrarEstado();
}

void TAudiometria::BotonDatosClick()
{
    if (ConsultaSoloLectura || !BotonDatos->isEnabled())
        return;
    // Pending edits are dealt with before the outside program starts, not after it.
    guardarPendiente();
    const os::StartResult arranque = audiometria::verAudiometria(*Datos, os::programFolder());
    if (!arranque.ok)
        ui::DialogRunner::message(QMessageBox::Warning, this, windowTitle(), arranque.error);
}

} // namespace velmora
