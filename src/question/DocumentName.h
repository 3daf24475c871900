#pragma once
// The name of a question's document as the step table gives it (para1, para2): data of
// the question's site, which the operation software gets as the path of a file in the
// question's folder and never as anything else.
#include <QString>

// Why a name is refused ("" when it is a document name): it is empty or longer than a
// Windows file name, holds a control character or one of <>:"/\|?* (so no folder, no
// drive, no stream), is a name of dots (".", "..") or ends in a dot or blank (which
// Windows drops), or is a device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9,
// with or without an extension).
QString DocumentNameFault(const QString& name);
inline bool IsDocumentName(const QString& name) { return DocumentNameFault(name).isEmpty(); }

// The document's path in the question's folder (a Windows path with a drive, ending in
// a backslash): folder + name, "" when the name is refused or the folder is not such a
// path. The path is absolute, lies directly in the folder and never starts with '-'.
QString DocumentPathInFolder(const QString& folder, const QString& name);

// The name as a log line may show it: control characters as \xNN, at most 120
// characters.
QString DocumentNameForLog(const QString& name);
