#include "environment/OfficeEarlyStart.h"

#include "common/PathUtils.h"
#include "environment/ChangeJournal.h"
#include "environment/ChangeRecovery.h"
#include "environment/StartApp.h"
#include "platform/WinInstall.h"
#include "platform/WinProcess.h"
#include "platform/WinRegistry.h"
#include "question/AppPaths.h"
#include "question/OperationTypes.h"

namespace {

// The image name the early instance is known by. Not the question's program name, so
// that closing the office programs before the software start (CloseOfficeApps) leaves
// it running, as it leaves every program of another name.
const QString kEarlyImage = QStringLiteral("soffice.exe");

// The registered program of the image when it runs as a private office instance ("" when
// it does not).
QString officeInstanceProgram(const QString& image)
{
    const QString program = GetAppPathsEntry(image).trimmed();
    if (program.isEmpty() || !pathutil::FileExists(program))
        return {};
    for (const QString& role : win::RegSubKeys(win::Hive::HKLM, win::kSoftwareRecordsKey)) {
        const QString key = win::SoftwareRecordKey(role);
        const QString instance = win::RegReadString(win::Hive::HKLM, key, win::kRecordInstance)
                                     .value_or(QString());
        const QString wrapper = win::RegReadString(win::Hive::HKLM, key, win::kRecordWrapper)
                                    .value_or(QString());
        if (instance == win::kOfficeInstanceKind && wrapper.compare(program, Qt::CaseInsensitive) == 0)
            return program;
    }
    return {};
}

} // namespace

bool StartOfficeEarly(int type)
{
    try {
        const TFileStart start = OperationFileStart(type);
        if (start.kind != TFileStartKind::Document || !GradedFromOfficeDocument(type))
            return false;
        const QString program = officeInstanceProgram(start.program);
        if (program.isEmpty())
            return false;
        RecordExerciseInstances();
        // No document, no start centre, no splash, no document recovery: the instance
        // waits without a window until a document is handed to it. Journaled before
        // the start and completed with its session after it.
        const QString intent = RecordProgramStart(kEarlyImage);
        const qint64 pid = win::CreateProcessWithArguments(
            program,
            {QStringLiteral("--nodefault"), QStringLiteral("--nologo"), QStringLiteral("--norestore")},
            QString(), kEarlyImage);
        CompleteProgramStart(intent, pid);
        return pid != 0 && win::GetProcessGroup(pid).isValid();
    } catch (...) {
        return false;
    }
}

void EndOfficeEarly()
{
    auto ownEntries = [&](const QString& kind) {
        QList<TChangeEntry> out;
        for (const TChangeEntry& e : journal::OpenEntries())
            if (journal::IsOwn(e) && e.kind == kind)
                out << e;
        return out;
    };
    bool ended = false;
    for (const TChangeEntry& e : ownEntries(changekind::ProgramGroup)) {
        QString image;
        win::ProcessGroup group;
        if (ParseProgramGroupData(e.data, &image, &group) && image == kEarlyImage
            && UndoChange(e.kind, e.data)) {
            journal::CloseEntry(e.id);
            ended = true;
        }
    }
    // Its private profile goes with it.
    if (ended)
        for (const TChangeEntry& e : ownEntries(changekind::ProgramInstances))
            if (UndoChange(e.kind, e.data))
                journal::CloseEntry(e.id);
}
