#pragma once
// Shell links (".lnk" shortcut files in the binary format of the Windows shell: the
// header with the link class id, the target's item id list, the LinkInfo with the
// local base path). The reader stands in for IShellLink::GetPath after
// IPersistFile::Load; the writer makes the shortcuts that the shell would record (the
// Recent folder) for tests and tools.
#include <QString>

namespace win {

struct ShellLinkData {
    QString path; // LocalBasePath + CommonPathSuffix, "" for a link without a file-system path
    bool directory = false; // the target's attributes name a folder
};

// Reads a shortcut file (a Windows path). False with the reason in error when the
// file cannot be read or is not a shell link.
bool ReadShellLink(const QString& linkFile, ShellLinkData& data, QString* error = nullptr);

// The file target of a shortcut as GetPath gives it for a file: "" for a link to a
// folder or to an item without a file-system path; false as ReadShellLink.
bool ResolveShellLinkTarget(const QString& linkFile, QString& target, QString* error = nullptr);

// Writes a shortcut to a Windows path (a file, or a folder with directory set).
bool WriteShellLink(const QString& linkFile, const QString& target, bool directory = false);

} // namespace win
