/*
 * Gives prosthesis tests a filled store in dental mode and short ways to bring documents and order
 * lines to a known state. SetUp adds the catalogue, patient and users; `documento` then opens the
 * tables and creates a header, while `lineaPedida` and `pedidoDeProtesis` insert order rows
 * directly. Some helpers read results back by SQL, others work on the tables of the shared
 * `datos`. The record a table stands on is therefore shared state: create the delivery with
 * `documento` before calling `pendiente` or `situarLinea`, which work on the delivery shown.
 */
#pragma once

// The dental mode's store for the prosthesis tests: two prostheses and a consumable, two
// laboratories, a patient with his address and two users, and helpers that open the prosthesis
// documents as their windows do.
#include "AlmacenFixture.h"

#include "platform/db/Table.h"
#include "store/Almacen.h"
#include "store/LineasProtesis.h"

namespace velmora::test {

class ProtesisTest : public AlmacenTest
{
protected:
    void SetUp() override
    {
        AlmacenTest::SetUp();
        if (!datos)
            return;
        ModoDental = QStringLiteral("SI");
        // Amounts are kept at two decimals while prosthesis 10001 costs 10.125, so expected totals
        // have to allow for rounding.
        NumeroDecimales = 2;
        // Prostheses have no FUNGIBLE mark at all.
        addRow(*datos->Materiales, {{"CODIGO", QStringLiteral("10001")},
                                    {"DESCRIPCION", QStringLiteral("CORONA METAL-PORCELANA")},
                                    {"PRECIO", 10.125},
                                    {"PRECIO_ANTERIOR", 9.0},
                                    {"EXISTENCIAS", 4.0}});
        // Unlike 10001, this one is given no previous price and no stock, which leaves a test an
        // article with those fields unfilled.
        addRow(*datos->Materiales, {{"CODIGO", QStringLiteral("10002")},
                                    {"DESCRIPCION", QStringLiteral("PUENTE ZIRCONIO")},
                                    {"PRECIO", 50.0}});
        material(QStringLiteral("00001"), QStringLiteral("GASAS"), QStringLiteral("SI"));
        proveedor(QStringLiteral("L1"), QStringLiteral("LABORATORIO NÚÑEZ"), QStringLiteral("SI"));
        proveedor(QStringLiteral("L2"), QStringLiteral("ORTODENT"), QStringLiteral("SI"));
        addRow(*datos->Pacientes, {{"CODIGO_PACIENTE", QStringLiteral("0000000007")},
                                   {"APELLIDOS", QStringLiteral("PEÑA GARCÍA")},
                                   {"NOMBRE", QStringLiteral("ANA")},
                                   {"DIRECCION", QStringLiteral("C/ MAYOR 1")},
                                   {"POBLACION", QStringLiteral("ÁVILA")},
                                   {"TELEFONO", QStringLiteral("920000000")}});
        // Entered against alphabetical order, so a list sorted by name differs from one in order
        // of entry.
        anadirDoctor(*datos, QStringLiteral("ZAPATA"), [] {});
        anadirDoctor(*datos, QStringLiteral("ALONSO"), [] {});
    }

    // Opens the tables of `tipo` as its window does and creates one document of laboratory
    // `laboratorio`, on which the header stands.
    QString documento(const almacen::TipoDocumento& tipo, const QString& laboratorio = {})
    {
        // Tables already open are left alone, so a second document in the same test does not
        // reopen them.
        for (db::Table* t : {&almacen::cabecera(*datos, tipo), &almacen::lineas(*datos, tipo),
                             datos->Materiales, datos->Proveedores, datos->Pacientes})
            if (!t->Active())
                t->Open();
        const QString numero = almacen::nuevoDocumento(*datos, tipo);
        if (!laboratorio.isEmpty()) {
            db::Table& cabecera = almacen::cabecera(*datos, tipo);
            // The code is posted to the header before `ponerProveedor` is called, so that call
            // finds the new laboratory already in the record. With an empty `laboratorio` the
            // whole step is skipped.
            cabecera.Edit();
            cabecera.FieldByName(QStringLiteral("CODIGO_PROVEEDOR"))->setAsString(laboratorio);
            cabecera.Post();
            almacen::ponerProveedor(*datos, tipo, QVariant());
        }
        return numero;
    }

