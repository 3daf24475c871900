#pragma once
// The binary office formats and RTF, turned into OpenDocument by the office suite in
// headless mode. The suite runs with a profile of the engine's own (prepared by the
// first conversion and kept for the next ones; one conversion at a time uses it), on a
// copy of the document in a temporary folder, inside a job that the time limit ends.
#include <QByteArray>
#include <QString>

namespace doc {

struct Conversion {
    bool ok = false;
    QString error;    // Chinese, for the result's detail
    QByteArray bytes; // the flat OpenDocument file (one XML document)
};

// targetExtension: "fodt", "fods" or "fodp" (the flat files: no packing and unpacking).
Conversion ConvertToOdf(const QString& hostPath, const QString& targetExtension);

// The engine's office profile folder: PRAVIK_ENGINE_OFFICE_PROFILE, else in the user's
// cache folder.
QString OfficeProfileDir();

// The time limit of one conversion: PRAVIK_ENGINE_CONVERT_TIMEOUT_MS, else 60 s (the
// first conversion also prepares the profile).
int ConversionTimeLimitMs();

} // namespace doc
