// The registry store. Each hive is one UTF-8 text file prefix/registry/<hive>.reg:
//
//   PRAVIK REGISTRY 1
//   [Software\Microsoft\Windows\CurrentVersion\App Paths\WINWORD.EXE]
//   @="Z:\\usr\\bin\\lowriter"
//   "Count"=int:42
//   "Path"="C:\\Program Files\\x"
//
// A line "[key]" starts a key (the path with its letter case, components joined by
// one backslash); the lines after it are its values until the next key line: @ is
// the default value, "name" a named value; a string is written in double quotes with
// \\, \", \n, \r and \t escaped, an integer as int:<decimal>. Empty lines and lines
// starting with ';' are ignored. A file without the first line, or with lines that
// cannot be read, is treated as damaged: the lines that can be read still count, and
// the next write keeps a copy of the damaged file as <hive>.reg.damaged.
//
// Writers take an exclusive flock on <hive>.lock, read the file afresh, change it and
// replace it with a rename, so readers (which do not lock) always see a whole file.
// Readers re-read the file whenever its identity or time stamp changed.
#include "platform/WinRegistry.h"
#include "platform/WinFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <utility>
#include <vector>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PlatformInternal.h"
#include "platform/WinInstall.h"
#include "platform/WinNames.h"
#include "platform/WinPaths.h"

namespace win {

namespace detail {

struct RegValue {
    QString name;
    bool isInt = false;
    QString text;
    qint64 number = 0;
};

// The order of the subkeys, which finds a key whatever the letter case of its name: the
// names are compared as value names are (Qt::CaseInsensitive, by case folding), by a
// view of the name, without a lower-case copy of it.
struct NameOrder {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

struct RegKey {
    QString name;
    QList<RegValue> values;
    std::map<QString, RegKey, NameOrder> subkeys; // by name, in the letter case first given

