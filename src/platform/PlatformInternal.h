#pragma once
// Helpers shared by the files of the platform layer; not for code above it.
#include <QByteArray>
#include <QString>

namespace win::detail {

// Host folder for state shared by the processes of one user session (window
// registrations, named mutexes): $XDG_RUNTIME_DIR/pravik-<what> when that variable
// is set, else prefix/<what>. Created on demand; "" when it cannot be created.
QString SessionDir(const QString& what);

// The start time of a process (field 22 of /proc/<pid>/stat), 0 when unknown. With
// the pid it identifies one process across pid reuse.
quint64 ProcessStartTime(qint64 pid);

// Whether the process at the other end of a connected local socket runs as the same
// user as this one (its credentials as the kernel recorded them at the connect).
bool PeerIsSameUser(qintptr socketDescriptor);

// A private folder of this process for its local sockets when the session folder's
// path is too long for a socket name: made once with mode 0700 under the temporary
// folder, with a name nobody can guess; "" when it cannot be made.
QString PrivateSocketDir();

// True for a Windows path with a drive letter ("C:", "c:\x", "C:/x").
bool HasDriveLetter(const QString& path);

// Writes data to path through a temporary file and a rename.
bool WriteFileAtomically(const QString& path, const QByteArray& data);

// Called once when a prefix is created (after its drives exist): the special
// folders and their registry values.
void InitialiseSpecialFolders();

// Windows path of a host path, never through the given drive letter (0 = any).
QString FromHostExcept(const QString& hostPath, QChar excludedLetter);

// A registry hive file's text as the registry reads it and writes it back (for the
// round-trip checks of the hive reader); damaged tells whether anything could not be
// read.
QByteArray NormaliseHiveText(const QByteArray& data, bool* damaged = nullptr);

} // namespace win::detail
