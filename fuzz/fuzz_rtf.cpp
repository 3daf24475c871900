// The typing text: the question description decoded (Base64 of GBK RTF), the RTF
// read as plain text, and the reference text cut into lines.
#include "FuzzSupport.h"
#include "common/RtfReader.h"
#include "common/vizuri.h"
#include "platform/Ansi.h"
#include "typing/TypeWordModel.h"

using namespace pravik::fuzz;
using namespace typeword;

namespace {

void readTypingText(const QString& rtf)
{
    const QString text = RtfToText(rtf);
    FUZZ_CHECK(text.size() <= RtfTextMaxLength);
    const QByteArray reference = PrepareReferenceText(rtf);
    qsizetype total = 0;
    for (const QByteArray& line : SplitTypeLines(reference)) {
        FUZZ_CHECK(line.size() <= LineWidth);
        total += line.size();
    }
    FUZZ_CHECK(total == reference.size());
    CountChars(reference);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in = Bytes(data, size);
    // As the paper carries it: Base64 of the GBK bytes of the RTF document.
    const QString decoded = DeStr2(in);
    readTypingText(decoded);
    // The bytes as the RTF document itself.
    bool gbk = false;
    const QString rtf = win::fromAnsi(in, &gbk);
    readTypingText(rtf);
    if (gbk)
        FUZZ_CHECK(DeStr2(EnStr2(rtf)) == rtf);
    return 0;
}
