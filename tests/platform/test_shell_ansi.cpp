// Special folders, the temporary folder and GBK text.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>
#include <iterator>

#include "platform/Ansi.h"
#include "platform/WinPaths.h"
#include "platform/WinRegistry.h"
#include "platform/WinShell.h"
#include "platform/WinTypes.h"

using namespace win;

// Each listed folder must be a Windows path on drive C with no trailing backslash, and its host
// directory, found through toHost, must exist.
TEST(Shell, SpecialFoldersLiveOnDriveC)
{
    for (int csidl :
         {CSIDL_DESKTOP, CSIDL_PERSONAL, CSIDL_FAVORITES, CSIDL_RECENT, CSIDL_APPDATA, CSIDL_WINDOWS}) {
        const QString p = GetSpecialFolder(csidl);
        EXPECT_TRUE(p.startsWith("C:\\", Qt::CaseInsensitive)) << csidl << p.toStdString();
        EXPECT_FALSE(p.endsWith('\\'));
        EXPECT_TRUE(QFileInfo(toHost(p)).isDir()) << csidl;
    }
    // The Windows directory comes back exactly in this lower-case spelling, so comparisons that
    // depend on case would notice a change.
    EXPECT_EQ(GetWindowsDirectory(), "C:\\windows");
    EXPECT_EQ(GetSpecialFolder(0x7777), "");
}

// Both Explorer keys in the registry must hold the same Favorites and Desktop paths that
// GetSpecialFolder returns.
TEST(Shell, RegistryShellFoldersAgreeAndTempCutsBeforeLocal)
{
    const QString key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
    for (const char* sub : {"Shell Folders", "User Shell Folders"}) {
        EXPECT_EQ(RegReadString(Hive::HKCU, key + sub, "Favorites"), GetSpecialFolder(CSIDL_FAVORITES))
            << sub;
        EXPECT_EQ(RegReadString(Hive::HKCU, key + sub, "Desktop"), GetSpecialFolder(CSIDL_DESKTOP)) << sub;
    }
    const QString temp = GetTempPath();
    // Unlike the special folders, the temporary path keeps its trailing backslash.
    ASSERT_TRUE(temp.endsWith('\\'));
    EXPECT_TRUE(QFileInfo(toHost(temp)).isDir());
    // The last fall-back of the Favorites look-up: the temporary path cut before "LOCAL".
    const int cut = temp.indexOf("LOCAL");
    // "LOCAL" must appear after position 0. For a path such as C:\P\LOCAL\Temp\, cut is 5 and
    // Favorites would be C:\P\Favorites.
    ASSERT_GT(cut, 0);
    EXPECT_EQ(temp.left(cut) + "Favorites", GetSpecialFolder(CSIDL_FAVORITES));
}

TEST(Shell, NoSpecialFoldersHook)
{
    // With this variable set, special folders come back empty while the temporary path is still
    // given. Unsetting it restores the folders.
    qputenv("PRAVIK_NO_SPECIAL_FOLDERS", "1");
    EXPECT_EQ(GetSpecialFolder(CSIDL_FAVORITES), "");
    EXPECT_FALSE(GetTempPath().isEmpty());
    qunsetenv("PRAVIK_NO_SPECIAL_FOLDERS");
    EXPECT_FALSE(GetSpecialFolder(CSIDL_FAVORITES).isEmpty());
}

