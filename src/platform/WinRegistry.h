#pragma once
// The emulated registry: hives as text files prefix/registry/<hive>.reg. Keys are
// case-insensitive paths without leading backslash ("Software\Microsoft\..."; a
// leading backslash is ignored). Value names are case-insensitive; "" is the
// default value. Every write is saved atomically under a file lock, and every read
// sees the latest saved state, so several processes share one registry.
// HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT read through to the machine prefix (see
// WinInstall.h): a key or value that the user's hive lacks comes from the machine's,
// one that both hold from the user's. Writes and deletes change the user's hive only.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace win {

enum class Hive { HKCU, HKLM, HKCR };

bool RegKeyExists(Hive hive, const QString& key);
bool RegCreateKey(Hive hive, const QString& key);
// Deletes the key with all its subkeys and values.
bool RegDeleteKey(Hive hive, const QString& key);
bool RegValueExists(Hive hive, const QString& key, const QString& name);
bool RegDeleteValue(Hive hive, const QString& key, const QString& name);

// A string value; std::nullopt when the key or value is missing. An integer value
// is returned as its decimal text.
std::optional<QString> RegReadString(Hive hive, const QString& key, const QString& name);
// An integer value; std::nullopt when missing or not convertible.
std::optional<qint64> RegReadInteger(Hive hive, const QString& key, const QString& name);
// Writes create the key with all missing parents.
bool RegWriteString(Hive hive, const QString& key, const QString& name, const QString& value);
bool RegWriteInteger(Hive hive, const QString& key, const QString& name, qint64 value);

// The type of a value: REG_SZ for a string, REG_DWORD for an integer; std::nullopt
// when the key or value is missing.
constexpr unsigned REG_SZ = 1;
constexpr unsigned REG_DWORD = 4;
std::optional<unsigned> RegQueryValueType(Hive hive, const QString& key, const QString& name);

QStringList RegValueNames(Hive hive, const QString& key);
QStringList RegSubKeys(Hive hive, const QString& key);

// One hive's text held in memory: parsed from the bytes of a hive file by the parser
// the functions above read the files with, read and changed by the same rules, and
// given back as the text they would store. Lines that cannot be read are skipped and
// make the hive damaged.
namespace detail {
struct RegKey;
}
class RegHiveText {
public:
    explicit RegHiveText(const QByteArray& bytes = {});
    RegHiveText(const RegHiveText& other);
    RegHiveText& operator=(const RegHiveText& other);
    ~RegHiveText();

    bool Damaged() const { return m_damaged; }
    QByteArray Bytes() const;

    bool KeyExists(const QString& key) const;
    bool ValueExists(const QString& key, const QString& name) const;
    std::optional<QString> ReadString(const QString& key, const QString& name) const;
    std::optional<qint64> ReadInteger(const QString& key, const QString& name) const;
    std::optional<unsigned> QueryValueType(const QString& key, const QString& name) const;
    QStringList ValueNames(const QString& key) const;
    QStringList SubKeys(const QString& key) const;

    bool CreateKey(const QString& key);
    bool DeleteKey(const QString& key);
    bool DeleteValue(const QString& key, const QString& name);
    bool WriteString(const QString& key, const QString& name, const QString& value);
    bool WriteInteger(const QString& key, const QString& name, qint64 value);

private:
    std::unique_ptr<detail::RegKey> m_root;
    bool m_damaged = false;
};

// Removes what a save of a hive left beside it when the writer was killed in between;
// returns how many files went.
int RemoveHiveWriteLeftovers();

} // namespace win
