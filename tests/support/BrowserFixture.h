/*
 * Builds a SQLite history database with the two tables a browser keeps, so code that reads browser
 * history can be run against a file the browser never wrote. WriteHistoryDb wipes the file,
 * creates both tables, then writes one urls row and one visits row for each VisitedUrl in list
 * order, so later entries get later times.
 */
#pragma once
// A browser profile's history database in the browser's own schema (the tables "urls"
// and "visits" as the browser creates them), written by tests as the browser would
// after the student's visits.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <utility>
#include <vector>

namespace pravik::test {

// One history entry to write: it becomes a urls row with visit_count 1 and a visits row pointing
// at that row.
struct VisitedUrl {
    QString url;
    int typedCount = 0; // > 0: typed into the address bar
    bool hidden = false;
};

// Creates (replacing) the history database at hostPath with the visits in order.
inline bool WriteHistoryDb(const QString& hostPath, const std::vector<VisitedUrl>& visits)
{
    // The parent folder is made and any old file is removed first, so the tables are always
    // created in an empty database and CREATE TABLE cannot meet an existing schema.
    QDir().mkpath(QFileInfo(hostPath).absolutePath());
    QFile::remove(hostPath);
    // A unique connection name keeps calls apart, so removeDatabase below drops only this call's
    // connection.
    const QString connection = QStringLiteral("fixture-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = true;
    {
        // db and every query live in this inner scope and are destroyed before removeDatabase,
        // because Qt warns when a connection is removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(hostPath);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok
            && q.exec(QStringLiteral(
                "CREATE TABLE urls(id INTEGER PRIMARY KEY AUTOINCREMENT,url LONGVARCHAR,title LONGVARCHAR,"
                "visit_count INTEGER DEFAULT 0 NOT NULL,typed_count INTEGER DEFAULT 0 NOT NULL,"
                "last_visit_time INTEGER NOT NULL,hidden INTEGER DEFAULT 0 NOT NULL)"))
            && q.exec(QStringLiteral(
                "CREATE TABLE visits(id INTEGER PRIMARY KEY AUTOINCREMENT,url INTEGER NOT NULL,"
                "visit_time INTEGER NOT NULL,from_visit INTEGER,transition INTEGER DEFAULT 0 NOT NULL,"
                "segment_id INTEGER,visit_duration INTEGER DEFAULT 0 NOT NULL)"));
        // Each visit takes the next value after this base, so times rise strictly in list order:
        // the first entry gets base+1, the second base+2.
        qint64 time = 13350000000000000LL;
        for (const VisitedUrl& v : visits) {
            ++time;
            QSqlQuery insert(db);
            insert.prepare(
                QStringLiteral("INSERT INTO urls(url,title,visit_count,typed_count,last_visit_time,hidden)"
                               " VALUES(?,?,1,?,?,?)"));
            insert.addBindValue(v.url);
            // The title is the address itself.
            insert.addBindValue(v.url);
            insert.addBindValue(v.typedCount);
            insert.addBindValue(time);
            insert.addBindValue(v.hidden ? 1 : 0);
            // Once any step fails, ok stays false, but the remaining inserts still run.
            ok = insert.exec() && ok;
            QSqlQuery visit(db);
            visit.prepare(QStringLiteral("INSERT INTO visits(url,visit_time,transition) VALUES(?,?,?)"));
            // The visit points at the urls row just inserted, through its AUTOINCREMENT id.
            visit.addBindValue(insert.lastInsertId());
            visit.addBindValue(time);
            // A typed entry gets transition 1 and every other entry gets 0.
            visit.addBindValue(v.typedCount > 0 ? 1 : 0);
            ok = visit.exec() && ok;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace pravik::test
