/*
 * Starts the office converter script once per run for question types graded from office documents,
 * and publishes its socket path through a static and an environment variable.
 * MakeScoringConverterSocket supplies a fresh folder for the socket; PrepareScoringConverter
 * removes that folder again when the start yields no process id.
 */
#include "environment/ScoringConverter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "common/PathUtils.h"
#include "environment/StartApp.h"
#include "environment/unDMDB.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "question/OperationTypes.h"

namespace {

// The converter waits this long before it starts the suite, so that the suite's start
// does not compete with the question's own program starting at the same time.
constexpr int kStartDelaySeconds = 5;

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

QString& runSocket()
{
    static QString socket;
    return socket;
}

} // namespace

QString MakeScoringConverterSocket()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset runtime folder, or one that is not a directory, falls back to the system temporary
    // folder.
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QDir::tempPath();
    QTemporaryDir folder(base + QStringLiteral("/pravik-converter-XXXXXX"));
    if (!folder.isValid())
        return {};
    // The folder must outlive this object, since only the socket path inside it is returned and
    // the converter uses it later.
    folder.setAutoRemove(false);
    return folder.path() + QStringLiteral("/converter.sock");
}

QString ScoringConverterSocket() { return runSocket(); }

bool PrepareScoringConverter(int type)
{
    if (!GradedFromOfficeDocument(type))
        return false;
    static bool started = false;
    // A failed start leaves started false, so a later call for an office type tries again.
    if (started)
        return true;
    const QString programDir = RunProgramDir();
    const QString script = programDir + QStringLiteral("office-converter.py");
    if (!pathutil::FileExists(script))
        return false;
    // A profile of its own, kept between runs (preparing one costs seconds).
    const QString profile = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/pravik/scoring-converter-profile");
    const QString socket = MakeScoringConverterSocket();
    if (socket.isEmpty())
        return false;
    // The socket and profile paths are quoted because all parameters travel as one string and
    // either path may hold blanks.
    const QString params = QStringLiteral("--socket %1 --profile %2 --owner %3 --after %4")
                               .arg(quoted(socket), quoted(profile))
                               .arg(win::GetCurrentProcessId())
                               .arg(kStartDelaySeconds);
    qint64 pid = 0;
    StartExerciseProgram(QStringLiteral("open"), script, params, win::SW_HIDE, &pid);
    if (pid == 0) {
        QDir().rmdir(QFileInfo(socket).absolutePath());
        return false;
    }
    started = true;
    runSocket() = socket;
    // Set in this process's environment so that programs it starts afterwards inherit the socket
    // path.
    qputenv("PRAVIK_SCORING_CONVERTER", QFile::encodeName(socket));
    return true;
}