    // A line of prosthesis `codigo` for the patient and ZAPATA.
    static almacen::LineaProtesis linea(const QString& codigo, int cantidad = 1, double precio = 0,
                                        const QVariant& paciente = QStringLiteral("0000000007"),
                                        const QString& color = {})
    {
        // Only builds the value; nothing is stored. The delivery note number has a blank at each
        // end, so a test comparing it must know whether the code under test trims it.
        almacen::LineaProtesis l;
        l.codigo = codigo;
        l.cantidad = cantidad;
        l.precio = precio;
        l.pieza = QStringLiteral("16");
        l.color = color;
        l.albaran = QStringLiteral(" A-77 ");
        l.paciente = paciente;
        l.doctor = QStringLiteral("ZAPATA");
        return l;
    }

    // An order line stored as another session left it.
    void lineaPedida(const QString& pedido, const QString& codigo, const QVariant& realizado = {},
                     const QString& paciente = QStringLiteral("PEÑA GARCÍA, ANA"), int cantidad = 1,
                     const QString& color = QStringLiteral("A2"))
    {
        // Written straight to the table, past the store's own functions. The description is the
        // same for any `codigo`, so a line of 10002 also reads CORONA METAL-PORCELANA. The default
        // patient is the seeded one as "surname, name".
        addRow(*datos->PedidoProtesisLineas, {{"NUMERO_PEDIDO", pedido},
                                              {"CODIGO_ARTICULO", codigo},
                                              {"DESCRIPCION", QStringLiteral("CORONA METAL-PORCELANA")},
                                              {"CANTIDAD", cantidad},
                                              {"REALIZADO", realizado},
                                              {"PIEZA", QStringLiteral("21")},
                                              {"COLOR", color},
                                              {"CODIGO_PACIENTE", QStringLiteral("0000000007")},
                                              {"PACIENTE", paciente},
                                              {"USUARIO", QStringLiteral("ZAPATA")}});
    }

    // The first line of order `pedido` and prosthesis `codigo` the delivery shown lists as pending.
    almacen::LineaPendiente pendiente(const QString& pedido, const QString& codigo)
    {
        for (const almacen::LineaPendiente& p : almacen::protesisPendientes(*datos))
            if (p.pedido == pedido && p.articulo == codigo)
                return p;
        // The failure is recorded but does not stop the test, which goes on with an empty line.
        ADD_FAILURE() << "not listed: " << pedido.toStdString() << "/" << codigo.toStdString();
        return {};
    }

    void pedidoDeProtesis(const QString& numero, const QVariant& laboratorio)
    {
        // Adds the header alone; its lines come from `lineaPedida` with the same number. The
        // laboratory is a QVariant so that it can be left null.
        addRow(*datos->PedidoProtesis, {{"NUMERO_PEDIDO", numero},
                                        {"FECHA_PEDIDO", QDate(2024, 5, 2)},
                                        {"CODIGO_PROVEEDOR", laboratorio}});
    }

    double totalEntrada(const QString& numero)
    {
        // Asks the database rather than the open table, so it sees what was stored. A null total
        // converts to 0 and looks the same as a real zero.
        return valor(QStringLiteral("SELECT TOTAL FROM EntradaProtesis WHERE NUMERO_ENTRADA = ?"), {numero})
            .toDouble();
    }

    QString realizado(const QString& pedido, const QString& codigo)
    {
        // The line is identified by order and article alone, so use it on orders with one line per
        // article. A null mark comes back as an empty string.
        return valor(QStringLiteral("SELECT REALIZADO FROM PedidoProtesisLineas WHERE NUMERO_PEDIDO = ? AND "
                                    "CODIGO_ARTICULO = ?"),
                     {pedido, codigo})
            .toString();
    }

    // Stands the delivery's lines on the line of prosthesis `codigo`.
    void situarLinea(const QString& codigo)
    {
        // The lines are first made to follow the delivery, so the search stays within it. A failed
        // ASSERT leaves only this helper; the calling test continues.
        almacen::seguirLineas(*datos, almacen::entradaProtesis());
        ASSERT_TRUE(datos->EntradaProtesisLineas->Locate(QStringLiteral("CODIGO_ARTICULO"), {codigo}));
    }
};

} // namespace velmora::test
