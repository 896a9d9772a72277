#pragma once

#include <QString>
#include <memory>

namespace velmora {

class TDatos;

namespace db {
class Query;
}
namespace report {
class Report;
}

namespace almacen {

struct TipoDocumento;

// What a printed store document reads besides the shared tables: the document's supplier and the
// practice's province, each read apart so the shared Proveedores and Provincias keep their rows.
struct DatosImpreso
{
    std::unique_ptr<db::Query> proveedor; // the header's supplier (no row without one)
    std::unique_ptr<db::Query> provincia; // the company's province (no row when it is not known)
    DatosImpreso();
    ~DatosImpreso();
    DatosImpreso(DatosImpreso&&) noexcept;
    DatosImpreso& operator=(DatosImpreso&&) noexcept;
};

// Prepares `impreso` to print the document of `tipo` on which the header stands, with the
// template `nombre` ("Impreso Pedido MaterialV"): the layout without the practice's letterhead
// ("2") when the company's CHECK_EMPRESA is set. Pipelines: the document's lines (the report's
// own, in line order), its header, "Empresas", "Provincias" and, for orders and entries,
// "Proveedores". The province's name "ppProvincia" prints only when the company's PROVINCIA is
// a known province; with the three-decimal switch the line amount "ppImporte" and the total
// "ppTotal" print with three decimals; the prosthesis documents' "ppPaciente" and "ppDoctor" print
// each line's patient and doctor (textoPacienteLinea, textoDoctorLinea). It does not print; the returned data
// must outlive the printing.
DatosImpreso prepararImpreso(report::Report& impreso, TDatos& datos, const TipoDocumento& tipo,
                             const QString& nombre);

// What a printed prosthesis line says of its patient: "Paciente: " + code + two blanks + name;
// empty without a name.
QString textoPacienteLinea(const QString& codigo, const QString& paciente);
// And of its doctor: "Dr./Dra.: " + the user; empty without one.
QString textoDoctorLinea(const QString& usuario);

} // namespace almacen

} // namespace velmora
