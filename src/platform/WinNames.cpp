#include "platform/WinNames.h"

#include <QString>
#include <array>
#include <type_traits>

namespace win {

namespace {

// ASCII in lower case, with k and s as 0 (see below): a table, so that hashing a name
// takes no branch per character.
constexpr auto kAsciiFold = [] {
    std::array<char16_t, 0x80> fold{};
    for (char16_t c = 0; c < 0x80; ++c) {
        const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        fold[c] = lower == u'k' || lower == u's' ? 0 : lower;
    }
    return fold;
}();

// A hash that names differing only in letter case share: over the length and the
// ASCII characters, letters in lower case. The letters that a non-ASCII letter folds
// to (k for the Kelvin sign, s for the long s) and every non-ASCII character count
// alike, as 0.
size_t caseBlindHash(QAnyStringView name)
{
    return name.visit([](auto v) -> size_t {
        using View = decltype(v);
        if constexpr (!std::is_same_v<View, QStringView> && !std::is_same_v<View, QLatin1StringView>) {
            return caseBlindHash(QAnyStringView(v).toString());
        } else {
            size_t h = size_t(v.size());
            for (qsizetype i = 0; i < v.size(); ++i) {
                const char16_t c = char16_t(QChar(v[i]).unicode());
                h = h * 31 + (c < 0x80 ? kAsciiFold[c] : 0);
            }
            return h;
        }
    });
}

// The length of a name in UTF-16 units; -1 for a UTF-8 view, whose length counts bytes.
qsizetype utf16Length(QAnyStringView name)
{
    return name.visit([](auto v) -> qsizetype {
        using View = decltype(v);
        if constexpr (std::is_same_v<View, QStringView> || std::is_same_v<View, QLatin1StringView>)
            return v.size();
        else
            return -1;
    });
}

} // namespace

// Letter case is folded one UTF-16 unit for one, so names of different lengths in
// UTF-16 (a Latin-1 character is one unit) differ: most names of a list are told apart
// without the comparison. UTF-8 lengths do not tell.
bool SameName(QAnyStringView a, QAnyStringView b)
{
    const qsizetype la = utf16Length(a), lb = utf16Length(b);
    if (la >= 0 && lb >= 0 && la != lb)
        return false;
    return QAnyStringView::compare(a, b, Qt::CaseInsensitive) == 0;
}

std::vector<qsizetype> FirstOfSameNames(qsizetype n, const std::function<QAnyStringView(qsizetype)>& name)
{
    std::vector<qsizetype> first(size_t(std::max<qsizetype>(n, 0)));
    // A few names are compared pair by pair, without a table.
    constexpr qsizetype kFew = 8;
    if (n <= kFew) {
        for (qsizetype i = 0; i < n; ++i) {
            qsizetype j = 0;
            while (j < i && !SameName(name(j), name(i)))
                ++j;
            first[size_t(i)] = j;
        }
        return first;
    }
    // Open addressing: a slot holds a name's hash and index, -1 when free.
    size_t size = 16;
    while (size < size_t(n) * 2)
        size *= 2;
    struct Slot {
        size_t hash = 0;
        qsizetype index = -1;
    };
    std::vector<Slot> table(size);
    for (qsizetype i = 0; i < n; ++i) {
        const QAnyStringView ni = name(i);
        const size_t h = caseBlindHash(ni);
        for (size_t s = h & (size - 1);; s = (s + 1) & (size - 1)) {
            Slot& slot = table[s];
            if (slot.index < 0) {
                slot = {h, i};
                first[size_t(i)] = i;
                break;
            }
            if (slot.hash == h && SameName(name(slot.index), ni)) {
                first[size_t(i)] = slot.index;
                break;
            }
        }
    }
    return first;
}

} // namespace win
