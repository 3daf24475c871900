// Delimited text with the delimiters the client uses: any text splits, and the
// values of a split are joined and split back to the same values.
#include "FuzzSupport.h"
#include "common/DelimitedText.h"

using namespace pravik::fuzz;

namespace {

// A text ends at its first NUL, and a single empty value is written as nothing, so
// neither comes back from a join.
bool joinable(const QStringList& values)
{
    if (values.size() == 1 && values.first().isEmpty())
        return false;
    for (const QString& v : values)
        if (v.contains(QChar(0)))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(Bytes(data, size));
    for (const QChar delimiter : {QLatin1Char(','), QLatin1Char('#')}) {
        const QStringList values = delimited::Split(text, delimiter);
        if (joinable(values))
            FUZZ_CHECK(delimited::Split(delimited::Join(values, delimiter), delimiter) == values);
        // Values of any content, one per line of the input.
        const QStringList lines = text.split(QLatin1Char('\n'));
        if (joinable(lines))
            FUZZ_CHECK(delimited::Split(delimited::Join(lines, delimiter), delimiter) == lines);
    }
    return 0;
}
