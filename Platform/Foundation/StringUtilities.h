#pragma once
// Small text and list helpers.

#include "Platform/Foundation/Object.h"

#include <cstddef>
#include <optional>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// True for no text and for the empty text.
inline bool isEmptyString(std::string_view s) { return s.empty(); }
inline bool isEmptyString(const std::string& s) { return s.empty(); }
inline bool isEmptyString(const char* s) { return !s || !*s; }
inline bool isEmptyString(const std::optional<std::string>& s) { return !s || s->empty(); }

// The texts joined with "," (no blank), as the internal texts of
// dependencies and object lists are written.
std::string componentsJoinedByComma(const std::vector<std::string>& components);

// The pieces of a text between separators, in order: "a,,b" gives "a", "",
// "b"; the empty text gives one empty piece.
std::vector<std::string> componentsSeparatedByCharacter(std::string_view text, char separator);

// Same objects, by identity, in the same order.
template <class T>
bool isIdenticalToArray(const std::vector<T>& a, const std::vector<T>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if constexpr (std::is_pointer_v<T>) {
            if (a[i] != b[i])
                return false;
        } else {
            if (a[i].get() != b[i].get())
                return false;
        }
    }
    return true;
}

// The path of a file relative to a base folder: both are standardized
// ("." and empty components dropped, ".." folded where it can be) and split
// into components. Without a common first component the standardized file
// path is answered; otherwise one ".." for each base component after the
// common ones, then the file's components after them ("" when the file is
// the folder). nullopt when the base goes up ("..") past what the file path
// can answer. "/Users/a/Docs" and "/Users/a/Pictures/x.png" give
// "../Pictures/x.png".
std::optional<std::string> relativePathToFilename(std::string_view basePath, std::string_view filename);

// A path with "." and empty components dropped and "a/.." pairs folded;
// an absolute path keeps its leading "/" and drops ".." at the root.
std::string stringByStandardizingPath(std::string_view path);

// The text without the suffix when it ends with it, else the text unchanged.
std::string stringByRemovingSuffix(std::string_view string, std::string_view suffix);

} // namespace zk
