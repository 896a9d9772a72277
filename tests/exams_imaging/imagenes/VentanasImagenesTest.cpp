// The imaging windows driven as a person would: the exploration window's pictures and markers,
// the catalogue of generic pictures with its options and viewer, and the export window.
#include "ImagenesFixture.h"

#include "core/ConMensajeInformacion.h"
#include "core/ModuloConsultas.h"
#include "exams_imaging/ConConfigurarExploraciones.h"
#include "exams_imaging/ConDiagnosticoExploracion.h"
#include "exams_imaging/ConExploracion.h"
#include "exams_imaging/ConExportarImagenes.h"
#include "exams_imaging/ConMostrarImagen.h"
#include "exams_imaging/ConNombreImagen.h"
#include "exams_imaging/ConNombreImagen2.h"
#include "exams_imaging/Imagenes.h"
#include "exams_imaging/PanelImagen.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace velmora::test {

namespace {

// Answers the marker dialog with `texto` and the button `resultado`.
std::function<int(QDialog&)> responderTexto(const QString& texto, int resultado = QDialog::Accepted)
{
    // The script runs when the dialog opens, long after this call has returned, so both values are
    // captured by copy. The cast is unchecked: queue this answer only under the name
    // "TDiagnosticoExploracion".
    return [texto, resultado](QDialog& d) {
        static_cast<TDiagnosticoExploracion&>(d).TextoExploracion->setEditText(texto);
        return resultado;
    };
}

// QTest hands the event straight to `w` without looking for a child on top. The caller therefore
// decides whether the picture, a mask or a marker gets the click, even where they overlap. `donde`
// is in the widget's own coordinates: on the picture it is where the new marker goes, on a marker
// it is just a point inside it.
void pinchar(QWidget* w, Qt::MouseButton boton, const QPoint& donde)
{
    QTest::mouseClick(w, boton, {}, donde);
}

// Matches the whole label, such as "1.ESPALDA", not a part of it. With equal labels the first one
// wins, and null means there is none.
QListWidgetItem* item(QListWidget* lista, const QString& texto)
{
    const QList<QListWidgetItem*> hallados = lista->findItems(texto, Qt::MatchExactly);
    return hallados.isEmpty() ? nullptr : hallados.first();
}

} // namespace

// Fixture for the exploration window, with one patient picture and one generic picture stored.
// Both carry number 1 on purpose of the data model's split by origin, so a marker has to be found
// by number and origin together.
class ExploracionVentanaTest : public ImagenesTest
{
protected:
    // The base set-up can leave `datos` null. Nothing is stored then, and the tests begin with the
    // same check and return at once.
    void SetUp() override
    {
        ImagenesTest::SetUp();
        if (!datos)
            return;
        foto(rutaImagen(QStringLiteral("espalda.jpg")), Qt::white, {300, 200});
        foto(rutaImagen(QStringLiteral("torso.jpg")), Qt::white, {300, 200});
        imagenGuardada(OrigenImagen::Paciente, 1, QStringLiteral("ESPALDA"), QStringLiteral("espalda.jpg"));
        imagenGuardada(OrigenImagen::Generica, 1, QStringLiteral("TORSO"), QStringLiteral("torso.jpg"));
        // Places the program on the consultation the window will open for. Tests that need its key
        // call it again and use the value it returns.
        situarConsulta();
    }

    void TearDown() override
    {
        // The window goes first, while the base fixture's data is still there for it to use.
        ventana.reset();
        ImagenesTest::TearDown();
    }

    TExploracion& abrir()
    {
        // The new window is built before the old one held by `ventana` is destroyed. Where the old
        // one must be gone first, the test resets `ventana` itself. References returned by an
        // earlier call end here.
        ventana = std::make_unique<TExploracion>();
        // An EXPECT, because the ASSERT macros need a function that returns void.
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    // Shows the list's item as a click does and returns the picture area.
    QWidget* mostrar(QListWidget* lista, const QString& texto)
    {
        QListWidgetItem* i = item(lista, texto);
        EXPECT_NE(i, nullptr) << texto.toStdString();
        lista->setFocus();
        lista->setCurrentItem(i);
        // Called directly, since setCurrentItem() on the item that is already current emits no
        // change signal. Showing the same picture twice in a row, as the deletion test does,
        // reloads it this way.
        ventana->mostrarImagen(i);
        return ventana->PanelExploracion->Imagen1;
    }

    std::unique_ptr<TExploracion> ventana;
};

TEST_P(ExploracionVentanaTest, OpeningShowsThePatientTheListsAndWritesTheKey)
{
    if (!datos)
        return;
    TExploracion& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Exploración del paciente "));
    EXPECT_EQ(v.PanelPaciente->text(), QStringLiteral("ANA PÉREZ. 10/12/2026"));
    // The key is day, month and two-digit year followed by the patient: 10/12/2026 gives "101226"
    // and then paciente().
    EXPECT_EQ(v.clave(), QString(QStringLiteral("101226") + paciente()));
    EXPECT_EQ(v.ListaImagenesE->item(0)->text(), QStringLiteral("1.ESPALDA"));
    EXPECT_EQ(v.ListaImagenesG->item(0)->text(), QStringLiteral("1.TORSO"));
    EXPECT_FALSE(v.BotonCatalogo->isEnabled());
    EXPECT_TRUE(v.BotonNuevaImagen->isEnabled());
    // Opening fills the lists but shows no picture until one is chosen.
    EXPECT_TRUE(v.PanelExploracion->imagen().isNull());
}

// The window's usage-log lines go to the log folder, and only while the usage log is on: never
// into the folder the program was started from.
TEST_P(ExploracionVentanaTest, TheUsageLogIsWrittenOnlyWhenOnAndIntoTheLogFolder)
{
    if (!datos)
        return;
    // This folder becomes the current one, so a log file opened by a relative name would land here
    // and be caught by the last check of each round.
    const QString arranque = folder.path(QStringLiteral("arranque"));
    ASSERT_TRUE(QDir().mkpath(arranque));
    // The current folder belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const QString antes = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(arranque));
    const QString carpetaLog = folder.path(QStringLiteral("log"));
    ASSERT_TRUE(QDir().mkpath(carpetaLog));
    // The start-up names the log folder only when the log is on.
    struct Caso
    {
        const char* ficheroLog;
        QString rutaLog;
        bool escribe;
    };
    // The order matters: the log file is not removed between rounds, so the round that writes must
    // come last. Its lines would otherwise still be found by a later round that expects none.
    for (const Caso& caso :
         {Caso{"NO", QString(), false}, Caso{"NO", carpetaLog, false}, Caso{"SI", carpetaLog, true}}) {
        SCOPED_TRACE(std::string(caso.ficheroLog) + " " + caso.rutaLog.toStdString());
        // Both globals are set before the window is made, because opening it is already one of the
        // logged events.
        FicheroLog = QString::fromLatin1(caso.ficheroLog);
        RutaLog = caso.rutaLog;
        abrir();
        ventana->close();
        ventana.reset();
        // Read after the window is destroyed, so the closing line is in it too. A log that was
        // never created reads as empty text, which is just what the rounds with the log off
        // expect.
        QFile log(QDir(carpetaLog).filePath(QStringLiteral("FicheroF.log")));
        const QString texto = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        EXPECT_EQ(texto.contains(QStringLiteral("|Exploracion Consulta|Abrir\r\n")), caso.escribe)
            << texto.toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral("|Exploracion Consulta|Cerrar\r\n")), caso.escribe)
            << texto.toStdString();
        EXPECT_FALSE(QFile::exists(QDir(arranque).filePath(QStringLiteral("FicheroF.log"))));
    }
    // These globals outlive the test; left on, they would make later windows log into this test's
    // folder.
    FicheroLog = QStringLiteral("NO");
    RutaLog.clear();
    QDir::setCurrent(antes);
}

