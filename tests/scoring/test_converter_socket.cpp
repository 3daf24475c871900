// Where the client puts the socket of the engine's warm converter: a new folder of this
// user alone whose name nobody can foresee, in the session's runtime folder or, without
// one, in the temporary folder.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include "OfficeTestSupport.h"
#include "environment/ScoringConverter.h"

using namespace pravik::test;

TEST(ScoringConverterSocket, LiesInANewPrivateFolderWithAnUnforeseeableName)
{
    const QString runtime = TestEnv::freshDir(QStringLiteral("runtime"));
    struct Case {
        const char* row;
        QString runtime; // XDG_RUNTIME_DIR (empty: unset)
        QString base; // where the folder is made
    };
    const Case cases[] = {
        {"the session's runtime folder", runtime, runtime},
        {"no runtime folder", QString(), QDir::tempPath()},
        {"a runtime folder that does not exist", runtime + QStringLiteral("/gone"), QDir::tempPath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const ScopedEnv env("XDG_RUNTIME_DIR", c.runtime);
        if (c.runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        const QString first = MakeScoringConverterSocket();
        const QString second = MakeScoringConverterSocket();
        ASSERT_FALSE(first.isEmpty());
        for (const QString& socket : {first, second}) {
            const QFileInfo folder(QFileInfo(socket).absolutePath());
            EXPECT_EQ(folder.absolutePath(), QFileInfo(c.base).absoluteFilePath());
            EXPECT_TRUE(folder.isDir() && !folder.isSymLink());
            EXPECT_EQ(folder.ownerId(), geteuid());
            EXPECT_EQ(folder.permissions()
                          & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                             | QFile::WriteOther | QFile::ExeOther),
                      QFileDevice::Permissions());
            EXPECT_TRUE(QDir(folder.filePath()).isEmpty());
            // Not a name made of the process id: nobody can make it first.
            EXPECT_FALSE(folder.fileName().contains(QString::number(QCoreApplication::applicationPid())));
        }
        EXPECT_NE(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath());
        QDir().rmdir(QFileInfo(first).absolutePath());
        QDir().rmdir(QFileInfo(second).absolutePath());
    }
}
