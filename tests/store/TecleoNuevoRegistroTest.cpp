// Typing that arrives while a catalogue editor makes a new record, on each engine: the keys a
// person types right after "Nuevo" wait in the window's queue while the record is numbered (at
// once, or after another workstation lets the counter go), and every one of them reaches the
// field that has the focus afterwards. What the field shows is what the record stores.
#include "AlmacenFixture.h"

#include "platform/ui/DBEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "store/ConLaboratorioProveedor.h"
#include "store/ConMaterialFProtesis.h"

#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QThread>
#include <QWindow>
#include <atomic>
#include <functional>
#include <thread>

using namespace velmora;
using namespace velmora::test;

namespace {

// Queues `text` on the window as the keyboard does: each key goes, when it is read, to the control
// that has the focus at that moment.
void encolarTecleo(QWidget& ventana, const QString& texto)
{
    QWindow* ventanaNativa = ventana.windowHandle();
    for (const QChar c : texto) {
        const int tecla = c == QLatin1Char(' ') ? int(Qt::Key_Space) : int(c.toUpper().unicode());
        QCoreApplication::postEvent(ventanaNativa,
                                    new QKeyEvent(QEvent::KeyPress, tecla, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(ventanaNativa,
                                    new QKeyEvent(QEvent::KeyRelease, tecla, Qt::NoModifier, QString(c)));
    }
}

void encolarTecla(QWidget& ventana, Qt::Key tecla)
{
    QCoreApplication::postEvent(ventana.windowHandle(),
                                new QKeyEvent(QEvent::KeyPress, tecla, Qt::NoModifier));
    QCoreApplication::postEvent(ventana.windowHandle(),
                                new QKeyEvent(QEvent::KeyRelease, tecla, Qt::NoModifier));
}

// Another workstation, in a thread with its own connection, that edits the one row of
// ContadoresDental (and so holds its lock) until this workstation starts to wait for it.
class ContadorRetenido
{
public:
    ContadorRetenido(QString direccion, db::TableDef definicion, const db::Database& propia)
        : m_propia(propia), m_esperasAntes(propia.recordLockWaits())
    {
        m_hilo = std::thread([this, direccion, definicion] {
            try {
                db::Database otro(QStringLiteral("PuestoContador"));
                if (direccion.startsWith(QLatin1String("sqlite:")))
                    otro.openSqlite(direccion.mid(7));
                else
                    otro.openPostgres(direccion.mid(6));
                db::Table contadores(otro, definicion);
                contadores.Open();
                contadores.Edit();
                m_retenido = true;
                // Held until this workstation waits for the row, for five seconds at most.
                const QDeadlineTimer limite(5000);
                while (m_propia.recordLockWaits() == m_esperasAntes && !limite.hasExpired())
                    QThread::yieldCurrentThread();
                contadores.Cancel();
                contadores.Close();
            } catch (const std::exception& e) {
                m_error = QString::fromUtf8(e.what());
                m_retenido = true;
            }
        });
    }
    ~ContadorRetenido() { m_hilo.join(); }

    bool retenido() const { return m_retenido; }
    QString error() const { return m_error; }

private:
    const db::Database& m_propia;
    const qint64 m_esperasAntes;
    std::atomic<bool> m_retenido{false};
    QString m_error;
    std::thread m_hilo;
};

// How "Nuevo" is asked for, and whether the counter is free.
struct Caso
{
    const char* nombre;
    bool conTecla; // F4 queued before the typing, else a click on the button
    bool retenido; // another workstation holds the counter when "Nuevo" runs
    bool vacio;    // the catalogue has no record yet
};

constexpr Caso kCasos[] = {
    {"click, counter free", false, false, false},
    {"click, counter held a moment", false, true, false},
    {"F4, counter held a moment", true, true, false},
    {"click on an empty catalogue, counter held a moment", false, true, true},
    {"F4 on an empty catalogue", true, false, true},
};

class TecleoNuevoRegistroTest : public AlmacenTest
{
protected:
    void TearDown() override
    {
        ventana.reset();
        ModoDental = QStringLiteral("NO");
        AlmacenTest::TearDown();
    }

    // Opens the catalogue `v`, asks for "Nuevo" as `caso` says while `nombre` is typed, checks
    // that the name field `campo` shows every key, and leaves with "Salir".
    template <class Ventana>
    void teclearTrasNuevo(const Caso& caso, Ventana* v, ui::DBEdit* Ventana::*campo, const QString& nombre)
    {
        ventana.reset(v);
        ASSERT_TRUE(showActive(*v));
        std::unique_ptr<ContadorRetenido> otro;
        if (caso.retenido) {
            otro = std::make_unique<ContadorRetenido>(storeAddress(), datos->ContadoresDental->definition(),
                                                      *datos->Database1);
            ASSERT_TRUE(waitFor([&] { return otro->retenido(); }));
            ASSERT_TRUE(otro->error().isEmpty()) << otro->error().toStdString();
        }
        if (caso.conTecla)
            encolarTecla(*v, Qt::Key_F4);
        encolarTecleo(*v, nombre);
        if (!caso.conTecla)
            QTest::mouseClick(v->BotonNuevo, Qt::LeftButton, Qt::NoModifier, v->BotonNuevo->rect().center());
        QCoreApplication::sendPostedEvents();
        otro.reset();

        EXPECT_EQ((v->*campo)->text(), nombre);
        QTest::mouseClick(v->BotonSalir, Qt::LeftButton, Qt::NoModifier, v->BotonSalir->rect().center());
        EXPECT_FALSE(v->isVisible());
        ventana.reset();
    }

    std::unique_ptr<TCatalogoAlmacen> ventana;
};

TEST_P(TecleoNuevoRegistroTest, EveryKeyTypedWhileTheNewSupplierIsNumberedIsShownAndStored)
{
    ModoDental = QStringLiteral("SI");
    const QString nombre = QStringLiteral("LABORATORIO DENTAL NORTE");
    for (const Caso& caso : kCasos) {
        SCOPED_TRACE(caso.nombre);
        datos->Database1
            ->execWrite(QStringLiteral("DELETE FROM Proveedores"), {}, QStringLiteral("Proveedores"))
            .finish();
        contador("CODIGO_PROVEEDOR", 7);
        if (!caso.vacio)
            proveedor(QStringLiteral("00007"), QStringLiteral("DEPÓSITO CENTRAL"));
        teclearTrasNuevo(caso, new TLaboratorioProveedor, &TLaboratorioProveedor::CampoNombre, nombre);
        EXPECT_EQ(
            valor(QStringLiteral("SELECT DESCRIPCION FROM Proveedores WHERE CODIGO_PROVEEDORES = '00008'"))
                .toString(),
            nombre);
        EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_PROVEEDOR FROM ContadoresDental")).toInt(), 8);
    }
}

TEST_P(TecleoNuevoRegistroTest, EveryKeyTypedWhileTheNewArticleIsNumberedIsShownAndStored)
{
    const QString nombre = QStringLiteral("GUANTES DE NITRILO");
    for (const Caso& caso : kCasos) {
        SCOPED_TRACE(caso.nombre);
        datos->Database1
            ->execWrite(QStringLiteral("DELETE FROM Materiales"), {}, QStringLiteral("Materiales"))
            .finish();
        contador("CODIGO_MATERIAL", 7);
        if (!caso.vacio)
            material(QStringLiteral("00007"), QStringLiteral("MASCARILLAS"));
        teclearTrasNuevo(caso, new TMaterialFProtesis, &TMaterialFProtesis::CampoDescripcion, nombre);
        EXPECT_EQ(
            valor(QStringLiteral("SELECT DESCRIPCION FROM Materiales WHERE CODIGO = '00008'")).toString(),
            nombre);
    }
}

VELMORA_ENGINE_TESTS(TecleoNuevoRegistroTest);

} // namespace
