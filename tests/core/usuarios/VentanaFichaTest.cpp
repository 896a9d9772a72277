// The record window builder driven through a small window over the patients: fields and commands
// described as tables, their keys, the information mode, Ctrl with the arrows, the look-up fields
// and the pending typing stored on every way out.
#include "MainFixture.h"

#include "core/VentanaFicha.h"
#include "platform/db/Table.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/UiTestSupport.h"
#include "support/Rows.h"

#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;

namespace {

// A small record window over Pacientes whose controls come entirely from two tables, one of fields
// and one of commands. The builder writes each created control into the member whose address its
// entry gives, so the tests reach controls through these pointers and read the counters to see
// which handlers ran.
class VentanaPrueba : public TVentanaFicha
{
public:
    // `extra` commands of no use go after the window's own, to fill its rows.
    explicit VentanaPrueba(int extra = 0)
        : TVentanaFicha(QStringLiteral("VentanaPrueba"), &TDatos::Pacientes, nullptr)
    {
        // Both tables are claimed before any control is bound to their sources. Provincias is
        // needed as well because the look-up field takes its list from it.
        claimTable(*Datos->Pacientes);
        claimTable(*Datos->Provincias);
        auto* raiz = new QVBoxLayout(this);
        auto* caja = new QFrame(this);
        raiz->addWidget(caja);
        // Neighbours are given by object name and not by pointer, because an entry may name a
        // control that does not exist yet: CampoProvincia points to BotonMarcar, which is only
        // created with the commands further down.
        crearCampos(caja, Datos->PacientesSource, Disposicion::RotuloEncima,
                    {{.control = &CampoCodigo,
                      .nombre = "CampoCodigo",
                      .rotulo = {"Código"},
                      .dato = "CODIGO_PACIENTE",
                      .celda = {0, 0},
                      .vecinos = {.derecha = "CampoNombre"}},
                     {.control = &CampoNombre,
                      .nombre = "CampoNombre",
                      .rotulo = {"Nombre"},
                      .dato = "NOMBRE",
                      .celda = {0, 1},
                      .descripcion = "El nombre.",
                      .vecinos = {.izquierda = "CampoCodigo", .abajo = "CampoProvincia"}},
                     {.control = &CampoProvincia,
                      .nombre = "CampoProvincia",
                      .rotulo = {"Provincia", "EtiquetaProvincia", &EtiquetaProvincia},
                      .dato = "PROVINCIA",
                      .celda = {1, 0, 2},
                      .vecinos = {.derecha = "BotonMarcar", .arriba = "CampoNombre"},
                      .lista = {Datos->ProvinciasSource, "PROVINCIA", "NOMBRE"}}});
        // The two own commands differ in the information mode: BotonMarcar only shows its
        // description, while BotonMirar has describe set to false, so its handler still runs. The
        // navigation commands bring their own keys and buttons; the tests use F7 for the next
        // record and Escape to leave.
        std::vector<Orden> ordenes{
            {&BotonMarcar, "BotonMarcar", "Marcar", Qt::Key_F4, "Marca.", [this] { ++marcas; }},
            {.boton = &BotonMirar,
             .nombre = "BotonMirar",
             .titulo = "Mirar",
             .tecla = Qt::Key_F3,
             .descripcion = "Mira.",
             .accion = [this] { ++miradas; },
             .describe = false},
            navegacion(Paso::Inicio, "Al primero."),
            navegacion(Paso::Siguiente, "Al siguiente."),
            navegacion(Paso::Salir, "Salir."),
        };
        // Each filler gets its own name and key, Ctrl+F1 for i = 0 up to Ctrl+F12 for i = 11, so
        // more than twelve would run past that range. They all share one member pointer, so the
        // tests find the buttons through findChildren.
        for (int i = 0; i < extra; ++i)
            ordenes.push_back({&BotonSobrante, QStringLiteral("BotonSobrante%1").arg(i),
                               QStringLiteral("Orden sobrante %1").arg(i),
                               QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_F1 + i))});
        raiz->addLayout(crearOrdenes(ordenes));
    }

    ui::DBEdit* CampoCodigo = nullptr;
    ui::DBEdit* CampoNombre = nullptr;
    ui::DBLookupComboBox* CampoProvincia = nullptr;
    QLabel* EtiquetaProvincia = nullptr;
    ui::FunctionKeyButton* BotonMarcar = nullptr;
    ui::FunctionKeyButton* BotonMirar = nullptr;
    ui::FunctionKeyButton* BotonSobrante = nullptr;
    int marcas = 0;
    int miradas = 0;
};