    const RegValue* findValue(const QString& n) const
    {
        for (const RegValue& v : values)
            if (v.name.compare(n, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }
    RegValue* findValue(const QString& n) { return const_cast<RegValue*>(std::as_const(*this).findValue(n)); }
    const RegKey* findSub(QStringView n) const
    {
        auto it = subkeys.find(n);
        return it == subkeys.end() ? nullptr : &it->second;
    }
    RegKey* findSub(QStringView n) { return const_cast<RegKey*>(std::as_const(*this).findSub(n)); }
    // The subkey of that name, made when missing: found by a view of the name, with one
    // string made for a new key (its name, shared by the map).
    RegKey& sub(QStringView n)
    {
        auto it = subkeys.lower_bound(n);
        if (it == subkeys.end() || NameOrder()(n, it->first)) {
            QString name = n.toString();
            it = subkeys.emplace_hint(it, name, RegKey());
            it->second.name = std::move(name);
        }
        return it->second;
    }
};

} // namespace detail

namespace {

const QByteArray kHeader = "PRAVIK REGISTRY 1";

using Value = detail::RegValue;
using Key = detail::RegKey;

struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    qint64 mtimeNs = -1;
    bool operator==(const FileStamp&) const = default;
};

struct HiveCache {
    QString path;
    FileStamp stamp;
    QString machinePath;
    FileStamp machineStamp;
    Key root;
    bool valid = false;
};

QMutex g_mutex;
HiveCache g_cache[3];

const char* hiveFileName(Hive h)
{
    switch (h) {
    case Hive::HKCU:
        return "HKEY_CURRENT_USER";
    case Hive::HKLM:
        return "HKEY_LOCAL_MACHINE";
    case Hive::HKCR:
        return "HKEY_CLASSES_ROOT";
    }
    return "HKEY_CURRENT_USER";
}

QString hivePath(Hive h) { return PrefixDir() + "/registry/" + hiveFileName(h) + ".reg"; }

// The machine's hive behind the user's: HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT of the
// machine prefix (the operation software an administrator registered). "" for
// HKEY_CURRENT_USER, without a machine prefix, or when it is the user's own prefix.
QString machineHivePath(Hive h, const QString& userPath)
{
    if (h == Hive::HKCU)
        return {};
    const QString machine = MachinePrefixDir();
    if (machine.isEmpty())
        return {};
    const QString path = machine + "/registry/" + hiveFileName(h) + ".reg";
    if (QFileInfo(path).canonicalFilePath() == QFileInfo(userPath).canonicalFilePath()
        && QFileInfo::exists(userPath))
        return {};
    if (QDir::cleanPath(path) == QDir::cleanPath(userPath))
        return {};
    return path;
}

FileStamp stampOf(const QString& path)
{
    FileStamp s;
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

// Walks the components of a key path (between backslashes, white space trimmed, empty
// ones skipped) without copying them; false for a path with control characters.
template <typename F> bool forEachPart(QStringView key, F onPart)
{
    for (const QChar c : key)
        if (c.unicode() < 32)
            return false;
    qsizetype start = 0;
    while (start < key.size()) {
        qsizetype end = key.indexOf(QLatin1Char('\\'), start);
        if (end < 0)
            end = key.size();
        const QStringView part = key.sliced(start, end - start).trimmed();
        start = end + 1;
        if (!part.isEmpty())
            onPart(part);
    }
    return true;
}

// Splits a key path into components; false for a path with control characters.
bool splitKey(const QString& key, QStringList& parts)
{
    parts.clear();
    return forEachPart(key, [&](QStringView p) { parts.append(p.toString()); });
}

QString escape(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += '"';
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            out += c;
        }
    }
    out += '"';
    return out;
}

// Reads a quoted string starting at pos (at the opening quote); pos ends after the
// closing quote. false when it is not well formed. A string without escapes (most of
// them) is taken in one copy; from the first backslash on it is read a character at a
// time.
bool unescape(QStringView line, qsizetype& pos, QString& out)
{
    if (pos >= line.size() || line[pos] != QLatin1Char('"'))
        return false;
    ++pos;
    const qsizetype quote = line.indexOf(QLatin1Char('"'), pos);
    const qsizetype backslash = line.indexOf(QLatin1Char('\\'), pos);
    if (backslash < 0 || (quote >= 0 && quote < backslash)) {
        if (quote < 0)
            return false;
        out = line.mid(pos, quote - pos).toString();
        pos = quote + 1;
        return true;
    }
    out = line.mid(pos, backslash - pos).toString();
    out.reserve(line.size() - pos);
    pos = backslash;
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c == QLatin1Char('"'))
            return true;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (pos >= line.size())
            return false;
        const QChar e = line[pos++];
        switch (e.unicode()) {
        case '\\':
            out += QLatin1Char('\\');
            break;
        case '"':
            out += QLatin1Char('"');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        default:
            return false;
        }
    }
    return false;
}

// Parses one value line into key; false when the line cannot be read. A value of a
// name the key already has is added all the same: the parse folds the repeats at the
// end (foldRepeatedValues), which a look-up per line would make quadratic.
bool parseValueLine(QStringView line, Key& key)
{
    qsizetype pos = 0;
    QString name;
    if (line.startsWith(QLatin1Char('@'))) {
        pos = 1;
    } else if (!unescape(line, pos, name)) {
        return false;
    }
    if (pos >= line.size() || line[pos] != QLatin1Char('='))
        return false;
    ++pos;
    Value v;
    v.name = name;
    if (line.mid(pos).startsWith(QLatin1String("int:"))) {
        bool ok = false;
        v.number = line.mid(pos + 4).trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        v.isInt = true;
    } else {
        if (!unescape(line, pos, v.text) || pos != line.size())
            return false;
    }
    key.values.append(std::move(v));
    return true;
}

// A name given twice in one key counts once, where it was first given, with what it
// was given last (its name's letter case too).
void foldRepeatedValues(Key& key)
{
    QList<Value>& values = key.values;
    if (values.size() > 1) {
        const std::vector<qsizetype> first = FirstOfSameNames(
            values.size(), [&](qsizetype i) { return QAnyStringView(values[i].name); });
        // last[f]: the last value of the name first given at f.
        std::vector<qsizetype> last(first.size(), -1);
        bool repeats = false;
        for (size_t i = 0; i < first.size(); ++i) {
            last[size_t(first[i])] = qsizetype(i);
            repeats = repeats || first[i] != qsizetype(i);
        }
        if (repeats) {
            QList<Value> folded;
            folded.reserve(values.size());
            for (size_t i = 0; i < first.size(); ++i)
                if (first[i] == qsizetype(i))
                    folded.append(std::move(values[last[i]]));
            values = std::move(folded);
        }
    }
    for (auto& [name, sub] : key.subkeys)
        foldRepeatedValues(sub);
}

// Parses a whole file; damaged tells whether anything could not be read. The file is
// decoded once (a line end is one byte that no other character's bytes contain, so
// every line reads as it would alone) and its lines are read in place as views.
Key parse(const QByteArray& data, bool& damaged)
{
    Key root;
    damaged = false;
    const QLatin1String header(kHeader);
    const qsizetype firstEnd = data.indexOf('\n');
    if (QByteArrayView(data).first(firstEnd < 0 ? data.size() : firstEnd).trimmed()
        != QByteArrayView(kHeader))
        damaged = !data.isEmpty();
    const QString text = QString::fromUtf8(data);
    Key* current = nullptr;
    qsizetype start = 0;
    for (int i = 0; start <= text.size(); ++i) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QStringView line = QStringView(text).sliced(start, end - start);
        start = end + 1;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (i == 0 && line.trimmed() == header)
            continue;
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            Key* k = &root;
            if (!forEachPart(line.sliced(1, line.size() - 2), [&](QStringView p) { k = &k->sub(p); })) {
                damaged = true;
                current = nullptr;
                continue;
            }
            current = k;
            continue;
        }
        if (!current || !parseValueLine(line, *current))
            damaged = true;
    }
    foldRepeatedValues(root);
    return root;
}