TEST_P(ExploracionVentanaTest, ClicksPlaceMarkersColouredByTheirNumberAndShapedByTheOptions)
{
    if (!datos)
        return;
    // The first option is several colours, the second is circles, so {true, true} gives coloured
    // circles and {false, false}, used further down, gives black squares.
    guardarIndicativos(*datos, {true, true});
    ScriptedDialogs guion;
    TExploracion& v = abrir();
    // Before any picture is shown a click places nothing.
    pinchar(v.PanelExploracion->Imagen1, Qt::LeftButton, {50, 50});
    // The picture area is the same widget the early click went to. From here on it has a picture,
    // so clicks place markers.
    QWidget* imagen = mostrar(v.ListaImagenesE, QStringLiteral("1.ESPALDA"));
    for (int i = 1; i <= 10; ++i) {
        // The answer is queued before the click because the dialog opens and is answered inside
        // it.
        guion.onDialog(QStringLiteral("TDiagnosticoExploracion"),
                       responderTexto(QStringLiteral("M%1").arg(i)));
        // The markers go at (10, 20), (20, 20) and so on to (100, 20). They may overlap, which
        // does no harm as each click is sent to the picture itself.
        pinchar(imagen, Qt::LeftButton, {10 * i, 20});
    }
    // A mask (middle button) opens no dialog and takes no number.
    pinchar(imagen, Qt::MiddleButton, {100, 100});
    // The marker dialog closed with "Cancelar" adds nothing.
    guion.onDialog(QStringLiteral("TDiagnosticoExploracion"),
                   responderTexto(QStringLiteral("NO"), QDialog::Rejected));
    pinchar(imagen, Qt::LeftButton, {150, 150});
    // Eleven dialogs were queued, ten accepted and one cancelled. Had the mask opened one, it
    // would have used up the cancelled answer.
    EXPECT_TRUE(guion.allUsed());

    const QList<FormaIndicativo*> formas = v.formas();
    // Ten markers and one mask. The click made before a picture was shown and the cancelled one
    // left nothing behind.
    ASSERT_EQ(formas.size(), 11);
    for (int i = 0; i < 10; ++i) {
        // The list counts from 0 and the colours from 1: formas[2] has ColorIndicativo(3), stands
        // at (30, 20) and carries the text "M3".
        EXPECT_EQ(formas[i]->color(), ColorIndicativo(i + 1)) << i;
        EXPECT_TRUE(formas[i]->circulo());
        EXPECT_EQ(formas[i]->pos(), QPoint(10 * (i + 1), 20));
        EXPECT_EQ(formas[i]->toolTip(), QStringLiteral("M%1").arg(i + 1));
    }
    // Shapes are listed in the order they were placed, so the mask is the last one.
    EXPECT_TRUE(formas[10]->indicativo().esMascara());
    EXPECT_EQ(formas[10]->size(), kTamanoMascara);
    // The mask is stored as a row like the others, and DE_PACIENTE is 'SI' because the picture was
    // chosen in the patient's list.
    EXPECT_EQ(filas(QStringLiteral("Exploraciones"),
                    QStringLiteral("NUMERO_EXPLORACION = ? AND DE_PACIENTE = 'SI'"), {v.clave()}),
              11);

    // Black rounded squares with the other options, on the next showing.
    guardarIndicativos(*datos, {false, false});
    // Destroyed before the next one opens, so the eleven shapes seen below can only come from the
    // stored rows.
    ventana.reset();
    TExploracion& otra = abrir();
    mostrar(otra.ListaImagenesE, QStringLiteral("1.ESPALDA"));
    ASSERT_EQ(otra.formas().size(), 11);
    // Index 1 is an ordinary marker. With several colours on it would have ColorIndicativo(2), so
    // black here comes from the changed option.
    EXPECT_EQ(otra.formas()[1]->color(), QColor(Qt::black));
    EXPECT_FALSE(otra.formas()[1]->circulo());
}

TEST_P(ExploracionVentanaTest, DeletingTheSecondOfThreeKeepsColoursUntilTheImageIsShownAgain)
{
    if (!datos)
        return;
    // Several colours must be on, since the test follows the markers by their colour.
    guardarIndicativos(*datos, {true, false});
    // SetUp has already placed the consultation; this call is for its key.
    const QString clave = situarConsulta();
    // Stored straight in the table at (20, 20), (40, 20) and (60, 20), so the window finds them
    // when it shows the picture.
    for (int i = 1; i <= 3; ++i)
        anadirIndicativo(*datos, clave, 1, OrigenImagen::Paciente, {20 * i, 20},
                         QStringLiteral("M%1").arg(i));
    ScriptedDialogs guion;
    TExploracion& v = abrir();
    mostrar(v.ListaImagenesE, QStringLiteral("1.ESPALDA"));
    ASSERT_EQ(v.formas().size(), 3);
    // Answered no: nothing changes.
    guion.onMessageNumber(11, QDialog::Rejected);
    pinchar(v.formas()[1], Qt::RightButton, {5, 5});
    EXPECT_EQ(v.formas().size(), 3);
    guion.onMessageNumber(11);
    pinchar(v.formas()[1], Qt::RightButton, {5, 5});
    // The shape may leave the list after the click has returned, so the test waits for the count
    // instead of reading it once.
    ASSERT_TRUE(waitFor([&] { return v.formas().size() == 2; }));
    // M3 has moved from index 2 to index 1 but keeps colour 3: deleting does not repaint the
    // markers that stay.
    EXPECT_EQ(v.formas()[1]->color(), ColorIndicativo(3));
    mostrar(v.ListaImagenesE, QStringLiteral("1.ESPALDA"));
    ASSERT_EQ(v.formas().size(), 2);
    // Showing the picture again numbers the stored markers afresh, so M3 is now the second and
    // takes colour 2.
    EXPECT_EQ(v.formas()[1]->color(), ColorIndicativo(2));
    EXPECT_EQ(v.formas()[1]->toolTip(), QStringLiteral("M3"));
}

TEST_P(ExploracionVentanaTest, AMarkerOverAMaskIsDeletedAndEditedAsItselfAndCancelStillStoresTheText)
{
    if (!datos)
        return;
    const QString clave = situarConsulta();
    // A mask is an ordinary row whose text is kTextoMascara. It is stored first, so it becomes
    // formas()[0] and the marker at the same point formas()[1].
    anadirIndicativo(*datos, clave, 1, OrigenImagen::Paciente, {50, 50}, QString::fromLatin1(kTextoMascara));
    anadirIndicativo(*datos, clave, 1, OrigenImagen::Paciente, {50, 50}, QStringLiteral("NEVUS"));
    ScriptedDialogs guion;
    TExploracion& v = abrir();
    mostrar(v.ListaImagenesE, QStringLiteral("1.ESPALDA"));
    ASSERT_EQ(v.formas().size(), 2);
    FormaIndicativo* marca = v.formas()[1];
    // The dialog starts with the marker's present text. The script changes it and then cancels,
    // and the new text is still expected on the marker and in the table: when editing, cancelling
    // does not undo the text. When adding, it does drop the marker.
    guion.onDialog(QStringLiteral("TDiagnosticoExploracion"), [](QDialog& d) {
        auto& dialogo = static_cast<TDiagnosticoExploracion&>(d);
        EXPECT_EQ(dialogo.texto(), QStringLiteral("NEVUS"));
        dialogo.TextoExploracion->setEditText(QStringLiteral("MELANOMA"));
        return int(QDialog::Rejected);
    });
    // The marker's tooltip is its text, so it shows at once whether the edit reached the shape.
    pinchar(marca, Qt::LeftButton, {5, 5});
    EXPECT_EQ(marca->toolTip(), QStringLiteral("MELANOMA"));
    EXPECT_EQ(filas(QStringLiteral("Exploraciones"), QStringLiteral("TEXTO = 'MELANOMA'")), 1);
    // A left click on the mask opens nothing.
    pinchar(v.formas()[0], Qt::LeftButton, {5, 5});
    guion.onMessageNumber(11);
    // Marker and mask share the position (50, 50), so a deletion that looked for the row by
    // position alone could take the mask instead.
    pinchar(marca, Qt::RightButton, {5, 5});
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(filas(QStringLiteral("Exploraciones")), 1);
    // The one row left must be the mask, which proves that the right one of the two was deleted.
    EXPECT_EQ(filas(QStringLiteral("Exploraciones"), QStringLiteral("TEXTO = ?"),
                    {QString::fromLatin1(kTextoMascara)}),
              1);
}

