#pragma once
// Office documents made and changed by LibreOffice itself, through the samples' script
// (samples/office-documents.py: python3-uno and a headless soffice with a private
// profile): the material of the office samples, and the documents a student saves
// after doing what the steps ask (in any format, with one deliberate mistake).
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include "support/TestEnv.h"

namespace pravik::test {

struct OfficeJob {
    QString action; // "make" or "solve"
    QString kind; // "word", "excel", "powerpoint", "large-word"
    QString file; // host path
    QString mistake = {};
    QString saveAs = {};
};

inline QString OfficeScriptPath()
{
    return TestEnv::sourceDir() + QStringLiteral("/samples/office-documents.py");
}

// Runs the jobs in one office session; false (and the script's output in log) when it failed.
inline bool RunOfficeJobs(const QList<OfficeJob>& jobs, const QString& workDir, QByteArray* log = nullptr,
                          int timeoutMs = 240000)
{
    QJsonArray list;
    for (const OfficeJob& j : jobs)
        list.append(QJsonObject{{QStringLiteral("action"), j.action},
                                {QStringLiteral("kind"), j.kind},
                                {QStringLiteral("file"), j.file},
                                {QStringLiteral("mistake"), j.mistake},
                                {QStringLiteral("save_as"), j.saveAs}});
    const QString jobFile = workDir + QStringLiteral("/office-jobs.json");
    QFile f(jobFile);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(list).toJson());
    f.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/usr/bin/python3"), {OfficeScriptPath(), jobFile});
    const bool finished = p.waitForFinished(timeoutMs);
    if (!finished)
        p.kill();
    if (log)
        *log = p.readAll();
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace pravik::test