// The hive's root key is written as "[]" (only when it holds values), so that a value
// stored under it is kept like any other.
void serialise(const Key& key, const QString& path, QString& out)
{
    if (!path.isEmpty() || !key.values.isEmpty()) {
        out += '[' + path + "]\n";
        for (const Value& v : key.values) {
            out += v.name.isEmpty() ? QStringLiteral("@") : escape(v.name);
            out += '=';
            out += v.isInt ? QStringLiteral("int:") + QString::number(v.number) : escape(v.text);
            out += '\n';
        }
    }
    for (const auto& [name, sub] : key.subkeys)
        serialise(sub, path.isEmpty() ? sub.name : path + '\\' + sub.name, out);
}

// The whole text of a hive file.
QByteArray hiveText(const Key& root)
{
    QString text = QString::fromLatin1(kHeader) + '\n';
    serialise(root, QString(), text);
    return text.toUtf8();
}

Key parseFile(const QString& path)
{
    QByteArray data;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        data = f.readAll();
    bool damaged = false;
    return parse(data, damaged);
}

// Lays the keys and values of over onto base: a value of over replaces the value of
// the same name.
void overlay(Key& base, const Key& over)
{
    for (const Value& v : over.values) {
        if (Value* old = base.findValue(v.name))
            *old = v;
        else
            base.values.append(v);
    }
    for (const auto& [name, sub] : over.subkeys)
        overlay(base.sub(sub.name), sub);
}

// The current state of a hive (under g_mutex): the user's file, over the machine's
// for the machine-wide hives.
Key& load(Hive h, const QString& path)
{
    HiveCache& c = g_cache[int(h)];
    const FileStamp stamp = stampOf(path);
    const QString machinePath = machineHivePath(h, path);
    const FileStamp machineStamp = machinePath.isEmpty() ? FileStamp() : stampOf(machinePath);
    if (c.valid && c.path == path && c.stamp == stamp && c.machinePath == machinePath
        && c.machineStamp == machineStamp)
        return c.root;
    if (machinePath.isEmpty()) {
        c.root = parseFile(path);
    } else {
        c.root = parseFile(machinePath);
        overlay(c.root, parseFile(path));
    }
    c.path = path;
    c.stamp = stamp;
    c.machinePath = machinePath;
    c.machineStamp = machineStamp;
    c.valid = true;
    return c.root;
}

// Runs change on the hive under the file lock and saves it when change returns true.
template <typename F> bool modify(Hive h, F change)
{
    // The path first: creating a prefix writes registry values itself.
    const QString path = hivePath(h);
    QMutexLocker lock(&g_mutex);
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        return false;
    const QByteArray lockName = QFile::encodeName(dir + "/" + hiveFileName(h) + ".lock");
    const int fd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) { }
    QByteArray data;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        data = f.readAll();
        f.close();
    }
    bool damaged = false;
    Key root = parse(data, damaged);
    bool ok = change(root);
    if (ok) {
        if (damaged) {
            QFile::remove(path + ".damaged");
            QFile::copy(path, path + ".damaged");
        }
        ok = detail::WriteFileAtomically(path, hiveText(root));
    }
    HiveCache& c = g_cache[int(h)];
    c.valid = false;
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return ok;
}

