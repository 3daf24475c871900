// Base64 and the ANSI code page (GBK): any bytes decode without fault, and what is
// decoded encodes back to a text that decodes to the same.
#include "FuzzSupport.h"
#include "common/Base64.h"
#include "platform/Ansi.h"

using namespace pravik::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in = Bytes(data, size);

    bool ok = false;
    const QByteArray decoded = base64::Decode(in, &ok);
    if (ok) {
        bool again = false;
        FUZZ_CHECK(base64::Decode(base64::Encode(decoded), &again) == decoded && again);
    } else {
        FUZZ_CHECK(decoded.isEmpty());
    }
    bool encodedOk = false;
    FUZZ_CHECK(base64::Decode(base64::Encode(in), &encodedOk) == in && encodedOk);

    bool gbk = false;
    const QString text = win::fromAnsi(in, &gbk);
    const QByteArray back = win::toAnsi(text);
    if (gbk)
        FUZZ_CHECK(win::fromAnsi(back) == text);
    // Any text: encoded, decoded and encoded again gives the same bytes.
    const QString utf = QString::fromUtf8(in);
    const QByteArray ansi = win::toAnsi(utf);
    FUZZ_CHECK(win::toAnsi(win::fromAnsi(ansi)) == ansi);
    return 0;
}