// Adds two patients to the program set-up and owns the window under test. The patients have the
// same name and province, so their code is what tells them apart.
class VentanaFichaTest : public MainFixture
{
protected:
    void SetUp() override
    {
        MainFixture::SetUp();
        // The information mode is a global switch, so it is put off both before and after each
        // test; otherwise one test's mode would silence the commands of the next.
        ui::InformationMode::setOn(false);
        for (const char* codigo : {"00001", "00002"})
            addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", QString::fromLatin1(codigo)},
                                       {"NOMBRE", QStringLiteral("ANA")},
                                       {"PROVINCIA", 2}});
    }

    void TearDown() override
    {
        // The window goes before the base class tears down, because it works on the data module
        // that Datos points to and the base clears that pointer.
        ventana.reset();
        ui::InformationMode::setOn(false);
        MainFixture::TearDown();
    }

    // Opens a window and moves to the first record, so each test starts on 00001. A second call
    // replaces the first window, after which references to it no longer hold. The new one is built
    // before the old one is destroyed, so for a moment both exist.
    VentanaPrueba& abrir(int extra = 0)
    {
        ventana = std::make_unique<VentanaPrueba>(extra);
        EXPECT_TRUE(showActive(*ventana));
        ventana->BotonInicio->click();
        return *ventana;
    }

    // Focus may arrive only after events have been processed, so it is waited for. A failed ASSERT
    // leaves only this helper, not the test that called it.
    static void enfocar(QWidget* control)
    {
        control->setFocus();
        ASSERT_TRUE(waitFor([control] { return control->hasFocus(); }));
    }

    // Asks the database directly, so typing that is still pending in the edited record does not
    // show. The column name is spliced in because SQL cannot bind it; the code is bound.
    QVariant guardado(const QString& campo, const QString& codigo)
    {
        return datos->Database1->scalar(
            QStringLiteral("SELECT %1 FROM Pacientes WHERE CODIGO_PACIENTE = ?").arg(campo), {codigo});
    }

    std::unique_ptr<VentanaPrueba> ventana;
};

TEST_F(VentanaFichaTest, CommandsRunOnTheirKeysAndOnlyDescribeThemselvesInTheInformationMode)
{
    VentanaPrueba& v = abrir();
    QTest::keyClick(&v, Qt::Key_F4);
    v.BotonMarcar->click();
    // One from the key and one from the click: both reach the same handler.
    EXPECT_EQ(v.marcas, 2);

    ui::InformationMode::setOn(true);
    QTest::keyClick(&v, Qt::Key_F4);
    EXPECT_EQ(v.marcas, 2) << "the handler does not run";
    EXPECT_EQ(v.balloon()->text(), QStringLiteral("Marca."));
    // Navigation obeys the mode too: F7 describes itself and the record stays at 00001.
    QTest::keyClick(&v, Qt::Key_F7);
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00001")) << "no move";
    EXPECT_EQ(v.balloon()->text(), QStringLiteral("Al siguiente."));
    // A handler that makes the information-mode call itself runs in that mode too.
    QTest::keyClick(&v, Qt::Key_F3);
    EXPECT_EQ(v.miradas, 1);

    // Entering a described field describes it, and the field still takes typing.
    enfocar(v.CampoNombre);
    // The balloon is tied to the control that took the focus, which shows that the entry itself,
    // and not an earlier command, caused the text.
    EXPECT_TRUE(waitFor([&] { return v.balloon()->control() == v.CampoNombre; }));
    EXPECT_EQ(v.balloon()->text(), QStringLiteral("El nombre."));
}

TEST_F(VentanaFichaTest, TypingIsStoredBeforeAMoveAndWhenTheWindowCloses)
{
    VentanaPrueba& v = abrir();
    enfocar(v.CampoNombre);
    QTest::keyClicks(v.CampoNombre, QStringLiteral("BEL"));
    // The key goes to the window while the typing is still pending in the field. The record has to
    // be stored before the move, or BEL would be lost or end up in the wrong patient.
    QTest::keyClick(&v, Qt::Key_F7);
    EXPECT_EQ(guardado(QStringLiteral("NOMBRE"), QStringLiteral("00001")).toString(),
              QStringLiteral("ANABEL"));
    EXPECT_EQ(datos->PacientesCODIGO_PACIENTE->AsString(), QStringLiteral("00002"));

    // Now on the second patient, whose name is still ANA, so IS makes ANAIS.
    enfocar(v.CampoNombre);
    QTest::keyClicks(v.CampoNombre, QStringLiteral("IS"));
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !v.isVisible(); }));
    EXPECT_EQ(guardado(QStringLiteral("NOMBRE"), QStringLiteral("00002")).toString(),
              QStringLiteral("ANAIS"));

    // The close box is a way out too.
    VentanaPrueba& otra = abrir();
    enfocar(otra.CampoNombre);
    QTest::keyClicks(otra.CampoNombre, QStringLiteral("A"));
    // Opening again went back to the first patient, now ANABEL, so the added A gives ANABELA.
    // Nothing but close() is there to store it.
    otra.close();
    EXPECT_EQ(guardado(QStringLiteral("NOMBRE"), QStringLiteral("00001")).toString(),
              QStringLiteral("ANABELA"));
    // The window object still exists at this point, so the table is closed by the closing of the
    // window and not by its destruction.
    EXPECT_FALSE(datos->Pacientes->Active()) << "the claims are released";
}

