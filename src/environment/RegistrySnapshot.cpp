/*
 * Captures HKEY_CURRENT_USER values and key trees so they can be put back later, and converts them
 * to and from JSON. Besides the data, each read records the first key of the path that was
 * missing. Writing back a snapshot of something absent deletes the value or key, then prunes that
 * missing chain again if it is now empty. Key snapshots nest: every subkey is read and written by
 * the same functions recursively, and the JSON mirrors that nesting.
 */
#include "environment/RegistrySnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

#include "platform/WinRegistry.h"

namespace {

// The first key along the path that does not exist; "" when the whole path exists.
QString firstAbsentKey(const QString& key)
{
    // The path is built one part at a time with a leading backslash. For "Software\A\B", where
    // Software exists but A does not, it checks "\Software", then "\Software\A", and returns
    // "\Software\A". Empty parts from doubled or trailing backslashes are skipped.
    QString path;
    for (const QString& part : key.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('\\') + part;
        if (!win::RegKeyExists(win::Hive::HKCU, path))
            return path;
    }
    return {};
}

// True when the key, or any key beneath it at any depth, holds at least one value; a tree of empty
// keys counts as holding nothing.
bool holdsValues(const QString& key)
{
    if (!win::RegValueNames(win::Hive::HKCU, key).isEmpty())
        return true;
    for (const QString& sub : win::RegSubKeys(win::Hive::HKCU, key))
        if (holdsValues(key + QLatin1Char('\\') + sub))
            return true;
    return false;
}

// Keys that did not exist before and hold nothing now go again.
void removeCreatedKeys(const QString& absentFrom)
{
    // Only the first key that was absent is deleted, so keys that existed at the read are kept; a
    // key that now holds a value anywhere below it is left as well.
    if (!absentFrom.isEmpty() && win::RegKeyExists(win::Hive::HKCU, absentFrom) && !holdsValues(absentFrom))
        win::RegDeleteKey(win::Hive::HKCU, absentFrom);
}

} // namespace

TRegValueSnapshot ReadRegValueSnapshot(const QString& key, const QString& name)
{
    TRegValueSnapshot v;
    v.name = name;
    // Recorded even when the value is present, so a later write of an absent snapshot knows which
    // keys to prune.
    v.absentFrom = firstAbsentKey(key);
    const std::optional<unsigned> type = win::RegQueryValueType(win::Hive::HKCU, key, name);
    if (!type)
        return v;
    v.present = true;
    // Only REG_DWORD is kept as a number; every other type is read as a string and written back as
    // one.
    v.isInteger = *type == win::REG_DWORD;
    if (v.isInteger)
        v.number = win::RegReadInteger(win::Hive::HKCU, key, name).value_or(0);
    else
        v.text = win::RegReadString(win::Hive::HKCU, key, name).value_or(QString());
    return v;
}

TRegKeySnapshot ReadRegKeySnapshot(const QString& key)
{
    TRegKeySnapshot k;
    k.path = key;
    k.present = win::RegKeyExists(win::Hive::HKCU, key);
    // An absent key keeps no values or subkeys, only where its path first broke off.
    if (!k.present) {
        k.absentFrom = firstAbsentKey(key);
        return k;
    }
    for (const QString& name : win::RegValueNames(win::Hive::HKCU, key))
        k.values.append(ReadRegValueSnapshot(key, name));
    for (const QString& sub : win::RegSubKeys(win::Hive::HKCU, key))
        k.subkeys.append(ReadRegKeySnapshot(key + QLatin1Char('\\') + sub));
    return k;
}

bool WriteRegValueSnapshot(const QString& key, const TRegValueSnapshot& value)
{
    if (!value.present) {
        // A value that is already missing counts as deleted, so writing back an absent snapshot
        // twice gives true both times.
        const bool deleted = !win::RegValueExists(win::Hive::HKCU, key, value.name)
            || win::RegDeleteValue(win::Hive::HKCU, key, value.name);
        removeCreatedKeys(value.absentFrom);
        return deleted;
    }
    if (value.isInteger)
        return win::RegWriteInteger(win::Hive::HKCU, key, value.name, value.number);
    return win::RegWriteString(win::Hive::HKCU, key, value.name, value.text);
}

bool WriteRegKeySnapshot(const TRegKeySnapshot& key)
{
    // The existing key is removed first so that values and subkeys added since the read do not
    // survive; if that removal fails, nothing is written.
    if (win::RegKeyExists(win::Hive::HKCU, key.path) && !win::RegDeleteKey(win::Hive::HKCU, key.path))
        return false;
    if (!key.present) {
        removeCreatedKeys(key.absentFrom);
        return true;
    }
    bool ok = win::RegCreateKey(win::Hive::HKCU, key.path);
    // The write is evaluated before ok, so every value and subkey is still attempted after a
    // failure; the result is false if any step failed.
    for (const TRegValueSnapshot& v : key.values)
        ok = WriteRegValueSnapshot(key.path, v) && ok;
    for (const TRegKeySnapshot& sub : key.subkeys)
        ok = WriteRegKeySnapshot(sub) && ok;
    return ok;
}

QJsonObject RegValueJson(const TRegValueSnapshot& v)
{
    // The number is stored as a string because JSON numbers are doubles, which cannot hold every
    // qint64 exactly; RegValueFromJson parses it back with toLongLong.
    return QJsonObject{{"name", v.name},       {"absentFrom", v.absentFrom},
                       {"present", v.present}, {"integer", v.isInteger},
                       {"text", v.text},       {"number", QString::number(v.number)}};
}

TRegValueSnapshot RegValueFromJson(const QJsonObject& o)
{
    TRegValueSnapshot v;
    v.name = o.value("name").toString();
    v.absentFrom = o.value("absentFrom").toString();
    v.present = o.value("present").toBool();
    v.isInteger = o.value("integer").toBool();
    v.text = o.value("text").toString();
    v.number = o.value("number").toString().toLongLong();
    return v;
}

QJsonObject RegKeyJson(const TRegKeySnapshot& k)
{
    QJsonArray values, subkeys;
    for (const TRegValueSnapshot& v : k.values)
        values.append(RegValueJson(v));
    for (const TRegKeySnapshot& sub : k.subkeys)
        subkeys.append(RegKeyJson(sub));
    return QJsonObject{{"path", k.path},
                       {"present", k.present},
                       {"absentFrom", k.absentFrom},
                       {"values", values},
                       {"subkeys", subkeys}};
}

TRegKeySnapshot RegKeyFromJson(const QJsonObject& o)
{
    TRegKeySnapshot k;
    k.path = o.value("path").toString();
    k.present = o.value("present").toBool();
    k.absentFrom = o.value("absentFrom").toString();
    for (const QJsonValue& v : o.value("values").toArray())
        k.values.append(RegValueFromJson(v.toObject()));
    for (const QJsonValue& sub : o.value("subkeys").toArray())
        k.subkeys.append(RegKeyFromJson(sub.toObject()));
    return k;
}

QString JsonRecordText(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// For text that is not a JSON object, ok is false and the returned object is empty.
QJsonObject JsonRecordOf(const QString& data, bool* ok)
{
    const QJsonDocument d = QJsonDocument::fromJson(data.toUtf8());
    *ok = d.isObject();
    return d.object();
}
