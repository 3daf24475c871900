#pragma once
// What the browser-state files share among themselves (not for other callers): the
// registry keys, the trace and report lines, and the steps one topic takes for another.
#include <QString>

namespace browserstate {

inline const QString kTypedUrls = QStringLiteral("\\Software\\Microsoft\\Internet Explorer\\TypedURLs");
inline const QString kInternetSettings = QStringLiteral(
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
inline const QString kBrowserExe = QStringLiteral("IEXPLORE.EXE");

// A trace line of the log.
void Trace(const QString& text);
// The log lines of the browser preparation go through the report procedure, logged only.
void Report(const QString& text);
// The user's Favorites folder of the run.
QString FavoritesDir();

// Backs the favourites up before the browser question (keeps an earlier run's complete
// backup); false when they could not be backed up.
bool BackupFavorites();
// Takes the user's typed addresses before anything of the exercise writes them.
void HoldTypedUrls();
// A proxy left behind by an earlier run (the exercise proxy) is switched off and
// forgotten: the restore then writes the switched-off setting.
void ForgetLeftoverProxy();
// From the restore on, the exercise changes the proxy no more.
void CloseExerciseProxy();

} // namespace browserstate
