// The company data editor driven as a person uses it: the practice's row bound to its fields,
// the counters written only when changed and only at the close, rows other workstations hold,
// the logo, the province list, the Ctrl+arrow moves and the information mode.
#include "EditoresFixture.h"
#include "support/ProgramFolder.h"

#include "core/ConConfigurarDatosEmpresa.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBPicture.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/InformationMode.h"

#include <QBuffer>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace velmora;
using namespace velmora::test;

namespace {

// Most tests here store their starting values with SQL, open the editor with abrir(), work it by
// keys and mouse, leave with Escape and read the rows back with SQL, so the proof is what the
// store holds and not what the window shows. The helpers' statements name no row, so they count on
// Empresas and Contadores holding one row each. Tests about other workstations open a second data
// module with segundoPuesto() and hold or change rows through it while the editor is open.
class DatosEmpresaTest : public EditoresTest<TConfigurarDatosEmpresa>
{
protected:
    // The text lands after SET as it stands, so one call can set several counters separated by
    // commas.
    void contadores(const QString& asignaciones)
    {
        actualizar(QStringLiteral("Contadores"), QStringLiteral("UPDATE Contadores SET ") + asignaciones);
    }
    // The column name goes into the statement's text because a name can't be bound as a parameter.
    // The QVariant comes back unconverted so that a test can tell NULL from 0.
    QVariant contador(const QString& campo)
    {
        return valor(QStringLiteral("SELECT %1 FROM Contadores").arg(campo));
    }
    QVariant empresa(const QString& campo)
    {
        return valor(QStringLiteral("SELECT %1 FROM Empresas").arg(campo));
    }

    // A counter typed over what its edit shows.
    void teclearContador(ui::CurrencyEdit* edit, const QString& texto)
    {
        edit->setFocus();
        // The old number is selected and deleted before typing, so that 25 typed over 10 gives 25
        // and not a mix of both.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        teclear(edit, texto);
    }

    // The same colour gives the same bytes at each call, so a test can compare the stored logo
    // with a fresh bmp(Qt::red) instead of keeping a copy.
    static QByteArray bmp(const QColor& color)
    {
        QImage imagen(24, 12, QImage::Format_RGB32);
        imagen.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        imagen.save(&buffer, "BMP");
        return bytes;
    }
};

TEST_P(DatosEmpresaTest, NormalEditionHidesTheRegisterAndWritesOnlyTheInvoiceCounter)
{
    // Each counter starts with a different value, so a number written to the wrong column shows.
    // NUMERO_REGISTRO_ARMAS is left out on purpose: it has to be NULL for the check on empty
    // counters.
    contadores(QStringLiteral("NUMERO_FACTURA = 10, NUMERO_REGISTRO_CONDUCTOR = 5, CODIGO_PACIENTE = 7"));
    TConfigurarDatosEmpresa& v = abrir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral(" Configurar los Datos de la Empresa"));
    EXPECT_FALSE(v.EtiquetaRegistro->isVisible());
    EXPECT_FALSE(v.CampoRegistro->isVisible());
    EXPECT_FALSE(v.GrupoRegistro->isVisible());
    EXPECT_TRUE(v.CampoFactura->isVisible());
    EXPECT_EQ(v.CampoFactura->text(), QStringLiteral("10"));

