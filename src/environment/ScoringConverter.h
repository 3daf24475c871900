#pragma once
// The scoring engine's warm converter for an office question. Grading a legacy document
// (.doc, .xls, .ppt, .rtf) needs the office suite to convert it, and most of that time
// is the suite's start; so when the question's program starts (the student works for
// minutes before the hand-in), an office suite of the engine's own is started as well
// and kept ready (office-converter.py in the program folder). It belongs to the exercise:
// recorded as one of its programs, it ends with them at the exit's clean-up, after the
// grading, and at the next start's recovery after a killed run; it also ends by itself
// when this process is gone or it stayed unused for hours. The engine finds it through
// PRAVIK_SCORING_CONVERTER in the environment it inherits from this process; without it
// (not started, failed, ended) the engine starts the suite for each conversion: the same
// result, only slower.
#include <QString>

// Starts the converter for the operation types whose documents the engine converts
// (6 Word, 7 Excel, 8 PowerPoint, 29 WordPad), once per run. False when it was not
// started: another type, no converter in the program folder, or the start failed.
bool PrepareScoringConverter(int type);

// Where this run's converter listens (a local socket path of the host; empty when none
// was started).
QString ScoringConverterSocket();

// A socket path for a converter in a new folder of this user alone (0700, a name nobody
// can foresee) in the session's runtime folder, or in the temporary folder when the
// session has none; empty when no folder could be made. The converter removes the
// folder when it ends.
QString MakeScoringConverterSocket();