const Key* findKey(const Key& root, const QString& key)
{
    const Key* k = &root;
    const bool valid = forEachPart(key, [&](QStringView p) {
        if (k)
            k = k->findSub(p);
    });
    return valid ? k : nullptr;
}

Key* findKey(Key& root, const QString& key) { return const_cast<Key*>(findKey(std::as_const(root), key)); }

Key* createKey(Key& root, const QString& key)
{
    QStringList parts;
    if (!splitKey(key, parts))
        return nullptr;
    Key* k = &root;
    for (const QString& p : parts)
        k = &k->sub(p);
    return k;
}

// The answer of f for the key, or missing when there is no such key.
template <typename R, typename F> R onKey(const Key& root, const QString& key, R missing, F f)
{
    const Key* k = findKey(root, key);
    return k ? f(*k) : missing;
}

template <typename R, typename F> R withKey(Hive h, const QString& key, R missing, F f)
{
    const QString path = hivePath(h);
    QMutexLocker lock(&g_mutex);
    return onKey(load(h, path), key, missing, f);
}

// What the readers answer about one key.
std::optional<QString> stringOf(const Key& k, const QString& name)
{
    const Value* v = k.findValue(name);
    if (!v)
        return std::nullopt;
    return v->isInt ? QString::number(v->number) : v->text;
}

std::optional<qint64> integerOf(const Key& k, const QString& name)
{
    const Value* v = k.findValue(name);
    if (!v)
        return std::nullopt;
    if (v->isInt)
        return v->number;
    bool ok = false;
    const qint64 n = v->text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<unsigned> typeOf(const Key& k, const QString& name)
{
    const Value* v = k.findValue(name);
    if (!v)
        return std::nullopt;
    return v->isInt ? REG_DWORD : REG_SZ;
}

QStringList valueNamesOf(const Key& k)
{
    QStringList names;
    for (const Value& v : k.values)
        names << v.name;
    return names;
}

QStringList subKeysOf(const Key& k)
{
    QStringList names;
    for (const auto& [name, sub] : k.subkeys)
        names << sub.name;
    return names;
}

// The changes to a hive; each returns whether it changed anything.
bool deleteKeyIn(Key& root, const QStringList& parts)
{
    Key* parent = &root;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        parent = parent->findSub(parts[i]);
        if (!parent)
            return false;
    }
    if (parts.isEmpty())
        return false;
    const auto it = parent->subkeys.find(QStringView(parts.last()));
    if (it == parent->subkeys.end())
        return false;
    parent->subkeys.erase(it);
    return true;
}

bool deleteValueIn(Key& root, const QString& key, const QString& name)
{
    Key* k = findKey(root, key);
    if (!k)
        return false;
    for (int i = 0; i < k->values.size(); ++i) {
        if (k->values[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            k->values.removeAt(i);
            return true;
        }
    }
    return false;
}

bool writeValueIn(Key& root, const QString& key, const Value& value)
{
    Key* k = createKey(root, key);
    if (!k)
        return false;
    if (Value* old = k->findValue(value.name)) {
        const QString keptName = old->name;
        *old = value;
        old->name = keptName;
    } else {
        k->values.append(value);
    }
    return true;
}

Value stringValue(const QString& name, const QString& text)
{
    Value v;
    v.name = name;
    v.text = text;
    return v;
}

Value integerValue(const QString& name, qint64 number)
{
    Value v;
    v.name = name;
    v.isInt = true;
    v.number = number;
    return v;
}

} // namespace

namespace detail {
QByteArray NormaliseHiveText(const QByteArray& data, bool* damaged)
{
    bool d = false;
    const Key root = parse(data, d);
    if (damaged)
        *damaged = d;
    return hiveText(root);
}
} // namespace detail

bool RegKeyExists(Hive hive, const QString& key)
{
    return withKey(hive, key, false, [](const Key&) { return true; });
}

bool RegCreateKey(Hive hive, const QString& key)
{
    return modify(hive, [&](Key& root) { return createKey(root, key) != nullptr; });
}

bool RegDeleteKey(Hive hive, const QString& key)
{
    QStringList parts;
    if (!splitKey(key, parts) || parts.isEmpty())
        return false;
    return modify(hive, [&](Key& root) { return deleteKeyIn(root, parts); });
}

bool RegValueExists(Hive hive, const QString& key, const QString& name)
{
    return withKey(hive, key, false, [&](const Key& k) { return k.findValue(name) != nullptr; });
}

