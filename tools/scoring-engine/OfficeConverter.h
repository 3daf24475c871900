#pragma once
// The binary office formats and RTF, turned into a format the reader reads (Office Open
// XML for texts, flat OpenDocument for workbooks and presentations) by the office suite in
// headless mode. A warm converter that the client started for the exercise
// (office-converter.py, its local socket named by PRAVIK_SCORING_CONVERTER) is asked
// first; without one, when it does not take the request up at once (it acknowledges
// within 3 s, or counts as gone for the rest of the run), or when it fails, the suite is
// started for the conversion: same result, only slower. That suite runs with a profile of the engine's own (prepared by the
// first conversion and kept for the next ones; one conversion at a time uses it), on a
// copy of the document in a temporary folder, inside a job that the time limit ends.
#include <QByteArray>
#include <QString>

namespace doc {

struct Conversion {
    bool ok = false;
    QString error; // Chinese, for the result's detail
    QByteArray bytes; // the converted file
};

// targetExtension: "docx", "fodt", "fods" or "fodp".
Conversion ConvertDocument(const QString& hostPath, const QString& targetExtension);

// The warm converter's socket (empty: none was started).
QString WarmConverterSocket();

// The engine's office profile folder: PRAVIK_ENGINE_OFFICE_PROFILE, else in the user's
// cache folder.
QString OfficeProfileDir();

// The time limit of one conversion: PRAVIK_ENGINE_CONVERT_TIMEOUT_MS, else 60 s (the
// first conversion also prepares the profile).
int ConversionTimeLimitMs();

} // namespace doc
