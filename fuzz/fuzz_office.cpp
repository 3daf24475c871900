// The documents a student saves: the OpenDocument and Office Open XML readers of the
// scoring engine on a package, and the flat OpenDocument reader on the same bytes.
#include "DocumentReader.h"
#include "FuzzSupport.h"
#include "OdfReader.h"

using namespace pravik::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Bytes(data, size);
    doc::ReadPackage(bytes);
    doc::ReadFlatOdf(bytes);
    return 0;
}
