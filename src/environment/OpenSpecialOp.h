#pragma once
// The file start of the document and recorder questions: opens the question's file in
// its program (Word, Excel, PowerPoint, FrontPage, WordPad) or hands the start to the
// recorder launcher (Paint, WordPad, ACDSee, Sound Recorder). The website client's
// OpenSepcialOp forwards here.
#include <QString>
#include <QStringList>

#include "question/StepInfo.h"

class TQuestion;

// The document of a scored file step: its name from para1 or para2 (Base64 of the ANSI
// bytes; para2 first when documentInPara2, else para1 unless it names no file with an
// extension) and its path in the question's folder (a Windows path ending in a
// backslash). The path is "" when the step names no document or the name is refused
// (see DocumentNameFault): the program then gets no document (arguments() is empty).
struct TStepDocument {
    QString name;
    QString path;
    bool refused() const { return !name.isEmpty() && path.isEmpty(); }
    // What the program gets: the path as its one argument.
    QStringList arguments() const { return path.isEmpty() ? QStringList() : QStringList{path}; }
};
TStepDocument StepDocument(const TTamryQuestionStepInfo& step, bool documentInPara2, const QString& folder);

// type: an operation type that starts by the file start (its OperationFileStart column
// says how); programPath: the program path of the type; operationFolder: the work folder with trailing
// backslash (the question folder is operationFolder + question id + "\").
// Sets RunContext().programs.ProgramToClose for the chosen program and the question's answer to "1".
void OpenSepcialOp(int type, const QString& programPath, const QString& operationFolder, TQuestion* question);
