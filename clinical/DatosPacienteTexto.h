#pragma once

#include <QDate>
#include <QString>

#include <optional>

class QTextDocument;

namespace velmora {

class TDatos;

namespace ui {
class DBRichEdit;
}

// The patient's data that a standard text (a treatment of the catalogue, a report type) receives
// where it holds a placeholder: "$" followed by a key that ends with "#" on one line, such as
// "$NOMBRE#" or "$FECHA LARGA#".
struct DatosPacienteTexto
{
    QString numeroHistorial;
    QDate nacimiento;
    QString nif;
    QString nombre;
    QString apellidos;
    QString sexo;
    QString direccion;
    QString poblacion;
    QString codigoPostal;
    QString telefono;
    QString movil;
    QString email;
    QDate proximaVisita;
};

// The data of patient `codigo` from Pacientes; all empty when there is no such patient.
DatosPacienteTexto datosPacienteTexto(TDatos& datos, const QString& codigo);

// The value of placeholder key `clave` (with its "#", blanks around it already removed) for
// `paciente` on `hoy`; none for a key the texts do not know.
std::optional<QString> valorMarcador(const QString& clave, const DatosPacienteTexto& paciente,
                                     const QDate& hoy);

// Fills the placeholders of `texto` with the patient's data, line by line, in four passes: each
// pass fills the first placeholder of each line when its key is known, so a line gets at most four
// values and an unknown key stops the filling of its line. Blanks between "$" and the key do not
// matter; a blank before the "#" makes the key unknown; a "$" without a "#" behind it on its line
// is left alone. The value takes the place of the placeholder, from its "$" to its own "#", in
// the placeholder's character format, so the text around it keeps its own. Returns how many
// placeholders were filled.
int SustituirDatosPaciente(QTextDocument& texto, const DatosPacienteTexto& paciente, const QDate& hoy);

// The same over a stored text (rich text, or plain text): the filled text as rich text, or the
// stored text unchanged when it held nothing to fill.
QString SustituirDatosPaciente(const QString& guardado, const DatosPacienteTexto& paciente, const QDate& hoy);

// The same over the text `editor` shows, with the data of the patient in hand and today's date:
// when anything is filled, the text is replaced as the person would replace it (the row's edit
// starts) and written into its field at once, so that it is stored with the row whether the
// editor takes the focus or not.
void llenarDatosPaciente(ui::DBRichEdit& editor, TDatos& datos);

} // namespace velmora
