// The XML files of the website: the safe XML reader, and the paper and step readers
// on the same bytes.
#include "FuzzSupport.h"
#include "platform/WinPaths.h"
#include "question/PaperXml.h"
#include "question/SafeXml.h"
#include "question/StepTable.h"

using namespace pravik::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Bytes(data, size);
    XmlNode root;
    QString why;
    if (ParseXml(bytes, root, &why))
        root.allText();

    const QString host = Root() + QStringLiteral("/xml/Paper.xml");
    WriteHost(host, bytes);
    const QString file = win::fromHost(host);
    TPaperInfo paper;
    ReadPaperXml(file, paper);
    // One attempt of the step reader (GetPaperQuestionStep repeats it 100 ms apart).
    TTamryQuestionStepInfos steps;
    try {
        ReadQuestionStepTable(steps, file);
    } catch (const XmlError&) {
    }
    IpStepLevel(file);
    return 0;
}
