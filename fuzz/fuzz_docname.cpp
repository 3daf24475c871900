// From a step's document name to the argument list of the program: whatever the name
// holds, the program gets exactly one argument (or none when the name is refused or
// missing), the absolute path of a file directly in the question's folder, never read
// as an option, through each way the client hands it on: the App Paths start, the open
// command of the document's type, the Windows command line of the list, and the
// registered program's wrapper.
//
// Input: a flag byte (bit 0: the type names its document in para2; bit 1: the rest is
// the para text itself, else the ANSI bytes of the name), then the bytes.
#include "ExecArguments.h"
#include "FuzzSupport.h"
#include "common/Base64.h"
#include "environment/OpenSpecialOp.h"
#include "platform/Ansi.h"
#include "platform/WinPaths.h"
#include "platform/WinProcess.h"
#include "question/DocumentName.h"

using namespace pravik::fuzz;

namespace {

const QString kFolder = QStringLiteral("D:\\StuExamData\\run\\4711\\");
const QString kProgram = QStringLiteral("C:\\Program Files\\pravik\\programs\\WINWORD.EXE");
const QString kOpenCommand = QStringLiteral("\"C:\\Program Files\\pravik\\programs\\WINWORD.EXE\" \"%1\"");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString hostFolder = [] {
        Root();
        const QString host = win::toHost(kFolder);
        QDir().mkpath(host);
        return host;
    }();
    if (size == 0)
        return 0;
    const bool inPara2 = data[0] & 1;
    const QByteArray bytes = Bytes(data + 1, size - 1);
    const QString para = (data[0] & 2) ? QString::fromLatin1(bytes) : QString::fromLatin1(bytes.toBase64());
    // Any text as an argument comes back whole from its command line.
    const QString any = QString::fromUtf8(bytes);
    FUZZ_CHECK(win::SplitCommandLine(win::BuildCommandLine(kProgram, {any, para}))
               == (QStringList{kProgram, any, para}));

    TTamryQuestionStepInfo step;
    (inPara2 ? step.para2 : step.para1) = para;

    const TStepDocument doc = StepDocument(step, inPara2, kFolder);
    const QStringList args = doc.arguments();
    if (doc.path.isEmpty()) {
        FUZZ_CHECK(args.isEmpty());
        FUZZ_CHECK(doc.name.isEmpty() || !IsDocumentName(doc.name));
        return 0;
    }
    FUZZ_CHECK(IsDocumentName(doc.name));
    FUZZ_CHECK(args.size() == 1);
    const QString& document = args.first();
    FUZZ_CHECK(document == kFolder + doc.name);
    FUZZ_CHECK(!document.startsWith(QLatin1Char('-')));

    // The open command of the document's type: the program and the document, nothing else.
    FUZZ_CHECK(win::ExpandOpenCommand(kOpenCommand, document) == (QStringList{kProgram, document}));
    // The Windows command line of the list splits back to the same list.
    const QString line = win::BuildCommandLine(kProgram, args);
    FUZZ_CHECK(win::SplitCommandLine(line) == (QStringList{kProgram} + args));

    // The wrapper: one argument, the host path of the file in the question's folder.
    for (const bool office : {false, true}) {
        const QStringList host = CallerArguments(args, office, QStringLiteral("/cwd"));
        FUZZ_CHECK(host.size() == 1);
        FUZZ_CHECK(host.first() == hostFolder + QLatin1Char('/') + doc.name);
        FUZZ_CHECK(!host.first().startsWith(QLatin1Char('-')));
    }
    return 0;
}
