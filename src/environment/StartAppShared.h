#pragma once
// What the software-start files share among themselves (not for other callers): the
// log line, the text of an exception and the report procedure.
#include <QString>

#include <exception>

namespace startapp {

// An error-level line of the run log.
void Log(const QString& text);
// The message of an exception as the log and the prompts show it.
QString ExceptionText(const std::exception& e);
// The data module's report procedure (prompt, log line, exit as switched).
void Report(const QString& text, bool showBox, bool writeLog, bool quit);

} // namespace startapp
