#include "platform/ui/Rtf.h"

#include "platform/db/Errors.h"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <cctype>
#include <vector>

namespace velmora::ui {

namespace {

// Code page 1252 from 0x80 to 0x9F; the other bytes are their own code points.
constexpr char16_t kCp1252Alto[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QChar desdeCp1252(unsigned char byte)
{
    // Byte 0x80 gives the euro sign, U+20AC, from the table; byte 0xE9 is "é" as it stands.
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(kCp1252Alto[byte - 0x80]);
    return QChar(byte);
}

// The byte of code page 1252 for `c`; -1 when the code page has none.
int haciaCp1252(QChar c)
{
    const char16_t code = c.unicode();
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return code;
    for (int i = 0; i < 32; ++i)
        if (kCp1252Alto[i] == code && code >= 0x100)
            return 0x80 + i;
    return -1;
}

QString desdeCp1252(const QByteArray& bytes)
{
    QString texto;
    texto.reserve(bytes.size());
    for (const char b : bytes)
        texto += desdeCp1252(static_cast<unsigned char>(b));
    return texto;
}

// ---- reader ---------------------------------------------------------------------------------

// Nesting beyond this is read as skipped text: no real document comes near it.
constexpr size_t kProfundidadMaxima = 1000;

// The formatting of a run. Font and colour stay as raw indexes, because they are looked up only
// once the whole text has been scanned.
struct Caracter
{
    bool negrita = false;
    bool cursiva = false;
    bool subrayado = false;
    int fuente = -1;      // index in the font table; -1: the default font
    int mediosPuntos = 0; // 0: the size was not given
    int color = 0;        // index in the colour table; 0: automatic

    // Decides where one run ends and the next begins. Being defaulted, it takes in new fields by
    // itself.
    bool operator==(const Caracter&) const = default;
};

// Indents are in twips, twentieths of a point. A negative first-line indent makes a hanging
// paragraph.
struct Parrafo
{
    Qt::Alignment alineacion = Qt::AlignLeft;
    int sangriaTwips = 0;
    int primeraLineaTwips = 0;
};

// Where characters go: Texto builds paragraphs, Fuentes and Colores fill the tables, Omitir drops
// them.
enum class Destino { Texto, Fuentes, Colores, Omitir };

// Everything a group restores when it closes. Data that must outlive its group, such as the
// tables, belongs in LectorRtf instead.
struct Estado
{
    Caracter caracter;
    Parrafo parrafo;
    Destino destino = Destino::Texto;
    int saltoUnicode = 1; // characters that stand in for each "\uN"
};

struct Tramo
{
    QString texto;
    Caracter caracter;
};

// A paragraph without runs is valid and stands for a blank line.
struct ParrafoLeido
{
    Parrafo formato;
    std::vector<Tramo> tramos;
};

// Unknown control words are ignored but the text of their group is still read, so a destination
// missing from this list shows up as body text unless it is marked "\*". "fldinst" drops a field's
// instruction, while its result is kept as text.
bool esDestinoOmitido(const QByteArray& palabra)
{
    static const char* const kOmitidos[] = {"stylesheet", "info",
                                            "pict",       "object",
                                            "header",     "footer",
                                            "headerl",    "headerr",
                                            "headerf",    "footerl",
                                            "footerr",    "footerf",
                                            "ftnsep",     "ftnsepc",
                                            "ftncn",      "aftnsep",
                                            "aftnsepc",   "aftncn",
                                            "listtable",  "listoverridetable",
                                            "revtbl",     "rsidtbl",
                                            "xmlnstbl",   "generator",
                                            "themedata",  "colorschememapping",
                                            "datastore",  "latentstyles",
                                            "fldinst",    "footnote",
                                            "bkmkstart",  "bkmkend",
                                            "filetbl",    "private",
                                            "nonshppict", "shp",
                                            "shpinst",    "pn",
                                            "template",   "comment"};
    for (const char* omitido : kOmitidos)
        if (palabra == omitido)
            return true;
    return false;
}

// leer() may be called only once, since it moves its result out, and the tables are complete only
// after it. The bytes are held by reference and must outlive the reader.
class LectorRtf
{
public:
    explicit LectorRtf(const QByteArray& datos) : m_datos(datos) {}

    std::vector<ParrafoLeido> leer()
    {
        const qsizetype n = m_datos.size();
        qsizetype i = 0;
        while (i < n) {
            const char c = m_datos.at(i);
            if (c == '{') {
                // The state is saved before the depth check alters it, so the matching "}" brings
                // back the outer destination.
                m_pila.push_back(m_estado);
                if (m_pila.size() > kProfundidadMaxima)
                    m_estado.destino = Destino::Omitir;
                m_pendientesUnicode = 0;
                ++i;
            } else if (c == '}') {
                if (m_pila.empty())
                    break;
                m_estado = m_pila.back();
                m_pila.pop_back();
                m_pendientesUnicode = 0;
                ++i;
                if (m_pila.empty())
                    break; // the document's own group has ended
            } else if (c == '\\') {
                i = controlEn(i);
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the source are layout only; paragraphs come from control words.
                ++i;
            } else {
                caracter(desdeCp1252(static_cast<unsigned char>(c)));
                ++i;
            }
        }
        // Text after the last "\par" forms a paragraph of its own, while a document that ends in
        // "\par" gets no extra empty one. The closing brace has already restored m_estado, hence
        // the format noted in m_ultimoParrafo.
        if (!m_tramos.empty())
            m_parrafos.push_back({m_ultimoParrafo, std::move(m_tramos)});
        return std::move(m_parrafos);
    }

    const QHash<int, QString>& fuentes() const { return m_fuentes; }
    const std::vector<QColor>& colores() const { return m_colores; }
    int fuentePredeterminada() const { return m_fuentePredeterminada; }

private:
    // The control word or symbol at `i`; returns the position after it.
    qsizetype controlEn(qsizetype i)
    {
        const qsizetype n = m_datos.size();
        if (i + 1 >= n)
            return n;
        const char s = m_datos.at(i + 1);
        if (!std::isalpha(static_cast<unsigned char>(s))) {
            switch (s) {
            case '\'': {
                bool ok = false;
                const int byte = m_datos.mid(i + 2, 2).toInt(&ok, 16);
                if (ok)
                    caracter(desdeCp1252(static_cast<unsigned char>(byte)));
                // The escape takes four bytes even when its digits are unreadable. The result may
                // lie past the end of the data, which ends the loop in leer().
                return i + 4;
            }
            case '{':
            case '}':
            case '\\':
                caracter(QChar::fromLatin1(s));
                break;
            case '~':
                caracter(QChar(0x00A0));
                break;
            case '_':
                caracter(QChar(0x2011));
                break;
            case '*':
                // "\*" marks a destination that readers may skip if they do not know it. The
                // effect ends when the group closes and the saved state returns.
                m_estado.destino = Destino::Omitir;
                break;
            case '\r':
            case '\n':
                finParrafo();
                break;
            default:
                break;
            }
            return i + 2;
        }

        // A control word is at most 32 letters long; this bounds the scan on damaged input.
        qsizetype j = i + 1;
        while (j < n && std::isalpha(static_cast<unsigned char>(m_datos.at(j))) && j - i <= 32)
            ++j;
        const QByteArray palabra = m_datos.mid(i + 1, j - i - 1);
        bool conParametro = false;
        int parametro = 0;
        const qsizetype inicioNumero = j;
        // Sign and digits together take at most 11 characters. A number too large for an int
        // leaves conParametro false and parametro 0, as if none had been given.
        if (j < n && (m_datos.at(j) == '-' || std::isdigit(static_cast<unsigned char>(m_datos.at(j))))) {
            ++j;
            while (j < n && std::isdigit(static_cast<unsigned char>(m_datos.at(j))) && j - inicioNumero < 11)
                ++j;
            parametro = m_datos.mid(inicioNumero, j - inicioNumero).toInt(&conParametro);
        }
        // One space belongs to the control word and is not text; a second one is. "\b  x"
        // therefore yields " x".
        if (j < n && m_datos.at(j) == ' ')
            ++j;
        if (palabra == "bin") {
            // Binary data: skipped whole, whatever bytes it holds.
            return j + std::max(0, parametro);
        }
        palabraDeControl(palabra, conParametro, parametro);
        return j;
    }

    void palabraDeControl(const QByteArray& w, bool conParametro, int p)
    {
        Estado& e = m_estado;
        // "\b" and "\b1" switch bold on, "\b0" switches it off; the other toggles follow the same
        // rule.
        const bool activa = !conParametro || p != 0;
        if (w == "fonttbl") {
            e.destino = Destino::Fuentes;
        } else if (w == "colortbl") {
            e.destino = Destino::Colores;
            m_rojo = m_verde = m_azul = 0;
            m_conComponente = false;
        } else if (esDestinoOmitido(w)) {
            e.destino = Destino::Omitir;
        } else if (e.destino == Destino::Omitir) {
            return;
        } else if (w == "deff") {
            m_fuentePredeterminada = p;
        } else if (w == "f") {
            // Inside the font table "\f" opens the entry being defined; elsewhere it selects a
            // font for the text.
            if (e.destino == Destino::Fuentes) {
                m_entradaFuente = p;
                m_nombreFuente.clear();
            } else {
                e.caracter.fuente = p;
            }
        } else if (w == "red" || w == "green" || w == "blue") {
            const int valor = std::clamp(p, 0, 255);
            (w == "red" ? m_rojo : w == "green" ? m_verde : m_azul) = valor;
            m_conComponente = true;
        } else if (w == "b") {
            e.caracter.negrita = activa;
        } else if (w == "i") {
            e.caracter.cursiva = activa;
        } else if (w == "ul" || w == "uld" || w == "uldash" || w == "uldb" || w == "ulth" || w == "ulw" ||
                   w == "ulwave") {
            e.caracter.subrayado = activa;
        } else if (w == "ulnone") {
            e.caracter.subrayado = false;
        } else if (w == "plain") {
            // Also returns font, size and colour to their defaults, not only bold, italic and
            // underline.
            e.caracter = Caracter{};
        } else if (w == "fs") {
            e.caracter.mediosPuntos = std::clamp(p, 0, 3276);
        } else if (w == "cf") {
            e.caracter.color = p;
        } else if (w == "pard") {
            e.parrafo = Parrafo{};
        } else if (w == "ql") {
            e.parrafo.alineacion = Qt::AlignLeft;
        } else if (w == "qc") {
            e.parrafo.alineacion = Qt::AlignHCenter;
        } else if (w == "qr") {
            e.parrafo.alineacion = Qt::AlignRight;
        } else if (w == "qj") {
            e.parrafo.alineacion = Qt::AlignJustify;
        } else if (w == "li") {
            e.parrafo.sangriaTwips = p;
        } else if (w == "fi") {
            e.parrafo.primeraLineaTwips = p;
        } else if (w == "par" || w == "sect" || w == "page" || w == "row") {
            // As "\cell" becomes a tab below, a table row is read as one paragraph of
            // tab-separated text.
            finParrafo();
        } else if (w == "line") {
            caracter(QChar(QChar::LineSeparator));
        } else if (w == "tab" || w == "cell") {
            caracter(QLatin1Char('\t'));
        } else if (w == "emdash") {
            caracter(QChar(0x2014));
        } else if (w == "endash") {
            caracter(QChar(0x2013));
        } else if (w == "bullet") {
            caracter(QChar(0x2022));
        } else if (w == "lquote") {
            caracter(QChar(0x2018));
        } else if (w == "rquote") {
            caracter(QChar(0x2019));
        } else if (w == "ldblquote") {
            caracter(QChar(0x201C));
        } else if (w == "rdblquote") {
            caracter(QChar(0x201D));
        } else if (w == "emspace" || w == "enspace") {
            caracter(QLatin1Char(' '));
        } else if (w == "u") {
            const int codigo = p < 0 ? p + 65536 : p;
            m_pendientesUnicode = 0;
            caracter(QChar(char16_t(codigo & 0xFFFF)));
            m_pendientesUnicode = std::max(0, e.saltoUnicode);
        } else if (w == "uc") {
            e.saltoUnicode = std::clamp(p, 0, 16);
        }
    }

    void caracter(QChar c)
    {
        if (m_pendientesUnicode > 0) {
            // A stand-in for the "\uN" just read.
            --m_pendientesUnicode;
            return;
        }
        switch (m_estado.destino) {
        case Destino::Omitir:
            return;
        case Destino::Fuentes:
            if (c == QLatin1Char(';')) {
                // A font name may arrive in several pieces, so it is stored only at the closing
                // ";".
                if (m_entradaFuente >= 0)
                    m_fuentes.insert(m_entradaFuente, m_nombreFuente.trimmed());
                m_nombreFuente.clear();
            } else {
                m_nombreFuente += c;
            }
            return;
        case Destino::Colores:
            if (c == QLatin1Char(';')) {
                // An entry without components becomes an invalid QColor, the automatic colour, and
                // still takes its place. In "\colortbl ;\red255\green0\blue0;" red is therefore
                // index 1, as "\cf1" expects.
                m_colores.push_back(m_conComponente ? QColor(m_rojo, m_verde, m_azul) : QColor());
                m_rojo = m_verde = m_azul = 0;
                m_conComponente = false;
            }
            return;
        case Destino::Texto:
            break;
        }
        // Noted with each character because the group that set this format may close before the
        // paragraph ends.
        m_ultimoParrafo = m_estado.parrafo;
        // A character formatted like the one before extends its run: "ab\b c" makes two runs, "ab"
        // and a bold "c".
        if (m_tramos.empty() || !(m_tramos.back().caracter == m_estado.caracter))
            m_tramos.push_back({QString(), m_estado.caracter});
        m_tramos.back().texto += c;
    }

    void finParrafo()
    {
        if (m_estado.destino != Destino::Texto)
            return;
        // The format in force at the end of the paragraph applies to all of it. Without runs an
        // empty paragraph is added, which keeps blank lines.
        m_parrafos.push_back({m_estado.parrafo, std::move(m_tramos)});
        // A moved-from vector has unspecified contents, so it is emptied before the next paragraph
        // uses it.
        m_tramos.clear();
        m_ultimoParrafo = m_estado.parrafo;
    }

    const QByteArray& m_datos;
    Estado m_estado;
    std::vector<Estado> m_pila;
    int m_pendientesUnicode = 0;
    std::vector<ParrafoLeido> m_parrafos;
    std::vector<Tramo> m_tramos;
    Parrafo m_ultimoParrafo;
    QHash<int, QString> m_fuentes;
    int m_entradaFuente = -1;
    QString m_nombreFuente;
    std::vector<QColor> m_colores;
    int m_rojo = 0;
    int m_verde = 0;
    int m_azul = 0;
    bool m_conComponente = false;
    int m_fuentePredeterminada = -1;
};

// Turns a run's raw indexes into a Qt format; call it only after leer(), when the tables are
// filled.
QTextCharFormat formatoDe(const Caracter& c, const LectorRtf& lector)
{
    QTextCharFormat formato;
    formato.setFontWeight(c.negrita ? QFont::Bold : QFont::Normal);
    formato.setFontItalic(c.cursiva);
    formato.setFontUnderline(c.subrayado);
    // A run with no font of its own takes the "\deff" one. If the table lacks that index, the
    // family stays unset and the document's default font applies.
    const int fuente = c.fuente >= 0 ? c.fuente : lector.fuentePredeterminada();
    const QString familia = lector.fuentes().value(fuente);
    if (!familia.isEmpty())
        formato.setFontFamilies({familia});
    // Sizes come in half points: 21 means 10.5 points. Zero leaves the size to the document.
    if (c.mediosPuntos > 0)
        formato.setFontPointSize(c.mediosPuntos / 2.0);
    // Index 0, an index outside the table and an automatic entry all leave the colour unset.
    if (c.color > 0 && size_t(c.color) < lector.colores().size() &&
        lector.colores()[size_t(c.color)].isValid())
        formato.setForeground(lector.colores()[size_t(c.color)]);
    return formato;
}

// ---- writer ---------------------------------------------------------------------------------

void escribirTexto(QByteArray& salida, const QString& texto)
{
    for (const QChar c : texto) {
        const char16_t code = c.unicode();
        // Unescaped, these three would be read back as control words or group limits.
        if (code == '\\' || code == '{' || code == '}') {
            salida += '\\';
            salida += char(code);
        } else if (code == '\t') {
            // The trailing space ends the control word; without it, letters that follow would join
            // its name. The reader consumes that space.
            salida += "\\tab ";
        } else if (code == QChar::LineSeparator || code == '\n') {
            salida += "\\line ";
        } else if (code == 0x00A0) {
            salida += "\\~";
        } else if (code < 0x20 || code == QChar::ObjectReplacementCharacter) {
            continue; // control characters and embedded objects have no text
        } else if (code < 0x80) {
            salida += char(code);
        } else if (const int byte = haciaCp1252(c); byte >= 0) {
            // "é" is written as "\'e9" and the euro sign as "\'80", which keeps the output pure
            // ASCII.
            salida += "\\'" + QByteArray::number(byte, 16).rightJustified(2, '0');
        } else {
            // "\uN" takes a signed 16-bit number; the "?" stands in for readers without Unicode.
            salida += "\\u" + QByteArray::number(qint16(code)) + '?';
        }
    }
}

QString familiaDe(const QTextCharFormat& formato, const QTextDocument& documento)
{
    const QStringList familias = formato.fontFamilies().toStringList();
    if (!familias.isEmpty() && !familias.first().isEmpty())
        return familias.first();
    return documento.defaultFont().family();
}

double puntosDe(const QTextCharFormat& formato, const QTextDocument& documento)
{
    if (formato.fontPointSize() > 0)
        return formato.fontPointSize();
    // pointSizeF() is -1 for a font sized in pixels, hence the fallback to 12.
    const double porDefecto = documento.defaultFont().pointSizeF();
    return porDefecto > 0 ? porDefecto : 12;
}

bool conColor(const QTextCharFormat& formato)
{
    return formato.hasProperty(QTextFormat::ForegroundBrush) && formato.foreground().style() != Qt::NoBrush;
}

} // namespace

// Looks only at the opening bytes; the rest may still be damaged, and leer() then keeps what it
// could read.
bool isRtf(const QByteArray& data)
{
    return data.startsWith("{\\rtf");
}

// Replaces the whole content of the document. Data without paragraphs leaves it empty.
void readRtf(const QByteArray& rtf, QTextDocument& document)
{
    LectorRtf lector(rtf);
    const std::vector<ParrafoLeido> parrafos = lector.leer();
    document.clear();
    QTextCursor cursor(&document);
    bool primero = true;
    for (const ParrafoLeido& parrafo : parrafos) {
        QTextBlockFormat bloque;
        bloque.setAlignment(parrafo.formato.alineacion);
        // Twenty twips make a point: "\li720" gives a margin of 36. A negative margin is raised to
        // 0, but the first-line indent may stay negative.
        bloque.setLeftMargin(std::max(0, parrafo.formato.sangriaTwips) / 20.0);
        bloque.setTextIndent(parrafo.formato.primeraLineaTwips / 20.0);
        // A cleared document still has one empty block, which the first paragraph takes over;
        // inserting another would leave a blank line on top. Later blocks start with a default
        // character format so that they do not inherit the previous run's.
        if (primero)
            cursor.setBlockFormat(bloque);
        else
            cursor.insertBlock(bloque, QTextCharFormat());
        primero = false;
        for (const Tramo& tramo : parrafo.tramos)
            cursor.insertText(tramo.texto, formatoDe(tramo.caracter, lector));
    }
}

QString rtfToHtml(const QByteArray& rtf)
{
    QTextDocument documento;
    readRtf(rtf, documento);
    return documento.toHtml();
}

QByteArray writeRtf(const QTextDocument& document)
{
    QStringList familias;
    QList<QRgb> colores;
    // The first pass only fills the tables, which must stand ahead of the text that refers to
    // them. Both passes use familiaDe and conColor, so each indexOf in the second finds its entry.
    for (QTextBlock bloque = document.begin(); bloque.isValid(); bloque = bloque.next()) {
        for (auto it = bloque.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat formato = it.fragment().charFormat();
            const QString familia = familiaDe(formato, document);
            if (!familias.contains(familia))
                familias << familia;
            // rgb() leaves transparency out, so colours that differ only in that share an entry.
            if (conColor(formato) && !colores.contains(formato.foreground().color().rgb()))
                colores << formato.foreground().color().rgb();
        }
    }
    // A document without text still needs font 0, which "\deff0" names.
    if (familias.isEmpty())
        familias << document.defaultFont().family();

    QByteArray salida = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (int i = 0; i < familias.size(); ++i) {
        salida += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        escribirTexto(salida, familias.at(i));
        salida += ";}";
    }
    // The empty first entry is the automatic colour, index 0. The document's colours therefore
    // start at 1, which is why "\cf" adds 1 below.
    salida += "}{\\colortbl ;";
    for (const QRgb color : colores)
        salida += "\\red" + QByteArray::number(qRed(color)) + "\\green" + QByteArray::number(qGreen(color)) +
                  "\\blue" + QByteArray::number(qBlue(color)) + ';';
    salida += "}\r\n\\viewkind4\\uc1\r\n";

    for (QTextBlock bloque = document.begin(); bloque.isValid(); bloque = bloque.next()) {
        const QTextBlockFormat formato = bloque.blockFormat();
        // Drops the previous paragraph's settings, so margin and indent need writing only when
        // they are not zero.
        salida += "\\pard";
        const Qt::Alignment alineacion = formato.alignment();
        if (alineacion & Qt::AlignHCenter)
            salida += "\\qc";
        else if (alineacion & Qt::AlignRight)
            salida += "\\qr";
        else if (alineacion & Qt::AlignJustify)
            salida += "\\qj";
        else
            salida += "\\ql";
        if (formato.leftMargin() > 0)
            salida += "\\li" + QByteArray::number(qRound(formato.leftMargin() * 20));
        if (formato.textIndent() != 0)
            salida += "\\fi" + QByteArray::number(qRound(formato.textIndent() * 20));
        for (auto it = bloque.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragmento = it.fragment();
            const QTextCharFormat caracter = fragmento.charFormat();
            // "\plain" ends the previous run's bold, italic, underline and colour, so only what is
            // switched on is written. It comes ahead of "\f" and "\fs" because it resets those
            // too. A size of 12 points is written as "\fs24".
            salida += "\\plain\\f" + QByteArray::number(familias.indexOf(familiaDe(caracter, document))) +
                      "\\fs" + QByteArray::number(qRound(puntosDe(caracter, document) * 2));
            if (conColor(caracter))
                salida +=
                    "\\cf" + QByteArray::number(colores.indexOf(caracter.foreground().color().rgb()) + 1);
            // RTF bold is only on or off, so weights from DemiBold up become bold and lighter ones
            // normal.
            if (caracter.fontWeight() >= QFont::DemiBold)
                salida += "\\b";
            if (caracter.fontItalic())
                salida += "\\i";
            if (caracter.fontUnderline())
                salida += "\\ul";
            // Ends the last control word. Without it the text "5" after "\fs24" would be read as
            // "\fs245".
            salida += ' ';
            escribirTexto(salida, fragmento.text());
        }
        // Each block is closed, the last one too; when read back, the final "\par" adds no empty
        // paragraph.
        salida += "\\par\r\n";
    }
    salida += '}';
    return salida;
}

QString richTextFromFile(const QString& path)
{
    QFile fichero(path);
    if (!fichero.open(QIODevice::ReadOnly))
        throw db::EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, fichero.errorString()),
                              path);
    const QByteArray datos = fichero.readAll();
    // readAll() has no failure result of its own, so a read broken off midway shows only in
    // error().
    if (fichero.error() != QFileDevice::NoError)
        throw db::EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, fichero.errorString()),
                              path);
    if (isRtf(datos))
        return rtfToHtml(datos);
    // Stateless makes a sequence cut off at the end of the data an error, instead of holding it
    // back for a further call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result is stored in the QString, so hasError() means
    // something only after this line.
    QString texto = utf8.decode(datos);
    // A lone byte 0xE9 is not valid UTF-8, so such a file is read again as code page 1252, where
    // each byte has a character and decoding cannot fail.
    if (utf8.hasError())
        texto = desdeCp1252(datos);
    QTextDocument documento;
    documento.setPlainText(texto);
    return documento.toHtml();
}

} // namespace velmora::ui
