#pragma once
// Pieces of the predicate text form shared by its reader and its writer.
// Private to the predicate code.

#include <string>
#include <string_view>

namespace zk::predicate_syntax {

inline bool isIdentifierStart(char c)
{
    auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80;
}

inline bool isIdentifierCharacter(char c)
{
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

// Words of the syntax (compared without case); a key of that name is written
// with a leading "#".
bool isReservedWord(std::string_view word);

// The collection operators of key paths.
bool isCollectionOperator(std::string_view component);

// An identifier, or a collection operator.
bool isValidKeyPathComponent(std::string_view component);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace zk::predicate_syntax