bool RegDeleteValue(Hive hive, const QString& key, const QString& name)
{
    return modify(hive, [&](Key& root) { return deleteValueIn(root, key, name); });
}

std::optional<QString> RegReadString(Hive hive, const QString& key, const QString& name)
{
    return withKey(hive, key, std::optional<QString>(), [&](const Key& k) { return stringOf(k, name); });
}

std::optional<qint64> RegReadInteger(Hive hive, const QString& key, const QString& name)
{
    return withKey(hive, key, std::optional<qint64>(), [&](const Key& k) { return integerOf(k, name); });
}

bool RegWriteString(Hive hive, const QString& key, const QString& name, const QString& value)
{
    return modify(hive, [&](Key& root) { return writeValueIn(root, key, stringValue(name, value)); });
}

bool RegWriteInteger(Hive hive, const QString& key, const QString& name, qint64 value)
{
    return modify(hive, [&](Key& root) { return writeValueIn(root, key, integerValue(name, value)); });
}

std::optional<unsigned> RegQueryValueType(Hive hive, const QString& key, const QString& name)
{
    return withKey(hive, key, std::optional<unsigned>(), [&](const Key& k) { return typeOf(k, name); });
}

QStringList RegValueNames(Hive hive, const QString& key)
{
    return withKey(hive, key, QStringList(), valueNamesOf);
}

QStringList RegSubKeys(Hive hive, const QString& key) { return withKey(hive, key, QStringList(), subKeysOf); }

RegHiveText::RegHiveText(const QByteArray& bytes) : m_root(std::make_unique<Key>())
{
    *m_root = parse(bytes, m_damaged);
}

RegHiveText::RegHiveText(const RegHiveText& other)
    : m_root(std::make_unique<Key>(*other.m_root)), m_damaged(other.m_damaged)
{
}

RegHiveText& RegHiveText::operator=(const RegHiveText& other)
{
    *m_root = *other.m_root;
    m_damaged = other.m_damaged;
    return *this;
}

RegHiveText::~RegHiveText() = default;

QByteArray RegHiveText::Bytes() const { return hiveText(*m_root); }

bool RegHiveText::KeyExists(const QString& key) const { return findKey(*m_root, key) != nullptr; }

bool RegHiveText::ValueExists(const QString& key, const QString& name) const
{
    return onKey(*m_root, key, false, [&](const Key& k) { return k.findValue(name) != nullptr; });
}

std::optional<QString> RegHiveText::ReadString(const QString& key, const QString& name) const
{
    return onKey(*m_root, key, std::optional<QString>(), [&](const Key& k) { return stringOf(k, name); });
}

std::optional<qint64> RegHiveText::ReadInteger(const QString& key, const QString& name) const
{
    return onKey(*m_root, key, std::optional<qint64>(), [&](const Key& k) { return integerOf(k, name); });
}

std::optional<unsigned> RegHiveText::QueryValueType(const QString& key, const QString& name) const
{
    return onKey(*m_root, key, std::optional<unsigned>(), [&](const Key& k) { return typeOf(k, name); });
}

QStringList RegHiveText::ValueNames(const QString& key) const
{
    return onKey(*m_root, key, QStringList(), valueNamesOf);
}

QStringList RegHiveText::SubKeys(const QString& key) const
{
    return onKey(*m_root, key, QStringList(), subKeysOf);
}

bool RegHiveText::CreateKey(const QString& key) { return createKey(*m_root, key) != nullptr; }

bool RegHiveText::DeleteKey(const QString& key)
{
    QStringList parts;
    return splitKey(key, parts) && deleteKeyIn(*m_root, parts);
}

bool RegHiveText::DeleteValue(const QString& key, const QString& name)
{
    return deleteValueIn(*m_root, key, name);
}

bool RegHiveText::WriteString(const QString& key, const QString& name, const QString& value)
{
    return writeValueIn(*m_root, key, stringValue(name, value));
}

bool RegHiveText::WriteInteger(const QString& key, const QString& name, qint64 value)
{
    return writeValueIn(*m_root, key, integerValue(name, value));
}

int RemoveHiveWriteLeftovers()
{
    int removed = 0;
    for (Hive h : {Hive::HKCU, Hive::HKLM, Hive::HKCR})
        removed += RemoveAtomicWriteLeftovers(fromHost(hivePath(h)));
    return removed;
}

} // namespace win
