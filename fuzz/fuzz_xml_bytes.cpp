// The XML files of the website in memory: the safe XML reader on the bytes, and the
// paper and step readers (and what the client asks of the step table) on the tree it
// gives. The readers' file functions are these on the file's bytes; fuzz_xml goes
// through the file, at a file's pace.
#include "FuzzSupport.h"
#include "question/PaperXml.h"
#include "question/SafeXml.h"
#include "question/StepTable.h"

using namespace pravik::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XmlNode root;
    if (!ParseXml(Bytes(data, size), root))
        return 0;
    root.allText();
    TPaperInfo paper;
    PaperInfoFromXml(root, paper);
    TTamryQuestionStepInfos steps;
    try {
        StepTableFromXml(root, steps);
    } catch (const XmlError&) {
    }
    try {
        QStringList expected;
        ExpectedSaveFiles(steps, 1, expected);
        FUZZ_CHECK(expected.size() <= steps.size());
    } catch (const EConvertError&) {
    }
    const int level = IpStepLevelFromXml(root);
    FUZZ_CHECK(level == 0 || level == 1);
    return 0;
}
