#pragma once
// The office suite of a document question, started while the question is still being
// fetched. The program of a Word, Excel or PowerPoint question is known from the launch
// data; when it is an office suite that runs as a private instance per exercise (as
// pravik-admin registers LibreOffice), that instance is started at once with no
// document and no window. The later start of the question's document through the same
// registered program hands the document to the running instance, which opens it
// without the suite's own start-up. The early instance belongs to the exercise as every
// started program does: its session is recorded in the change journal, the exit's
// clean-up and the recovery after a kill end it, and a start that ends without the
// clean-up ends it through EndOfficeEarly.

// Starts the instance for a question of the type; false when nothing was started (a
// type that opens no office document, a program that is not registered as a private
// office instance, a failed start). Writes no log line.
bool StartOfficeEarly(int type);

// Ends the instance this run started early (and whatever it opened).
void EndOfficeEarly();