// A marker another workstation deleted while the window showed it, whose row number a new marker
// of another picture then took: renaming or deleting the one shown touches no other marker.
TEST_P(ExploracionVentanaTest, AMarkerDeletedElsewhereIsNeverTakenForTheMarkerThatTookItsRow)
{
    if (!datos)
        return;
    const QString clave = situarConsulta();
    // Kept so that the same marker can be stored again for the second round.
    const Indicativo nevus =
        anadirIndicativo(*datos, clave, 1, OrigenImagen::Paciente, {50, 50}, QStringLiteral("NEVUS"));
    // A second set of tables on the same data, standing for another workstation. What it stores is
    // not known to the window already open.
    std::unique_ptr<TDatos> otro = segundoPuesto();
    otro->Exploraciones->Open();
    // Renaming comes first and deleting second; each round starts from one stored NEVUS marker.
    for (const bool borrar : {false, true}) {
        SCOPED_TRACE(borrar ? "delete" : "rename");
        ScriptedDialogs guion;
        TExploracion& v = abrir();
        mostrar(v.ListaImagenesE, QStringLiteral("1.ESPALDA"));
        ASSERT_EQ(v.formas().size(), 1);
        FormaIndicativo* marca = v.formas()[0];
        // The other workstation deletes the marker and places one on the generic picture of
        // another consultation.
        const QList<Indicativo> vistos = indicativosDeImagen(*otro, clave, 1, OrigenImagen::Paciente);
        ASSERT_EQ(vistos.size(), 1);
        borrarIndicativo(*otro, vistos.first());
        // Added right after the deletion, so that it takes the row just freed. It differs from
        // NEVUS in consultation, origin, position and text, and a change to any of them would show
        // below.
        const Indicativo ajeno = anadirIndicativo(*otro, QStringLiteral("OTRA CONSULTA"), 1,
                                                  OrigenImagen::Generica, {200, 90}, QStringLiteral("AJENO"));
        if (borrar) {
            guion.onMessageNumber(11);
            pinchar(marca, Qt::RightButton, {5, 5});
        } else {
            // The dialog still opens, as the window does not yet know that the marker is gone. The
            // new text must then be stored nowhere.
            guion.onDialog(QStringLiteral("TDiagnosticoExploracion"),
                           responderTexto(QStringLiteral("MELANOMA")));
            pinchar(marca, Qt::LeftButton, {5, 5});
        }
        EXPECT_TRUE(guion.allUsed());
        // The single row left is the other picture's marker: NEVUS has not come back and AJENO has
        // not been deleted.
        EXPECT_EQ(filas(QStringLiteral("Exploraciones")), 1);
        EXPECT_EQ(filas(QStringLiteral("Exploraciones"),
                        QStringLiteral("TEXTO = 'AJENO' AND NUMERO_EXPLORACION = 'OTRA CONSULTA' AND "
                                       "DE_PACIENTE = 'NO' AND X = 200 AND Y = 90")),
                  1)
            << "the other picture's marker stays as it was";
        // The window is closed before the data is put back, so the next round opens one that reads
        // the rows afresh.
        ventana.reset();
        // As it was for the next round.
        borrarIndicativo(*otro, ajeno);
        // An ASSERT, because a row left over here would make the counts of the next round
        // meaningless.
        ASSERT_EQ(filas(QStringLiteral("Exploraciones")), 0);
        anadirIndicativo(*datos, clave, 1, OrigenImagen::Paciente, nevus.posicion, nevus.texto);
    }
}

