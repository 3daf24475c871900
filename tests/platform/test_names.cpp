// Names as Windows compares them: letter case does not count, also beyond ASCII, and a
// list of names finds its repeats in one pass however long it is.
#include <gtest/gtest.h>

#include <QStringList>

#include "platform/WinNames.h"

using namespace win;

namespace {

// Each name as the INI reader gives it: an ASCII name as a view of its bytes, any
// other as a view of its decoded text.
std::vector<qsizetype> firstOf(const QStringList& names)
{
    std::vector<QByteArray> latin1(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        latin1[size_t(i)] = names[i].toLatin1();
    return FirstOfSameNames(names.size(), [&](qsizetype i) -> QAnyStringView {
        const QString& n = names[i];
        const bool ascii = std::all_of(n.begin(), n.end(), [](QChar c) { return c.unicode() < 0x80; });
        return ascii ? QAnyStringView(QLatin1StringView(latin1[size_t(i)])) : QAnyStringView(n);
    });
}

} // namespace

TEST(Names, FirstOfSameNamesFindsEachRepeatWhateverItsCase)
{
    struct Case {
        const char* row;
        QStringList names;
        std::vector<qsizetype> first;
    };
    const Case cases[] = {
        {"None", {}, {}},
        {"FewNamesPairByPair", {"a", "B", "A", "b", "c"}, {0, 1, 0, 1, 4}},
        {"ManyNamesRepeatedInOtherCase",
         {"Name0", "Name1", "Name2", "Name3", "Name4", "Name5", "NAME0", "name1", "nAmE2", "Name3", "x",
          "NAME5"},
         {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 10, 5}},
        // The Kelvin sign folds to k and the long s to s: the same names as the ASCII
        // letters, though one is given as bytes and the other as decoded text.
        {"NonAsciiLettersThatFoldToAscii",
         {"k", "s", "a1", "a2", "a3", "a4", "a5", "a6", QString(QChar(0x212A)), QString(QChar(0x17F)), "K",
          "S"},
         {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 0, 1}},
        {"NonAsciiNames",
         {QString::fromUtf8("Größe"), QString::fromUtf8("Ärger"), "b1", "b2", "b3", "b4", "b5", "b6",
          QString::fromUtf8("GRÖßE"), QString::fromUtf8("äRGER"), QString::fromUtf8("Ärger ")},
         {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(firstOf(c.names), c.first);
    }
}
