#pragma once

// A run of the program for the cash book: the data module over a new data folder, the report
// templates installed in the program's "Datos" folder, the message dialogs, and helpers that
// write entries and the practice's row and read back what is stored.
#include "core/usuarios/MainFixture.h"
#include "platform/image/Jpeg.h"
#include "platform/ui/InformationMode.h"

#include <QImage>
#include <QProcess>
#include <QSqlQuery>
#include <QVariant>

namespace velmora::test {

// What a stored entry holds, read through SQL: nulls stay nulls.
struct ApunteGuardado
{
    QVariant fecha;
    QVariant ingreso;
    QVariant gasto;
    QVariant concepto;
};

class CajaFixture : public MainFixture
{
protected:
    void SetUp() override
    {
        MainFixture::SetUp();
        installReportTemplates(folder);
        ui::InformationMode::setOn(false);
    }

    void TearDown() override
    {
        ui::InformationMode::setOn(false);
        MainFixture::TearDown();
    }

    // Appends an entry as the program writes it; a null amount stays empty.
    void apunte(const QDate& fecha, const QVariant& ingreso, const QVariant& gasto, const QString& concepto)
    {
        db::Table& cajas = *datos->Cajas;
        const bool abierta = cajas.Active();
        if (!abierta)
            cajas.Open();
        cajas.Append();
        datos->CajasFECHA->setAsDate(fecha);
        datos->CajasINGRESO->setValue(ingreso);
        datos->CajasGASTO->setValue(gasto);
        datos->CajasCONCEPTO->setAsString(concepto);
        cajas.Post();
        if (!abierta)
            cajas.Close();
    }

    // The practice's row: its name and description, the layout switch and a small logo.
    void empresa(bool checkEmpresa, const QString& nombre = QStringLiteral("Clínica Dental Núñez"),
                 const QString& descripcion = QStringLiteral("Odontología y ortodoncia"), bool conLogo = true)
    {
        db::Table& empresas = *datos->Empresas;
        const bool abierta = empresas.Active();
        if (!abierta)
            empresas.Open();
        if (empresas.IsEmpty())
            empresas.Append();
        else
            empresas.Edit();
        datos->EmpresasNOMBRE->setAsString(nombre);
        datos->EmpresasDESCRIPCION->setAsString(descripcion);
        datos->EmpresasCHECK_EMPRESA->setAsBoolean(checkEmpresa);
        if (conLogo) {
            QImage logo(120, 80, QImage::Format_RGB32);
            logo.fill(QColor(20, 90, 160));
            datos->EmpresasLOGOTIPO->setAsBytes(image::writeJpeg(logo));
        }
        empresas.Post();
        if (!abierta)
            empresas.Close();
    }

    // Every stored entry whose concept is `concepto`.
    QList<ApunteGuardado> guardados(const QString& concepto)
    {
        QSqlQuery q = datos->Database1->exec(
            QStringLiteral("SELECT FECHA, INGRESO, GASTO, CONCEPTO FROM Cajas WHERE CONCEPTO = ?"),
            {concepto});
        QList<ApunteGuardado> filas;
        while (q.next())
            filas.append({q.value(0), q.value(1), q.value(2), q.value(3)});
        return filas;
    }

    qint64 numeroDeApuntes()
    {
        QSqlQuery q = datos->Database1->exec(QStringLiteral("SELECT COUNT(*) FROM Cajas"));
        return q.next() ? q.value(0).toLongLong() : -1;
    }

    QString datosPrograma(const QString& nombre) const
    {
        return folder.localDataDir() + QLatin1Char('/') + nombre;
    }
};

// The text of a PDF, page by page, as pdftotext reads it with its layout kept.
inline QStringList paginasPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdf.toStdString();
        return {};
    }
    QStringList paginas = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    return paginas;
}

// How many pictures a PDF holds (pdfimages -list).
inline int imagenesPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdfimages failed on " << pdf.toStdString();
        return -1;
    }
    // Two heading lines, then one line per picture.
    const QStringList lineas =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return int(lineas.size()) - 2;
}

} // namespace velmora::test
