#pragma once

// The small configuration editors on each engine (SQLite, and PostgreSQL when the tests have a
// server), run as the login leaves the program: the data module with its rules, the message
// dialogs, the table registry behind the claims and the user ANA logged in. The test drives the
// window with keys and clicks and reads what is stored.
#include "core/ConMain.h"
#include "core/ProgramaMotorFixture.h"
#include "platform/db/Table.h"
#include "platform/ui/Balloon.h"
#include "platform/ui/UiTestSupport.h"
#include "support/Rows.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <initializer_list>
#include <memory>

namespace velmora::test {

template <class Ventana> class EditoresTest : public ProgramaMotorTest
{
protected:
    void SetUp() override
    {
        ProgramaMotorTest::SetUp();
        if (!datos)
            return;
        anadirDoctor(*datos, QStringLiteral("ANA"), [] {});
        iniciarSesion(*datos, QStringLiteral("ANA"));
    }

    void TearDown() override
    {
        if (ventana) {
            ventana->close();
            ventana.reset();
        }
        main.reset();
        ProgramaMotorTest::TearDown();
    }

    Ventana& abrir()
    {
        ventana = std::make_unique<Ventana>();
        EXPECT_TRUE(showActive(*ventana));
        return *ventana;
    }

    // The main window, created after the test has set the switches.
    TMain& crearMain()
    {
        main = std::make_unique<TMain>();
        return *main;
    }

    // A key pressed where the focus is, as a person presses it.
    void pulsar(int tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
    {
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : ventana.get(), Qt::Key(tecla), modificadores);
    }

    // Types `texto` into a line edit as a person would, letters beyond ASCII included.
    static void teclear(QLineEdit* edit, const QString& texto) { typeText(edit, texto); }

    // With the information mode on, each key's command describes itself in the window's balloon
    // instead of acting.
    struct Descripcion
    {
        int tecla;
        const char* texto;
    };
    void comprobarDescripciones(std::initializer_list<Descripcion> casos)
    {
        ui::Balloon* globo = ui::Balloon::of(ventana.get());
        for (const Descripcion& caso : casos) {
            pulsar(caso.tecla);
            EXPECT_EQ(globo->text(), QString::fromUtf8(caso.texto)) << "key " << caso.tecla;
        }
    }

    // Enters `campo` as a person does, even when the focus was there already.
    static void entrar(QWidget* campo)
    {
        campo->clearFocus();
        campo->setFocus();
    }

    QVariant valor(const QString& sql, const QVariantList& valores = {})
    {
        return datos->Database1->scalar(sql, valores);
    }
    // Changes stored rows of `tabla` as another part of the program would.
    void actualizar(const QString& tabla, const QString& sql, const QVariantList& valores = {})
    {
        datos->Database1->execWrite(sql, valores, tabla);
    }
    qint64 filas(const QString& tabla)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabla)).toLongLong();
    }

    std::unique_ptr<Ventana> ventana;
    std::unique_ptr<TMain> main;
};

} // namespace velmora::test
