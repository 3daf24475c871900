// Unpacking the material archive: passwords, entry names in GBK and UTF-8, overwrite,
// and the refusal of archives that would write outside the target or lie.
#include "EnvTestSupport.h"

#include <QDirIterator>
#include <QMap>
#include <functional>
#include <zip.h>
#include <sys/stat.h>

#include "environment/ArchiveExtract.h"
#include "platform/Ansi.h"

using namespace envtest;
using pravik::test::TestEnv;

namespace {

struct ZipEntry {
    QByteArray name; // raw bytes as stored
    QByteArray data;
    bool utf8Flag = false; // mark the name as UTF-8
    bool dir = false;
    bool symlink = false;
    zip_int32_t method = ZIP_CM_DEFLATE;
    bool unmarked = false; // store the bytes without any mark, as Windows tools do
        // (libzip refuses to, so a placeholder is patched)
};

QByteArray placeholder(const QByteArray& name) { return QByteArray(name.size(), 'Q'); }

// Writes an archive with libzip; encryption applies to every file entry.
void makeZip(const QString& hostPath, const QList<ZipEntry>& entries, zip_uint16_t encryption = ZIP_EM_NONE,
             const char* password = nullptr)
{
    QFile::remove(hostPath);
    QDir().mkpath(QFileInfo(hostPath).path());
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(hostPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const ZipEntry& e : entries) {
        const zip_flags_t enc = e.utf8Flag ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS;
        zip_int64_t idx;
        if (e.dir) {
            idx = zip_dir_add(za, e.name.constData(), enc);
        } else {
            zip_source_t* src = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
            ASSERT_NE(src, nullptr);
            const QByteArray name = e.unmarked ? placeholder(e.name) : e.name;
            idx = zip_file_add(za, name.constData(), src, enc | ZIP_FL_OVERWRITE);
            ASSERT_GE(idx, 0) << zip_strerror(za);
            zip_set_file_compression(za, zip_uint64_t(idx), e.method, 9);
            if (encryption != ZIP_EM_NONE) {
                ASSERT_EQ(zip_file_set_encryption(za, zip_uint64_t(idx), encryption, password), 0);
            }
        }
        ASSERT_GE(idx, 0) << zip_strerror(za);
        if (e.symlink)
            zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    ASSERT_EQ(zip_close(za), 0);
    // The unmarked names go in place of their ASCII placeholders (local header and
    // central directory), so that no UTF-8 mark is set.
    QFile f(hostPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    for (const ZipEntry& e : entries)
        if (e.unmarked)
            bytes.replace(placeholder(e.name), e.name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class ExtractTest : public EnvFixture {
protected:
    void SetUp() override
    {
        EnvFixture::SetUp();
        QDir(host("D:\\x")).removeRecursively();
        archive = "D:\\x\\Q.ZIP";
        target = "D:\\x\\out\\sub";
    }
    QString archive;
    QString target;
};

const QByteArray kDoc = QByteArray("material ").repeated(300);

TEST_F(ExtractTest, ExtractsWithThePasswordAndDecodesNames)
{
    for (const zip_uint16_t em : {zip_uint16_t(ZIP_EM_TRAD_PKWARE), zip_uint16_t(ZIP_EM_AES_256)}) {
        SCOPED_TRACE(em);
        QDir(host("D:\\x")).removeRecursively();
        makeZip(host(archive),
                {{"docs/", {}, false, true},
                 {win::toAnsi("docs/素材.doc"), kDoc}, // GBK, no UTF-8 flag
                 {QString("说明/中文.txt").toUtf8(), "utf8", true}, // UTF-8 flag
                 {QString("图片.bmp").toUtf8(), "raw utf8", false}, // flag as guessed
                 {"Empty.txt", ""},
                 {"stored.txt", "stored", false, false, false, ZIP_CM_STORE}},
                em, "morvane");
        WriteHostFile(host(target + "\\Empty.txt"), "old content"); // overwritten
        ASSERT_TRUE(TDM::ExtractArchive(archive, target, "morvane"));
        EXPECT_EQ(treeOf(host(target)),
                  QStringList({"Empty.txt", "docs/", "docs/素材.doc", "stored.txt", "图片.bmp", "说明/",
                               "说明/中文.txt"}));
        EXPECT_EQ(ReadHostFile(host(target + "\\docs\\素材.doc")), kDoc);
        EXPECT_EQ(ReadHostFile(host(target + "\\说明\\中文.txt")), "utf8");
        EXPECT_EQ(ReadHostFile(host(target + "\\Empty.txt")), "");
        EXPECT_EQ(ReadHostFile(host(target + "\\stored.txt")), "stored");
    }
}

// In memory: every file entry read whole under its relative path; a wrong or missing
// password and a damaged entry fail with a reason.
TEST_F(ExtractTest, ReadsTheArchiveInMemory)
{
    makeZip(host(archive),
            {{"docs/", {}, false, true},
             {win::toAnsi("docs/素材.doc"), kDoc},
             {"Empty.txt", ""},
             {"stored.txt", "stored", false, false, false, ZIP_CM_STORE}},
            ZIP_EM_AES_256, "morvane");
    const QByteArray bytes = ReadHostFile(host(archive));
    QMap<QString, QByteArray> contents;
    const auto collect = [&](const QString& path, const char* data, qint64 n) {
        contents[path] += QByteArray(data, n);
        return true;
    };
    QString error;
    ASSERT_TRUE(ReadZipArchive(bytes, "morvane", collect, &error)) << error.toStdString();
    EXPECT_EQ(contents.keys(), QStringList({"docs\\素材.doc", "stored.txt"}));
    EXPECT_EQ(contents.value("docs\\素材.doc"), kDoc);
    EXPECT_EQ(contents.value("stored.txt"), "stored");

    struct Case {
        const char* row;
        QByteArray bytes;
        QString password;
    };
    const Case failing[] = {
        {"WrongPassword", bytes, "wrong"},
        {"NoPassword", bytes, ""},
        {"NotAnArchive", "PK\x03\x04 not really", "morvane"},
        {"Truncated", bytes.left(bytes.size() / 2), "morvane"},
    };
    for (const Case& c : failing) {
        SCOPED_TRACE(c.row);
        error.clear();
        EXPECT_FALSE(ReadZipArchive(c.bytes, c.password, {}, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // A reader that cannot take the bytes stops the reading.
    EXPECT_FALSE(ReadZipArchive(
        bytes, "morvane", [](const QString&, const char*, qint64) { return false; }, &error));
}

// The name's encoding follows the archive's mark, never a guess from the bytes: GBK
// names whose bytes also form valid UTF-8 ("图片一" is cd bc c6 ac d2 bb) come out as
// the GBK text, and only a name marked as UTF-8 is read as UTF-8.
TEST_F(ExtractTest, EntryNamesFollowTheArchivesMark)
{
    struct Case {
        const char* row;
        QByteArray raw;
        bool marked;
        QString expected;
    };
    const Case cases[] = {
        {"GbkThatIsAlsoValidUtf8", win::toAnsi("图片一.txt"), false, "图片一.txt"},
        {"GbkThatIsNotUtf8", win::toAnsi("素材.doc"), false, "素材.doc"},
        {"MarkedUtf8", QString("说明.txt").toUtf8(), true, "说明.txt"},
        {"Ascii", "plain.txt", false, "plain.txt"},
    };
    ASSERT_EQ(win::toAnsi("图片一"), QByteArray::fromHex("cdbcc6acd2bb"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        QDir(host("D:\\x")).removeRecursively();
        ZipEntry e{c.raw, "x", c.marked};
        e.unmarked = !c.marked;
        makeZip(host(archive), {e}, ZIP_EM_TRAD_PKWARE, "morvane");
        ASSERT_TRUE(TDM::ExtractArchive(archive, target, "morvane"));
        EXPECT_EQ(treeOf(host(target)), QStringList({c.expected}));
    }
}

TEST_F(ExtractTest, WrongOrMissingPasswordFailsWithoutTouchingFiles)
{
    for (const zip_uint16_t em : {zip_uint16_t(ZIP_EM_TRAD_PKWARE), zip_uint16_t(ZIP_EM_AES_256)})
        for (const char* pw : {"wrong", "morvanE", ""}) {
            SCOPED_TRACE(std::to_string(em) + " " + pw);
            QDir(host("D:\\x")).removeRecursively();
            makeZip(host(archive), {{"a.txt", kDoc}}, em, "morvane");
            WriteHostFile(host(target + "\\a.txt"), "mine");
            EXPECT_FALSE(TDM::ExtractArchive(archive, target, pw));
            EXPECT_EQ(treeOf(host(target)), QStringList({"a.txt"}));
            EXPECT_EQ(ReadHostFile(host(target + "\\a.txt")), "mine");
        }
}

TEST_F(ExtractTest, ChecksumErrorFailsAndKeepsTheOldFile)
{
    const QByteArray marker = "0123456789-the-stored-content-of-the-entry";
    makeZip(host(archive), {{"c.txt", marker, false, false, false, ZIP_CM_STORE}});
    QByteArray bytes = ReadHostFile(host(archive));
    const int at = bytes.indexOf(marker);
    ASSERT_GE(at, 0);
    bytes[at + 5] = 'X';
    WriteHostFile(host(archive), bytes);
    WriteHostFile(host(target + "\\c.txt"), "mine");
    EXPECT_FALSE(TDM::ExtractArchive(archive, target, ""));
    EXPECT_EQ(treeOf(host(target)), QStringList({"c.txt"}));
    EXPECT_EQ(ReadHostFile(host(target + "\\c.txt")), "mine");
}

struct UnsafeCase {
    const char* name;
    QByteArray entry;
    bool symlink;
};

class UnsafeEntries : public ExtractTest, public ::testing::WithParamInterface<UnsafeCase> { };

// Nothing is written at all: the whole listing is checked before the first file.
TEST_P(UnsafeEntries, RefusesTheArchive)
{
    const UnsafeCase& c = GetParam();
    makeZip(host(archive), {{"good.txt", "good"}, {c.entry, "evil", false, false, c.symlink}});
    EXPECT_FALSE(TDM::ExtractArchive(archive, target, ""));
    EXPECT_TRUE(treeOf(host(target)).isEmpty());
    EXPECT_EQ(treeOf(host("D:\\x")), QStringList({"Q.ZIP", "out/", "out/sub/"}));
    EXPECT_FALSE(QFileInfo::exists(host("D:\\evil.txt")));
    // The reason of the refusal is no line of the run's log.
    EXPECT_TRUE(log->lines.isEmpty()) << log->lines.join("\n").toStdString();
}

// In memory the same: refused at the listing, before any entry is read.
TEST_P(UnsafeEntries, RefusesTheArchiveInMemory)
{
    const UnsafeCase& c = GetParam();
    makeZip(host(archive), {{"good.txt", "good"}, {c.entry, "evil", false, false, c.symlink}});
    QStringList read;
    QString error;
    EXPECT_FALSE(ReadZipArchive(
        ReadHostFile(host(archive)), "",
        [&](const QString& path, const char*, qint64) {
            read << path;
            return true;
        },
        &error));
    EXPECT_TRUE(read.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsafeEntries,
                         ::testing::Values(UnsafeCase{"ParentFirst", "../evil.txt", false},
                                           UnsafeCase{"ParentTwice", "../../evil.txt", false},
                                           UnsafeCase{"ParentInside", "a/../../../evil.txt", false},
                                           UnsafeCase{"ParentBackslash", "a\\..\\..\\evil.txt", false},
                                           UnsafeCase{"Dot", "a/./evil.txt", false},
                                           UnsafeCase{"Absolute", "/tmp/evil.txt", false},
                                           UnsafeCase{"AbsoluteBackslash", "\\evil.txt", false},
                                           UnsafeCase{"Drive", "C:\\evil.txt", false},
                                           UnsafeCase{"DriveRelative", "C:evil.txt", false},
                                           UnsafeCase{"Control", "evil\x01.txt", false},
                                           UnsafeCase{"Newline", "evil\n.txt", false},
                                           UnsafeCase{"Symlink", "link", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtractTest, RefusesAFolderOfTheTargetThatLinksOutside)
{
    const QString outside = TestEnv::freshDir("outside");
    QDir().mkpath(host(target));
    ASSERT_TRUE(QFile::link(outside, host(target) + "/docs"));
    makeZip(host(archive), {{"docs/a.txt", "a"}});
    EXPECT_FALSE(TDM::ExtractArchive(archive, target, ""));
    EXPECT_TRUE(treeOf(outside).isEmpty());
}

TEST_F(ExtractTest, RefusesAnAbsurdCompressionRatio)
{
    // 64 MiB of zeros pack into a few hundred bytes with bzip2.
    const QByteArray zeros(64 * 1024 * 1024, '\0');
    makeZip(host(archive), {{"zeros.bin", zeros, false, false, false, ZIP_CM_BZIP2}});
    ASSERT_LT(QFileInfo(host(archive)).size(), 64 * 1024 * 1024 / 2000);
    EXPECT_FALSE(TDM::ExtractArchive(archive, target, ""));
    EXPECT_TRUE(treeOf(host(target)).isEmpty());
    // Ordinary well-packed content stays welcome.
    makeZip(host(archive), {{"blank.bmp", QByteArray(4 * 1024 * 1024, '\xff')}});
    EXPECT_TRUE(TDM::ExtractArchive(archive, target, ""));
}

TEST_F(ExtractTest, RefusesTooManyEntries)
{
    QList<ZipEntry> many;
    for (int i = 0; i <= 20000; ++i)
        many.append({QByteArray("f") + QByteArray::number(i), QByteArray()});
    makeZip(host(archive), many);
    EXPECT_FALSE(TDM::ExtractArchive(archive, target, ""));
    EXPECT_TRUE(treeOf(host(target)).isEmpty());
}

// A failed extraction answers false and writes nothing into the log: its caller logs
// the failure with its own lines, and those are all the log of the run shows.
TEST_F(ExtractTest, AFailedExtractionWritesNoLogLine)
{
    struct Case {
        const char* row;
        QList<ZipEntry> entries; // the archive's entries (none: see notAZip)
        QByteArray notAZip; // without entries: the file's bytes, or no file when empty
        const char* password;
    };
    const Case cases[] = {
        {"missing_archive", {}, {}, "morvane"},
        {"broken_archive", {}, "this is not a zip archive", "morvane"},
        {"wrong_password", {{"a.txt", kDoc}}, {}, "wrong"},
        {"unsafe_entry", {{"../evil.txt", "evil"}}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        QDir(host("D:\\x")).removeRecursively();
        if (!c.entries.isEmpty())
            makeZip(host(archive), c.entries, *c.password ? ZIP_EM_TRAD_PKWARE : ZIP_EM_NONE, "morvane");
        else if (!c.notAZip.isEmpty())
            WriteHostFile(host(archive), c.notAZip);
        log->lines.clear();
        EXPECT_FALSE(TDM::ExtractArchive(archive, target, c.password));
        EXPECT_TRUE(log->lines.isEmpty()) << log->lines.join("\n").toStdString();
    }
}

// An archive of `count` entries that each unpack to the same `entry` bytes, written
// small: the entry is packed once and its packed bytes are copied into every entry.
void makeRepeatedZip(const QString& hostPath, int count, const QByteArray& entry,
                     zip_int32_t method = ZIP_CM_DEFLATE)
{
    const QString onePath = hostPath + ".one";
    makeZip(onePath, {{"one.bin", entry, false, false, false, method}});
    int err = 0;
    zip_t* one = zip_open(QFile::encodeName(onePath).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(one, nullptr);
    zip_t* za = zip_open(QFile::encodeName(hostPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (int i = 0; i < count; ++i) {
        zip_source_t* src = zip_source_zip(za, one, 0, ZIP_FL_COMPRESSED, 0, -1);
        ASSERT_NE(src, nullptr) << zip_strerror(za);
        const QByteArray name = "z/" + QByteArray::number(i) + ".bin";
        ASSERT_GE(zip_file_add(za, name.constData(), src, 0), 0) << zip_strerror(za);
    }
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
    zip_close(one);
    QFile::remove(onePath);
}

// Random bytes: what deflate cannot pack (photos, packed documents).
QByteArray noise(qint64 bytes)
{
    QByteArray b(bytes, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qint64 i = 0; i < bytes; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x);
    }
    return b;
}

constexpr qint64 kMiB = 1024 * 1024;

qint64 bytesBelow(const QString& hostDir)
{
    qint64 n = 0;
    QDirIterator it(hostDir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        n += QFileInfo(it.next()).size();
    return n;
}

// The bounds of what a material may unpack to, one row per bound: the listing says
// whether the archive is over them, and an archive over them writes nothing.
struct BoundCase {
    const char* name;
    std::function<void(const QString& hostPath)> make;
    TArchiveLimits limits; // the bounds of the row (the defaults unless it is about one)
    bool overLimits;
    const char* reason; // in the listing's error ("" when it passes)
};

TArchiveLimits withTotal(qint64 bytes)
{
    TArchiveLimits l;
    l.maxUnpackedBytes = bytes;
    return l;
}

const BoundCase kBounds[] = {
    {"bomb_of_2048_entries_of_1_MiB_zeros",
     [](const QString& p) { makeRepeatedZip(p, 2048, QByteArray(kMiB, '\0')); },
     {},
     true,
     "unpacked size above the limit"},
    {"512_entries_of_1_MiB_zeros_under_the_total_but_over_the_archives_ratio",
     [](const QString& p) { makeRepeatedZip(p, 512, QByteArray(kMiB, '\0')); },
     {},
     true,
     "compression ratio of the archive above the limit"},
    {"single_entry_of_64_MiB_zeros_in_bzip2",
     [](const QString& p) {
         makeZip(p, {{"zeros.bin", QByteArray(64 * kMiB, '\0'), false, false, false, ZIP_CM_BZIP2}});
     },
     {},
     true,
     "compression ratio of \"zeros.bin\""},
    {"total_one_byte_over_the_limit",
     [](const QString& p) {
         makeZip(p,
                 {{"a.bin", noise(600 * 1024), false, false, false, ZIP_CM_STORE},
                  {"b.bin", noise(424 * 1024 + 1), false, false, false, ZIP_CM_STORE}});
     },
     withTotal(kMiB), true, "unpacked size above the limit"},
    {"total_at_the_limit",
     [](const QString& p) {
         makeZip(p,
                 {{"a.bin", noise(600 * 1024), false, false, false, ZIP_CM_STORE},
                  {"b.bin", noise(424 * 1024), false, false, false, ZIP_CM_STORE}});
     },
     withTotal(kMiB), true, "unpacked size above the limit"},
    {"total_one_byte_under_the_limit",
     [](const QString& p) {
         makeZip(p,
                 {{"a.bin", noise(600 * 1024), false, false, false, ZIP_CM_STORE},
                  {"b.bin", noise(424 * 1024 - 1), false, false, false, ZIP_CM_STORE}});
     },
     withTotal(kMiB), false, ""},
    {"a_material_of_documents_pictures_and_a_blank_bitmap",
     [](const QString& p) {
         makeZip(p,
                 {{"docs/", {}, false, true},
                  {"docs/photo.jpg", noise(6 * kMiB)},
                  {"docs/notes.txt", QByteArray("第 1 课 文件 文件夹 复制 移动\r\n").repeated(200000)},
                  {"blank.bmp", QByteArray(4 * kMiB, '\xff')},
                  {"empty.txt", ""}});
     },
     {},
     false,
     ""},
    {"a_material_of_140_MB_mostly_blank_pictures_beyond_the_ratio_floor",
     [](const QString& p) {
         // 17 MB that deflate cannot pack, 3 MB of text, and 120 MiB of blank pictures:
         // far beyond the archive's ratio floor, far below its ratio.
         QList<ZipEntry> entries{{"bulk/photo.bin", noise(17 * 1000 * 1000)},
                                 {"bulk/notes.txt", QByteArray("material exercise 练习 ").repeated(100000)}};
         for (int i = 0; i < 30; ++i)
             entries.append({"bulk/blank" + QByteArray::number(i) + ".bmp", QByteArray(4 * kMiB, '\xff')});
         makeZip(p, entries);
     },
     {},
     false,
     ""},
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class MaterialBounds : public ExtractTest, public ::testing::WithParamInterface<BoundCase> {
protected:
    void TearDown() override
    {
        ArchiveLimits() = TArchiveLimits{};
        ExtractTest::TearDown();
    }
};

TEST_P(MaterialBounds, ListingAndUnpackingKeepToThem)
{
    const BoundCase& c = GetParam();
    ArchiveLimits() = c.limits;
    c.make(host(archive));
    ASSERT_TRUE(QFileInfo::exists(host(archive)));
    const TZipListing listing = ListZipArchive(archive);
    EXPECT_EQ(listing.ok, !c.overLimits) << listing.error.toStdString();
    EXPECT_EQ(listing.overLimits, c.overLimits);
    EXPECT_TRUE(listing.error.contains(QString::fromUtf8(c.reason))) << listing.error.toStdString();
    EXPECT_EQ(TDM::ExtractArchive(archive, target, ""), !c.overLimits);
    if (c.overLimits)
        EXPECT_TRUE(treeOf(host(target)).isEmpty()) << "nothing is written before the listing passed";
    else
        EXPECT_EQ(listing.unpackedBytes, bytesBelow(host(target)))
            << "the listing counts what the unpacking writes";
}

INSTANTIATE_TEST_SUITE_P(Cases, MaterialBounds, ::testing::ValuesIn(kBounds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtractTest, TheBombIsSmallOnDiskAndRefusedInMemoryToo)
{
    makeRepeatedZip(host(archive), 2048, QByteArray(kMiB, '\0'));
    const QByteArray bytes = ReadHostFile(host(archive));
    EXPECT_LT(bytes.size(), 4 * kMiB) << "the bomb of the rows is what a site could send";
    QString error;
    EXPECT_FALSE(ReadZipArchive(bytes, "", {}, &error));
    EXPECT_TRUE(error.contains("unpacked size above the limit")) << error.toStdString();
}

TEST_F(ExtractTest, MissingOrBrokenArchiveFails)
{
    EXPECT_FALSE(TDM::ExtractArchive("D:\\x\\none.zip", target, "morvane"));
    WriteHostFile(host(archive), "this is not a zip archive");
    EXPECT_FALSE(TDM::ExtractArchive(archive, target, "morvane"));
}

} // namespace
