#pragma once

// The receipt of a charge over a new store on each engine: the report templates installed in
// the program's "Datos" folder (a new store ships the provinces, 8 BARCELONA and 28 MADRID among
// them, and one empty company row), the tables the charge window holds open while it prints (the
// charge's lines ranged on one doctor, patient and date, the practice, the provinces, the users
// and the patients), helpers that write their rows, and the receipt printed to a PDF.
#include "billing/ReciboConsulta.h"
#include "core/DatosMotorFixture.h"
#include "core/Globales.h"
#include "platform/image/Jpeg.h"
#include "platform/report/Report.h"
#include "support/ProgramFolder.h"
#include "support/Rows.h"

#include <QDate>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <initializer_list>
#include <utility>

namespace velmora::test {

using Campos = std::initializer_list<std::pair<const char*, QVariant>>;

// The charge every test prints: doctor ANA's lines for patient P1 on 4 March 2024.
inline const QString kDoctor = QStringLiteral("ANA");
inline const QString kPaciente = QStringLiteral("P1");
inline const QDate kFechaConsulta = QDate(2024, 3, 4);

class ReciboTest : public DatosMotorTest
{
protected:
    void SetUp() override
    {
        DatosMotorTest::SetUp();
        if (!datos)
            return;
        installReportTemplates(folder);
        tresDecimalesAntes = TresDecimales;
        TresDecimales = QStringLiteral("NO");
        for (db::Table* tabla :
             {datos->CosteConsulta, datos->Empresas, datos->Provincias, datos->Doctores, datos->Pacientes})
            tabla->Open();
        addRow(*datos->Doctores, {{"DOCTOR", kDoctor}, {"NOMBRE", QStringLiteral("Ana Pérez Gil")}});
        addRow(*datos->Doctores,
               {{"DOCTOR", QStringLiteral("LUIS")}, {"NOMBRE", QStringLiteral("Luis Roca")}});
        paciente(kPaciente, QStringLiteral("Lucía"), QStringLiteral("Martín Sáez"), {});
        paciente(QStringLiteral("P2"), QStringLiteral("Pedro"), QStringLiteral("Otero Vidal"), {});
        // Lines of other charges, which the receipt must leave out.
        linea(QStringLiteral("LUIS"), kPaciente, kFechaConsulta, QStringLiteral("Otro doctor"), 99.0, 3);
        linea(kDoctor, QStringLiteral("P2"), kFechaConsulta, QStringLiteral("Otro paciente"), 98.0, 4);
        linea(kDoctor, kPaciente, QDate(2024, 3, 1), QStringLiteral("Otra fecha"), 97.0, 5);
    }

    void TearDown() override
    {
        if (datos)
            TresDecimales = tresDecimalesAntes;
        DatosMotorTest::TearDown();
    }

    void paciente(const QString& codigo, const QString& nombre, const QString& apellidos, const QVariant& nif)
    {
        addRow(*datos->Pacientes,
               {{"CODIGO_PACIENTE", codigo}, {"NOMBRE", nombre}, {"APELLIDOS", apellidos}, {"NIF", nif}});
    }

    void nifPaciente(const QVariant& nif)
    {
        ASSERT_TRUE(datos->Pacientes->Locate(QStringLiteral("CODIGO_PACIENTE"), {kPaciente}));
        datos->Pacientes->Edit();
        datos->PacientesNIF->setValue(nif);
        datos->Pacientes->Post();
    }

    void linea(const QString& doctor, const QString& codigo, const QDate& fecha, const QString& descripcion,
               double precio, const QVariant& numero)
    {
        addRow(*datos->CosteConsulta, {{"DOCTOR", doctor},
                                       {"CODIGO_PACIENTE", codigo},
                                       {"FECHA", fecha},
                                       {"COMPANIA", 1},
                                       {"CODIGO_PRUEBA", 1},
                                       {"PRECIO", precio},
                                       {"DESCRIPCION", descripcion},
                                       {"NUMERO_FACTURA", numero}});
    }

    // A line of the charge that is printed.
    void lineaCobro(const QString& descripcion, double precio, const QVariant& numero = 7)
    {
        linea(kDoctor, kPaciente, kFechaConsulta, descripcion, precio, numero);
    }

    // The practice's row with its letterhead data, its province and the layout switch.
    void empresa(bool checkEmpresa, const QString& provincia = QStringLiteral("28"))
    {
        QImage logo(120, 80, QImage::Format_RGB32);
        logo.fill(QColor(20, 90, 160));
        setFirstRow(*datos->Empresas, {{"NOMBRE", QStringLiteral("Clínica Dental Núñez")},
                                       {"DESCRIPCION", QStringLiteral("Odontología y ortodoncia")},
                                       {"DIRECCION", QStringLiteral("Calle Mayor, 12")},
                                       {"CIF", QStringLiteral("B12345678")},
                                       {"POBLACION", QStringLiteral("Alcalá de Henares")},
                                       {"CODIGO_POSTAL", QStringLiteral("28801")},
                                       {"PROVINCIA", provincia},
                                       {"CHECK_EMPRESA", checkEmpresa},
                                       {"LOGOTIPO", image::writeJpeg(logo)}});
    }

    // The tables as the charge window leaves them before it prints: the lines ranged on the
    // charge, the users on the consultation's author.
    void situarCobro()
    {
        datos->CosteConsulta->SetRange({kDoctor, kPaciente, kFechaConsulta},
                                       {kDoctor, kPaciente, kFechaConsulta});
        datos->CosteConsulta->First();
        ASSERT_TRUE(datos->Doctores->Locate(QStringLiteral("DOCTOR"), {kDoctor}));
    }

    // Prepares the receipt as the window does, prints it to a PDF and reads the text back;
    // `plantilla` receives the file name of the template that was loaded.
    QString imprimir(report::Report& recibo, VentanaCobro ventana, bool xxx, QString* plantilla = nullptr)
    {
        prepararRecibo(recibo, *datos, ventana, xxx);
        if (plantilla)
            *plantilla = QFileInfo(recibo.reportTemplate()->fileName()).fileName();
        recibo.setDeviceType(QStringLiteral("PDFFile"));
        recibo.setOutputFileName(pdf());
        EXPECT_EQ(recibo.print(), report::PrintOutcome::Printed);
        return textoPdf(pdf());
    }

    QString imprimir(VentanaCobro ventana, bool xxx, QString* plantilla = nullptr)
    {
        report::Report recibo;
        return imprimir(recibo, ventana, xxx, plantilla);
    }

    QString pdf() const { return folder.path(QStringLiteral("recibo.pdf")); }

    // The text of a PDF as pdftotext reads it with its layout kept, blanks run together.
    static QString textoPdf(const QString& fichero)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                              QStringLiteral("UTF-8"), fichero, QStringLiteral("-")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            ADD_FAILURE() << "pdftotext failed on " << fichero.toStdString();
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    }

    // How many pictures a PDF holds (pdfimages -list: two heading lines, then one per picture).
    static int imagenesPdf(const QString& fichero)
    {
        QProcess p;
        p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), fichero});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            ADD_FAILURE() << "pdfimages failed on " << fichero.toStdString();
            return -1;
        }
        return int(QString::fromUtf8(p.readAllStandardOutput())
                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                       .size()) -
               2;
    }

    QString tresDecimalesAntes;
};

} // namespace velmora::test
