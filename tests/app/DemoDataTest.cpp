// The demo practice on each engine: every charge line of its visits earns its doctor a commission
// row, however many lines there are; every login the README gives for it opens the program.
#include "tools/velmora-demo/DemoData.h"
#include "core/ConClaveUsuario.h"
#include "core/ConMain.h"
#include "core/DatosMotorFixture.h"
#include "core/ProgramaMotorFixture.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

namespace velmora::test {
namespace {

class DemoDataTest : public DatosMotorTest
{
protected:
    qint64 filas(const char* tabla)
    {
        QSqlQuery q = datos->Database1->exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabla));
        const qint64 n = q.next() ? q.value(0).toLongLong() : -1;
        q.finish();
        return n;
    }
};

// Enough visits for the commission rows to be written in several statements while the lines are
// read.
TEST_P(DemoDataTest, EveryChargeLineEarnsItsDoctorACommissionRow)
{
    demo::DemoOptions opciones;
    opciones.patients = 3000;
    opciones.doctors = 2;
    opciones.months = 3;
    opciones.today = QDate(2026, 3, 31);
    opciones.firstMonth = QDate(2026, 1, 1);
    const demo::DemoSummary resumen = demo::fillDemoData(*datos->Database1, opciones);
    const qint64 lineas = filas("CosteConsulta");
    EXPECT_GT(lineas, 400);
    EXPECT_EQ(filas("ComisionesConsulta"), lineas);
    EXPECT_EQ(resumen.commissions, lineas);
}

// The practice starts with report types: the consultation's reports window has types to add, each
// named as the types are found (upper case, within the field) and with a text holding the
// patient's data as placeholders.
TEST_P(DemoDataTest, ThePracticeHasReportTypesToAdd)
{
    demo::DemoOptions opciones;
    opciones.patients = 50;
    opciones.doctors = 1;
    opciones.months = 1;
    opciones.today = QDate(2026, 3, 15);
    opciones.firstMonth = QDate(2026, 3, 1);
    demo::fillDemoData(*datos->Database1, opciones);
    QSqlQuery q = datos->Database1->exec(QStringLiteral("SELECT NOMBRE_INFORME, MEMO_INFORME FROM Informes"));
    QStringList nombres;
    while (q.next()) {
        const QString nombre = q.value(0).toString();
        nombres << nombre;
        EXPECT_EQ(nombre, nombre.toUpper());
        EXPECT_LE(nombre.size(), 70);
        EXPECT_TRUE(q.value(1).toString().contains(QStringLiteral("$NOMBRE-APELLIDOS#")))
            << nombre.toStdString();
    }
    q.finish();
    EXPECT_GE(nombres.size(), 2);
    EXPECT_EQ(QSet<QString>(nombres.begin(), nombres.end()).size(), nombres.size());
}

VELMORA_ENGINE_TESTS(DemoDataTest);

// The `quoted` words of the README's passage on the demo's logins, in order.
QStringList loginsDelReadme()
{
    QFile readme(QStringLiteral(VELMORA_README));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QString texto = QString::fromUtf8(readme.readAll());
    const qsizetype inicio = texto.indexOf(QStringLiteral("The login asks for a password"));
    if (inicio < 0)
        return {};
    const QString pasaje = texto.mid(inicio, texto.indexOf(QStringLiteral("\n\n"), inicio) - inicio);
    QStringList citados;
    static const QRegularExpression kCitado(QStringLiteral("`([^`]+)`"));
    for (const QRegularExpressionMatch& m : kCitado.globalMatch(pasaje))
        citados << m.captured(1);
    return citados;
}

class DemoLoginTest : public ProgramaMotorTest
{
protected:
    void TearDown() override
    {
        main.reset();
        Main = nullptr;
        UsuarioActual.clear();
        UsuarioSupervisor = 0;
        ClaveCorrecta = 0;
        ProgramaMotorTest::TearDown();
    }

    // The login form as a person uses it: the password typed, Enter, Enter on "Continuar".
    bool entrar(const QString& clave)
    {
        test::ScriptedDialogs dialogos;
        dialogos.onDialog(QStringLiteral("TClaveUsuario"), [&clave](QDialog& d) {
            auto* f = qobject_cast<TClaveUsuarioBase*>(&d);
            EXPECT_NE(f, nullptr);
            if (!f || !test::showActive(*f))
                return int(QDialog::Rejected);
            f->CampoClave->setFocus();
            EXPECT_TRUE(test::waitFor([&] { return f->CampoClave->hasFocus(); }));
            QTest::keyClicks(f->CampoClave, clave);
            QTest::keyClick(f->CampoClave, Qt::Key_Return);
            EXPECT_TRUE(f->BotonAceptar->hasFocus());
            QTest::keyClick(f->BotonAceptar, Qt::Key_Return);
            return f->result();
        });
        const bool dentro = main->PedirClave(FormularioClave::Principal);
        EXPECT_TRUE(dialogos.allUsed());
        EXPECT_TRUE(dialogos.messageNumbers().isEmpty()) << "a message instead of the login";
        return dentro;
    }

    std::unique_ptr<TMain> main;
};

TEST_P(DemoLoginTest, EveryLoginTheReadmeNamesLogsItsUserIn)
{
    // "the demo's supervisor is `ADMIN` with the password `velmora`; the doctors' passwords are
    // `doctor1`, `doctor2`, ... and the reception's `...`"
    const QStringList citados = loginsDelReadme();
    ASSERT_EQ(citados.size(), 5) << citados.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(citados[0], QLatin1String(demo::kFirstUser));
    EXPECT_EQ(citados[2], QStringLiteral("doctor1"));
    EXPECT_EQ(citados[3], QStringLiteral("doctor2"));

    demo::DemoOptions opciones; // the demo's own number of doctors
    opciones.patients = 50;
    opciones.months = 1;
    opciones.today = QDate(2026, 3, 15);
    opciones.firstMonth = QDate(2026, 3, 1);
    demo::fillDemoData(*datos->Database1, opciones);
    datos->Database1->noteLocalChange();

    struct Entrada
    {
        QString clave;
        QString usuario; // empty: a doctor, whoever he is
    };
    QList<Entrada> entradas{{citados[1], QLatin1String(demo::kFirstUser)}};
    for (int i = 1; i <= opciones.doctors; ++i)
        entradas.append({QStringLiteral("doctor%1").arg(i), QString()});
    entradas.append({citados[4], QString::fromUtf8(demo::kReceptionUser)});

    main = std::make_unique<TMain>();
    QSet<QString> usuarios;
    for (const Entrada& e : std::as_const(entradas)) {
        SCOPED_TRACE(e.clave.toStdString());
        EXPECT_TRUE(entrar(e.clave));
        EXPECT_EQ(ClaveCorrecta, 1);
        if (!e.usuario.isEmpty()) {
            EXPECT_EQ(UsuarioActual, e.usuario);
        }
        usuarios.insert(UsuarioActual);
    }
    EXPECT_EQ(usuarios.size(), entradas.size()) << "each password logs in a user of its own";
}

VELMORA_ENGINE_TESTS(DemoLoginTest);

} // namespace
} // namespace velmora::test
