#pragma once

#include <QString>

namespace velmora {

class TConsultas;
class TDatos;

namespace report {
class Report;
}

// The catalogue of diagnoses and their standard treatments without its windows: new diagnoses
// and treatments numbered from Contadores, the name of a diagnosis left without one, the deletion
// of a diagnosis with its treatments, the search and the printed treatment.
//
// Numbers are plain decimal text without leading zeros ("7", "12"), so the catalogue's key order
// is the text order of the numbers ("10" before "9"). The treatment counter is one sequence for
// the whole catalogue, shared with the treatments a consultation adds.

// Appends a diagnosis numbered with the next number of Contadores.NUMERO_DIAGNOSTICO and stores
// it at once, without name or code; Diagnosticos stands on it. The number and the row are taken
// together: when the row cannot be stored the number goes back. A number a diagnosis already
// holds (a catalogue brought from elsewhere) is passed over. Returns the new number.
QString nuevoDiagnostico(TDatos& datos);

// The name a diagnosis left without one receives: "DIAGNOSTICO" and its number.
QString nombreDiagnosticoPorDefecto(const QString& numero);
// When the diagnosis on which Diagnosticos stands has no name, gives it that name and stores it.
// True when it did.
bool nombrarDiagnosticoVacio(TDatos& datos);

// A treatment of a diagnosis being created while the person names it. The number is taken from
// Contadores.TRATAMIENTO for good when the creation starts (no transaction stays open across the
// name dialog) and the row is appended to Tratamientos, which stays in insert state until
// aceptar() stores it or cancelar() drops it. A creation neither accepted nor cancelled is
// cancelled when it ends.
class AltaTratamiento
{
public:
    AltaTratamiento(TDatos& datos, const QString& diagnostico);
    ~AltaTratamiento();
    AltaTratamiento(const AltaTratamiento&) = delete;
    AltaTratamiento& operator=(const AltaTratamiento&) = delete;

    const QString& numero() const { return m_numero; }

    // Stores the treatment as the person named it.
    void aceptar();
    // Drops the row and gives the number back while the counter still holds it: once another
    // workstation (or the consultation's "Nuevo Tratamiento") has taken the next one, going back
    // would give that one out twice, so this one stays used.
    void cancelar();

private:
    TDatos& m_datos;
    QString m_numero;
    bool m_terminada = false;
};

// Deletes the diagnosis on which Diagnosticos stands and every treatment of it in one
// transaction. A treatment or the diagnosis held by another workstation stops it with nothing
// deleted ("Record locked by another user."), Diagnosticos and Tratamientos back where they
// stood. Consultations that name the diagnosis or its treatments keep their rows. Tratamientos
// keeps its index and range.
void borrarDiagnostico(TDatos& datos);

// The options of the catalogue search, in the order of its option buttons.
enum class OpcionCatalogo {
    Diagnostico, // the diagnosis name, anywhere, in Spanish upper case on both sides
    Tratamiento, // the treatment name, the same way
    CIE,         // the C.I.E. code, anywhere, as typed
};

// The statement of CDiagnosticos or CTratamientos for an option and the value of its one
// parameter :PATRON. The typed text (without the blanks around it) goes into the pattern, never
// into the statement; "%" and "_" keep their pattern meaning and a backslash is an ordinary
// character.
struct ConsultaCatalogo
{
    QString sql;
    QString patron;
};
ConsultaCatalogo consultaCatalogo(const TConsultas& consultas, OpcionCatalogo opcion, const QString& texto);
// Rewrites and opens the option's query (CTratamientos for Tratamiento, else CDiagnosticos);
// returns how many rows it found.
qint64 buscarEnCatalogo(TConsultas& consultas, OpcionCatalogo opcion, const QString& texto);

// The layout of the printed treatment: "Impreso Tratamiento.rtm" without the company's data,
// "Impreso Tratamiento2.rtm" with it.
QString plantillaTratamiento(bool sinDatosEmpresa);
// Loads the layout the company row asks for and binds Tratamientos and Empresas to it.
void prepararImpresionTratamiento(report::Report& informe, TDatos& datos);

} // namespace velmora
