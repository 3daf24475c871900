#pragma once
// The file operations of the Windows stand-in, on Windows paths (drive letters and
// backslashes, through toHost). One set of host rules for every caller:
//  - a symbolic link is never followed: a link is copied as nothing, deleted as a link,
//    and a tree walk never descends into it. The one exception is CopyFile of a file
//    of an installed client's own program folder, whose files are links to the
//    installed ones (see CopyFile);
//  - "read-only" is the absence of the owner's write bit; deleting or overwriting a
//    read-only file fails as on Windows unless the call says otherwise;
//  - a file that is written or copied is written beside its target and renamed over
//    it, so that a reader sees the old or the new file, never half of one.
#include <QByteArray>
#include <QString>
#include <functional>

namespace win {

// CopyFile: copies one file. With failIfExists an existing target fails; otherwise an
// existing target (also a read-only one) is replaced. A source that is not a regular
// file (a folder, a link, missing) fails; a target that is a folder fails. A link of
// the program folder that the installed client's mirror made (it points at the same
// path inside the installation) counts as the installed file and is copied from it.
bool CopyFile(const QString& existingFile, const QString& newFile, bool failIfExists);

// MoveFile: renames a file or folder; fails when the target exists. Across file
// systems a file is copied and the source deleted only after the copy succeeded.
bool MoveFile(const QString& existing, const QString& target);

// DeleteFile: deletes a file or a link (never what a link points at). A read-only file
// fails unless force is set (force = give it normal attributes first).
bool DeleteFile(const QString& path, bool force = false);

// CreateDirectory: one folder whose parent exists; false when it exists already.
bool CreateDirectory(const QString& path);

// RemoveDirectory: an empty folder, or a link to a folder (the link only).
bool RemoveDirectory(const QString& path);

// Deletes the contents of a folder; with removeRoot also the folder. Every entry first
// gets normal attributes; a sub-folder is handled by recursion with removeRoot set and
// the same keepFiles; a file is deleted unless keepFiles is set. Any failure makes the
// result false but the walk goes on; with removeRoot the folder itself is removed last
// (a failure, for example because files were kept, makes the result false). A missing
// folder is a success.
bool DeleteTree(const QString& dir, bool removeRoot, bool keepFiles);

// Copies a folder's files and sub-folders into target (created as needed), replacing
// files of the same name; links are skipped. False when anything could not be copied
// (the walk goes on).
bool CopyTree(const QString& sourceDir, const QString& targetDir);

// Copies every file of a folder whose name matches a wildcard pattern ("*.lnk", "*.*")
// into targetDir (created as needed), replacing files of the same name (also of
// another letter case); folders and links are skipped. False when a copy failed.
bool CopyFiles(const QString& sourceDir, const QString& targetDir, const QString& pattern);

// True when path (which need not exist yet) stays inside folder once every link on
// the way is resolved: the deepest existing folder on the way to path lies in folder.
bool IsInsideFolder(const QString& path, const QString& folder);

// Writes the whole file beside the target and renames it over the target, forced to
// the disk before the rename (for the answer archive).
bool WriteFileAtomic(const QString& path, const QByteArray& data);

// A new file written under a temporary name beside its target and renamed over the
// target by Commit, so that the target's name never holds half a file. Unlike
// WriteFileAtomic it is not forced to the disk before the rename: an unpacked or copied
// file is left to the system's write-back, as a Windows file copy leaves it.
class BesideFile {
public:
    explicit BesideFile(const QString& path); // a Windows path
    ~BesideFile(); // a file that was not committed is removed
    BesideFile(const BesideFile&) = delete;
    BesideFile& operator=(const BesideFile&) = delete;

    bool Open();
    bool Write(const char* data, qint64 size);
    // Renames the file over the target (a link there is replaced, never written
    // through); false, and nothing changed, when that fails.
    bool Commit();
    void Cancel();

    struct HostPath {
        QString path;
    };
    explicit BesideFile(const HostPath& host);
    int Handle() const { return m_fd; } // for the platform's own copies

private:
    QByteArray m_target;
    QByteArray m_temp;
    int m_fd = -1;
};

// True for a symbolic link (to anything, also a dangling one).
bool IsLink(const QString& path);

// Appends data to a file (created, with its folder, when missing) and waits until it is on the disk, so
// that what was appended survives a kill or a power loss that follows. Not through a
// link.
bool AppendFileDurably(const QString& path, const QByteArray& data);

// Removes the files that a write beside the target leaves when the writer is killed in
// between: the target's name followed by a dot and six letters or digits, in the
// target's folder. Returns how many were removed.
int RemoveAtomicWriteLeftovers(const QString& targetFile);

// Runs fn while this process holds the exclusive lock of lockFile (created when
// missing); processes that lock the same file take turns. False (and fn not run) when
// the lock file cannot be opened.
bool WithFileLock(const QString& lockFile, const std::function<void()>& fn);

} // namespace win
