// Qt's own texts in Spanish once the program's translation is installed: standard buttons, key
// names in menus, the edit boxes' context menus; and the default error box, which shows the
// engine's English texts in Spanish while the error itself keeps the text handlers compare.
#include "platform/db/Errors.h"
#include "platform/db/FieldType.h"
#include "platform/ui/ApplicationErrors.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/Spanish.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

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
    EXPECT_EQ(QKeySequence(Qt::SHIFT | Qt::Key_F5).toString(QKeySequence::NativeText), QStringLiteral("Mayús+F5"));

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

} // namespace
