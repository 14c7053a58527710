#include "MicrosoftProject/MPPFilter/MPPCommon/MSPXQParser.h"

namespace zk {

namespace {

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Length of a name of letters and digits at `pos` followed by a bracket
// (the bracket included); 0 when there is none.
size_t bracketedNameAt(std::string_view piece, size_t pos)
{
    size_t end = pos;
    while (end < piece.size() && isNameCharacter(piece[end]))
        ++end;
    if (end == pos || end == piece.size() || (piece[end] != '[' && piece[end] != ']'))
        return 0;
    return end + 1 - pos;
}

// The pieces of a path split as file paths are: empty pieces dropped, a
// leading and a trailing separator as pieces "/".
std::vector<std::string_view> pathPieces(std::string_view path)
{
    std::vector<std::string_view> pieces;
    if (path.empty())
        return pieces;
    if (path.front() == '/')
        pieces.emplace_back("/");
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos)
            slash = path.size();
        if (slash > start)
            pieces.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    if (path.size() > 1 && path.back() == '/' && path.find_first_not_of('/') != std::string_view::npos)
        pieces.emplace_back("/");
    return pieces;
}

} // namespace

const MSPXQParser& MSPXQParser::sharedXQParser()
{
    static const MSPXQParser parser;
    return parser;
}

void MSPXQParser::parseXQuery(std::string_view xquery, std::vector<MSPXQComponent>& components) const
{
    for (std::string_view piece : pathPieces(xquery)) {
        // Successive matches of "a name with a bracket" or "the rest", the
        // empty match at the end counted: two mean a plain name, three a name
        // with one predicate, more a piece with several bracketed parts.
        std::vector<std::string_view> matches;
        size_t pos = 0;
        while (true) {
            if (pos == piece.size()) {
                matches.push_back({});
                break;
            }
            size_t length = bracketedNameAt(piece, pos);
            if (length == 0)
                length = piece.size() - pos;
            matches.push_back(piece.substr(pos, length));
            pos += length;
        }
        if (matches.size() == 2) {
            components.push_back({std::string(piece), std::nullopt});
        } else if (matches.size() == 3 && matches[0].back() == '[') {
            std::string_view predicate = matches[1];
            if (!predicate.empty())
                predicate.remove_suffix(1);
            components.push_back({std::string(matches[0].substr(0, matches[0].size() - 1)), std::string(predicate)});
        }
    }
}

} // namespace zk
