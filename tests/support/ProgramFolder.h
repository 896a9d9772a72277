#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora::test {

// A fresh program folder (VELMORA_HOME, with its local "Datos" folder) and a shared data
// folder for one test; both are removed when the test ends.
class ProgramFolder
{
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    QString programDir() const { return m_root.path() + QStringLiteral("/programa"); }
    QString localDataDir() const { return programDir() + QStringLiteral("/Datos"); }
    QString dataDir() const { return m_root.path() + QStringLiteral("/datos-compartidos"); }
    QString path(const QString& relative) const { return m_root.path() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir m_root;
    QByteArray m_previousHome;
    bool m_hadHome = false;
};

class ProgramFolderTest : public ::testing::Test
{
protected:
    ProgramFolder folder;
};

// The build tree's folder (set by ctest), for locating the program and helper executables.
QString buildDir();

// Copies the program's report templates (the repository's reports/ folder) into the program
// folder's "Datos" folder, as the installation does.
void installReportTemplates(const ProgramFolder& folder);

// A whole file's bytes (empty when it cannot be read), and a file written whole.
QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace velmora::test
