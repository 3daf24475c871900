#pragma once
// A registry value or key tree of HKEY_CURRENT_USER as it was read, written back as it
// was (or removed when it was absent), and the JSON form in which the change journal
// keeps it for the undo routines.
#include <QJsonObject>
#include <QList>
#include <QString>

// One registry value or key tree as it was read (absent, or its type and data).
struct TRegValueSnapshot {
    QString name;
    QString absentFrom; // the first key of the value's path that did not exist ("" = all did)
    bool present = false;
    bool isInteger = false;
    QString text;
    qint64 number = 0;
};
struct TRegKeySnapshot {
    QString path; // below HKEY_CURRENT_USER
    bool present = false;
    QString absentFrom; // the first key of the path that did not exist ("" = all did)
    QList<TRegValueSnapshot> values; // in their order
    QList<TRegKeySnapshot> subkeys;
};
TRegValueSnapshot ReadRegValueSnapshot(const QString& key, const QString& name);
TRegKeySnapshot ReadRegKeySnapshot(const QString& key);
// Writes the snapshot back: the value or key as it was, or removed when it was absent.
bool WriteRegValueSnapshot(const QString& key, const TRegValueSnapshot& value);
bool WriteRegKeySnapshot(const TRegKeySnapshot& key);

// The snapshots as the change journal keeps them.
QJsonObject RegValueJson(const TRegValueSnapshot& v);
TRegValueSnapshot RegValueFromJson(const QJsonObject& o);
QJsonObject RegKeyJson(const TRegKeySnapshot& k);
TRegKeySnapshot RegKeyFromJson(const QJsonObject& o);
// A record's text, and its JSON object back; ok is false when the text is not one
// (then nothing of it is written back).
QString JsonRecordText(const QJsonObject& o);
QJsonObject JsonRecordOf(const QString& data, bool* ok);
