#pragma once
// The emulated registry: hives as text files prefix/registry/<hive>.reg. Keys are
// case-insensitive paths without leading backslash ("Software\Microsoft\..."; a
// leading backslash is ignored). Value names are case-insensitive; "" is the
// default value. Every write is saved atomically under a file lock, and every read
// sees the latest saved state, so several processes share one registry.
// HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT read through to the machine prefix (see
// WinInstall.h): a key or value that the user's hive lacks comes from the machine's,
// one that both hold from the user's. Writes and deletes change the user's hive only.
#include <QString>
#include <QStringList>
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

// Removes what a save of a hive left beside it when the writer was killed in between;
// returns how many files went.
int RemoveHiveWriteLeftovers();

} // namespace win
