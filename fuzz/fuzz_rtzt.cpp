// The scoring engine's result file rt.zt, read into the result record.
#include "FuzzSupport.h"
#include "platform/WinPaths.h"
#include "scoring/pfEngine.h"

using namespace pravik::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TpfEngine pf = [] {
        TpfEngine e;
        e.ExamRoot = win::fromHost(Root() + QStringLiteral("/exam")) + QLatin1Char('\\');
        e.ResultFolderName = QStringLiteral("N");
        return e;
    }();
    WriteHost(Root() + QStringLiteral("/exam/N/pf/rt.zt"), Bytes(data, size));
    TPfInfo info;
    info.questid = -1;
    pf.ReadResult(info);
    // Either the record is left as it was or the result was read.
    FUZZ_CHECK(info.questid == -1 || info.pftime.isEmpty() || info.pfresult == 0);
    return 0;
}
