#pragma once
// Small text and list helpers shared by the model, its views and importers:
// the base form of a numbered name, the order of dotted outline numbers,
// visiting a list backwards, and the name of a locale's currency.
// (Making a name unique among siblings is uniquifyName in ZKScenario.h.)

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// "Task 5" gives "Task 1": the text up to and including its last blank,
// then "1", when what follows the blank starts with an integer above 0
// (other characters may follow the digits); none otherwise.
std::optional<std::string> baseNameForUniquedName(std::string_view name);

// Orders dotted outline numbers by the integer values of their parts from
// the first; when one runs out with all parts equal, the shorter comes
// first. Answers -1, 0 or 1: "1.2" < "1.10" and "1.2" < "1.2.1".
int comparePositionalIDStrings(std::string_view a, std::string_view b);

// Calls `visit` for every element, last first, over a copy of the list: a
// visitor that removes its element from the list being visited does not
// disturb the visit.
template <class T, class Visit>
void removeObjectsUsingBlock(const std::vector<T>& items, Visit visit)
{
    const std::vector<T> copy = items;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it)
        visit(*it);
}

// The user's current locale's name for the currency of the locale
// `localeIdentifier` ("de_DE" gives "Euro" for an English user); "" when
// that locale has no currency.
std::string currencyDisplayNameInCurrentLocale(std::string_view localeIdentifier);

} // namespace zk
