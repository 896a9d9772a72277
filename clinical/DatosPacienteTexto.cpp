/*
 * Reads one patient's row into a plain struct and puts its values where a text holds "$...#"
 * placeholders. The document overload of SustituirDatosPaciente does the work: it cuts each
 * paragraph into lines, finds a line's first marker and asks valorMarcador for the value. The
 * string overload wraps a stored text in a temporary document for it, and llenarDatosPaciente
 * feeds that overload from an editor's field and hands the result back to the editor. Nothing is
 * kept between calls, and the current date is passed in, so the same input gives the same text.
 */
#include "clinical/DatosPacienteTexto.h"

#include "core/Datos.h"
#include "core/PacienteActual.h"
#include "platform/db/Table.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/EditBinding.h"

#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <array>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// A line gets at most this many of its placeholders filled.
constexpr int kPasadas = 4;

// An invalid date gives an empty text, so the marker of a missing birth date or next visit is
// replaced by nothing instead of being left in the text.
QString fechaCorta(const QDate& fecha)
{
    return fecha.isValid() ? fecha.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// "05 de marzo de 2004": the month by its Spanish name, whatever the machine's language.
QString fechaLarga(const QDate& fecha)
{
    static const QLocale espanol(QLocale::Spanish, QLocale::Spain);
    return fecha.toString(QStringLiteral("dd")) + QStringLiteral(" de ") +
           espanol.monthName(fecha.month(), QLocale::LongFormat) + QStringLiteral(" de ") +
           fecha.toString(QStringLiteral("yyyy"));
}

// Where the first placeholder of a line lies: its "$" and its own "#", as offsets in the line.
struct Marcador
{
    int inicio = -1;
    int fin = -1; // the "#"
    QString clave;
};

std::optional<Marcador> primerMarcador(const QString& linea)
{
    const int dolar = linea.indexOf(QLatin1Char('$'));
    if (dolar < 0)
        return std::nullopt;
    // The search starts behind the "$", so a "#" earlier on the line is ignored. A second "$"
    // before the "#" becomes part of the key, which then matches no known one.
    const int almohadilla = linea.indexOf(QLatin1Char('#'), dolar + 1);
    if (almohadilla < 0)
        return std::nullopt;
    // The length takes in the "#": in "Sr. $NOMBRE#" the "$" is at 4 and the "#" at 11, so mid(5,
    // 7) gives "NOMBRE#", the form the keys of valorMarcador have.
    return Marcador{dolar, almohadilla, linea.mid(dolar + 1, almohadilla - dolar).trimmed()};
}

// The lines of a paragraph (a soft line break starts a new one): their start and length.
std::vector<std::pair<int, int>> lineas(const QString& parrafo)
{
    // Nine characters with a line separator at offset 4 give (0, 4) and (5, 4); an empty paragraph
    // gives the single span (0, 0).
    std::vector<std::pair<int, int>> tramos;
    int inicio = 0;
    for (;;) {
        const int salto = parrafo.indexOf(QChar::LineSeparator, inicio);
        const int fin = salto < 0 ? int(parrafo.size()) : salto;
        tramos.emplace_back(inicio, fin - inicio);
        if (salto < 0)
            return tramos;
        inicio = salto + 1;
    }
}

} // namespace

DatosPacienteTexto datosPacienteTexto(TDatos& datos, const QString& codigo)
{
    // The values come back in the order of the field names, and the struct below is filled by
    // position: the name list, the indexes and the members of DatosPacienteTexto must change
    // together.
    const QVariantList v = datos.Pacientes
                               ->Lookup(QStringLiteral("CODIGO_PACIENTE"), {codigo},
                                        QStringLiteral("NUM_HIST_CLINICA;FECHA_NACIMIENTO;NIF;NOMBRE;"
                                                       "APELLIDOS;SEXO;DIRECCION;POBLACION;CODIGO_POSTAL;"
                                                       "TELEFONO;MOVIL;E_MAIL;PROXIMA_VISITA"))
                               .toList();
    if (v.size() < 13)
        return {};
    return {v[0].toString(),  v[1].toDate(),    v[2].toString(), v[3].toString(), v[4].toString(),
            v[5].toString(),  v[6].toString(),  v[7].toString(), v[8].toString(), v[9].toString(),
            v[10].toString(), v[11].toString(), v[12].toDate()};
}

