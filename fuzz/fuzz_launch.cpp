// The launch data of the website (JSON) and its validation.
#include "FuzzSupport.h"
#include "log/RunLog.h"
#include "web/webServer.h"

using namespace pravik::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TwebServer* web = [] {
        Root();
        auto* w = new TwebServer; // lives as long as the process, as in the client
        SetRunLogger(nullptr); // the run log would grow with every input
        return w;
    }();
    web->PaperInfo = TPaperInfo();
    if (web->AnalysisQuest(QString::fromUtf8(Bytes(data, size))))
        web->VerifyValue();
    return 0;
}
