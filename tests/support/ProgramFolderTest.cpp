/*
 * Checks a ProgramFolder across its lifetime: inside the scope its folders exist and VELMORA_HOME
 * names the program folder; after the scope both are gone.
 */
#include "support/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

using velmora::test::ProgramFolder;

TEST(ProgramFolder, EachTestGetsFreshFoldersThatAreRemovedAfterwards)
{
    // Kept outside the inner scope, so the path can still be tested after the object is destroyed.
    QString root;
    {
        ProgramFolder folder;
        root = folder.programDir();
        EXPECT_TRUE(QFileInfo(folder.localDataDir()).isDir());
        EXPECT_TRUE(QFileInfo(folder.dataDir()).isDir());
        EXPECT_EQ(qEnvironmentVariable("VELMORA_HOME"), folder.programDir());
        EXPECT_TRUE(QDir(folder.dataDir()).isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_FALSE(qEnvironmentVariableIsSet("VELMORA_HOME"));
}