// The consultation closed by another user, or deleted, at another workstation while the window
// shows its picture: adding, renaming or deleting a marker is refused with the reason and nothing
// is stored; closed by the user who works on it, the change is stored.
TEST_P(ExploracionVentanaTest, AConsultationClosedOrDeletedElsewhereTakesNoMarkerChange)
{
    if (!datos)
        return;
    const QString clave = situarConsulta();
    const Indicativo nevus =
        anadirIndicativo(*datos, clave, 1, OrigenImagen::Paciente, {50, 50}, QStringLiteral("NEVUS"));
    std::unique_ptr<TDatos> otro = segundoPuesto();
    // What happens to the consultation elsewhere, between showing the picture and changing a
    // marker. The first two must block the change; the third must let it through.
    enum class Meanwhile { CerradaPorOtro, Borrada, CerradaPropia };
    enum class Cambio { Texto, Mascara, Renombrar, Borrar };
    const struct
    {
        const char* nombre;
        Cambio cambio;
    } cambios[] = {
        {"add text marker", Cambio::Texto},
        {"add mask", Cambio::Mascara},
        {"rename", Cambio::Renombrar},
        {"delete", Cambio::Borrar},
    };
    // Three events by four changes make twelve rounds, each with its own script and window and
    // each starting from one NEVUS marker.
    for (const Meanwhile meanwhile :
         {Meanwhile::CerradaPorOtro, Meanwhile::Borrada, Meanwhile::CerradaPropia}) {
        for (const auto& caso : cambios) {
            SCOPED_TRACE(std::string(caso.nombre) +
                         (meanwhile == Meanwhile::CerradaPorOtro ? " / closed by another user"
                          : meanwhile == Meanwhile::Borrada      ? " / deleted"
                                                                 : " / closed by the same user"));
            ScriptedDialogs guion;
            TExploracion& v = abrir();
            QWidget* imagen = mostrar(v.ListaImagenesE, QStringLiteral("1.ESPALDA"));
            ASSERT_EQ(v.formas().size(), 1);
            // The marker is taken before the other workstation acts, as a person would already
            // have it on the screen.
            FormaIndicativo* marca = v.formas()[0];

            // Done after the picture is shown, so the window has to find out about the change when
            // it stores, not when it opens.
            if (meanwhile == Meanwhile::Borrada)
                borrarEnOtroPuesto(*otro, paciente(), kFecha);
            else
                cerrarEnOtroPuesto(*otro, paciente(), kFecha,
                                   meanwhile == Meanwhile::CerradaPorOtro ? QStringLiteral("OTRO MEDICO")
                                                                          : UsuarioActual);

            // Answers are queued in the order they are met: first the text dialog or the deletion
            // question, then the refusal queued below. Adding a mask asks nothing beforehand.
            switch (caso.cambio) {
            case Cambio::Texto:
                guion.onDialog(QStringLiteral("TDiagnosticoExploracion"),
                               responderTexto(QStringLiteral("LUNAR")));
                break;
            case Cambio::Renombrar:
                guion.onDialog(QStringLiteral("TDiagnosticoExploracion"),
                               responderTexto(QStringLiteral("MELANOMA")));
                break;
            case Cambio::Borrar:
                guion.onMessageNumber(11);
                break;
            case Cambio::Mascara:
                break;
            }
            // A consultation closed by another user gives the numbered message 124, a deleted one
            // a plain message box. One closed by the same user gives neither, so nothing is queued
            // for it.
            if (meanwhile == Meanwhile::CerradaPorOtro)
                guion.onMessageNumber(124);
            else if (meanwhile == Meanwhile::Borrada)
                guion.onMessageBox(QMessageBox::Ok);

            // A second switch on the same change, since the whole script has to be in place before
            // the click that sets it off.
            switch (caso.cambio) {
            case Cambio::Texto:
                pinchar(imagen, Qt::LeftButton, {120, 80});
                break;
            case Cambio::Mascara:
                pinchar(imagen, Qt::MiddleButton, {120, 80});
                break;
            case Cambio::Renombrar:
                pinchar(marca, Qt::LeftButton, {5, 5});
                break;
            case Cambio::Borrar:
                pinchar(marca, Qt::RightButton, {5, 5});
                break;
            }
            EXPECT_TRUE(guion.allUsed());
            // The refusal comes last, after any dialog or question, so its text is the last one
            // seen. The check for an empty list keeps last() off a list with nothing in it.
            if (meanwhile == Meanwhile::Borrada && !guion.seen().isEmpty()) {
                EXPECT_EQ(guion.seen().last().text,
                          QStringLiteral("Otro usuario ha borrado el registro o ha cambiado su clave."));
            }

            const qint64 marcas = filas(QStringLiteral("Exploraciones"));
            // Text and position are both compared, so a renamed or moved marker is not counted as
            // intact.
            const qint64 nevusIntacto = filas(QStringLiteral("Exploraciones"),
                                              QStringLiteral("TEXTO = 'NEVUS' AND X = 50 AND Y = 50"));
            if (meanwhile != Meanwhile::CerradaPropia) {
                // Also when the consultation was deleted: its marker row stays in the table, so
                // the count is 1 in both refused cases.
                EXPECT_EQ(marcas, 1) << "nothing stored";
                EXPECT_EQ(nevusIntacto, 1);
                EXPECT_EQ(v.formas().size(), 1) << "the shown markers stay as they were";
                if (!v.formas().isEmpty()) {
                    // A refused deletion must not have hidden the shape, and a refused rename must
                    // not have left the new text on it.
                    EXPECT_TRUE(v.formas()[0]->isVisible());
                    EXPECT_EQ(v.formas()[0]->toolTip(), QStringLiteral("NEVUS"));
                }
            } else {
                // The change was accepted. Adding a marker or a mask leaves NEVUS and the new row,
                // 2 in all; renaming changes the one row; deleting leaves 0.
                switch (caso.cambio) {
                case Cambio::Texto:
                case Cambio::Mascara:
                    EXPECT_EQ(marcas, 2);
                    EXPECT_EQ(filas(QStringLiteral("Exploraciones"), QStringLiteral("X = 120 AND Y = 80")),
                              1);
                    break;
                case Cambio::Renombrar:
                    EXPECT_EQ(filas(QStringLiteral("Exploraciones"), QStringLiteral("TEXTO = 'MELANOMA'")),
                              1);
                    break;
                case Cambio::Borrar:
                    EXPECT_EQ(marcas, 0);
                    break;
                }
            }
            ventana.reset();

            // As it was for the next round: the consultation open with its key and one marker.
            if (meanwhile == Meanwhile::Borrada)
                anadirConsulta(paciente(), kFecha, QStringLiteral("REVISION"), {},
                               {{"NUMERO_EXPLORACION", clave}});
            else
                cerrarEnOtroPuesto(*otro, paciente(), kFecha, {});
            // What is left depends on the round: two rows after an accepted addition, none after
            // an accepted deletion, otherwise one. They are listed and deleted one by one to reach
            // the same start.
            for (const Indicativo& quedado : indicativosDeImagen(*datos, clave, 1, OrigenImagen::Paciente))
                borrarIndicativo(*datos, quedado);
            ASSERT_EQ(filas(QStringLiteral("Exploraciones")), 0);
            // Stored again only after the table is known to be empty, so each round has exactly
            // one NEVUS marker with the same position and text.
            anadirIndicativo(*datos, clave, 1, OrigenImagen::Paciente, nevus.posicion, nevus.texto);
            // The consultation may be a newly added row after the deleted rounds, so the program
            // is placed on it again before the next window opens.
            situarConsulta();
        }
    }
}

TEST_P(ExploracionVentanaTest, AReadOnlyConsultationChangesNothing)
{
    if (!datos)
        return;
    const QString clave = situarConsulta();
    anadirIndicativo(*datos, clave, 1, OrigenImagen::Paciente, {50, 50}, QStringLiteral("NEVUS"));
    // Set before the window opens, because the state of its buttons is checked right after that.
    ConsultaSoloLectura = 1;
    // Nothing is queued: the list of dialogs seen must still be empty after the clicks.
    ScriptedDialogs guion;
    TExploracion& v = abrir();
    EXPECT_FALSE(v.BotonNuevaImagen->isEnabled());
    EXPECT_FALSE(v.BitBtn2->isEnabled());
    QWidget* imagen = mostrar(v.ListaImagenesE, QStringLiteral("1.ESPALDA"));
    // The four ways of changing markers are tried in turn: add a marker, add a mask, delete and
    // edit.
    pinchar(imagen, Qt::LeftButton, {10, 10});
    pinchar(imagen, Qt::MiddleButton, {10, 10});
    pinchar(v.formas()[0], Qt::RightButton, {5, 5});
    pinchar(v.formas()[0], Qt::LeftButton, {5, 5});
    EXPECT_TRUE(guion.seen().isEmpty());
    EXPECT_EQ(filas(QStringLiteral("Exploraciones")), 1);
    v.close();
    // Closing the window clears the global flag, so the read-only state does not carry over to the
    // next consultation.
    EXPECT_EQ(ConsultaSoloLectura, 0);
}

