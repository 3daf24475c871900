#pragma once
// Photoshop support: Photoshop's own history log records the student's work into the
// question folder ("ps.sif"), which the scoring engine reads.
//  - Photoshop questions (operation type 14): TStartPhotoShop starts Photoshop through
//    automation with the history log pointed at the question's history file.
//  - Recent-documents questions with Photoshop steps (type 28): the prepared
//    preferences ("pslogfst\psp_<letter>.psp" of the program folder) are installed, the
//    toolbar's timer re-points a running Photoshop at the question's history file, and
//    the preferences are removed again.
// The user's own preferences file is kept aside before the prepared one is installed
// and put back by DeletePspFile and by the exit clean-up (RestoreUserPreferences).
#include <QString>
#include <QStringList>

#include "environment/SoftwareStartThread.h"

class TPhotoShopSet {
public:
    // Installs the prepared preferences for the drive of the StuExamData root (or the
    // first prepared file whose drive takes the log folder); false on failure, which
    // was shown in a message box.
    static bool InitPsPFile();
    // Removes the preferences that InitPsPFile installed and puts the user's own file
    // back (nothing when none were installed).
    static void DeletePspFile();
    // Re-points a running Photoshop's history log at HistFile; ErrText stays empty
    // when the log is (now) HistFile.
    static void RecordPsHistory(const QString& HistFile, QString& ErrText);
    // Appends the lines of Source to Target through a fresh copy "ps3.sif" in Target's
    // folder; false when Source does not exist.
    static bool AppendHistory(const QString& Source, const QString& Target);
    // Appends the names (without folder) of the files with the extension Ext (".psp",
    // case ignored) in Folder and its sub-folders, in listing order.
    static void FindFilesByExt(const QString& Folder, const QString& Ext, QStringList& List);

    // The user's preferences file: A + "\Adobe\...\Adobe Photoshop CS3 Prefs.psp";
    // "" when "appdata" cannot be read.
    static QString PreferencesFile();
    // Keeps the user's preferences (or the note that there were none) in the
    // program's folder of A, once per installation; false when that failed.
    static bool BackupUserPreferences();
    // Puts back what BackupUserPreferences kept (the user's file, or no file) and forgets
    // the backup; true when nothing was installed or the user's state is back.
    static bool RestoreUserPreferences();
    // True while prepared preferences are installed and not yet taken back.
    static bool PreferencesInstalled();
};

// The worker thread that starts Photoshop through automation with its history log on
// HistFile. Start() creates and starts it; it frees itself. ProgramToClose is
// "PhotoShop.exe" before it runs.
class TStartPhotoShop : public TSoftwareStartThread {
    Q_OBJECT
public:
    static void Start(const QString& HistFile);
    ~TStartPhotoShop() override;

protected:
    void run() override;

private:
    explicit TStartPhotoShop(const QString& HistFile);
    QString FHistFile;
    QString FVersionCode;
};

// The automation class of Photoshop.
inline const QString kPhotoshopProgId = QStringLiteral("PhotoShop.Application");