TEST_F(VentanaFichaTest, CtrlWithAnArrowFollowsTheTableOfNeighbours)
{
    VentanaPrueba& v = abrir();
    // BotonMarcar is the right-hand neighbour of CampoProvincia; disabled, it cannot take the
    // focus.
    v.BotonMarcar->setEnabled(false);
    struct Caso
    {
        QWidget* desde;
        Qt::Key tecla;
        QWidget* hasta;
    };
    // A row with the same control at both ends expects the focus to stay where it is.
    const Caso casos[] = {
        {v.CampoCodigo, Qt::Key_Right, v.CampoNombre},       {v.CampoNombre, Qt::Key_Left, v.CampoCodigo},
        {v.CampoNombre, Qt::Key_Down, v.CampoProvincia},     {v.CampoProvincia, Qt::Key_Up, v.CampoNombre},
        {v.CampoNombre, Qt::Key_Up, v.CampoNombre},          // no neighbour there
        {v.CampoProvincia, Qt::Key_Right, v.CampoProvincia}, // a disabled neighbour keeps the focus
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.desde->objectName().toStdString() + " " + std::to_string(caso.tecla));
        enfocar(caso.desde);
        // The key goes to whichever widget holds the focus, as a real key press would.
        QTest::keyClick(QApplication::focusWidget(), caso.tecla, Qt::ControlModifier);
        EXPECT_TRUE(waitFor([&] { return caso.hasta->hasFocus(); }));
    }
    // The same key press works once the button is enabled, so its state is looked at when the key
    // is pressed and not when the window is built.
    v.BotonMarcar->setEnabled(true);
    enfocar(v.CampoProvincia);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return v.BotonMarcar->hasFocus(); }));
}

TEST_F(VentanaFichaTest, LookUpFieldIsClearedByDeleteAndByADoubleClickOnItsLabel)
{
    VentanaPrueba& v = abrir();
    // Leaves an unsaved change in the same record, to see what clearing the province does with it.
    enfocar(v.CampoNombre);
    QTest::keyClicks(v.CampoNombre, QStringLiteral("X"));
    enfocar(v.CampoProvincia);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    // Cleared means a null in the database, not a zero or the former 2.
    EXPECT_TRUE(guardado(QStringLiteral("PROVINCIA"), QStringLiteral("00001")).isNull());
    EXPECT_EQ(guardado(QStringLiteral("NOMBRE"), QStringLiteral("00001")).toString(), QStringLiteral("ANAX"))
        << "the typing of the record goes with it";
    // The change is stored at once; the record is not left in edit for a later move to post.
    EXPECT_EQ(datos->Pacientes->State(), db::DataSetState::Browse);

    // The second patient still has province 2, so the double click has something to clear.
    v.BotonSiguiente->click();
    QTest::mouseDClick(v.EtiquetaProvincia, Qt::LeftButton);
    EXPECT_TRUE(guardado(QStringLiteral("PROVINCIA"), QStringLiteral("00002")).isNull());
}

TEST_F(VentanaFichaTest, CommandRowsFitTheDisplayWhateverTheirNumber)
{
    // Without extras the window has its five commands, and with twelve it has seventeen, too many
    // for a single row at this width.
    for (const int extra : {0, 12}) {
        SCOPED_TRACE(extra);
        VentanaPrueba& v = abrir(extra);
        v.resize(800, 600);
        // The size has to be in effect before positions are read, or the buttons would be measured
        // in the former layout.
        ASSERT_TRUE(waitFor([&] { return v.width() == 800; }));
        QList<QRect> sitios;
        for (auto* boton : v.findChildren<ui::FunctionKeyButton*>()) {
            // A button's own position is relative to its parent, so it is mapped to the window to
            // make all the rectangles comparable.
            const QRect sitio(boton->mapTo(&v, QPoint(0, 0)), boton->size());
            EXPECT_TRUE(v.rect().contains(sitio)) << boton->objectName().toStdString();
            // Each button is compared with those already collected, which covers every pair once.
            for (const QRect& otro : sitios)
                EXPECT_FALSE(sitio.intersects(otro)) << boton->objectName().toStdString();
            sitios << sitio;
        }
        QSet<int> filas;
        // Buttons in one row share their top edge, so the number of different tops is the number
        // of rows.
        for (const QRect& sitio : sitios)
            filas << sitio.top();
        EXPECT_EQ(filas.size() > 1, extra > 0) << "one row while it fits, more when it does not";
        // Destroyed before the next round, so that the second window does not open while the first
        // still holds its claims. The reference v ends here.
        ventana.reset();
    }
}

} // namespace
