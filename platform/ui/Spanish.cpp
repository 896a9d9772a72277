#include "platform/ui/Spanish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

namespace velmora::ui {

namespace {

// Qt's key names and the names on a Spanish keyboard, as the windows' key labels show them.
struct NombreTecla
{
    const char* qt;
    const char* teclado;
};
constexpr NombreTecla kTeclas[] = {
    {"Ctrl", "Ctrl"},           {"Shift", "Mayús"}, {"Alt", "Alt"},      {"Del", "Supr"},
    {"Ins", "Insert"},          {"Esc", "Esc"},     {"Return", "Intro"}, {"Enter", "Intro"},
    {"Home", "Inicio"},         {"End", "Fin"},     {"PgUp", "RePág"},   {"PgDown", "AvPág"},
    {"Backspace", "Retroceso"},
};

// The kinds of entry a file dialog lists, which Qt's Spanish translation leaves in English.
struct TextoQt
{
    const char* contexto;
    const char* ingles;
    const char* espanol;
};
constexpr TextoQt kTextosQt[] = {
    {"QAbstractFileIconProvider", "Folder", "Carpeta"},
    {"QAbstractFileIconProvider", "File Folder", "Carpeta de archivos"},
    {"QAbstractFileIconProvider", "Drive", "Unidad"},
    {"QAbstractFileIconProvider", "Shortcut", "Acceso directo"},
    {"QAbstractFileIconProvider", "Alias", "Alias"},
    {"QAbstractFileIconProvider", "Unknown", "Desconocido"},
};

// Above Qt's translation: the key names of menus and context menus as the keyboard prints them,
// and the texts Qt's translation lacks.
class TextosPropios : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (qstrcmp(context, "QShortcut") == 0) {
            for (const NombreTecla& t : kTeclas) {
                if (qstrcmp(sourceText, t.qt) == 0)
                    return QString::fromUtf8(t.teclado);
            }
            return {};
        }
        for (const TextoQt& t : kTextosQt) {
            if (qstrcmp(context, t.contexto) == 0 && qstrcmp(sourceText, t.ingles) == 0)
                return QString::fromUtf8(t.espanol);
        }
        return {};
    }
};

// The engine's texts and what a person reads instead; %1.. stand for the captured parts.
struct TextoError
{
    QRegularExpression ingles;
    QString espanol;
};

const std::vector<TextoError>& textosError()
{
    static const std::vector<TextoError> textos = [] {
        const struct
        {
            const char* ingles;
            const char* espanol;
        } tabla[] = {
            {"'(.*)' is not a valid date", "'%1' no es una fecha válida"},
            {"'(.*)' is not a valid time", "'%1' no es una hora válida"},
            {"'(.*)' is not a valid date and time", "'%1' no es una fecha y hora válida"},
            {"'(.*)' is not a valid integer value", "'%1' no es un número entero válido"},
            {"'(.*)' is not a valid floating point value", "'%1' no es un número válido"},
            {"'(.*)' is not a valid boolean value", "'%1' no es un valor lógico válido"},
            {"'(.*)' is not a valid binary value", "'%1' no es un valor binario válido"},
            {"Key violation", "Ya existe un registro con esa clave."},
            {"Record locked by another user\\.", "Registro bloqueado por otro usuario."},
            {"Record/Key deleted\\.", "Otro usuario ha borrado el registro o ha cambiado su clave."},
            {"Field '(.*)' must have a value", "El campo '%1' debe tener un valor"},
            {"Field '(.*)' cannot be modified", "El campo '%1' no se puede modificar"},
            {"Invalid input value\\.  Use escape key to abandon changes",
             "Valor no válido. Pulse Esc para deshacer los cambios"},
            {"The supplied date is not covered by this calendar", "La fecha no está en este calendario"},
            {"Invalid argument to date encode", "Fecha no válida"},
            {"Invalid picture", "Imagen no válida"},
            {"Record not found", "Registro no encontrado"},
            {"Cannot perform this operation on an empty dataset",
             "No se puede hacer esta operación: no hay ningún registro"},
            {"Unknown error", "Error desconocido"},
        };
        std::vector<TextoError> lista;
        for (const auto& fila : tabla)
            lista.push_back(
                {QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(fila.ingles)),
                                    QRegularExpression::DotMatchesEverythingOption),
                 QString::fromUtf8(fila.espanol)});
        return lista;
    }();
    return textos;
}

} // namespace

bool installSpanishTranslation()
{
    static bool instalada = false;
    static bool cargada = false;
    if (instalada)
        return cargada;
    instalada = true;
    auto* qt = new QTranslator(QCoreApplication::instance());
    cargada = qt->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (cargada)
        QCoreApplication::installTranslator(qt);
    // Installed last, so it is asked first.
    QCoreApplication::installTranslator(new TextosPropios(QCoreApplication::instance()));
    return cargada;
}

bool installSpanish()
{
    // Qt's dates, month and day names, calendars and dialogs follow the default locale; the
    // program's own amounts and dates never go through it (the data layer writes and reads them,
    // "." for decimals, "," for thousands, "dd/mm/yyyy"), so they stay as they are.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    return installSpanishTranslation();
}

QString spanishKeyName(const QString& qtName)
{
    for (const NombreTecla& t : kTeclas) {
        if (qtName == QLatin1String(t.qt))
            return QString::fromUtf8(t.teclado);
    }
    return qtName;
}

QString spanishErrorText(const QString& message)
{
    for (const TextoError& t : textosError()) {
        const QRegularExpressionMatch m = t.ingles.match(message);
        if (!m.hasMatch())
            continue;
        QString texto = t.espanol;
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            texto = texto.arg(m.captured(i));
        return texto;
    }
    return message;
}

} // namespace velmora::ui
