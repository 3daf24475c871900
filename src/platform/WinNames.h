#pragma once
// Names as Windows compares them (keys, values, sections): letter case does not count.
#include <QAnyStringView>
#include <functional>
#include <vector>

namespace win {

bool SameName(QAnyStringView a, QAnyStringView b);

// For n names (name(i) is the i-th), the index of the first name the same as each: a
// name given once is its own first. Linear in n (a hash of what letter case leaves
// alone), so that a file with many names costs no pass over all pairs.
std::vector<qsizetype> FirstOfSameNames(qsizetype n, const std::function<QAnyStringView(qsizetype)>& name);

} // namespace win