    teclear(v.CampoNombre, QStringLiteral("CLÍNICA PEÑA"));
    teclearContador(v.CampoFactura, QStringLiteral("25"));
    // Escape both saves and closes, so the stored values are read only after it.
    pulsar(Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(empresa(QStringLiteral("NOMBRE")).toString(), QStringLiteral("CLÍNICA PEÑA"));
    EXPECT_EQ(contador(QStringLiteral("NUMERO_FACTURA")).toInt(), 25);
    EXPECT_EQ(contador(QStringLiteral("NUMERO_REGISTRO_CONDUCTOR")).toInt(), 5);
    EXPECT_EQ(contador(QStringLiteral("CODIGO_PACIENTE")).toInt(), 7);
    // toInt() would give 0 for NULL as well as for a stored 0; only isNull() shows that the close
    // didn't turn an empty counter into a zero.
    EXPECT_TRUE(contador(QStringLiteral("NUMERO_REGISTRO_ARMAS")).isNull()) << "an empty counter stays empty";
    for (db::Table* t : {datos->Empresas, datos->Contadores, datos->Provincias})
        EXPECT_FALSE(t->Active()) << t->TableName().toStdString() << " released";
}

TEST_P(DatosEmpresaTest, CertificateModeShowsAndWritesTheRegisterCounters)
{
    // The mode has to be set before abrir(), because the register's fields are expected to be
    // visible as soon as the window opens.
    ModoCertificados = QStringLiteral("SI");
    contadores(
        QStringLiteral("NUMERO_FACTURA = 10, NUMERO_REGISTRO_CONDUCTOR = 5, NUMERO_REGISTRO_ARMAS = 8"));
    TConfigurarDatosEmpresa& v = abrir();
    EXPECT_TRUE(v.EtiquetaRegistro->isVisible());
    EXPECT_TRUE(v.CampoRegistro->isVisible());
    EXPECT_TRUE(v.GrupoRegistro->isVisible());
    EXPECT_EQ(v.CampoConductor->text(), QStringLiteral("5"));
    EXPECT_EQ(v.CampoArmas->text(), QStringLiteral("8"));

    teclear(v.CampoRegistro, QStringLiteral("CRC-28"));
    // Only the drivers' counter is typed over, from 5 to 100. The 8 beside it and the invoice
    // counter's 10 must come back unchanged, though one Escape writes to both Empresas and
    // Contadores.
    teclearContador(v.CampoConductor, QStringLiteral("100"));
    teclear(v.CampoSufijo, QStringLiteral("/MAD"));
    pulsar(Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(empresa(QStringLiteral("NUMERO_REGISTRO")).toString(), QStringLiteral("CRC-28"));
    EXPECT_EQ(contador(QStringLiteral("NUMERO_REGISTRO_CONDUCTOR")).toInt(), 100);
    EXPECT_EQ(contador(QStringLiteral("NUMERO_REGISTRO_ARMAS")).toInt(), 8);
    EXPECT_EQ(contador(QStringLiteral("SUFIJO_REGISTRO")).toString(), QStringLiteral("/MAD"));
    EXPECT_EQ(contador(QStringLiteral("NUMERO_FACTURA")).toInt(), 10);
}

// The editor still shows 10 when the store has reached 12. Writing back the number shown would let
// invoices 11 and 12 be given out a second time, so an untouched counter must not be written at
// all.
TEST_P(DatosEmpresaTest, InvoiceNumbersTakenElsewhereWhileTheEditorIsOpenStay)
{
    contadores(QStringLiteral("NUMERO_FACTURA = 10"));
    TConfigurarDatosEmpresa& v = abrir();
    // A charge on another workstation takes invoices 11 and 12 meanwhile.
    auto otro = segundoPuesto();
    otro->Contadores->Open();
    for (int numero : {11, 12}) {
        // Each number gets its own Edit and Post, as two separate charges would do, and the row is
        // free again before the editor closes.
        otro->Contadores->Edit();
        otro->ContadoresNUMERO_FACTURA->setAsInteger(numero);
        otro->Contadores->Post();
    }
    teclear(v.CampoTelefono1, QStringLiteral("910000000"));
    // Nothing is scripted: the object is there so that a dialog opened by the close would appear
    // in seen().
    ScriptedDialogs dialogos;
    pulsar(Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_TRUE(dialogos.seen().isEmpty());
    EXPECT_EQ(contador(QStringLiteral("NUMERO_FACTURA")).toInt(), 12);
    EXPECT_EQ(empresa(QStringLiteral("TELEFONO1")).toString(), QStringLiteral("910000000"));
}

TEST_P(DatosEmpresaTest, ClosingUntouchedWhileAnotherWorkstationHoldsBothRowsSaysNothing)
{
    // Both rows are held before the editor opens and until after it closes, so neither step may
    // need a row for itself when nothing was changed.
    auto otro = segundoPuesto();
    otro->Empresas->Open();
    otro->Empresas->Edit();
    otro->Contadores->Open();
    otro->Contadores->Edit();
    TConfigurarDatosEmpresa& v = abrir();
    ScriptedDialogs dialogos;
    pulsar(Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_TRUE(dialogos.seen().isEmpty());
    otro->Empresas->Cancel();
    otro->Contadores->Cancel();
}

TEST_P(DatosEmpresaTest, CounterChangedWhileAnotherWorkstationHoldsTheRowGivesMessage53AndWritesNothing)
{
    contadores(QStringLiteral("NUMERO_FACTURA = 10"));
    auto otro = segundoPuesto();
    otro->Contadores->Open();
    // Edit() without Post or Cancel keeps the row held, so the editor's write of 50 finds it
    // taken.
    otro->Contadores->Edit();
    TConfigurarDatosEmpresa& v = abrir();
    teclearContador(v.CampoFactura, QStringLiteral("50"));
    {
        ScriptedDialogs dialogos;
        dialogos.onMessageNumber(53);
        pulsar(Qt::Key_Escape);
        EXPECT_TRUE(dialogos.allUsed());
    }
    EXPECT_TRUE(v.isVisible()) << "the editor stays open with what was typed";
    EXPECT_EQ(contador(QStringLiteral("NUMERO_FACTURA")).toInt(), 10);
    // Once the row is free, a second Escape stores 50 without retyping, which proves that the
    // refused close kept the typed number.
    otro->Contadores->Cancel();
    pulsar(Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(contador(QStringLiteral("NUMERO_FACTURA")).toInt(), 50);
}

TEST_P(DatosEmpresaTest, CounterThatIsNotAWholeNumberInRangeIsRefusedAndTheEditorStaysOpen)
{
    contadores(QStringLiteral("NUMERO_FACTURA = 10"));
    // One value lies below zero, one is a single step above the largest 32-bit signed integer,
    // 2147483647, and one is far beyond it.
    for (const char* tecleado : {"-3", "2147483648", "99999999999"}) {
        SCOPED_TRACE(tecleado);
        TConfigurarDatosEmpresa& v = abrir();
        teclearContador(v.CampoFactura, QString::fromLatin1(tecleado));
        {
            ScriptedDialogs dialogos;
            dialogos.onMessageBox(QMessageBox::Ok);
            pulsar(Qt::Key_Escape);
            EXPECT_TRUE(dialogos.allUsed());
            // A failed EXPECT doesn't stop the test, and last() on an empty list is not allowed,
            // hence the guard.
            if (!dialogos.seen().isEmpty()) {
                EXPECT_EQ(dialogos.seen().last().text, TConfigurarDatosEmpresa::textoContadorNoValido());
            }
        }
        EXPECT_TRUE(v.isVisible());
        EXPECT_EQ(contador(QStringLiteral("NUMERO_FACTURA")).toInt(), 10);
        // With 10 typed back the edit matches the store again, so the second Escape can close the
        // window.
        teclearContador(v.CampoFactura, QStringLiteral("10"));
        pulsar(Qt::Key_Escape);
        EXPECT_FALSE(v.isVisible());
        // The editor is destroyed here so that the next value starts with a new one; v must not be
        // used after this.
        ventana.reset();
    }
}

TEST_P(DatosEmpresaTest, ClearingLogotipoHidesTheLogoAndKeepsItStored)
{
    // The flag and the picture are bound as parameters because the two engines write booleans and
    // binary data differently in SQL text.
    actualizar(QStringLiteral("Empresas"), QStringLiteral("UPDATE Empresas SET CHECK_LOGO = ?, LOGOTIPO = ?"),
               {true, bmp(Qt::red)});
    TConfigurarDatosEmpresa& v = abrir();
    EXPECT_TRUE(v.Logotipo->isVisible());
    EXPECT_TRUE(v.BotonCargarLogotipo->isVisible());
    EXPECT_FALSE(v.Logotipo->picture().isNull());
    // The click aims at the left end, where the box is drawn. The default point is the widget's
    // centre, which may lie beyond the caption and miss.
    QTest::mouseClick(v.CheckLogo, Qt::LeftButton, {}, QPoint(8, v.CheckLogo->height() / 2));
    EXPECT_FALSE(v.Logotipo->isVisible());
    EXPECT_FALSE(v.BotonCargarLogotipo->isVisible());
    pulsar(Qt::Key_Escape);
    EXPECT_FALSE(empresa(QStringLiteral("CHECK_LOGO")).toBool());
    EXPECT_EQ(empresa(QStringLiteral("LOGOTIPO")).toByteArray(), bmp(Qt::red));
}

TEST_P(DatosEmpresaTest, LoadingTheLogoStoresAReadableBitmapAndKeepsTheLogoOtherwise)
{
    QTemporaryDir carpeta;
    const QString bueno = QDir(carpeta.path()).filePath(QStringLiteral("Nuevo.bmp"));
    const QString malo = QDir(carpeta.path()).filePath(QStringLiteral("Falso.bmp"));
    writeFile(bueno, bmp(Qt::blue));
    writeFile(malo, QByteArray("esto no es una imagen"));
    actualizar(QStringLiteral("Empresas"), QStringLiteral("UPDATE Empresas SET CHECK_LOGO = ?, LOGOTIPO = ?"),
               {true, bmp(Qt::red)});
    struct Caso
    {
        const char* nombre;
        QString ruta; // empty: the dialog is cancelled
        bool cambia;
    };
    // The order matters: the two cases that must keep the red logo come first, because the last
    // one leaves the blue one stored.
    const Caso casos[] = {
        {"cancelled", {}, false}, {"not a picture", malo, false}, {"a bitmap", bueno, true}};
    TConfigurarDatosEmpresa& v = abrir();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ScriptedDialogs dialogos;
        dialogos.onFile(caso.ruta);
        // Only the unreadable file brings a message: a cancelled dialog has an empty path, and a
        // good bitmap loads without a word.
        if (!caso.cambia && !caso.ruta.isEmpty())
            dialogos.onMessageBox(QMessageBox::Ok);
        QTest::mouseClick(v.BotonCargarLogotipo, Qt::LeftButton);
        EXPECT_TRUE(dialogos.allUsed());
        // This one is an ASSERT because at(0) below needs an entry.
        ASSERT_FALSE(dialogos.seen().isEmpty());
        EXPECT_EQ(dialogos.seen().at(0).text, QStringLiteral("Logotipo.bmp")) << "the proposed name";
        if (dialogos.seen().size() > 1) {
            EXPECT_EQ(dialogos.seen().at(1).text, TConfigurarDatosEmpresa::textoLogotipoNoValido(malo));
        }
        // The editor is still open here, so the load itself must have posted the row for the
        // SELECT to find the new picture.
        EXPECT_EQ(datos->Empresas->State(), db::DataSetState::Browse);
        EXPECT_EQ(empresa(QStringLiteral("LOGOTIPO")).toByteArray(),
                  caso.cambia ? bmp(Qt::blue) : bmp(Qt::red));
    }
}

TEST_P(DatosEmpresaTest, ProvinceIsChosenFromTheListAndClearedByDelete)
{
    // MIN picks a code that exists whatever provinces the table holds; on an empty table it gives
    // NULL, which the next line stops at.
    const QVariant provincia = valor(QStringLiteral("SELECT MIN(PROVINCIA) FROM Provincias"));
    ASSERT_FALSE(provincia.isNull()) << "the provinces ship with the data folder";
    actualizar(QStringLiteral("Empresas"), QStringLiteral("UPDATE Empresas SET PROVINCIA = ?"),
               {provincia.toString()});
    TConfigurarDatosEmpresa& v = abrir();
    EXPECT_EQ(
        v.CampoProvincia->currentText(),
        valor(QStringLiteral("SELECT NOMBRE FROM Provincias WHERE PROVINCIA = ?"), {provincia}).toString());
    v.CampoProvincia->setFocus();
    // The focus may arrive late, and Delete is meant for this list alone, so the test goes no
    // further without it.
    ASSERT_TRUE(waitFor([&] { return v.CampoProvincia->hasFocus(); }));
    pulsar(Qt::Key_Delete);
    // Read without closing the editor: Delete must have stored the NULL at once.
    EXPECT_TRUE(empresa(QStringLiteral("PROVINCIA")).isNull());
    EXPECT_TRUE(v.CampoProvincia->currentText().isEmpty());
}

TEST_P(DatosEmpresaTest, CtrlWithAnArrowMovesAcrossTheFields)
{
    TConfigurarDatosEmpresa& v = abrir();
    // Each row gives the starting field, the arrow and the field reached, with nullptr where there
    // is none. The moves are not mirror images: Up from CampoDireccion reaches CampoCIF, but Down
    // from CampoCIF leads nowhere, so each direction has its own row.
    expectCtrlArrowMoves({
        {v.CampoNombre, Qt::Key_Right, v.CampoDescripcion},
        {v.CampoNombre, Qt::Key_Left, v.CheckLogo},
        {v.CampoNombre, Qt::Key_Up, nullptr},
        {v.CampoNombre, Qt::Key_Down, v.CampoDescripcion},
        {v.CampoDescripcion, Qt::Key_Right, v.CampoCIF},
        {v.CampoDescripcion, Qt::Key_Up, v.CampoNombre},
        {v.CampoCIF, Qt::Key_Down, nullptr},
        {v.CampoCPostal, Qt::Key_Left, v.CampoCIF},
        {v.CampoCPostal, Qt::Key_Up, v.CampoDescripcion},
        {v.CampoDireccion, Qt::Key_Up, v.CampoCIF},
        {v.CampoPoblacion, Qt::Key_Down, v.CampoProvincia},
        {v.CampoProvincia, Qt::Key_Right, v.CampoFax},
        {v.CampoProvincia, Qt::Key_Down, v.CampoTelefono1},
        {v.CampoFax, Qt::Key_Right, v.CampoTelefono1},
        {v.CampoFax, Qt::Key_Up, v.CampoPoblacion},
        {v.CampoFax, Qt::Key_Down, v.CampoTelefono2},
        {v.CampoTelefono1, Qt::Key_Up, v.CampoProvincia},
        {v.CampoTelefono1, Qt::Key_Down, v.CampoEMail},
        {v.CampoTelefono2, Qt::Key_Right, v.CampoEMail},
        {v.CampoTelefono2, Qt::Key_Up, v.CampoFax},
        {v.CampoEMail, Qt::Key_Right, v.BotonSalir},
        {v.CampoEMail, Qt::Key_Left, v.CampoTelefono2},
        {v.CampoSMTP, Qt::Key_Up, v.CampoTelefono1},
        {v.CampoSMTP, Qt::Key_Down, v.BotonSalir},
    });
}

TEST_P(DatosEmpresaTest, InformationModeDescribesInsteadOfActing)
{
    // The logo must be switched on, because its load button is hidden otherwise and could not be
    // clicked.
    actualizar(QStringLiteral("Empresas"), QStringLiteral("UPDATE Empresas SET CHECK_LOGO = ?"), {true});
    TConfigurarDatosEmpresa& v = abrir();
    v.BotonAyuda->click();
    ASSERT_TRUE(ui::InformationMode::isOn());
    ui::Balloon* globo = ui::Balloon::of(&v);
    ScriptedDialogs dialogos; // no file dialog opens
    QTest::mouseClick(v.BotonCargarLogotipo, Qt::LeftButton);
    EXPECT_EQ(globo->text(),
              QStringLiteral("Botón utilizado para cargar el logotipo de la clínica en el programa."));
    // In this mode Escape describes the exit button instead of closing the window.
    pulsar(Qt::Key_Escape);
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(globo->text(),
              QStringLiteral(
                  "Botón utilizado para salir de la pantalla actual. La tecla de función asignada es ESC"));
    struct Caso
    {
        QWidget* control;
        const char* texto;
    };
    const Caso casos[] = {
        {v.CampoNombre, "Introduzca el Nombre de la Clinica. Maximo 50 caracteres."},
        {v.CampoDescripcion, "Introduzca una breve Descripcion. Maximo 75 caracteres."},
        {v.CampoSMTP, "Introduzca el E_Mail de la Clinica. Maximo 50 caracteres."},
        {v.CampoTelefono2, "Introduzca el 2º Teléfono de la Clinica. Maximo 15 caracteres."},
        {v.CampoFactura, "Contador del Número de Factura."},
    };
    for (const Caso& caso : casos) {
        caso.control->setFocus();
        // The balloon of the previous field may still be showing, so the wait also asks which
        // control it belongs to.
        EXPECT_TRUE(waitFor([&] { return globo->isShowing() && globo->control() == caso.control; }))
            << caso.control->objectName().toStdString();
        EXPECT_EQ(globo->text(), QString::fromUtf8(caso.texto));
    }
    EXPECT_TRUE(dialogos.seen().isEmpty());
}

// Each TEST_P above runs twice, once on each engine.
INSTANTIATE_TEST_SUITE_P(Motores, DatosEmpresaTest,
                         ::testing::Values(db::Engine::SQLite, db::Engine::PostgreSQL));

} // namespace
