/*
 * Holds an INI file as a flat list of lines, each tagged with the section it stands in, so that it
 * can be edited and written back with its comments in place. load() fills the list, the lookups
 * and edits find their line by scanning from the top, and save() turns the list into bytes again.
 * Lines without a key are written from their stored text, while key lines are rebuilt from key and
 * value. load() drops unsaved edits, so it has to come before the first change.
 */
#include "platform/os/IniFile.h"

#include "platform/os/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace velmora::os {

namespace {

// Used for section and key names alike, so "[video]" and "[Video]" are one section.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::exists() const
{
    return QFileInfo::exists(m_path);
}

bool IniFile::load(QString* error)
{
    // Cleared before the file is opened, so a missing or unreadable file leaves no lines from an
    // earlier load.
    m_lines.clear();
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Files written by older Windows programs are in the Windows code page, not UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // One invalid byte makes the whole file be read as Latin-1, which accepts all byte values;
    // save() then writes it as UTF-8.
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    // A byte order mark left in the text would hide a "[" that opens the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QString section;
    for (QString raw : text.split(QLatin1Char('\n'))) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        // Lines before the first header get an empty section name.
        Line line{raw, section, {}, {}};
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
            // The name ends at the first "]": "[ Video ] x" gives "Video", and the rest survives
            // in the line's text.
            section = trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
            line.section = section;
        } else if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char(';')) &&
                   !trimmed.startsWith(QLatin1Char('#')) && trimmed.contains(QLatin1Char('='))) {
            // Only the first "=" splits, so "Ruta=a=b" gives the key "Ruta" and the value "a=b".
            const int eq = int(trimmed.indexOf(QLatin1Char('=')));
            line.key = trimmed.left(eq).trimmed();
            line.value = trimmed.mid(eq + 1).trimmed();
        }
        m_lines.push_back(line);
    }
    // The split leaves one empty line after a final line end: not part of the file's content.
    if (!m_lines.empty() && m_lines.back().text.isEmpty() && text.endsWith(QLatin1Char('\n')))
        m_lines.pop_back();
    return true;
}

bool IniFile::save(QString* error) const
{
    QByteArray out;
    for (const Line& line : m_lines) {
        // Blanks around the "=" are not kept: "A = 1" is written as "A=1".
        out += (line.key.isEmpty() ? line.text : line.key + QLatin1Char('=') + line.value).toUtf8();
        out += "\r\n";
    }
    try {
        writeFileAtomically(m_path, out);
    } catch (const EWriteError& failure) {
        if (error)
            *error = failure.message();
        return false;
    }
    return true;
}

bool IniFile::hasSection(const QString& section) const
{
    for (const Line& line : m_lines)
        if (line.key.isEmpty() && sameName(line.section, section) &&
            line.text.trimmed().startsWith(QLatin1Char('[')))
            return true;
    return false;
}

// Index of the first match, or -1; with duplicate keys the later ones are neither read nor
// changed.
int IniFile::findKey(const QString& section, const QString& key) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (!m_lines[i].key.isEmpty() && sameName(m_lines[i].section, section) &&
            sameName(m_lines[i].key, key))
            return int(i);
    return -1;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return findKey(section, key) >= 0;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int i = findKey(section, key);
    // A key with nothing after the "=" gives an empty string, not the default.
    return i < 0 ? defaultValue : m_lines[size_t(i)].value;
}

// Index at which a new key is inserted, or -1 without such a section. For "[A]", "x=1", "", "[B]"
// section A gives 2, ahead of the blank line.
int IniFile::sectionEnd(const QString& section) const
{
    // After the section's last key line (blank lines and comments that follow stay after it).
    int end = -1;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (!sameName(m_lines[i].section, section))
            continue;
        if (!m_lines[i].key.isEmpty() || m_lines[i].text.trimmed().startsWith(QLatin1Char('[')))
            end = int(i) + 1;
    }
    return end;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const int i = findKey(section, key);
    if (i >= 0) {
        // The key keeps the spelling it has in the file.
        m_lines[size_t(i)].value = value;
        return;
    }
    int at = sectionEnd(section);
    if (at < 0) {
        m_lines.push_back({QLatin1Char('[') + section + QLatin1Char(']'), section, {}, {}});
        at = int(m_lines.size());
    }
    m_lines.insert(m_lines.begin() + at, Line{{}, section, key, value});
}

// Removes the first match only, so a duplicate further down becomes the value that is read.
void IniFile::deleteKey(const QString& section, const QString& key)
{
    const int i = findKey(section, key);
    if (i >= 0)
        m_lines.erase(m_lines.begin() + i);
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    for (const Line& line : m_lines)
        if (!line.key.isEmpty() && sameName(line.section, section))
            out << line.key;
    return out;
}

} // namespace velmora::os
