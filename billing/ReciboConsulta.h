#pragma once

#include <QString>
#include <QVariant>

namespace velmora {

class TDatos;

namespace report {
class Report;
}

// The charge window a receipt is printed from: the daily consultation's window prints the
// templates of the first column, the agenda's window those whose names carry a "C".
enum class VentanaCobro { ConsultaDiaria, Agenda };

// The invoice number as the receipt prints it: decimal, with leading "0" characters up to five
// characters (7 prints "00007", 123456 stays "123456"); an empty number prints "00000".
QString textoNumeroRecibo(const QVariant& numero);

// The receipt's template file: the "X" receipt while the variant is on; otherwise the layout
// without the practice's letterhead ("2") when the company setting CHECK_EMPRESA is set, with it
// when not.
QString plantillaRecibo(VentanaCobro ventana, bool xxx, bool checkEmpresa);

// Prepares `recibo` to print the charge that `datos.CosteConsulta` is ranged on:
// - loads the template chosen by the window, the variant and the CHECK_EMPRESA of the company
//   row `datos.Empresas` stands on (no row counts as not set);
// - binds the pipelines "CosteConsulta" (the lines, in index order), "Empresas", "Provincias",
//   "Doctores" (which the caller has positioned on the consultation's author) and "Pacientes";
// - installs the handler "ppTitleBand1BeforePrint" that the layouts with a heading (all but "X")
//   name on their title:
//   it shows the province name "ppProvincia" only when Provincias has the company's PROVINCIA,
//   and then leaves Provincias on that row for the name to print; it writes the patient text
//   "ppPaciente" (name, blank, surnames, and "    C.I.F.: " with the NIF when there is one) from
//   the patient of the current line, without moving Pacientes; and it writes the number label
//   "ppNumeroFactura" from the current line's NUMERO_FACTURA;
// - gives the line amount "ppDBPrecio" and the total "ppTotalPrecio" three decimals when
//   TresDecimales is "SI", two otherwise, and names the document "Factura Consulta".
// It does not print: the caller prints on the device the template sets.
void prepararRecibo(report::Report& recibo, TDatos& datos, VentanaCobro ventana, bool xxx);

} // namespace velmora
