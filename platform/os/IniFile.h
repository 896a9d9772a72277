#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace velmora::os {

// A Windows-style settings file ("Sistema.ini"): [sections] of "key=value" lines. Section and
// key names compare without regard to case and may hold blanks ("FICHERO LOG"); values are
// kept as text. Comments, blank lines and keys the program does not know stay as they were.
// Changes are kept in memory until save(), which replaces the file atomically.
class IniFile
{
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    bool exists() const;
    // Reads the file; a missing file reads as empty. False (with the reason) when it exists but
    // cannot be read.
    bool load(QString* error = nullptr);
    // Writes every line through an AtomicFile, so a failure never leaves a half-written file
    // and the old one stays as it was. CR LF line ends, UTF-8. False, with the Spanish message
    // naming the file and the cause, when it cannot be written.
    bool save(QString* error = nullptr) const;

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    void writeString(const QString& section, const QString& key, const QString& value);
    void deleteKey(const QString& section, const QString& key);
    QStringList keys(const QString& section) const;

private:
    struct Line
    {
        QString text;    // the line as read (comments, blanks, section headers)
        QString section; // the section it belongs to
        QString key;     // empty unless a "key=value" line
        QString value;
    };
    int findKey(const QString& section, const QString& key) const;
    int sectionEnd(const QString& section) const;

    QString m_path;
    std::vector<Line> m_lines;
};

} // namespace velmora::os
