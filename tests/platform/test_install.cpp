// An installed client: the per-user program folder mirrored from the installed files,
// and the machine's registrations standing behind the user's registry.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/WinFiles.h"
#include "platform/WinInstall.h"
#include "platform/WinPaths.h"
#include "platform/WinRegistry.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

using namespace win;
using pravik::test::TestEnv;

namespace {

// A file of the installation; programs get the execute bit.
void writeFile(const QString& path, const QByteArray& data, bool executable = false)
{
    pravik::test::WriteHostFile(path, data);
    if (executable)
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

// Runs body with PRAVIK_PREFIX pointing at another prefix, as the administrator
// command does for the machine prefix.
template <typename F> void inPrefix(const QString& prefix, F body)
{
    const QByteArray saved = qgetenv("PRAVIK_PREFIX");
    qputenv("PRAVIK_PREFIX", QFile::encodeName(prefix));
    body();
    qputenv("PRAVIK_PREFIX", saved);
}

struct MachinePrefix {
    QString dir = TestEnv::freshDir(QStringLiteral("machine"));
    MachinePrefix() { qputenv("PRAVIK_MACHINE_PREFIX", QFile::encodeName(dir)); }
    ~MachinePrefix() { qunsetenv("PRAVIK_MACHINE_PREFIX"); }
};

const QString kWordAppPath = QStringLiteral(
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\WINWORD.EXE");

} // namespace

TEST(InstalledProgramFolder, ProgramsAndReadOnlyFilesAreLinkedAndConfigIsCopiedOnce)
{
    const QString install = TestEnv::freshDir(QStringLiteral("install"));
    const QString user = TestEnv::freshDir(QStringLiteral("user")) + QStringLiteral("/Program Files/Pravik");
    writeFile(install + "/prjPractice", "#!/bin/sh\n", true);
    writeFile(install + "/Config.ini", "[LOCAL]\nStuNO=\n");
    writeFile(install + "/checksoft.ini", "[env]\n");
    writeFile(install + "/img2/operation/IE/a.gif", "GIF");
    writeFile(install + "/" + kInstallMarker, "MachinePrefix=/var/lib/pravik\n");

    ASSERT_TRUE(MirrorProgramFolder(install, user));
    EXPECT_EQ(QFileInfo(user + "/prjPractice").symLinkTarget(), install + "/prjPractice");
    EXPECT_EQ(QFileInfo(user + "/checksoft.ini").symLinkTarget(), install + "/checksoft.ini");
    EXPECT_EQ(QFileInfo(user + "/img2/operation/IE/a.gif").symLinkTarget(),
              install + "/img2/operation/IE/a.gif");
    EXPECT_TRUE(QFileInfo(user + "/img2").isDir() && !QFileInfo(user + "/img2").isSymLink())
        << "folders are the user's own, so the client can write into them";
    EXPECT_FALSE(QFileInfo(user + "/Config.ini").isSymLink()) << "the client writes Config.ini";
    EXPECT_EQ(pravik::test::ReadHostFile(user + "/Config.ini"), "[LOCAL]\nStuNO=\n");
    EXPECT_FALSE(QFileInfo::exists(user + "/" + kInstallMarker))
        << "the user's folder is not an installation";

    // The user's client wrote its Config.ini and replaced a file; an update of the
    // installation changes Config.ini and adds a file.
    writeFile(user + "/Config.ini", "[LOCAL]\nStuNO=20260101120000\n");
    QFile::remove(user + "/checksoft.ini");
    writeFile(user + "/checksoft.ini", "[env]\nmine=1\n");
    writeFile(install + "/Config.ini", "[LOCAL]\nStuNO=\nVERSION=2.0\n");
    writeFile(install + "/system.dll", "dll");
    ASSERT_TRUE(MirrorProgramFolder(install, user));
    EXPECT_EQ(pravik::test::ReadHostFile(user + "/Config.ini"), "[LOCAL]\nStuNO=20260101120000\n");
    EXPECT_EQ(pravik::test::ReadHostFile(user + "/checksoft.ini"), "[env]\nmine=1\n");
    EXPECT_EQ(QFileInfo(user + "/system.dll").symLinkTarget(), install + "/system.dll");
}

// Runs body with the program folder at another host folder.
template <typename F> void withProgramFolder(const QString& hostDir, F body)
{
    const QByteArray saved = qgetenv("PRAVIK_PROGRAM_DIR");
    qputenv("PRAVIK_PROGRAM_DIR", QFile::encodeName(hostDir));
    body();
    qputenv("PRAVIK_PROGRAM_DIR", saved);
}

// The installed client's program folder is made of links to the installed files: a copy
// of one of its files reads the installed file, and every other link stays unfollowed.
TEST(InstalledProgramFolder, CopyFileReadsTheInstalledFileBehindTheMirrorsLinksOnly)
{
    const QString install = TestEnv::freshDir(QStringLiteral("install_copy"));
    const QString user = TestEnv::freshDir(QStringLiteral("user_copy"));
    const QString other = TestEnv::freshDir(QStringLiteral("other_copy"));
    writeFile(install + "/" + kInstallMarker, "MachinePrefix=/var/lib/pravik\n");
    writeFile(install + "/system.dll", "probe");
    writeFile(install + "/img2/a.gif", "GIF");
    writeFile(install + "/checksoft.ini", "[env]\n");
    writeFile(other + "/secret.txt", "secret");
    ASSERT_TRUE(MirrorProgramFolder(install, user));
    ASSERT_TRUE(QFileInfo(user + "/system.dll").isSymLink());
    // Links the mirror did not make: one to a file outside any installation, one to
    // an installed file under another name, one to a link, and one outside the program
    // folder that points at an installed file.
    ASSERT_TRUE(QFile::link(other + "/secret.txt", user + "/secret.txt"));
    ASSERT_TRUE(QFile::link(install + "/checksoft.ini", user + "/renamed.ini"));
    ASSERT_TRUE(QFile::link(user + "/system.dll", user + "/chained.dll"));
    ASSERT_TRUE(QFile::link(install + "/system.dll", other + "/system.dll"));
    // The same files without the marker: no installation.
    const QString plain = TestEnv::freshDir(QStringLiteral("plain_copy"));
    writeFile(plain + "/x.dll", "x");
    ASSERT_TRUE(QFile::link(plain + "/x.dll", user + "/x.dll"));

    const struct {
        const char* name;
        QString source; // host path
        const char* copied; // the copy's content, nullptr = refused
    } cases[] = {
        {"mirror_link_at_the_top", user + "/system.dll", "probe"},
        {"mirror_link_in_a_sub_folder", user + "/img2/a.gif", "GIF"},
        {"link_to_a_file_outside_an_installation", user + "/secret.txt", nullptr},
        {"link_to_an_installed_file_under_another_name", user + "/renamed.ini", nullptr},
        {"link_to_a_link", user + "/chained.dll", nullptr},
        {"link_outside_the_program_folder", other + "/system.dll", nullptr},
        {"link_into_a_folder_without_the_marker", user + "/x.dll", nullptr},
    };
    withProgramFolder(user, [&] {
        for (const auto& c : cases) {
            const QString target = TestEnv::freshDir(QStringLiteral("copy_target")) + "/copy.dll";
            const bool ok = CopyFile(fromHost(c.source), fromHost(target), false);
            EXPECT_EQ(ok, c.copied != nullptr) << c.name;
            if (c.copied) {
                EXPECT_EQ(pravik::test::ReadHostFile(target), c.copied) << c.name;
                EXPECT_FALSE(QFileInfo(target).isSymLink()) << c.name;
            } else {
                EXPECT_FALSE(QFileInfo::exists(target)) << c.name;
            }
        }
    });
    EXPECT_EQ(pravik::test::ReadHostFile(install + "/system.dll"), "probe")
        << "the installed file is unchanged";
}

TEST(InstalledProgramFolder, BuildFolderRunIsNotAnInstallation)
{
    // The tests run from the build folder, which has no marker.
    EXPECT_TRUE(InstalledLayout().installDir.isEmpty());
    EXPECT_EQ(toHost(ProgramDir()), QDir::cleanPath(TestEnv::programDir()));
}

TEST(MachineRegistry, UserHiveStandsBeforeTheMachineHive)
{
    TestEnv::resetPrefix();
    MachinePrefix machine;
    inPrefix(machine.dir, [] {
        ASSERT_TRUE(RegWriteString(Hive::HKLM, kWordAppPath, QString(),
                                   "Z:\\var\\lib\\pravik\\programs\\WINWORD.EXE"));
        ASSERT_TRUE(RegWriteString(Hive::HKLM, kWordAppPath, "Versions", "3,4"));
        ASSERT_TRUE(
            RegWriteString(Hive::HKCR, "wordhtmlfile\\shell\\open\\command", QString(), "\"Z:\\w\" \"%1\""));
        ASSERT_TRUE(RegWriteString(Hive::HKCU, "Software\\Machine", "v", "machine user"));
    });

    // Read through: the machine's entries when the user has none.
    EXPECT_EQ(RegReadString(Hive::HKLM, kWordAppPath, QString()),
              "Z:\\var\\lib\\pravik\\programs\\WINWORD.EXE");
    EXPECT_EQ(RegReadString(Hive::HKCR, "WORDHTMLFILE\\shell\\open\\command", QString()), "\"Z:\\w\" \"%1\"");
    EXPECT_EQ(RegSubKeys(Hive::HKCR, "wordhtmlfile\\shell"), QStringList{"open"});
    EXPECT_FALSE(RegKeyExists(Hive::HKCU, "Software\\Machine"))
        << "the current user's hive is the user's alone";

    // The user's own value wins; writes go to the user's hive only.
    ASSERT_TRUE(RegWriteString(Hive::HKLM, kWordAppPath, "Versions", "4"));
    EXPECT_EQ(RegReadString(Hive::HKLM, kWordAppPath, "Versions"), "4");
    EXPECT_EQ(RegValueNames(Hive::HKLM, kWordAppPath), (QStringList{"", "Versions"}));
    inPrefix(machine.dir, [] { EXPECT_EQ(RegReadString(Hive::HKLM, kWordAppPath, "Versions"), "3,4"); });

    // A change of the machine's registrations is seen at the next read.
    inPrefix(machine.dir, [] { ASSERT_TRUE(RegDeleteKey(Hive::HKCR, "wordhtmlfile")); });
    EXPECT_FALSE(RegKeyExists(Hive::HKCR, "wordhtmlfile"));
}

TEST(MachineRegistry, WithoutMachinePrefixOnlyTheUsersHiveCounts)
{
    TestEnv::resetPrefix();
    const QString dir = TestEnv::freshDir(QStringLiteral("machine-unused"));
    inPrefix(dir, [] { ASSERT_TRUE(RegWriteString(Hive::HKLM, kWordAppPath, QString(), "Z:\\x")); });
    qunsetenv("PRAVIK_MACHINE_PREFIX");
    EXPECT_EQ(MachinePrefixDir(), QString());
    EXPECT_FALSE(RegKeyExists(Hive::HKLM, kWordAppPath));
}
