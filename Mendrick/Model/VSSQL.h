#pragma once
// Helpers for statements of the bug database: generated placeholder lists,
// LIKE patterns, new object identifiers, the server's clock, and the text
// forms values travel in.
//
// Only constant texts and generated placeholders ever enter a statement's
// text; every value travels as a numbered parameter.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk {

// "$first, $first+1, ..." for `count` placeholders; empty for 0.
std::string VSListOfPlaceholders(unsigned first, unsigned count);

// A LIKE pattern finding the text anywhere: "%" + text + "%", with the
// pattern characters of the text ("%", "_" and the escape "\") escaped.
std::string VSQuoteSubstringForLike(std::string_view text);

// A new object identifier: 12 random bytes.
Data VSGenerateUniqueId();

// Object identifiers are compared by value; a missing identifier, a null
// value and empty data all count as "none" and equal one another.
bool VSIsEmptyOid(const Value& oid);
bool VSOidsEqual(const Value& a, const Value& b);

// Lower-case hexadecimal of data, and back (nullopt for odd lengths or other
// characters).
std::string VSHexString(const Data& data);
std::optional<Data> VSDataFromHexString(std::string_view hex);

// Now by the database server's clock: the local clock corrected by the
// offset the login measured.
struct VSServerNowDate {
    static SystemDate date();
    static void setOffset(double seconds);
    static double offset();
};

// Text form of a date for a timestamptz parameter ("2026-12-17
// 17:25:49.123456+00"), and the reading of the server's timestamp text
// (UTC session, ISO style).
std::string VSTimestampText(SystemDate date);
std::optional<SystemDate> VSDateFromTimestampText(std::string_view text);

// Text for a user-visible description of a value (numbers, dates, texts).
std::string VSDescription(const Value& value);

} // namespace zk
