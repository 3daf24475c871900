// The document name of a question's step: accepted only when it could name a file of
// the question's folder on Windows, and then always an absolute path in that folder.
#include <gtest/gtest.h>

#include "question/DocumentName.h"

namespace {

// Every accepted name is joined to this folder. It ends with a backslash, so kFolder.size() - 1 is
// the index of its last separator, which the path test checks.
const QString kFolder = QStringLiteral("D:\\StuExamData\\run\\4711\\");

// One table row: a label printed on failure, the candidate name, and whether both the check and
// the path builder must accept it.
struct NameCase {
    const char* row;
    QString name;
    bool accepted;
};

// Accepted rows hold non-ASCII text, blanks, leading dashes, inner dots or no extension. Refused
// rows carry a control character, a path part, a drive, a stream colon, a wildcard or redirection
// sign, a trailing dot or blank, or a device name. They also cover empty, blank-only and over-long
// names. The last two rows bracket the length: 256 'a' characters are refused, while 251 'a' plus
// ".doc" (255 characters) is accepted.
const NameCase kNames[] = {
    {"chinese_name", QStringLiteral("练习.doc"), true},
    {"name_with_blanks", QStringLiteral("my first essay.doc"), true},
    {"leading_dash", QStringLiteral("-x.doc"), true}, // a file name; its path starts with the drive
    {"leading_double_dash_option_text", QStringLiteral("--convert-to=pdf.doc"), true},
    {"without_extension", QStringLiteral("作文"), true},
    {"dots_inside", QStringLiteral("v1.2.doc"), true},
    {"tab_and_option", QStringLiteral("x.doc\t--accept=socket,host=127.0.0.1,port=2002;urp;"), false},
    {"quote_and_option", QStringLiteral("x\" --accept=socket,host=127.0.0.1,port=2002;urp; \"y.doc"), false},
    {"newline", QStringLiteral("x.doc\n--headless"), false},
    {"carriage_return", QStringLiteral("x.doc\r"), false},
    {"nul", QStringLiteral("x.doc") + QChar(0) + QStringLiteral("y"), false},
    {"escape_character", QStringLiteral("x\x1b.doc"), false},
    {"delete_character", QStringLiteral("x\x7f.doc"), false},
    {"c1_control", QStringLiteral("x") + QChar(0x85) + QStringLiteral(".doc"), false},
    {"dot_dot", QStringLiteral(".."), false},
    {"dot", QStringLiteral("."), false},
    {"dot_dot_backslash", QStringLiteral("..\\..\\secret.doc"), false},
    {"dot_dot_slash", QStringLiteral("../secret.doc"), false},
    {"drive", QStringLiteral("C:\\Windows\\win.ini"), false},
    {"drive_relative", QStringLiteral("C:x.doc"), false},
    {"unc_share", QStringLiteral("\\\\server\\share\\x.doc"), false},
    {"slash", QStringLiteral("a/b.doc"), false},
    {"backslash", QStringLiteral("a\\b.doc"), false},
    {"stream", QStringLiteral("x.doc:stream"), false},
    {"wildcard_star", QStringLiteral("*.doc"), false},
    {"wildcard_question", QStringLiteral("x?.doc"), false},
    {"pipe", QStringLiteral("x|y.doc"), false},
    {"less_than", QStringLiteral("<x.doc"), false},
    {"greater_than", QStringLiteral("x>.doc"), false},
    {"empty", QString(), false},
    {"blank_only", QStringLiteral(" "), false},
    {"trailing_dot", QStringLiteral("x.doc."), false},
    {"trailing_blank", QStringLiteral("x.doc "), false},
    {"device_name", QStringLiteral("CON"), false},
    {"device_name_with_extension", QStringLiteral("nul.doc"), false},
    {"com_port", QStringLiteral("COM1.txt"), false},
    {"too_long", QString(256, QLatin1Char('a')), false},
    {"longest", QString(251, QLatin1Char('a')) + QStringLiteral(".doc"), true},
};

} // namespace

// Both verdict functions must agree on every row.
TEST(DocumentName, OnlyNamesOfAFileOfTheFolderAreAccepted)
{
    for (const NameCase& c : kNames) {
        // The fault text is streamed so that a wrongly refused name shows the reason it got.
        EXPECT_EQ(IsDocumentName(c.name), c.accepted)
            << c.row << ": " << DocumentNameFault(c.name).toStdString();
        // DocumentNameFault is empty exactly when the name is accepted, so its text can serve as
        // the refusal reason.
        EXPECT_EQ(DocumentNameFault(c.name).isEmpty(), c.accepted) << c.row;
    }
}

TEST(DocumentName, AnAcceptedNameIsAnAbsolutePathDirectlyInTheFolder)
{
    for (const NameCase& c : kNames) {
        // For a refused name the builder returns an empty path instead of a partial one.
        const QString path = DocumentPathInFolder(kFolder, c.name);
        if (!c.accepted) {
            EXPECT_TRUE(path.isEmpty()) << c.row;
            continue;
        }
        // The name is appended unchanged, with no trimming, quoting or case change.
        EXPECT_EQ(path, kFolder + c.name) << c.row;
        // Even "-x.doc" and "--convert-to=pdf.doc" become paths that start with the drive letter
        // of kFolder.
        EXPECT_FALSE(path.startsWith(QLatin1Char('-'))) << c.row;
        // The only backslash is the folder's own final one, so the name adds no subfolder. For
        // "练习.doc" the last backslash stays at index kFolder.size() - 1.
        EXPECT_EQ(path.lastIndexOf(QLatin1Char('\\')), kFolder.size() - 1) << c.row;
    }
}

TEST(DocumentName, TheFolderMustBeAnAbsoluteFolderPath)
{
    // The folder is accepted only if it is absolute with a drive, ends in a backslash and has no
    // "." or ".." component. Each case joins the valid name "a.doc", so an empty result can only
    // come from the folder.
    struct Case {
        const char* row;
        QString folder;
        bool accepted;
    } cases[] = {
        {"drive_folder", kFolder, true},
        {"drive_root", QStringLiteral("Y:\\"), true},
        {"no_trailing_backslash", QStringLiteral("D:\\StuExamData\\4711"), false},
        {"relative", QStringLiteral("StuExamData\\4711\\"), false},
        {"empty", QString(), false},
        {"dot_dot_inside", QStringLiteral("D:\\StuExamData\\..\\4711\\"), false},
        {"dot_inside", QStringLiteral("D:\\StuExamData\\.\\4711\\"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentPathInFolder(c.folder, QStringLiteral("a.doc")).isEmpty(), !c.accepted) << c.row;
}

TEST(DocumentName, TheLogShowsControlCharactersEscaped)
{
    // Each control character is written as \x and two hex digits, so the tab (9) becomes "\x09"
    // and cannot split a log line.
    EXPECT_EQ(DocumentNameForLog(QStringLiteral("x.doc\t--accept")), QStringLiteral("x.doc\\x09--accept"));
    // Longer names are cut for the log: 200 characters become the first 120 followed by "...".
    EXPECT_EQ(DocumentNameForLog(QString(200, QLatin1Char('a'))), QString(120, QLatin1Char('a')) + "...");
}
