// The exercise's office instance as a Chinese classroom meets it: the settings of its
// profile (interface and locale, Asian support, Writer's default fonts), the
// administrator's choice of language, a template made anew when its settings change,
// every way of registering the suite that gets the private instance (and the ways
// that cannot, refused with the reason), and the fonts questions name as real fonts of
// the instance that the grader counts as the same.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include "OfficeFonts.h"
#include "OfficeTerms.h"
#include "OperationSoftware.h"
#include "platform/WinInstall.h"
#include "platform/WinPaths.h"
#include "platform/WinRegistry.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

using pravik::test::ReadHostFile;
using pravik::test::TestEnv;
using pravik::test::WriteHostFile;

namespace {

// The settings as the suite reads them: path/name -> value.
QMap<QString, QString> parseSettings(const QByteArray& items)
{
    QMap<QString, QString> out;
    QXmlStreamReader xml("<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\">" + items
                         + "</oor:items>");
    QString path, name;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("item"))
            path = xml.attributes().value(QStringLiteral("oor:path")).toString();
        else if (xml.isStartElement() && xml.name() == QLatin1String("prop"))
            name = xml.attributes().value(QStringLiteral("oor:name")).toString();
        else if (xml.isStartElement() && xml.name() == QLatin1String("value"))
            out.insert(path + QLatin1Char('/') + name, xml.readElementText());
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

QString writeScript(const QString& path, const QByteArray& text)
{
    WriteHostFile(path, text);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Runs a program with the environment additions; its standard output.
QString runTool(const QString& program, const QStringList& args, const QMap<QString, QString>& env = {})
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(QStringLiteral("FONTCONFIG_FILE"));
    for (auto it = env.begin(); it != env.end(); ++it)
        e.insert(it.key(), it.value());
    p.setProcessEnvironment(e);
    p.start(program, args);
    if (!p.waitForFinished(60000))
        p.kill();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList allFontNames()
{
    QStringList names;
    for (const TOfficeFontFace& face : OfficeFontFaces())
        for (const QStringList& group : face.names)
            names += group;
    return names;
}

const QString kSetting = QStringLiteral("/org.openoffice.");

} // namespace

TEST(OfficeProfile, SettingsGiveTheLanguageTheChineseLocaleAsianSupportAndChineseFonts)
{
    struct Case {
        const char* row;
        QString language;
        QString uiLocale; // "" = not set (the desktop's language)
    };
    const Case cases[] = {
        {"chinese_by_default", kDefaultOfficeLanguage, "zh-CN"},
        {"another_language_chosen", "en-US", "en-US"},
        {"language_of_the_desktop", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const QMap<QString, QString> s = parseSettings(OfficeProfileSettings("7.4", 1700000000, c.language));
        EXPECT_EQ(s.value(kSetting + "Office.Linguistic/General/UILocale"), c.uiLocale);
        EXPECT_EQ(s.value(kSetting + "Setup/L10N/ooLocale"), c.uiLocale);
        EXPECT_EQ(s.contains(kSetting + "Office.Linguistic/General/UILocale"), !c.uiLocale.isEmpty());
        // Whatever the interface: the Chinese locale (A4 pages), Asian text in Chinese.
        EXPECT_EQ(s.value(kSetting + "Setup/L10N/ooSetupSystemLocale"), "zh-CN");
        EXPECT_EQ(s.value(kSetting + "Office.Linguistic/General/DefaultLocale_CJK"), "zh-CN");
        for (const char* option : {"CJKFont", "AsianTypography", "VerticalText", "Ruby"})
            EXPECT_EQ(s.value(kSetting + "Office.Common/I18N/CJK/" + option), "true") << option;
        for (const char* use : {"Standard", "List", "Caption", "Index"}) {
            EXPECT_EQ(s.value(kSetting + "Office.Writer/DefaultFontCJK/" + use), "宋体") << use;
            EXPECT_EQ(s.value(kSetting + "Office.Writer/DefaultFont/" + use), "Times New Roman") << use;
        }
        EXPECT_EQ(s.value(kSetting + "Office.Writer/DefaultFontCJK/Heading"), "黑体");
        EXPECT_EQ(s.value(kSetting + "Office.Writer/DefaultFont/Heading"), "Arial");
        // The default fonts are fonts of the instance's list.
        for (const char* use : {"DefaultFontCJK/Standard", "DefaultFontCJK/Heading", "DefaultFont/Standard",
                                "DefaultFont/Heading"})
            EXPECT_TRUE(allFontNames().contains(s.value(kSetting + "Office.Writer/" + use))) << use;
        // And what kept the first start quiet before.
        EXPECT_EQ(s.value(kSetting + "Office.Common/Misc/ShowTipOfTheDay"), "false");
        EXPECT_EQ(s.value(kSetting + "Office.Recovery/RecoveryInfo/Enabled"), "false");
        EXPECT_EQ(s.value(kSetting + "Setup/Product/ooSetupLastVersion"), "7.4");
    }
}

TEST(OfficeProfile, LanguageIsTheAdministratorsChoiceForThePc)
{
    struct Case {
        const char* row;
        const char* stored; // nullptr = no value
        QString language;
    };
    const Case cases[] = {
        {"nothing_chosen", nullptr, "zh-CN"},
        {"english", "en-US", "en-US"},
        {"traditional_chinese", "zh-TW", "zh-TW"},
        {"the_desktops", "system", ""},
        {"not_a_language_tag", "zh-CN\"><value>x", "zh-CN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        TestEnv::resetPrefix();
        if (c.stored) {
            ASSERT_TRUE(win::RegWriteString(win::Hive::HKLM, kOfficeSettingsKey, kOfficeLanguage,
                                            QString::fromUtf8(c.stored)));
        }
        EXPECT_EQ(OfficeLanguage(), c.language);
    }
}

TEST(OfficeProfile, TemplateRecordDiffersWithTheSettingsItWasMadeWith)
{
    const QSet<QByteArray> stamps = {OfficeTemplateStamp("zh-CN"), OfficeTemplateStamp("en-US"),
                                     OfficeTemplateStamp("")};
    EXPECT_EQ(stamps.size(), 3);
    EXPECT_EQ(OfficeTemplateStamp("zh-CN"), OfficeTemplateStamp("zh-CN"));
}

// A template that an older version made (English, without the record of its settings)
// and one made before the administrator chose another language are made anew at the
// next exercise's start; one made with the same settings is copied as it is.
TEST(OfficeProfile, AnOutdatedTemplateIsMadeAnewAtTheNextStart)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (package libreoffice-core)";
    TestEnv::resetPrefix();
    const QString templ = TestEnv::prefixDir() + QStringLiteral("/profiles/libreoffice");
    WriteHostFile(templ + QStringLiteral("/user/registrymodifications.xcu"),
                  "<?xml version=\"1.0\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\">\n"
                  "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooLocale\" "
                  "oor:op=\"fuse\"><value>en-US</value></prop></item>\n</oor:items>\n");
    struct Case {
        const char* row;
        const char* language; // the administrator's choice, nullptr = none
        QString uiLocale;
        bool madeAnew;
    };
    const Case cases[] = {
        {"made_by_an_older_version", nullptr, "zh-CN", true},
        {"same_settings", nullptr, "zh-CN", false},
        {"another_language_chosen", "en-US", "en-US", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        if (c.language) {
            ASSERT_TRUE(win::RegWriteString(win::Hive::HKLM, kOfficeSettingsKey, kOfficeLanguage,
                                            QString::fromUtf8(c.language)));
        }
        const QString marker = templ + QStringLiteral("/marker");
        WriteHostFile(marker, "the template before this start");
        const QString run = TestEnv::freshDir(QStringLiteral("run-") + QLatin1String(c.row));
        qputenv("PRAVIK_INSTANCE_DIR", QFile::encodeName(run));
        QString error;
        const QStringList args = PrepareInstance(QStringLiteral("libreoffice"), &error);
        qunsetenv("PRAVIK_INSTANCE_DIR");
        const QByteArray fonts = qgetenv("FONTCONFIG_FILE");
        qunsetenv("FONTCONFIG_FILE");
        EXPECT_EQ(error, QString());
        ASSERT_EQ(args.size(), 1);
        EXPECT_EQ(QFileInfo::exists(marker), !c.madeAnew);
        const QByteArray xcu = ReadHostFile(run
                                            + QStringLiteral("/libreoffice/user/registrymodifications.xcu"));
        const QMap<QString, QString> s = parseSettings(
            xcu.mid(xcu.indexOf("<item"), xcu.lastIndexOf("</oor:items>") - xcu.indexOf("<item")));
        EXPECT_EQ(s.value(kSetting + "Setup/L10N/ooLocale"), c.uiLocale);
        EXPECT_EQ(s.value(kSetting + "Office.Linguistic/General/UILocale"), c.uiLocale);
        EXPECT_EQ(xcu.count("oor:name=\"ooLocale\""), 1) << "the first start's language gives way";
        // The instance starts with the office fonts of the prefix.
        EXPECT_EQ(QString::fromUtf8(fonts), OfficeFontsConfig(TestEnv::prefixDir()));
        EXPECT_FALSE(fonts.isEmpty());
    }
}

// Every way an administrator names the office suite makes a wrapper that starts the
// exercise's private instance; a suite that cannot run as one (a snap, a Flatpak) is
// refused with the reason.
TEST(OfficeRegistration, EveryWayOfNamingTheSuiteGetsThePrivateInstanceOrTheReasonWhyNot)
{
    const QString root = TestEnv::freshDir(QStringLiteral("layouts"));
    const QString suite = writeScript(root + QStringLiteral("/opt/libreoffice7.6/program/soffice"),
                                      "#!/bin/sh\nexit 0\n");
    QDir().mkpath(root + QStringLiteral("/bin"));
    QFile::link(suite, root + QStringLiteral("/bin/soffice"));
    QFile::link(suite, root + QStringLiteral("/bin/libreoffice7.6"));
    writeScript(root + QStringLiteral("/bin/lowriter"),
                "#!/bin/sh\n" + QFile::encodeName(suite) + " --writer \"$@\"\n");
    writeScript(root + QStringLiteral("/bin/word-by-name"), "#!/bin/sh\nexec soffice --writer \"$@\"\n");
    writeScript(root + QStringLiteral("/bin/word-through-lowriter"), "#!/bin/sh\nexec lowriter \"$@\"\n");
    writeScript(root + QStringLiteral("/bin/abiword"), "#!/bin/sh\nexit 0\n");
    const QString snap = writeScript(root + QStringLiteral("/usr/bin/snap"), "#!/bin/sh\nexit 0\n");
    QDir().mkpath(root + QStringLiteral("/snap/bin"));
    QFile::link(snap, root + QStringLiteral("/snap/bin/libreoffice"));
    writeScript(root + QStringLiteral("/usr/bin/flatpak"), "#!/bin/sh\nexit 0\n");
    writeScript(root + QStringLiteral("/exports/bin/org.libreoffice.LibreOffice"),
                "#!/bin/sh\nexec /usr/bin/flatpak run --branch=stable org.libreoffice.LibreOffice \"$@\"\n");

    struct Case {
        const char* row;
        QStringList program;
        const char* refusal; // a word of the reason; "" = registered
        bool instance;
    };
    QList<Case> cases = {
        {"program_of_the_suites_folder", {suite, "--writer"}, "", true},
        {"link_to_it", {root + "/bin/soffice", "--writer"}, "", true},
        {"versioned_link", {root + "/bin/libreoffice7.6", "--writer"}, "", true},
        {"start_script_with_the_path", {root + "/bin/lowriter"}, "", true},
        {"script_naming_it_on_path", {root + "/bin/word-by-name"}, "", true},
        {"script_running_a_start_script", {root + "/bin/word-through-lowriter"}, "", true},
        {"another_program", {root + "/bin/abiword"}, "", false},
        {"snap", {root + "/snap/bin/libreoffice", "--writer"}, "snap", false},
        {"snap_run", {snap, "run", "libreoffice", "--writer"}, "snap", false},
        {"flatpak_run",
         {root + "/usr/bin/flatpak", "run", "org.libreoffice.LibreOffice", "--writer"},
         "Flatpak",
         false},
        {"flatpak_exported_script", {root + "/exports/bin/org.libreoffice.LibreOffice"}, "Flatpak", false},
    };
    // The suite as Debian installs it, as far as it is installed here.
    for (const char* path : {"/usr/bin/soffice", "/usr/bin/libreoffice", "/usr/bin/lowriter",
                             "/usr/lib/libreoffice/program/soffice"})
        if (QFileInfo(QLatin1String(path)).isExecutable())
            cases.append({path, {QLatin1String(path), "--writer"}, "", true});

    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(root + QStringLiteral("/bin:")) + savedPath);
    const TSoftwareRole& word = *FindSoftwareRole(QStringLiteral("word"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        TestEnv::resetPrefix();
        EXPECT_EQ(InstanceKindOf(c.program), c.instance ? win::kOfficeInstanceKind : QString());
        const QString error = RegisterRole(word, c.program, QString(),
                                           QStringLiteral("/usr/lib/pravik/pravik-admin"));
        const QString wrapper = TestEnv::prefixDir() + QStringLiteral("/programs/WINWORD.EXE");
        if (*c.refusal) {
            EXPECT_TRUE(error.contains(QLatin1String(c.refusal))) << error.toStdString();
            EXPECT_TRUE(error.contains(c.program.first())) << "names the program: " << error.toStdString();
            EXPECT_EQ(OfficeInstanceProblem(c.program), error);
            EXPECT_FALSE(QFileInfo::exists(wrapper));
            continue;
        }
        EXPECT_EQ(error, QString());
        EXPECT_EQ(OfficeInstanceProblem(c.program), QString());
        EXPECT_EQ(ReadHostFile(wrapper).contains(" exec --instance libreoffice "), c.instance);
        EXPECT_EQ(win::RegReadString(win::Hive::HKLM, win::SoftwareRecordKey("word"), win::kRecordInstance)
                      .value_or(QString()),
                  c.instance ? win::kOfficeInstanceKind : QString());
    }
    qputenv("PATH", savedPath);
}

// A collection made from a face: one font per name, each named only that, with the
// source's glyphs (the same outlines, not a font of its own).
TEST(OfficeFonts, CollectionGivesEveryNameItsOwnFontOfTheSourcesGlyphs)
{
    const QList<TFontFile> installed = InstalledFontFiles();
    const TOfficeFontFace* times = nullptr;
    for (const TOfficeFontFace& f : OfficeFontFaces())
        if (QLatin1String(f.id) == QLatin1String("times"))
            times = &f;
    ASSERT_NE(times, nullptr);
    const auto sources = ChooseFontSources(*times, installed);
    if (sources.isEmpty())
        GTEST_SKIP() << "no Liberation Serif (package fonts-liberation2)";
    ASSERT_EQ(sources.size(), 4) << "regular, bold, italic and bold italic";
    EXPECT_EQ(sources.first().first, QStringLiteral("Regular"));
    EXPECT_LT(sources.at(0).second.weight, 180);
    EXPECT_GE(sources.at(1).second.weight, 180);
    EXPECT_GT(sources.at(2).second.slant, 0);

    const QString out = TestEnv::freshDir(QStringLiteral("collection")) + QStringLiteral("/x.ttc");
    QString error;
    ASSERT_TRUE(WriteRenamedFontCollection(sources.first().second, {"Times New Roman", "宋体"}, "Regular",
                                           "Pravik-test", out, &error))
        << error.toStdString();
    const TFontNames names = ReadFontNames(out);
    EXPECT_EQ(names.families, QStringList({"Times New Roman", "宋体"}));
    EXPECT_EQ(names.styles, QStringList({"Regular"}));
    EXPECT_EQ(names.postScriptNames, QStringList({"Pravik-test-0-Regular", "Pravik-test-1-Regular"}));
    EXPECT_LT(QFileInfo(out).size(), QFileInfo(sources.first().second.file).size() + 4096)
        << "the glyphs are in the collection once";
    // Fontconfig reads both fonts with their names.
    if (!QStandardPaths::findExecutable(QStringLiteral("fc-scan")).isEmpty()) {
        const QString scanned = runTool(
            QStringLiteral("fc-scan"),
            {QStringLiteral("--format"), QStringLiteral("%{index}=%{family}\n"), out});
        EXPECT_EQ(scanned, QStringLiteral("0=Times New Roman\n1=宋体\n"));
    }
    // A file that is no font is refused.
    WriteHostFile(out + QStringLiteral(".txt"), "not a font at all");
    TFontFile notFont;
    notFont.file = out + QStringLiteral(".txt");
    EXPECT_FALSE(
        WriteRenamedFontCollection(notFont, {"A"}, "Regular", "P", out + QStringLiteral(".2"), &error));
}

// The office fonts of a prefix: every name a question uses is a font of the instance's
// fontconfig (Chinese names in a close Chinese face, the Windows Latin fonts in their
// metric twins), and the desktop's own list is as it was.
TEST(OfficeFonts, NamesOfTheQuestionsAreRealFontsOfTheInstanceOnly)
{
    if (QStandardPaths::findExecutable(QStringLiteral("fc-list")).isEmpty())
        GTEST_SKIP() << "fontconfig's tools are missing (package fontconfig)";
    const QList<TFontFile> installed = InstalledFontFiles();
    for (const TOfficeFontFace& face : OfficeFontFaces())
        if (ChooseFontSources(face, installed).isEmpty())
            GTEST_SKIP() << "no installed face for " << face.id
                         << " (packages fonts-noto-cjk, fonts-arphic-ukai, fonts-arphic-uming, "
                            "fonts-liberation2, fonts-crosextra-carlito)";
    TestEnv::resetPrefix();
    QString error;
    ASSERT_TRUE(PrepareOfficeFonts(TestEnv::prefixDir(), &error)) << error.toStdString();
    EXPECT_EQ(error, QString());
    const QString config = OfficeFontsConfig(TestEnv::prefixDir());
    ASSERT_FALSE(config.isEmpty());
    const QMap<QString, QString> env = {{QStringLiteral("FONTCONFIG_FILE"), config}};
    const QString format = QStringLiteral("%{family}\t%{file}\n");
    const QStringList ours = runTool(QStringLiteral("fc-list"), {QStringLiteral("--format"), format}, env)
                                 .split(QLatin1Char('\n'));
    const QString desktop = runTool(QStringLiteral("fc-list"), {QStringLiteral("--format"), format});
    for (const QString& name : allFontNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(ours.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(name)
                                                 + QStringLiteral("\t")))
                      .size(),
                  name == QLatin1String("Times New Roman") || name == QLatin1String("Arial")
                          || name == QLatin1String("Calibri") || name == QLatin1String("Courier New")
                      ? 4
                      : 1);
        // What fontconfig draws for the name is that font.
        EXPECT_EQ(runTool(QStringLiteral("fc-match"),
                          {QStringLiteral("--format"), QStringLiteral("%{family}"), name}, env),
                  name);
    }
    EXPECT_FALSE(desktop.contains(TestEnv::prefixDir())) << "the desktop sees no font of ours";
    // The face each name is drawn in: the installed family its font is made from.
    const QMap<QString, QString> looks = {
        {"宋体", "Noto Serif CJK SC"},    {"仿宋", "AR PL UMing CN"}, {"黑体", "Noto Sans CJK SC"},
        {"微软雅黑", "Noto Sans CJK SC"}, {"楷体", "AR PL UKai CN"},  {"Times New Roman", "Liberation Serif"},
        {"Arial", "Liberation Sans"},     {"Calibri", "Carlito"},
    };
    for (const TOfficeFontFace& face : OfficeFontFaces()) {
        for (const QStringList& group : face.names) {
            if (!looks.contains(group.first()))
                continue;
            const auto sources = ChooseFontSources(face, installed);
            ASSERT_FALSE(sources.isEmpty());
            EXPECT_TRUE(sources.first().second.families.contains(looks.value(group.first())))
                << group.first().toStdString() << " is made from "
                << sources.first().second.families.join(',').toStdString();
        }
    }
    // Made again from the same fonts: nothing to do.
    const QFileInfo before(TestEnv::prefixDir() + QStringLiteral("/fonts/files/hei.ttc"));
    ASSERT_TRUE(PrepareOfficeFonts(TestEnv::prefixDir(), &error));
    EXPECT_EQ(QFileInfo(before.filePath()).lastModified(), before.lastModified());
}

// The grader's table of equal font names agrees with the font list: names of one group
// are the same font to it, names of different groups are not.
TEST(OfficeFonts, GraderCountsTheNamesOfAGroupAsOneFont)
{
    QList<QStringList> groups;
    for (const TOfficeFontFace& face : OfficeFontFaces())
        groups += face.names;
    for (int i = 0; i < groups.size(); ++i)
        for (int j = 0; j < groups.size(); ++j)
            for (const QString& a : groups[i])
                for (const QString& b : groups[j])
                    EXPECT_EQ(doc::SameFont(a, b), i == j) << a.toStdString() << " / " << b.toStdString();
}
