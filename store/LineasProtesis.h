#pragma once

#include "store/LineasAlmacen.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace velmora {

class TDatos;

// The lines of the prosthesis orders and deliveries and what each one does to the rest, as
// functions of the data module that tests run without a window: order lines for a patient and a
// doctor, delivery lines typed by hand (which reprice the prosthesis) or validated from the
// laboratory's pending order lines (priced from the catalogue), and the notices a delivery leaves
// for the doctors in AuxAvisos.
//
// As with the material lines, each operation works on the document the header stands on (and on
// the line of the key it is given for a change or a deletion) and is one unit of work: the line, the header's
// TOTAL, the prosthesis, the order line and the notices it touches are all written or none is,
// each row under its record lock until the work ends. Materiales, Pacientes, Doctores and the
// order lines are read and written through cursors and queries of their own.
namespace almacen {

// What the person gives a prosthesis line.
struct LineaProtesis
{
    QVariant codigo; // the prosthesis (Materiales.CODIGO)
    int cantidad = 1;
    QString pieza;
    QString color;     // orders: the shade
    double precio = 0; // deliveries: the unit price
    QString albaran;   // deliveries: the laboratory's delivery note
    QVariant paciente; // Pacientes.CODIGO_PACIENTE, or none
    QString doctor;    // Doctores.DOCTOR, or empty
};

// A prosthesis of the catalogue (FUNGIBLE not "SI", blank included).
struct Protesis
{
    QString descripcion;
    double precio = 0;
};

// The prosthesis `codigo`; empty when it is no prosthesis of the catalogue.
std::optional<Protesis> protesis(TDatos& datos, const QVariant& codigo);
// The name patient `codigo` is listed by: APELLIDOS + ", " + NOMBRE; empty when there is no such
// patient.
std::optional<QString> nombrePaciente(TDatos& datos, const QVariant& codigo);

// ---- prosthesis orders ----

// Appends a line of `linea` to the order shown (the laboratory's code copied from the header).
// SinMaterial when the code is no prosthesis: nothing written.
Efecto anadirLineaPedidoProtesis(TDatos& datos, const LineaProtesis& linea);
// Gives the order's line `linea` a new quantity, tooth and shade.
Efecto modificarLineaPedidoProtesis(TDatos& datos, const ClaveLinea& linea, int cantidad,
                                    const QString& pieza, const QString& color);
// Deletes the order's line `linea` (delivered or not; the delivery keeps its copy).
Efecto borrarLineaPedidoProtesis(TDatos& datos, const ClaveLinea& linea);

// ---- prosthesis deliveries ----

// Appends a hand-typed line of `linea` to the delivery shown: IMPORTE = CANTIDAD × PRECIO, not
// rounded, added to TOTAL, and the prosthesis takes the line's price (its previous price and its
// stock stay). SinMaterial when the code is no prosthesis: nothing written.
Efecto anadirLineaEntradaProtesis(TDatos& datos, const LineaProtesis& linea);
// Gives the delivery's line `linea` a new quantity, price, tooth and delivery note: its amount
// is computed again and TOTAL moves by the difference. The catalogue keeps its price.
Efecto modificarLineaEntradaProtesis(TDatos& datos, const ClaveLinea& linea, int cantidad, double precio,
                                     const QString& pieza, const QString& albaran);
// Deletes the delivery's line `linea`: TOTAL falls by its amount, the order line it was validated
// from is pending again, and its pending notice goes with it.
Efecto borrarLineaEntradaProtesis(TDatos& datos, const ClaveLinea& linea);
// Deletes the delivery shown with its lines and their pending notices. Validated order lines stay
// delivered and catalogue prices stay.
void borrarEntradaProtesis(TDatos& datos);

// The pending lines (REALIZADO not "SI", blank included) of the orders of the delivery's
// laboratory (orders without laboratory for a delivery without one), by order number and line.
std::vector<LineaPendiente> protesisPendientes(TDatos& datos);
// Validates `linea` into the delivery shown: the order line of its key (NUMERO_PEDIDO, AUTO), when
// it is still pending under its record lock, becomes a delivery line with its patient, doctor,
// tooth and shade (the first 10 characters), priced at the prosthesis's catalogue price (0 when
// it is no longer a prosthesis), adds to TOTAL and is marked "SI"; two lines of one prosthesis for
// two patients are never taken one for the other. False when it is not pending any longer:
// nothing is written.
bool validarLineaProtesis(TDatos& datos, const LineaPendiente& linea);

// The notices of the delivery shown: one row of AuxAvisos per line whose AVISADO is not "SI"
// and that has none yet (key DOCTOR, CODIGO_PACIENTE, NUMERO_ENTRADA, AUTO), with the patient's
// address, town and telephone when the patient is known. A notice another workstation makes at
// the same moment is made once. Returns how many were made.
int avisarEntradaProtesis(TDatos& datos);

} // namespace almacen

} // namespace velmora
