#pragma once
// The steps that grade what the student did to a Word, Excel or PowerPoint document
// (the table in README.md): each knowledge code names one rule, the step's para
// fields are its parameters.
#include <QString>
#include <QStringList>

#include "DocumentReader.h"

struct OfficeVerdict {
    bool passed = false;
    QString what; // what the step checks ("标题 黑体、二号、居中")
    QString found; // when it failed: what was found ("标题字体为 宋体，应为 黑体")
};

// The operation type (6, 7, 8) whose document a rule grades; 0 when the knowledge code
// names no office rule.
int OfficeRuleGroup(int knowledge);

// Grades one step on a document that was read (or could not be read: read.ok false).
// paras: para1 … para9, already decoded.
OfficeVerdict GradeOfficeStep(int knowledge, const QStringList& paras, const doc::ReadResult& read);
