#pragma once

// The charge line dialogs on each engine, as the charge window leaves the run when it opens
// them: the data module with its rules, the query module, the message dialogs, the table
// registry behind the claims, the windows registered, and the tables the charge window claims
// (Companias positioned on the company in use, Busquedas, TarifasCompanias, CosteConsulta).
#include "billing/companias/CatalogosFixture.h"
#include "core/ConMain.h"
#include "core/ModuloConsultas.h"
#include "core/ProgramaFixture.h"
#include "core/ProgramaMotorFixture.h"
#include "platform/ui/InformationMode.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <QDate>
#include <QLineEdit>
#include <QTest>
#include <array>
#include <functional>

namespace velmora {
void registrarVentanasLineasCobro();
}

namespace velmora::test {

class LineasCobroTest : public ProgramaMotorTest
{
protected:
    static inline const QString kCobro = QStringLiteral("FinConsulta");

    void SetUp() override
    {
        ProgramaMotorTest::SetUp();
        if (!datos)
            return;
        consultas.abrir(*datos);
        registrarVentanasLineasCobro();
        ConceptoElegido = 0;
        for (db::Table* t : tablasDelCobro())
            datos->AbrirTabla(t, kCobro);
    }

    void TearDown() override
    {
        if (datos) {
            for (db::Table* t : tablasDelCobro())
                datos->CerrarTabla(t, kCobro);
            consultas.cerrar();
            ConceptoElegido = 0;
        }
        ProgramaMotorTest::TearDown();
    }

    std::array<db::Table*, 4> tablasDelCobro() const
    {
        return {datos->Companias, datos->Busquedas, datos->TarifasCompanias, datos->CosteConsulta};
    }

    qint64 filas(const QString& tabla) { return contar(*datos->Database1, tabla); }

    void compania(qint64 codigo, const QString& nombre)
    {
        addRow(*datos->Companias, {{"COMPANIA", codigo}, {"NOMBRE", nombre}});
    }

    // A tariff row with the name it lists the concept by.
    void tarifa(qint64 compania, qint64 concepto, const QString& nombre, double precio = 10)
    {
        addRow(*datos->TarifasCompanias, {{"COMPANIA", compania},
                                          {"CODIGO_PRUEBA", concepto},
                                          {"NOMBRE_PRUEBA", nombre},
                                          {"PRECIO", precio}});
    }

    // The company in use, as the charge window positions it.
    void usarCompania(qint64 codigo) { ASSERT_TRUE(datos->Companias->FindKey({codigo})); }

    // Appends a charge line of ANA's consultation of patient 00001 and leaves the table on it.
    void linea(qint64 concepto, const QString& descripcion, double precio)
    {
        db::Table& t = *datos->CosteConsulta;
        t.Append();
        datos->CosteConsultaDOCTOR->setAsString(QStringLiteral("ANA"));
        datos->CosteConsultaCODIGO_PACIENTE->setAsString(QStringLiteral("00001"));
        datos->CosteConsultaFECHA->setAsDate(QDate(2024, 3, 1));
        datos->CosteConsultaCOMPANIA->setAsInteger(1);
        datos->CosteConsultaCODIGO_PRUEBA->setAsInteger(concepto);
        datos->CosteConsultaDESCRIPCION->setAsString(descripcion);
        datos->CosteConsultaPRECIO->setAsFloat(precio);
        t.Post();
    }

    // The stored text and amount of the line of `concepto`: "DESCRIPCION|PRECIO".
    QString lineaGuardada(qint64 concepto)
    {
        QSqlQuery q = datos->Database1->exec(
            QStringLiteral("SELECT DESCRIPCION, PRECIO FROM CosteConsulta WHERE CODIGO_PRUEBA = ?"),
            {concepto});
        if (!q.next())
            return QStringLiteral("(none)");
        const QString texto =
            q.value(0).toString() + QLatin1Char('|') + QString::number(q.value(1).toDouble());
        q.finish();
        return texto;
    }

    // What Busquedas.BUSCAR_PRUEBA holds in the local store.
    QVariant conceptoBuscado()
    {
        return datos->Database2->scalar(QStringLiteral("SELECT BUSCAR_PRUEBA FROM Busquedas"));
    }

    // Runs the registered dialog `clase` as the charge window does; `act` drives it, shown and
    // active, and the dialog must have closed by the end of it.
    template <class Dialogo> int ejecutar(const QString& clase, std::function<void(Dialogo&)> act)
    {
        dialogos.onDialog(clase, [&](QDialog& d) {
            auto& dialogo = static_cast<Dialogo&>(d);
            EXPECT_TRUE(showActive(dialogo));
            act(dialogo);
            EXPECT_FALSE(dialogo.isVisible()) << "the dialog is still open";
            return dialogo.result();
        });
        const int resultado = ejecutarVentana(clase, nullptr);
        EXPECT_TRUE(dialogos.allUsed());
        return resultado;
    }

    // Replaces what a line edit holds by `texto`, typed as a person would.
    static void teclear(QLineEdit* edit, const QString& texto)
    {
        edit->setFocus();
        edit->selectAll();
        for (const QChar c : texto) {
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    ModuloConsultas consultas;
    ScriptedDialogs dialogos;
};

} // namespace velmora::test