TEST_P(ExploracionVentanaTest, NewImageIsLoadedDescribedAndListedAndAMissingFileGives113)
{
    if (!datos)
        return;
    ScriptedDialogs guion;
    TExploracion& v = abrir();
    // F5 first asks for a file and then for its description, and the script answers in that order.
    // The proposed text is the file name without its extension in upper case: lesion.jpg gives
    // "LESION".
    guion.onFile(foto(QStringLiteral("lesion.jpg"), Qt::red))
        .onDialog(QStringLiteral("TNombreImagen2"), [](QDialog& d) {
            EXPECT_EQ(static_cast<TNombreImagen2&>(d).Edit1->text(), QStringLiteral("LESION"));
            static_cast<TNombreImagen2&>(d).Edit1->setText(QStringLiteral("lesion espalda"));
            return int(QDialog::Accepted);
        });
    QTest::keyClick(&v, Qt::Key_F5);
    // Typed in lower case and listed in upper case. The number is 2 because the fixture has
    // already stored patient picture 1.
    EXPECT_NE(item(v.ListaImagenesE, QStringLiteral("2.LESION ESPALDA")), nullptr);

    // Not a picture, or one cut short: message 112 naming it, nothing stored.
    ofrecerRechazados(guion, v, Qt::Key_F5, [&] { EXPECT_EQ(v.ListaImagenesE->count(), 2); });
    // The list alone would not show a row stored but not listed, so the table is counted as well.
    EXPECT_EQ(filas(QStringLiteral("Imagenes2")), 2);

    // Another picture of the same file name keeps the first one's file, and its description is
    // proposed from the name chosen, as the first one's was.
    guion.onFile(foto(folder.path(QStringLiteral("camara/lesion.jpg")), Qt::blue))
        .onDialog(QStringLiteral("TNombreImagen2"), [](QDialog& d) {
            EXPECT_EQ(static_cast<TNombreImagen2&>(d).Edit1->text(), QStringLiteral("LESION"));
            return int(QDialog::Accepted);
        });
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_NE(item(v.ListaImagenesE, QStringLiteral("3.LESION")), nullptr);
    // The copy is stored as "lesion (2).jpg", yet the description proposed above was "LESION", not
    // "LESION (2)": it comes from the file chosen, not from the name it is stored under.
    EXPECT_EQ(filas(QStringLiteral("Imagenes2"), QStringLiteral("NUMERO_IMAGEN = 3 AND NOMBRE_IMAGEN = ?"),
                    {QStringLiteral("lesion (2).jpg")}),
              1);

    // The picture file deleted from the data folder: 113 and no markers.
    QFile::remove(rutaImagen(QStringLiteral("lesion.jpg")));
    guion.onMessageNumber(113);
    mostrar(v.ListaImagenesE, QStringLiteral("2.LESION ESPALDA"));
    EXPECT_TRUE(guion.allUsed());
    EXPECT_TRUE(v.PanelExploracion->imagen().isNull());
    // The row stays selected although its picture could not be shown.
    ASSERT_NE(v.ListaImagenesE->currentItem(), nullptr);
    EXPECT_EQ(v.ListaImagenesE->currentItem()->text(), QStringLiteral("2.LESION ESPALDA"));
}

// A drawing is loaded as a photograph is: listed, shown in the picture area, marked and printed.
TEST_P(ExploracionVentanaTest, EmfAndWmfDrawingsAreShownMarkedAndPrinted)
{
    if (!datos)
        return;
    // Printing needs the report templates in place, and prepararInforme() is called in each round.
    installReportTemplates(folder);
    ScriptedDialogs guion;
    TExploracion& v = abrir();
    const std::pair<QString, QByteArray> dibujos[] = {{QStringLiteral("torax.emf"), dibujoEmf()},
                                                      {QStringLiteral("torax.wmf"), dibujoWmf()}};
    // The fixture's picture is number 1, so the drawings become 2 and 3.
    int numero = 2;
    for (const auto& [nombre, bytes] : dibujos) {
        SCOPED_TRACE(nombre.toStdString());
        guion.onFile(fichero(nombre, bytes)).onDialog(QStringLiteral("TNombreImagen2"), [](QDialog&) {
            return int(QDialog::Accepted);
        });
        QTest::keyClick(&v, Qt::Key_F5);
        ASSERT_TRUE(guion.allUsed());
        QWidget* imagen = mostrar(v.ListaImagenesE, QStringLiteral("%1.TORAX").arg(numero));
        // 600 x 400 shown at 569 / 600 of its size: the red half above, the blue ellipse below.
        const QImage& mostrada = v.PanelExploracion->imagen();
        // The height follows from the width: 400 x 569 / 600 is 379.3, which gives 379.
        ASSERT_EQ(mostrada.size(), QSize(569, 379));
        // Limits are used instead of exact colours, because drawing and scaling can shift a pixel
        // slightly. Both ends are checked so that white, which is high in red as well, does not
        // pass for red.
        EXPECT_GT(qRed(mostrada.pixel(100, 100)), 200);
        EXPECT_LT(qBlue(mostrada.pixel(100, 100)), 60);
        EXPECT_GT(qBlue(mostrada.pixel(430, 285)), 200);

        guion.onDialog(QStringLiteral("TDiagnosticoExploracion"), responderTexto(QStringLiteral("NEVUS")));
        pinchar(imagen, Qt::LeftButton, {40, 40});
        // One marker in the second round too: the one placed on the first drawing belongs to
        // another picture number.
        EXPECT_EQ(v.formas().size(), 1);
        EXPECT_EQ(filas(QStringLiteral("Exploraciones"),
                        QStringLiteral("NUMERO_IMAGEN = ? AND TEXTO = 'NEVUS'"), {numero}),
                  1);

        report::Report informe;
        ASSERT_TRUE(v.prepararInforme(informe));
        const QImage impresa = informe.component(QStringLiteral("ppImagen"))->picture;
        // The report gets the drawing at its full 600 x 400, not the 569 x 379 copy made for the
        // screen.
        ASSERT_EQ(impresa.size(), QSize(600, 400));
        EXPECT_GT(qRed(impresa.pixel(100, 100)), 200);
        ++numero;
    }
}

TEST_P(ExploracionVentanaTest, ThePrintShowsTheShownPictureUnderTheTitleInTheChosenLayout)
{
    if (!datos)
        return;
    installReportTemplates(folder);
    TExploracion& v = abrir();
    // Nothing shown yet: F7 says so, and nothing is printed.
    {
        // In a block of its own, so this script ends before the printing part begins.
        ScriptedDialogs guion;
        guion.onMessageBox(QMessageBox::Ok);
        QTest::keyClick(&v, Qt::Key_F7);
        EXPECT_TRUE(guion.allUsed());
        ASSERT_EQ(guion.seen().size(), 1);
        EXPECT_EQ(
            guion.seen().first().text,
            QStringLiteral("No hay ninguna imagen en pantalla para imprimir. Elija una imagen en una de "
                           "las listas."));
    }
    report::Report informe;
    // A picture must be shown before the report can be prepared, and here it comes from the
    // generic list.
    mostrar(v.ListaImagenesG, QStringLiteral("1.TORSO"));
    // The flag in the practice's row picks the template: false prints with the letterhead, true
    // without it.
    for (const bool sinMembrete : {false, true}) {
        // The practice's one row.
        datos->Empresas->First();
        datos->Empresas->Edit();
        // The name is the same in both rounds, so its absence from the second print can only come
        // from the flag.
        datos->EmpresasNOMBRE->setAsString(QStringLiteral("CLÍNICA VELMORA"));
        datos->EmpresasCHECK_EMPRESA->setAsBoolean(sinMembrete);
        datos->Empresas->Post();
        ASSERT_TRUE(v.prepararInforme(informe));
        EXPECT_EQ(QFileInfo(informe.templateFileName()).fileName(),
                  sinMembrete ? QStringLiteral("Informe Exploracion2.rtm")
                              : QStringLiteral("Informe Exploracion.rtm"));
        // The generic picture was made 300 x 200 by the fixture and reaches the report at that
        // size.
        EXPECT_EQ(informe.component(QStringLiteral("ppImagen"))->picture.size(), QSize(300, 200));
        const QString pdf = folder.path(QStringLiteral("exploracion.pdf"));
        informe.setDeviceType(QStringLiteral("PDFFile"));
        informe.setOutputFileName(pdf);
        informe.print();
        QProcess texto;
        // The printed text is read back with the pdftotext program, which must be installed; "-"
        // sends its result to standard output. If it cannot be started, the wait fails and ends
        // the test.
        texto.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(texto.waitForFinished());
        const QString leido = QString::fromUtf8(texto.readAllStandardOutput());
        EXPECT_TRUE(leido.contains(QStringLiteral("Exploración del paciente"))) << leido.toStdString();
        // The title is expected in both layouts, the practice's name only in the one with the
        // letterhead.
        EXPECT_EQ(leido.contains(QStringLiteral("CLÍNICA VELMORA")), !sinMembrete) << leido.toStdString();
    }
}