TEST(Ansi, GbkRoundTripAndInvalidBytes)
{
    const QString text = QString::fromUtf8("提示信息：A1");
    const QByteArray gbk = toAnsi(text);
    EXPECT_EQ(gbk.toHex(), QByteArray("cce1cabed0c5cfa2a3ba4131"));
    // ok starts false, so a true value afterwards proves that fromAnsi set it.
    bool ok = false;
    EXPECT_EQ(fromAnsi(gbk, &ok), text);
    EXPECT_TRUE(ok);
    struct Case {
        const char* what;
        QByteArray bytes;
    } bad[] = {
        {"lead byte cut off", QByteArray("\xcc\xe1\xca", 3)},
        {"invalid trail byte", QByteArray("\x81\x20x", 3)},
        {"trail byte 0x7F", QByteArray("a\x81\x7f", 3)},
    };
    for (const auto& tc : bad) {
        // ok starts true, so a false value proves that fromAnsi cleared it. Each bad sequence must
        // decode with U+FFFD in its place.
        ok = true;
        const QString s = fromAnsi(tc.bytes, &ok);
        EXPECT_FALSE(ok) << tc.what;
        EXPECT_TRUE(s.contains(QChar(0xFFFD))) << tc.what;
    }
}

// The converters are kept between texts: a text after one with errors (a lead byte cut
// off leaves a byte pending, a bad trail byte counts an error) reads as it reads alone.
TEST(Ansi, EachTextReadsAsItReadsAlone)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    } texts[] = {
        {"valid", QByteArray("\xcc\xe1\xca\xbe", 4)},
        {"lead byte cut off", QByteArray("\xcc\xe1\xca", 3)},
        {"valid after a cut", QByteArray("\xca\xbe", 2)},
        {"invalid trail byte", QByteArray("\x81\x20x", 3)},
        {"ASCII after an error", QByteArray("A1")},
        {"lone lead byte", QByteArray("\x81", 1)},
        {"empty", QByteArray()},
    };
    // The baseline is taken in a first pass in table order. The checks on the fresh decoder at the
    // end show that this baseline equals a standalone read.
    QList<QString> alone;
    QList<bool> aloneOk;
    for (const auto& tc : texts) {
        bool ok = false;
        alone << fromAnsi(tc.bytes, &ok);
        aloneOk << ok;
    }
    // Each text after every other one (and after itself).
    for (const auto& before : texts) {
        for (int i = 0; i < int(std::size(texts)); ++i) {
            // Decoding before first leaves behind any pending byte or error count that a shared
            // converter might carry over.
            fromAnsi(before.bytes);
            // ok starts as the opposite of the expected flag, so the check below proves that
            // fromAnsi wrote it.
            bool ok = !aloneOk[i];
            EXPECT_EQ(fromAnsi(texts[i].bytes, &ok), alone[i]) << texts[i].what << " after " << before.what;
            EXPECT_EQ(ok, aloneOk[i]) << texts[i].what << " after " << before.what;
            // Appended in place: the same characters, after what the string held.
            fromAnsi(before.bytes);
            QString appended = QStringLiteral("前");
            // The appending form must leave "前" in front and decode exactly as a fresh call would,
            // whatever was decoded before it.
            AppendFromAnsi(appended, texts[i].bytes);
            EXPECT_EQ(appended, QStringLiteral("前") + alone[i]) << texts[i].what << " after " << before.what;
        }
    }
    // And alone means as a converter of its own reads it.
    QStringDecoder fresh("GBK", QStringConverter::Flag::Stateless);
    // The first valid text is compared with a stateless GBK decoder, which ties the baseline to a
    // decoder that has no earlier input.
    EXPECT_EQ(alone[0], fresh.decode(texts[0].bytes));
    EXPECT_TRUE(aloneOk[0] && aloneOk[2] && aloneOk[4] && aloneOk[6]);
    EXPECT_FALSE(aloneOk[1] || aloneOk[3] || aloneOk[5]);
    // A lead byte cut off at the end becomes one U+FFFD after the first character; it is neither
    // dropped nor held back.
    EXPECT_EQ(alone[1], QString::fromUtf8("提\uFFFD"));
}

TEST(Ticks, TickCountAdvances)
{
    const DWORD a = GetTickCount();
    QThread::msleep(30);
    // Unsigned DWORD subtraction gives the elapsed time even if the tick count wraps between the
    // two reads. The bounds allow scheduler slack around the 30 ms sleep.
    const DWORD d = GetTickCount() - a;
    EXPECT_GE(d, 25u);
    EXPECT_LT(d, 2000u);
}
