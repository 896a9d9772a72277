#pragma once

// A run of the program on each engine as the start-up leaves it for the store: the data module
// with its rules, the query module, the message dialogs, the table registry behind the windows'
// claims, and helpers that put articles, suppliers and documents in the shared store.
#include "core/ModuloConsultas.h"
#include "core/ProgramaMotorFixture.h"
#include "platform/db/Database.h"
#include "platform/report/Report.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/UiTestSupport.h"
#include "store/Almacen.h"
#include "store/ImpresosAlmacen.h"
#include "support/PdfText.h"
#include "support/ProgramFolder.h"
#include "support/QtPrinters.h"
#include "support/Rows.h"
#include "support/ScriptedDialogs.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <memory>

namespace velmora::test {

class AlmacenTest : public ProgramaMotorTest
{
protected:
    void SetUp() override
    {
        ProgramaMotorTest::SetUp();
        if (!datos)
            return;
        ModoDental = QStringLiteral("NO");
        consultas.abrir(*datos);
    }

    void TearDown() override
    {
        if (datos) {
            consultas.cerrar();
        }
        ProgramaMotorTest::TearDown();
    }

    // A window of the kind `Ventana`, made, shown and active as the menu opens it.
    template <class Ventana> std::unique_ptr<Ventana> abrir()
    {
        auto ventana = std::make_unique<Ventana>();
        EXPECT_TRUE(showActive(*ventana));
        return ventana;
    }

    void material(const QString& codigo, const QString& descripcion,
                  const QVariant& fungible = QStringLiteral("SI"))
    {
        addRow(*datos->Materiales,
               {{"CODIGO", codigo}, {"DESCRIPCION", descripcion}, {"FUNGIBLE", fungible}});
    }

    void proveedor(const QString& codigo, const QString& nombre, const QVariant& laboratorio = {})
    {
        addRow(*datos->Proveedores,
               {{"CODIGO_PROVEEDORES", codigo}, {"DESCRIPCION", nombre}, {"LABORATORIOS", laboratorio}});
    }

    // A material order and its lines (each line named by its article code).
    void pedido(const QString& numero, const QDate& fecha, const QVariant& codigoProveedor = {},
                const QVariant& nombreProveedor = {}, const QVariant& total = {},
                const QStringList& articulos = {})
    {
        addRow(*datos->PedidoArticulo, {{"NUMERO_PEDIDO", numero},
                                        {"FECHA_PEDIDO", fecha},
                                        {"CODIGO_PROVEEDOR", codigoProveedor},
                                        {"NOMBRE_PROVEEDOR", nombreProveedor},
                                        {"TOTAL", total}});
        for (const QString& articulo : articulos)
            addRow(*datos->PedidoArticulosLineas, {{"NUMERO_PEDIDO", numero},
                                                   {"CODIGO_ARTICULO", articulo},
                                                   {"CANTIDAD", 1},
                                                   {"CODIGO_PROVEEDOR", codigoProveedor}});
    }

    void entrada(const QString& numero, const QDate& fecha, const QVariant& codigoProveedor = {},
                 const QStringList& articulos = {})
    {
        addRow(*datos->EntradaArticulo,
               {{"NUMERO_ENTRADA", numero}, {"FECHA_ENTRADA", fecha}, {"CODIGO_PROVEEDOR", codigoProveedor}});
        for (const QString& articulo : articulos)
            addRow(*datos->EntradaArticulosLineas, {{"NUMERO_ENTRADA", numero},
                                                    {"CODIGO_ARTICULO", articulo},
                                                    {"CANTIDAD", 1},
                                                    {"CODIGO_PROVEEDOR", codigoProveedor}});
    }

    void contador(const char* campo, const QVariant& valor)
    {
        datos->Database1
            ->execWrite(QStringLiteral("UPDATE ContadoresDental SET %1 = ?").arg(QString::fromLatin1(campo)),
                        {valor}, QStringLiteral("ContadoresDental"))
            .finish();
    }

    qint64 filas(const QString& tabla, const QString& condicion = {})
    {
        return datos->Database1->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 %2").arg(tabla, condicion))
            .toLongLong();
    }

    // Every row of `tablas` as stored, each as one text ("table|value|value..."), sorted: what
    // "nothing written anywhere" compares.
    QStringList volcado(const QStringList& tablas)
    {
        QStringList leidas;
        for (const QString& tabla : tablas) {
            QSqlQuery q = datos->Database1->exec(QStringLiteral("SELECT * FROM %1").arg(tabla));
            while (q.next()) {
                QStringList campos{tabla};
                for (int i = 0; i < q.record().count(); ++i)
                    campos << q.value(i).toString();
                leidas << campos.join(QLatin1Char('|'));
            }
        }
        leidas.sort();
        return leidas;
    }

    // The header and lines tables of `tipo` and the catalogue, with `otras`.
    QStringList volcado(const almacen::TipoDocumento& tipo, const QStringList& otras = {})
    {
        return volcado(QStringList{almacen::cabecera(*datos, tipo).TableName(),
                                   almacen::lineas(*datos, tipo).TableName(), QStringLiteral("Materiales")} +
                       otras);
    }

    QVariant valor(const QString& sql, const QVariantList& valores = {})
    {
        return datos->Database1->scalar(sql, valores);
    }

    // Field `campo` of the stored material order `numero`.
    QVariant pedidoGuardado(const char* campo, const char* numero)
    {
        return valor(QStringLiteral("SELECT %1 FROM PedidoArticulo WHERE NUMERO_PEDIDO = ?")
                         .arg(QString::fromLatin1(campo)),
                     {QString::fromLatin1(numero)});
    }

    // The report templates and the practice's row ("CLÍNICA PEÑA", province 28, MADRID) the printed
    // documents read.
    void prepararImpresos()
    {
        installReportTemplates(folder);
        // The printed documents read the row from the open table.
        if (!datos->Empresas->Active())
            datos->Empresas->Open();
        setFirstRow(*datos->Empresas,
                    {{"NOMBRE", QStringLiteral("CLÍNICA PEÑA")}, {"PROVINCIA", QStringLiteral("28")}});
    }

    // The text of the document of `tipo` shown, printed to PDF with template `plantilla`.
    QString imprimirPdf(const almacen::TipoDocumento& tipo, const QString& plantilla)
    {
        report::Report impreso;
        const almacen::DatosImpreso leidos = almacen::prepararImpreso(impreso, *datos, tipo, plantilla);
        const QString pdf = folder.path(plantilla + QStringLiteral(".pdf"));
        impreso.setDeviceType(QStringLiteral("PDFFile"));
        impreso.setOutputFileName(pdf);
        impreso.print();
        const QString texto = pdfPages(pdf).join(QLatin1Char('\n'));
        if (qEnvironmentVariableIsSet("VELMORA_VER_IMPRESOS"))
            qInfo().noquote() << texto;
        return texto;
    }

    static void teclear(QWidget* edit, const QString& texto) { typeText(edit, texto); }

    // Chooses the row of key `codigo` in a look-up list as a person picks it.
    static void elegirEnLista(ui::DBLookupComboBox* lista, const QVariant& codigo)
    {
        lista->setFocus();
        lista->showPopup();
        lista->hidePopup();
        const int fila = lista->findData(codigo);
        ASSERT_GE(fila, 0) << codigo.toString().toStdString();
        lista->activated(fila);
    }

    // A key pressed where the focus is, else on `ventana`.
    static void pulsar(QWidget* ventana, int tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
    {
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : ventana, Qt::Key(tecla), modificadores);
    }

    ModuloConsultas consultas;
};

} // namespace velmora::test