// The bodies of TEST_P run only once their suite is instantiated, so a new fixture of this kind
// needs a line like this too.
VELMORA_ENGINE_TESTS(ExploracionVentanaTest);

// Fixture for the catalogue window. It stores no pictures, so each test starts from an empty
// catalogue and adds the rows it needs.
class CatalogoVentanaTest : public ImagenesTest
{
protected:
    void TearDown() override
    {
        ventana.reset();
        ImagenesTest::TearDown();
    }

    // As the new window replaces the one in `ventana`, a reference from an earlier call must not
    // be used afterwards.
    TConfigurarExploraciones& abrir()
    {
        ventana = std::make_unique<TConfigurarExploraciones>();
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    std::unique_ptr<TConfigurarExploraciones> ventana;
};

TEST_P(CatalogoVentanaTest, TheFirstCloseCreatesTheOptionsRowAsShownAndLaterClosesEditIt)
{
    if (!datos)
        return;
    TConfigurarExploraciones& v = abrir();
    // There is no options row yet, so these are the window's own defaults.
    EXPECT_TRUE(v.BotonIndicativo1->isChecked());
    EXPECT_TRUE(v.varioscolores->isChecked());
    // With an empty catalogue there is no row to view or delete, so both buttons are off.
    EXPECT_FALSE(v.BotonVerImagen->isEnabled());
    EXPECT_FALSE(v.BotonBorrarImagen->isEnabled());
    v.close();
    EXPECT_EQ(filas(QStringLiteral("Indicativos")), 1);
    // The first value is several colours and the second circles. The defaults thus stand for
    // coloured markers that are not circles.
    EXPECT_EQ(leerIndicativos(*datos), (OpcionesIndicativos{true, false}));

    TConfigurarExploraciones& otra = abrir();
    otra.BotonIndicativo2->setChecked(true);
    otra.Negro->setChecked(true);
    // Escape is a way of closing as well and must store the options just as close() does.
    QTest::keyClick(&otra, Qt::Key_Escape);
    // Still one row: the second close edited the row the first one had made.
    EXPECT_EQ(filas(QStringLiteral("Indicativos")), 1);
    EXPECT_EQ(leerIndicativos(*datos), (OpcionesIndicativos{false, true}));
    TConfigurarExploraciones& tercera = abrir();
    // The third window proves that the stored options are read back into the buttons.
    EXPECT_TRUE(tercera.BotonIndicativo2->isChecked());
    EXPECT_TRUE(tercera.Negro->isChecked());
}

TEST_P(CatalogoVentanaTest, TheListIsAlphabeticalAndViewAndDeleteActOnTheSelectedRow)
{
    if (!datos)
        return;
    // The two pictures described as TORSO differ in number and colour. Viewing or deleting by
    // description alone would pick the wrong one, and the colour tells them apart.
    foto(rutaImagen(QStringLiteral("torso1.jpg")), Qt::red);
    foto(rutaImagen(QStringLiteral("torso2.jpg")), Qt::blue);
    imagenGuardada(OrigenImagen::Generica, 1, QStringLiteral("TORSO"), QStringLiteral("torso1.jpg"));
    // No file of this name is made, which is needed for the missing picture at the end.
    imagenGuardada(OrigenImagen::Generica, 2, QStringLiteral("BRAZO"), QStringLiteral("falta.jpg"));
    imagenGuardada(OrigenImagen::Generica, 3, QStringLiteral("TORSO"), QStringLiteral("torso2.jpg"));
    const QString clave = situarConsulta();
    // One marker on each TORSO, to see that deleting one picture takes its own markers and leaves
    // those of its namesake.
    anadirIndicativo(*datos, clave, 1, OrigenImagen::Generica, {1, 1}, QStringLiteral("DEL PRIMERO"));
    anadirIndicativo(*datos, clave, 3, OrigenImagen::Generica, {1, 1}, QStringLiteral("DEL SEGUNDO"));
    ScriptedDialogs guion;
    TConfigurarExploraciones& v = abrir();
    ASSERT_EQ(v.ListaImagenes->count(), 3);
    EXPECT_EQ(v.ListaImagenes->item(0)->text(), QStringLiteral("BRAZO"));
    // The alphabetically last is selected: the second TORSO row (picture 3).
    EXPECT_EQ(v.ListaImagenes->currentRow(), 2);
    guion.onDialog(QStringLiteral("TMostrarImagen"), [](QDialog& d) {
        // Picture 3 is the blue one, so blue high and red low means that the viewer got the
        // selected row and not the other TORSO.
        const QImage& mostrada = static_cast<TMostrarImagen&>(d).PanelExploracion->imagen();
        EXPECT_EQ(qBlue(mostrada.pixel(10, 10)) > 200 && qRed(mostrada.pixel(10, 10)) < 60, true);
        return int(QDialog::Accepted);
    });
    QTest::keyClick(&v, Qt::Key_F2);

    // Message 10 is the question asked before a picture is deleted; it is answered with yes here.
    guion.onMessageNumber(10);
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_EQ(filas(QStringLiteral("Imagenes"), QStringLiteral("NUMERO_IMAGEN = 3")), 0);
    EXPECT_EQ(filas(QStringLiteral("Imagenes"), QStringLiteral("NUMERO_IMAGEN = 1")), 1);
    EXPECT_EQ(filas(QStringLiteral("Exploraciones"), QStringLiteral("TEXTO = 'DEL PRIMERO'")), 1);
    EXPECT_EQ(filas(QStringLiteral("Exploraciones"), QStringLiteral("TEXTO = 'DEL SEGUNDO'")), 0);

    // A missing picture file: message 95 naming it, and the viewer opens empty.
    v.ListaImagenes->setCurrentRow(0);
    // The message comes while the viewer is made, before it is shown.
    guion.onMessageNumber(95);
    // Queued after message 95, in the order the two come up.
    guion.onDialog(QStringLiteral("TMostrarImagen"), [](QDialog& d) {
        EXPECT_TRUE(static_cast<TMostrarImagen&>(d).PanelExploracion->imagen().isNull());
        return int(QDialog::Accepted);
    });
    QTest::keyClick(&v, Qt::Key_F2);
    EXPECT_TRUE(guion.allUsed());
    // The message window is a global object, so its details can still be read after it has closed.
    EXPECT_TRUE(MensajeInformacion->MemoDetalles->toPlainText().contains(QStringLiteral("falta.jpg")));
}

// A generic picture another workstation deleted while question 10 was open, whose row (and
// number) a new picture then took: "Sí" deletes neither the new picture nor its markers.
TEST_P(CatalogoVentanaTest, DeleteNeverTakesThePictureThatTookTheRowOfOneDeletedElsewhere)
{
    if (!datos)
        return;
    // No picture files are made: listing and deleting are checked here, and nothing is viewed.
    imagenGuardada(OrigenImagen::Generica, 1, QStringLiteral("BRAZO"), QStringLiteral("brazo.jpg"));
    imagenGuardada(OrigenImagen::Generica, 2, QStringLiteral("TORSO"), QStringLiteral("torso.jpg"));
    std::unique_ptr<TDatos> otro = segundoPuesto();
    // The other workstation's tables are opened by hand, as this test adds and deletes rows
    // through them.
    for (db::Table* t : {otro->Imagenes, otro->Exploraciones})
        t->Open();
    ScriptedDialogs guion;
    TConfigurarExploraciones& v = abrir();
    ASSERT_EQ(v.ListaImagenes->currentItem()->text(), QStringLiteral("TORSO"));
    // The other workstation acts inside the script of the question, which is after F9 was pressed
    // on TORSO and before "Sí" is given.
    guion.onDialog(QStringLiteral("TMensajePregunta"), [&](QDialog&) {
        const QList<ImagenGuardada> vistas = imagenesGuardadas(*otro, OrigenImagen::Generica);
        // The last picture it sees is TORSO, number 2. PIERNA is then added with the same number,
        // so neither the row nor the number tells the two apart any more.
        EXPECT_TRUE(borrarImagenGenerica(*otro, vistas.last()));
        addRow(*otro->Imagenes, {{"NUMERO_IMAGEN", 2},
                                 {"NOMBRE", QStringLiteral("PIERNA")},
                                 {"NOMBRE_IMAGEN", QStringLiteral("pierna.jpg")}});
        anadirIndicativo(*otro, QStringLiteral("OTRA CONSULTA"), 2, OrigenImagen::Generica, {1, 1},
                         QStringLiteral("DE LA PIERNA"));
        // This is the "Sí", given when the picture asked about no longer exists.
        return int(QDialog::Accepted);
    });
    QTest::keyClick(&v, Qt::Key_F9);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(filas(QStringLiteral("Imagenes"), QStringLiteral("NOMBRE = 'PIERNA'")), 1);
    EXPECT_EQ(filas(QStringLiteral("Exploraciones"), QStringLiteral("TEXTO = 'DE LA PIERNA'")), 1);
    // BRAZO and PIERNA: TORSO was deleted by the other workstation, and nothing else has gone.
    EXPECT_EQ(filas(QStringLiteral("Imagenes")), 2);
    ASSERT_EQ(v.ListaImagenes->count(), 2) << "the list shows what is stored";
    EXPECT_EQ(v.ListaImagenes->item(1)->text(), QStringLiteral("PIERNA"));
}

TEST_P(CatalogoVentanaTest, ANewGenericPictureIsNumberedAfterTheLast)
{
    if (!datos)
        return;
    ScriptedDialogs guion;
    TConfigurarExploraciones& v = abrir();
    // The description dialog is accepted as proposed, so the listed name PIERNA comes from
    // pierna.jpg.
    guion.onFile(foto(QStringLiteral("pierna.jpg"))).onDialog(QStringLiteral("TNombreImagen2"), [](QDialog&) {
        return int(QDialog::Accepted);
    });
    QTest::keyClick(&v, Qt::Key_F4);
    EXPECT_TRUE(guion.allUsed());
    ASSERT_EQ(v.ListaImagenes->count(), 1);
    EXPECT_EQ(v.ListaImagenes->item(0)->text(), QStringLiteral("PIERNA"));
    // The table was empty, so numbering starts at 1. The file keeps its name, as no other picture
    // had taken it.
    EXPECT_EQ(filas(QStringLiteral("Imagenes"),
                    QStringLiteral("NUMERO_IMAGEN = 1 AND NOMBRE_IMAGEN = 'pierna.jpg'")),
              1);
}

// A drawing joins the catalogue and shows in the viewer; a damaged file gives message 112 naming
// it and adds nothing.
TEST_P(CatalogoVentanaTest, DrawingsAreAddedAndViewedAndADamagedFileGives112)
{
    if (!datos)
        return;
    ScriptedDialogs guion;
    TConfigurarExploraciones& v = abrir();
    // The catalogue is still empty, so after a rejected file the list must show 0 rows.
    ofrecerRechazados(guion, v, Qt::Key_F4, [&] { EXPECT_EQ(v.ListaImagenes->count(), 0); });
    EXPECT_EQ(filas(QStringLiteral("Imagenes")), 0);
    // A rejected file must leave no copy in the data folder either.
    EXPECT_TRUE(ficherosDatos().isEmpty());

    // The names are in alphabetical order on purpose of the selection: BRAZO is the only row in
    // the first round, and PIERNA comes after it in the second, so F2 views the drawing just
    // added.
    const std::pair<QString, QByteArray> dibujos[] = {{QStringLiteral("brazo.emf"), dibujoEmf()},
                                                      {QStringLiteral("pierna.wmf"), dibujoWmf()}};
    for (const auto& [nombre, bytes] : dibujos) {
        SCOPED_TRACE(nombre.toStdString());
        guion.onFile(fichero(nombre, bytes)).onDialog(QStringLiteral("TNombreImagen2"), [](QDialog&) {
            return int(QDialog::Accepted);
        });
        QTest::keyClick(&v, Qt::Key_F4);
        ASSERT_TRUE(guion.allUsed());
        // The new one is the alphabetically last here: it is selected.
        guion.onDialog(QStringLiteral("TMostrarImagen"), [](QDialog& d) {
            const QImage& mostrada = static_cast<TMostrarImagen&>(d).PanelExploracion->imagen();
            // The viewer shows the 600 x 400 drawing at the same reduced size as the exploration
            // window does.
            EXPECT_EQ(mostrada.size(), QSize(569, 379));
            EXPECT_GT(qRed(mostrada.pixel(100, 100)), 200);
            EXPECT_GT(qBlue(mostrada.pixel(430, 285)), 200);
            return int(QDialog::Accepted);
        });
        QTest::keyClick(&v, Qt::Key_F2);
        EXPECT_TRUE(guion.allUsed());
    }
    EXPECT_EQ(
        filas(QStringLiteral("Imagenes"), QStringLiteral("NOMBRE_IMAGEN IN ('brazo.emf', 'pierna.wmf')")), 2);
}

VELMORA_ENGINE_TESTS(CatalogoVentanaTest);

// Fixture for the export window, which needs the consultations module open on the same data before
// it is made.
class ExportarVentanaTest : public ImagenesTest
{
protected:
    void SetUp() override
    {
        ImagenesTest::SetUp();
        if (!datos)
            return;
        consultas.abrir(*datos);
    }

