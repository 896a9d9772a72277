#pragma once

#include <QString>

namespace velmora::test {

// A folder whose writes fail as they do on a troubled disk: full, or read-only. As root the
// folder is a small file system of its own (a 64 KiB tmpfs mounted over it and unmounted at
// the end), so a full disk is really full; otherwise a read-only folder is one without write
// permission and a full one cannot be made.
class TroubledFolder
{
public:
    enum class Trouble { Full, ReadOnly };

    // Creates the folder (mounting a file system of `kibibytes` when it can).
    explicit TroubledFolder(QString path, int kibibytes = 64);
    ~TroubledFolder();
    TroubledFolder(const TroubledFolder&) = delete;
    TroubledFolder& operator=(const TroubledFolder&) = delete;

    const QString& path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }

    // From now on writes fail as `trouble` makes them fail. False, with the reason in `why`,
    // when this machine cannot do it (a test then skips).
    bool make(Trouble trouble, QString* why);

private:
    QString m_path;
    bool m_mounted = false;
    QString m_mountError;
    bool m_permissionsChanged = false;
};

} // namespace velmora::test