std::optional<QString> valorMarcador(const QString& clave, const DatosPacienteTexto& p, const QDate& hoy)
{
    const std::array<std::pair<const char*, QString>, 16> valores{{
        {"FECHA LARGA#", fechaLarga(hoy)},
        {"FECHA CORTA#", fechaCorta(hoy)},
        {"NUMERO HISTORIAL#", p.numeroHistorial},
        {"FECHA NACIMIENTO#", fechaCorta(p.nacimiento)},
        {"NIF#", p.nif},
        {"NOMBRE#", p.nombre},
        {"NOMBRE-APELLIDOS#", p.nombre + QLatin1Char(' ') + p.apellidos},
        {"APELLIDOS#", p.apellidos},
        {"SEXO#", p.sexo},
        {"DIRECCION#", p.direccion},
        {"POBLACION#", p.poblacion},
        {"C.POSTAL#", p.codigoPostal},
        {"TELEFONO#", p.telefono},
        {"MOVIL#", p.movil},
        {"E-MAIL#", p.email},
        {"PROXIMA VISITA#", fechaCorta(p.proximaVisita)},
    }};
    // The comparison is exact, case included, so "$nombre#" is not a known key.
    for (const auto& [nombre, valor] : valores)
        if (clave == QLatin1String(nombre))
            return valor;
    // No value differs from an empty one: an empty value removes the marker, while no value leaves
    // it standing.
    return std::nullopt;
}

int SustituirDatosPaciente(QTextDocument& texto, const DatosPacienteTexto& paciente, const QDate& hoy)
{
    int llenos = 0;
    // With "$NOMBRE# $NIF# $XX# $SEXO#" the first two passes fill one marker each; the third and
    // fourth both stop at the unknown "XX#", so "$SEXO#" stays and the line counts two.
    for (int pasada = 0; pasada < kPasadas; ++pasada) {
        for (QTextBlock bloque = texto.begin(); bloque.isValid(); bloque = bloque.next()) {
            // A copy taken before this pass changes the paragraph; the offsets in tramos refer to
            // it, and the next pass reads the text afresh.
            const QString parrafo = bloque.text();
            const auto tramos = lineas(parrafo);
            // From the last line back, so that a value does not move the lines still to fill.
            for (auto tramo = tramos.rbegin(); tramo != tramos.rend(); ++tramo) {
                const std::optional<Marcador> marcador =
                    primerMarcador(parrafo.mid(tramo->first, tramo->second));
                if (!marcador)
                    continue;
                std::optional<QString> valor = valorMarcador(marcador->clave, paciente, hoy);
                if (!valor)
                    continue;
                // A value never breaks its line.
                valor->replace(QLatin1Char('\n'), QLatin1Char(' '))
                    .replace(QLatin1Char('\r'), QLatin1Char(' '));
                // Three offsets add up to a document position: a block at 20, a line starting at 6
                // in it and a "$" at 3 in the line give 29.
                const int inicio = bloque.position() + tramo->first + marcador->inicio;
                QTextCursor formato(&texto);
                formato.setPosition(inicio + 1);
                // charFormat describes the character before the cursor, so the cursor stands one
                // past the "$" to read the marker's own format. It is read before insertText
                // removes the marker.
                const QTextCharFormat delMarcador = formato.charFormat();
                QTextCursor cursor(&texto);
                cursor.setPosition(inicio);
                cursor.setPosition(bloque.position() + tramo->first + marcador->fin + 1,
                                   QTextCursor::KeepAnchor);
                cursor.insertText(*valor, delMarcador);
                ++llenos;
            }
        }
    }
    return llenos;
}

QString SustituirDatosPaciente(const QString& guardado, const DatosPacienteTexto& paciente, const QDate& hoy)
{
    if (!guardado.contains(QLatin1Char('$')))
        return guardado;
    QTextDocument documento;
    if (Qt::mightBeRichText(guardado))
        documento.setHtml(guardado);
    else
        documento.setPlainText(guardado);
    // toHtml writes the whole document anew, so its output can differ from the stored text even
    // with nothing filled. Returning the stored text in that case lets llenarDatosPaciente detect
    // "no change" by comparison.
    return SustituirDatosPaciente(documento, paciente, hoy) > 0 ? documento.toHtml() : guardado;
}

void llenarDatosPaciente(ui::DBRichEdit& editor, TDatos& datos)
{
    const db::Field* campo = editor.Field();
    if (!campo)
        return;
    const QString guardado = campo->AsString();
    const QString lleno = SustituirDatosPaciente(guardado, datosPacienteTexto(datos, PacienteActual(datos)),
                                                 QDate::currentDate());
    // Leaves the editor and the row alone when there was nothing to fill, and commits nothing when
    // the editor does not take the new content.
    if (lleno == guardado || !editor.replaceContent(lleno))
        return;
    if (ui::PendingEdit* pendiente = ui::PendingEdit::of(&editor); pendiente && pendiente->hasPendingEdit())
        pendiente->commitEdit();
}

} // namespace velmora
