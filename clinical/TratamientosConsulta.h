#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace velmora {

class TDatos;

// The diagnoses and treatments of a consultation without their windows. A consultation's rows
// (DiagnosticosPacientes, TratamientosPacientes) hang on its key Consulta.NUMERO_TRATAMIENTO.
// While its window is open they are worked on in the workstation's scratch lists: AuxLista, one
// row per line of the diagnosis list (ORDEN = the line), and AuxLista2, one row per catalogue
// treatment (ORDEN = its place among its diagnosis's treatments, in the catalogue's key order),
// with the consultation's checks and its own copies of names and texts. Closing the window
// writes the checked sets back.

// 1 while the consultation's diagnoses and treatments are open; their history viewer clears it.
extern quint8 TratamientoConsultaAbierto;
// 1 while the search of the lists is shown from the consultation's window, 0 from its history
// viewer.
extern quint8 BusquedaDesdeTratamientoConsulta;
// The key of a consultation's lists as it is first formed: the date as day, month and four-digit
// year, then the patient's code, cut to 16 characters (7 March 2004, "00042": "0703200400042").
QString claveTratamientoConsulta(const QDate& fecha, const QString& paciente);

// The key of the consultation on which Consulta stands. A consultation without one gets one
// now (only with `escribir`; a consultation that may not be changed stays without, and has no
// rows): its first form, unless another consultation, or rows of the lists, already use it (two
// patients whose codes share their first 8 characters, seen on one date); then a free key of 16
// characters made from it. A stored key never changes. Consulta's row is written under its lock;
// the choice of a new key is made by one workstation at a time.
QString numeroTratamientoConsulta(TDatos& datos, bool escribir);

// One line of a check list.
struct LineaLista
{
    QString texto;
    bool marcada = false;
    int orden = 0; // the scratch row's ORDEN
    QString clave; // the diagnosis's number (diagnosis lines), the treatment's (treatment lines)
};

// The line of diagnosis `numero` in AuxLista; -1 when it is not listed.
int ordenDiagnosticoEnLista(TDatos& datos, const QString& numero);
// The place of treatment `tratamiento` of `diagnostico` in AuxLista2; -1 when it is not listed.
int ordenTratamientoEnLista(TDatos& datos, const QString& diagnostico, const QString& tratamiento);

// The lists of one consultation (key `numeroTratamiento`, empty for a consultation that has
// none) in the scratch tables. AuxLista and AuxLista2 must be open.
//
// Over a snapshot (`instantanea`, its number in the history of modifications) the checks are
// those of the snapshot's rows in DiagnosticosPacientesP and TratamientosPacientesP with that
// number; such lists are only shown: nothing is ever written back.
class ListasTratamientoConsulta
{
public:
    ListasTratamientoConsulta(TDatos& datos, QString numeroTratamiento,
                              std::optional<int> instantanea = std::nullopt);
    // The lists of the consultation (`paciente`, `fecha`) whose key is `numeroTratamiento`. They
    // store only into that consultation as it is stored when they write: each write reads it
    // again by its key, held to the commit, and is refused, nothing written, when it is gone, has
    // another key now (another record took its place), or was closed by another user
    // (RegistrosConsulta::bloquear).
    ListasTratamientoConsulta(TDatos& datos, QString paciente, QDate fecha, QString numeroTratamiento);

    const QString& numeroTratamiento() const { return m_numero; }

    // Empties the scratch lists and fills them: the consultation's diagnoses first, checked, in
    // the key order of its rows, then every other catalogue diagnosis by its text, unchecked; and
    // every catalogue treatment under its diagnosis, checked with the consultation's name and
    // text when the consultation has it. A stored diagnosis the catalogue no longer has is listed
    // under its own number with the text stored with it. The catalogue is read once, the
    // consultation's rows by their key. `avance` hears of each diagnosis done, out of all.
    // Returns the diagnosis lines.
    QList<LineaLista> cargar(const std::function<void(int hechos, int total)>& avance = {});

    // The diagnosis of line `orden`; empty when there is no such line.
    QString diagnostico(int orden);
    // The treatment lines of diagnosis line `orden`, each treatment still in the catalogue: a
    // checked one by the consultation's name (the catalogue's while it has none), an unchecked
    // one by the catalogue's.
    QList<LineaLista> tratamientos(int orden);

    // Checks or unchecks diagnosis line `orden`; unchecking unchecks its treatments too.
    void marcarDiagnostico(int orden, bool marcado);
    // Checks or unchecks treatment `ordenTratamiento` of diagnosis line `ordenDiagnostico`.
    void marcarTratamiento(int ordenDiagnostico, int ordenTratamiento, bool marcado);

    // Makes the treatment's scratch row the current row of AuxLista2, its name and text taken from
    // the catalogue when it has no name yet. False when there is no such row or the catalogue no
    // longer has the treatment.
    bool situarTratamiento(int ordenDiagnostico, int ordenTratamiento);

    // Stores treatment `tratamiento` of `diagnostico`, new in the catalogue, in the consultation
    // with the catalogue's name and text, and lists it checked under its diagnosis in the
    // catalogue's key order. The other treatments of the diagnosis keep their checks and the
    // names and texts not yet stored.
    void anadirTratamiento(const QString& diagnostico, const QString& tratamiento);

    // Writes the checked sets into the consultation's rows, in one transaction: a checked
    // diagnosis gets its row (with the catalogue's text); its checked treatments their rows with
    // the consultation's name and text (the catalogue's when never opened), and its unchecked ones
    // lose theirs; an unchecked diagnosis loses its row with every treatment row of it. Only rows
    // that change are written. Any error (a row another workstation holds) rolls everything back
    // and goes on. Nothing is done for a consultation without key, unless the lists belong to a
    // consultation, which is then checked (and found gone).
    void guardar();

private:
    // Inside the write's transaction: the consultation the lists belong to, still stored with
    // their key and open to the current user's changes; throws otherwise.
    void comprobarConsulta();

    struct ConsultaDeLasListas
    {
        QString paciente;
        QDate fecha;
    };
    TDatos& m_datos;
    QString m_numero;
    std::optional<int> m_instantanea;
    std::optional<ConsultaDeLasListas> m_consulta;
};

} // namespace velmora
