#pragma once

// The charge's run of the program (CobroTest) with what the billing listings read: consultations
// charged through CobroConsulta, their commissions shared out by repartirComisiones, and helpers
// that open a listing, print it to a PDF and read back the scratch tables it wrote.
#include "billing/Cobro.h"
#include "billing/ComisionesCobro.h"
#include "billing/cobro/CobroFixture.h"
#include "platform/report/Report.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FunctionKeyButton.h"
#include "platform/ui/ListingFrame.h"
#include "platform/ui/UiTestSupport.h"
#include "support/PdfText.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace velmora::test {

// A charge line to add: the concept of the company's tariff, and the price and text it is given.
struct Linea
{
    int concepto;
    double precio;
    QString descripcion = {};
};

// The second patient, of the second company.
inline const QString kPaciente2 = QStringLiteral("0000000043");
inline constexpr int kCompania2 = 8;

class ListadosTest : public CobroTest
{
protected:
    void SetUp() override
    {
        CobroTest::SetUp();
        if (!datos)
            return;
        const QString ruta = folder.path(QStringLiteral("recibo.rtm"));
        QFile fichero(ruta);
        ASSERT_TRUE(fichero.open(QIODevice::WriteOnly));
        fichero.write(R"({"format": "velmora-report", "version": 1, "documentName": "Recibo",
          "page": {"size": "A4", "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
          "pipeline": "CosteConsulta",
          "bands": {"detail": {"height": 6, "components": [
            {"type": "dbText", "field": "DESCRIPCION", "x": 0, "y": 0, "width": 80, "height": 5}]}}})");
        fichero.close();
        tarifa(6, QStringLiteral("LIMPIEZA"), 100.0);
        tarifa(7, QStringLiteral("EMPASTE"), 100.0);
        addRow(*datos->TarifasCompanias, {{"COMPANIA", kCompania2},
                                          {"CODIGO_PRUEBA", 6},
                                          {"NOMBRE_PRUEBA", QStringLiteral("LIMPIEZA")},
                                          {"PRECIO", 200.0}});
        addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", kPaciente2},
                                   {"NOMBRE", QStringLiteral("Eva")},
                                   {"APELLIDOS", QStringLiteral("Pérez López")},
                                   {"COMPANIA", kCompania2}});
        // The users table is held by the main window for the whole session, as the start-up leaves it.
        datos->AbrirTabla(datos->Doctores, QStringLiteral("Main"));
        for (db::Table* t :
             {datos->CosteConsulta, datos->Cajas, datos->TarifasCompanias, datos->ComisionesConsulta})
            if (!t->Active())
                t->Open();
    }

    // The percentage `doctor` earns on `concepto` of `compania`.
    void porcentaje(int concepto, const QString& doctor, double comision, int compania = kCompania)
    {
        addRow(*datos->ComisionesDoctores, {{"CODIGO_COMPANIA", compania},
                                            {"CODIGO_CONCEPTO", concepto},
                                            {"DOCTOR", doctor},
                                            {"COMISION", comision}});
    }

    // `doctor` charges `lineas` on the consultation (patient, date), made when missing, and the
    // consultation's earnings go to `comisionistas`.
    void cobrarConsulta(const QString& paciente, const QDate& fecha, const QString& doctor,
                        std::initializer_list<Linea> lineas, const QStringList& comisionistas)
    {
        if (filas(QStringLiteral("Consulta"), QStringLiteral("CODIGO_PACIENTE = ? AND FECHA = ?"),
                  {paciente, datos->Database1->toSql(db::FieldType::Date, fecha)}) == 0)
            anadirConsulta(paciente, fecha, QStringLiteral("Revisión"));
        situarConsulta(paciente, fecha);
        CobroConsulta cobro(*datos, VentanaCobro::ConsultaDiaria);
        cobro.situar(doctor);
        for (const Linea& l : lineas) {
            ASSERT_TRUE(cobro.anadirLinea(l.concepto));
            datos->CosteConsulta->Edit();
            datos->CosteConsultaPRECIO->setAsFloat(l.precio);
            if (!l.descripcion.isEmpty())
                datos->CosteConsultaDESCRIPCION->setAsString(l.descripcion);
            datos->CosteConsulta->Post();
        }
        report::Report recibo;
        recibo.loadTemplate(folder.path(QStringLiteral("recibo.rtm")));
        recibo.bindPipeline(QStringLiteral("CosteConsulta"), datos->CosteConsulta);
        ASSERT_NE(cobro.cobrar(recibo), nullptr);
        cobro.liberar();
        QList<Comisionista> lista;
        for (const QString& c : comisionistas)
            lista.append({c, true});
        repartirComisiones(*datos, paciente, fecha, lista);
    }

    // The rows of a scratch table of the local store, each as the texts of `columnas` joined by
    // "|" (amounts with two decimals, dates "dd/MM/yyyy"), in the order of those columns.
    QStringList filasLocales(const QString& tabla, const QString& columnas)
    {
        QStringList resultado;
        QSqlQuery q =
            datos->Database2->exec(QStringLiteral("SELECT %2 FROM %1 ORDER BY %2").arg(tabla, columnas));
        while (q.next()) {
            QStringList campos;
            for (int i = 0; i < q.record().count(); ++i) {
                const QString nombre = q.record().fieldName(i).toUpper();
                const QVariant v = q.value(i);
                if (nombre == QLatin1String("PRECIO") || nombre == QLatin1String("COMISION"))
                    campos << QString::number(v.toDouble(), 'f', 2);
                else if (nombre == QLatin1String("FECHA"))
                    campos << datos->Database2->fromSql(db::FieldType::Date, v)
                                  .toDate()
                                  .toString(QStringLiteral("dd/MM/yyyy"));
                else
                    campos << v.toString();
            }
            resultado << campos.join(QLatin1Char('|'));
        }
        q.finish();
        return resultado;
    }

    // "Imprimir" (F3) of `ventana` to a PDF (ticked before); its text.
    QString imprimirPdf(QWidget& ventana, const QString& nombre = QStringLiteral("listado"))
    {
        const QString ruta = pdf(nombre);
        QFile::remove(ruta);
        ScriptedDialogs dialogs;
        dialogs.onFile(ruta);
        QTest::keyClick(&ventana, Qt::Key_F3);
        EXPECT_TRUE(dialogs.allUsed());
        return pdfPages(ruta).join(QLatin1Char('\n'));
    }

    // The users table as the logged-in session keeps it: filtered to ANA, standing on her row.
    void comprobarUsuarios()
    {
        EXPECT_TRUE(datos->Doctores->Filtered());
        EXPECT_EQ(datos->Doctores->RecordCount(), 1);
        EXPECT_EQ(datos->DoctoresDOCTOR->AsString(), QStringLiteral("ANA"));
    }
};

} // namespace velmora::test
