// Qt's own texts in Spanish once the program's translation is installed: standard buttons, key
// names in menus, the edit boxes' context menus; and the default error box, which shows the
// engine's English texts in Spanish while the error itself keeps the text handlers compare.
#include "platform/ui/Spanish.h"
#include "platform/db/Errors.h"
#include "platform/db/FieldType.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/FunctionKeyButton.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

#ifndef VELMORA_SPANISH_START
#error "VELMORA_SPANISH_START must name the spanish_start executable"
#endif

using namespace velmora;

namespace {

class SpanishTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(ui::installSpanishTranslation()); }
};

TEST_F(SpanishTest, QtButtonsKeysAndContextMenusSpeakSpanish)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Velmora"), QStringLiteral("Texto"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')), QStringLiteral("Aceptar"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));

    // A menu entry's shortcut, as the windows' key labels name the keys.
    const QKeySequence cambiarUsuario(Qt::CTRL | Qt::Key_Delete);
    EXPECT_EQ(cambiarUsuario.toString(QKeySequence::NativeText), QStringLiteral("Ctrl+Supr"));
    EXPECT_EQ(cambiarUsuario.toString(QKeySequence::NativeText),
              ui::FunctionKeyButton::keyLabelFor(cambiarUsuario));
    EXPECT_EQ(QKeySequence(Qt::SHIFT | Qt::Key_F5).toString(QKeySequence::NativeText),
              QStringLiteral("Mayús+F5"));

    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList textos;
    for (QAction* a : menu->actions())
        textos << a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    EXPECT_TRUE(textos.contains(QStringLiteral("Deshacer"))) << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("Pegar"))) << textos.join(QLatin1Char('|')).toStdString();
}

TEST_F(SpanishTest, DefaultErrorBoxShowsABadDateInSpanish)
{
    test::ScriptedDialogs dialogos;
    dialogos.onMessageBox(QMessageBox::Ok);
    try {
        db::valueFromText(db::FieldType::Date, QStringLiteral("32/13/2026"));
        FAIL() << "the date was read";
    } catch (const db::EConvertError& error) {
        // Handlers keep comparing the engine's text.
        EXPECT_EQ(error.message(), QStringLiteral("'32/13/2026' is not a valid date"));
        ui::ApplicationErrors::handle(error);
    }
    ASSERT_EQ(dialogos.seen().size(), 1);
    EXPECT_EQ(dialogos.seen().first().text, QStringLiteral("'32/13/2026' no es una fecha válida"));
}

TEST_F(SpanishTest, EngineTextsInSpanishOthersUnchanged)
{
    const struct
    {
        const char* ingles;
        const char* espanol;
    } casos[] = {
        {"'31/02/2024' is not a valid date", "'31/02/2024' no es una fecha válida"},
        {"'25:00' is not a valid time", "'25:00' no es una hora válida"},
        {"'x' is not a valid date and time", "'x' no es una fecha y hora válida"},
        {"'12,5' is not a valid floating point value", "'12,5' no es un número válido"},
        {"'abc' is not a valid integer value", "'abc' no es un número entero válido"},
        {"'it's' is not a valid date", "'it's' no es una fecha válida"},
        {"Key violation", "Ya existe un registro con esa clave."},
        {"Record locked by another user.", "Registro bloqueado por otro usuario."},
        {"Field 'FECHA' must have a value", "El campo 'FECHA' debe tener un valor"},
        {"Invalid input value.  Use escape key to abandon changes",
         "Valor no válido. Pulse Esc para deshacer los cambios"},
        // Texts already in Spanish, and texts that only begin like an engine text, stay as they are.
        {"¡Ruta Datos Incorrecta!", "¡Ruta Datos Incorrecta!"},
        {"Key violation in Pacientes", "Key violation in Pacientes"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ui::spanishErrorText(QString::fromUtf8(c.ingles)).toStdString(), c.espanol) << c.ingles;
}

// The program started on a machine whose locale says nothing of Spain (LANG, LANGUAGE and every
// LC_ variable unset): what a person reads is Spanish all the same, and amounts keep the
// program's own format.
TEST(SpanishStart, FileDialogsDatesAndMonthNamesAreSpanishOnAMachineWithoutASpanishLocale)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") ||
            name.startsWith(QLatin1String("LC_")))
            environment.remove(name);
    QProcess start;
    start.setProcessEnvironment(environment);
    start.start(QStringLiteral(VELMORA_SPANISH_START), {});
    ASSERT_TRUE(start.waitForFinished(60000));
    ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
    QHash<QString, QString> read;
    for (const QString& line : QString::fromUtf8(start.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.contains(QLatin1Char('|')))
            read.insert(line.section(QLatin1Char('|'), 0, 0), line.section(QLatin1Char('|'), 1));
    ASSERT_EQ(read.value(QStringLiteral("sistema")), QStringLiteral("C"))
        << "the machine's locale is not Spanish";
    const struct
    {
        const char* name;
        const char* text;
    } expected[] = {
        {"traduccion", "si"},
        {"carpeta tipo", "Carpeta"},
        {"carpeta fecha", "13/12/2023 10:30"},
        {"fichero fecha", "13/12/2023 10:30"},
        {"columnas", "Nombre,Tamaño,Tipo,Última modificación"},
        {"calendario mes", "diciembre"},
        {"fecha", "3 diciembre 2024, martes"},
        {"mes corto", "dic"},
        {"importe", "1,234.50"},
        {"importe leido", "1234.50"},
        {"importe formato", "1,234,567.50"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(read.value(QString::fromLatin1(e.name)).toStdString(), e.text) << e.name;
    // The size as Spanish writes numbers, whatever unit Qt picks.
    EXPECT_TRUE(read.value(QStringLiteral("fichero tamano")).contains(QLatin1Char(',')))
        << read.value(QStringLiteral("fichero tamano")).toStdString();
    EXPECT_FALSE(read.value(QStringLiteral("fichero tipo")).isEmpty());
    EXPECT_FALSE(read.value(QStringLiteral("fichero tipo")).contains(QStringLiteral("ile")))
        << read.value(QStringLiteral("fichero tipo")).toStdString();
}

} // namespace