    void TearDown() override
    {
        // Taken down in the reverse order: the window, then the module, then the data both of them
        // use.
        ventana.reset();
        consultas.cerrar();
        ImagenesTest::TearDown();
    }

    ModuloConsultas consultas;
    std::unique_ptr<TExportarImagenes> ventana;
};

TEST_P(ExportarVentanaTest, SearchSelectAndExport)
{
    if (!datos)
        return;
    foto(rutaImagen(QStringLiteral("a.jpg")));
    foto(rutaImagen(QStringLiteral("b.jpg")));
    imagenGuardada(OrigenImagen::Paciente, 1, QStringLiteral("NEVUS ESPALDA"), QStringLiteral("a.jpg"));
    imagenGuardada(OrigenImagen::Paciente, 2, QStringLiteral("NEVUS BRAZO"), QStringLiteral("b.jpg"));
    ScriptedDialogs guion;
    ventana = std::make_unique<TExportarImagenes>();
    TExportarImagenes& v = *ventana;
    ASSERT_TRUE(showActive(v));
    // There is nothing to export until a search has found something.
    EXPECT_FALSE(v.BotonExportarImagenes->isEnabled());

    v.Edit1->setText(QStringLiteral("nada"));
    // Message 118 is the answer to a search without results; the button stays off and the list
    // empty.
    guion.onMessageNumber(118);
    QTest::keyClick(&v, Qt::Key_F5);
    EXPECT_FALSE(v.BotonExportarImagenes->isEnabled());
    EXPECT_EQ(v.ListaImagenes->count(), 0);

    // Descriptions are stored in upper case, so finding both shows that the search ignores case.
    v.Edit1->setText(QStringLiteral("nevus"));
    QTest::keyClick(&v, Qt::Key_F5);
    ASSERT_EQ(v.ListaImagenes->count(), 2);
    EXPECT_TRUE(v.BotonExportarImagenes->isEnabled());

    const QString carpeta = folder.path(QStringLiteral("destino"));
    QDir().mkpath(carpeta);
    // The folder is asked for first and the selection is checked afterwards: with pictures listed
    // but none selected, message 121 comes and nothing is written.
    guion.onFile(carpeta).onMessageNumber(121);
    QTest::keyClick(&v, Qt::Key_F7);
    EXPECT_TRUE(QDir(carpeta).entryList(QDir::Files).isEmpty());

    // Each click adds an item to the selection; the first one is previewed.
    QTest::mouseClick(v.ListaImagenes->viewport(), Qt::LeftButton, {},
                      v.ListaImagenes->visualItemRect(v.ListaImagenes->item(0)).center());
    // A plain click without Ctrl, and yet the first item stays selected.
    QTest::mouseClick(v.ListaImagenes->viewport(), Qt::LeftButton, {},
                      v.ListaImagenes->visualItemRect(v.ListaImagenes->item(1)).center());
    EXPECT_EQ(v.ListaImagenes->selectedItems().size(), 2);
    // The preview has the size of the small test picture, 64 x 48.
    EXPECT_EQ(v.Imagen1->pixmap().size(), QSize(64, 48));
    guion.onFile(carpeta).onMessageNumber(122);
    QTest::keyClick(&v, Qt::Key_F7);
    EXPECT_TRUE(guion.allUsed());
    EXPECT_EQ(guion.seen().last().text, QStringLiteral("Exportadas 2 imágenes"));
    QStringList escritos = QDir(carpeta).entryList(QDir::Files);
    escritos.sort();
    // The exported name is the description, a number counted from 0 and the extension: ESPALDA
    // gets 0 and BRAZO gets 1. The number keeps two pictures with the same description from
    // sharing a file name.
    EXPECT_EQ(escritos,
              (QStringList{QStringLiteral("NEVUS BRAZO1.jpg"), QStringLiteral("NEVUS ESPALDA0.jpg")}));
    EXPECT_TRUE(QDir(TExportarImagenes::carpetaExportacion()).exists());
}

// The folder dialog opens at a folder there is: the user's documents folder, or the export folder
// beside the program when the desktop names a documents folder that does not exist.
TEST_P(ExportarVentanaTest, TheFolderDialogOpensAtAFolderThatExists)
{
    if (!datos)
        return;
    foto(rutaImagen(QStringLiteral("a.jpg")));
    imagenGuardada(OrigenImagen::Paciente, 1, QStringLiteral("NEVUS ESPALDA"), QStringLiteral("a.jpg"));
    const QString configuracion = folder.path(QStringLiteral("xdg"));
    ASSERT_TRUE(QDir().mkpath(configuracion));
    const QByteArray antes = qgetenv("XDG_CONFIG_HOME");
    // On Linux, Qt looks up the documents folder in user-dirs.dirs under this folder, so the test
    // can name any folder without touching the user's own settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuracion));
    const QString documentos = folder.path(QStringLiteral("Documentos"));
    ASSERT_TRUE(QDir().mkpath(documentos));
    struct Caso
    {
        const char* nombre;
        QString carpetaDocumentos;
        QString esperada;
    };
    // In the second case the folder is named but never made, so the window must fall back to its
    // export folder.
    const Caso casos[] = {
        {"the documents folder exists", documentos, documentos},
        {"the documents folder is missing", folder.path(QStringLiteral("Documents")),
         TExportarImagenes::carpetaExportacion()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        QFile dirs(QDir(configuracion).filePath(QStringLiteral("user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(caso.carpetaDocumentos) + "\"\n");
        // Closed before the window is made, so that the text is on disk when Qt reads it.
        dirs.close();
        ScriptedDialogs guion;
        ventana = std::make_unique<TExportarImagenes>();
        ASSERT_TRUE(showActive(*ventana));
        ventana->Edit1->setText(QStringLiteral("nevus"));
        QTest::keyClick(ventana.get(), Qt::Key_F5);
        // An empty name stands for the folder dialog being cancelled. The test needs just the
        // place where it opened, and nothing is exported.
        guion.onFile(QString());
        QTest::keyClick(ventana.get(), Qt::Key_F7);
        EXPECT_TRUE(guion.allUsed());
        ASSERT_FALSE(guion.seen().isEmpty());
        // For the folder dialog, the text recorded by the script is the folder it opened at. Both
        // paths are cleaned first, so "a/../b" and "b" count as the same.
        EXPECT_EQ(QDir::cleanPath(guion.seen().last().text), QDir::cleanPath(caso.esperada));
        EXPECT_TRUE(QFileInfo(guion.seen().last().text).isDir());
        ventana.reset();
    }
    // qgetenv() gives a null array when the variable was not set. It is then removed again,
    // because setting it to an empty value would not be the same.
    if (antes.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", antes);
}

VELMORA_ENGINE_TESTS(ExportarVentanaTest);

// The description dialogs taken with the keyboard alone: Return in the box moves to "Continuar",
// Return there accepts with the text typed, in upper case.
TEST(DialogosDescripcionTest, ReturnOnContinuarAcceptsTheTypedDescription)
{
    struct Caso
    {
        const char* nombre;
        std::function<std::unique_ptr<TDialogoDescripcion>()> crear;
    };
    // Both dialogs share the base class, so one body can test them; they are made through
    // functions because each must be built after DescripcionImagen is set.
    const Caso casos[] = {
        {"TNombreImagen", [] { return std::unique_ptr<TDialogoDescripcion>(new TNombreImagen); }},
        {"TNombreImagen2", [] { return std::unique_ptr<TDialogoDescripcion>(new TNombreImagen2); }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // This global carries the description in and out: it is set before the dialog is made and
        // read after it is accepted.
        DescripcionImagen = QStringLiteral("Video");
        const std::unique_ptr<TDialogoDescripcion> dialogo = caso.crear();
        // Run in its modal loop, as the program runs it; the keys go where a person's keys go,
        // to the focused control of the active window.
        bool tecleado = false;
        ScriptedDialogs guion;
        guion.onDialog(QLatin1String(caso.nombre), [&](QDialog&) {
            // The timer is started before the modal loop and fires inside it, when the dialog is
            // on the screen. Typing straight from the script would come too early.
            QTimer::singleShot(0, dialogo.get(), [&] {
                // Activation and focus arrive through events, so both are awaited. Until then
                // focusWidget() could be null or belong to another window.
                EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == dialogo.get(); }));
                EXPECT_TRUE(waitFor([&] { return dialogo->Edit1->hasFocus(); }));
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("lesion"));
                // Return in the box must move the focus and not accept, or the next Return would
                // have no dialog to go to.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                EXPECT_TRUE(dialogo->BotonContinuar->hasFocus());
                EXPECT_TRUE(dialogo->isVisible()) << "the first Return only moves on";
                // Set before the second Return, which closes the dialog. It proves at the end that
                // the steps really ran.
                tecleado = true;
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                // If Return did not close the dialog, the modal loop would never end and the test
                // would hang. Rejecting it ends the loop, and the check on the result then fails.
                if (dialogo->isVisible())
                    dialogo->reject();
            });
            // Tells the runner to go through the real modal loop instead of taking this value as
            // the dialog's result.
            return ui::DialogRunner::kRealLoop;
        });
        EXPECT_EQ(ui::DialogRunner::exec(*dialogo), int(QDialog::Accepted));
        EXPECT_TRUE(guion.allUsed());
        EXPECT_TRUE(tecleado);
        // The text typed replaces the earlier "Video" and comes back in upper case.
        EXPECT_EQ(DescripcionImagen, QStringLiteral("LESION"));
    }
}

} // namespace velmora::test
