/* Scale statements, distances and arithmetic in one LALR(1) grammar. The
   first token names the kind of text; the ambiguities between fractions,
   mixed numbers, plain factors and quantities are resolved the way the
   generator resolves them (shift before reduce, earlier rule first), which
   is what users' texts have always been read with. */

%code requires {
#include "StrovaneScale/ScaleParseState.h"
#define YYSTYPE zk::ParsedDistance
#define YYSTYPE_IS_TRIVIAL 1
#define YYSTYPE_IS_DECLARED 1
}

%code {
#include "StrovaneScale/DistanceUnit.h"
#include "Platform/Foundation/Diagnostics.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

int yylex(YYSTYPE* value, zk::ScaleParseState* state);

void yyerror(zk::ScaleParseState*, const char* message)
{
    zk::logError(std::string("DTScale: error: ") + message);
}

double converted(double value, uint64_t from, uint64_t to)
{
    if (value == 0 || from == to)
        return value;
    return value * zk::scaleFactorForUnits(from) / zk::scaleFactorForUnits(to);
}

} // namespace
}

%define api.pure full
%define api.prefix {zkscale}
%parse-param {zk::ScaleParseState* state}
%lex-param {zk::ScaleParseState* state}

%token WORD INTEGER DECIMAL START_SCALE START_DISTANCE START_EXPRESSION
%left '+' '-'
%left '*' '/'

%%

input
    : START_SCALE scale
    | START_DISTANCE distance_expression { state->result = $2; }
    | START_EXPRESSION expression { state->result = {$2.value, 0}; }
    ;

scale
    : distance separator distance { state->paper = $1; state->display = $3; }
    | quantity separator quantity { state->paper = {$1.value, 0}; state->display = {$3.value, 0}; }
    | number '%' { state->paper = {$1.value, 0}; state->display = {100, 0}; }
    ;

separator : '=' | ':' ;

distance
    : quantity unit { $$ = {$1.value, $2.units}; }
    | quantity unit quantity
        {
            uint64_t sub = 0;
            if ($2.units == zk::DistanceUnitFeet)
                sub = zk::DistanceUnitInchesFractional;
            else if ($2.units == zk::DistanceUnitFeetQuote)
                sub = zk::DistanceUnitInchesFractionalQuote;
            else if ($2.units == zk::DistanceUnitPicas)
                sub = zk::DistanceUnitPicaPoints;
            else
                YYABORT;
            double rest = $3.value == 0 ? 0 : $3.value * zk::scaleFactorForUnits(sub) / zk::scaleFactorForUnits($2.units);
            $$ = {$1.value + rest, $2.units};
        }
    | quantity unit distance { $$ = {$1.value + converted($3.value, $3.units, $2.units), $2.units}; }
    ;

expression
    : term
    | expression '+' expression { $$ = {$1.value + $3.value, 0}; }
    | expression '-' expression { $$ = {$1.value - $3.value, 0}; }
    | '-' expression { $$ = {-$2.value, 0}; }
    | '+' expression { $$ = $2; }
    ;

distance_expression
    : distance_term
    | distance_expression '+' distance_expression { $$ = {$1.value + converted($3.value, $3.units, $1.units), $1.units}; }
    | distance_expression '-' distance_expression { $$ = {$1.value - converted($3.value, $3.units, $1.units), $1.units}; }
    | '-' distance_expression { $$ = {-$2.value, $2.units}; }
    | '+' distance_expression { $$ = $2; }
    ;

term
    : '(' expression ')' { $$ = $2; }
    | term '*' term { $$ = {$1.value * $3.value, 0}; }
    | term '/' term { $$ = {$1.value / $3.value, 0}; }
    | number
    ;

distance_term
    : '(' distance_expression ')' { $$ = $2; }
    | distance_term '*' term { $$ = {$1.value * $3.value, $1.units}; }
    | distance_term '/' term { $$ = {$1.value / $3.value, $1.units}; }
    | term '*' distance_term { $$ = {$1.value * $3.value, $3.units}; }
    | term '/' distance_term { $$ = {$1.value / $3.value, $3.units}; }
    | distance
    | quantity
        {
            if (state->defaultUnits == 0)
                YYABORT;
            $$ = {$1.value, state->defaultUnits};
        }
    ;

quantity
    : number
    | fraction
    | number fraction { $$ = {$1.value + $2.value, 0}; }
    ;

fraction : number '/' integer { $$ = {$1.value / $3.value, 0}; } ;

integer : INTEGER ;

number
    : DECIMAL
    | integer
    ;

unit
    : WORD
        {
            if ($1.units == 0)
                YYABORT;
            $$ = $1;
        }
    ;

%%

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isWordCharacter(unsigned char c)
{
    // Letters of any script: bytes of multi-byte UTF-8 sequences count as
    // letters, so that «Å» and other non-ASCII unit words read as words.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'' || c == '"' || c >= 0x80;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

double integerValue(std::string_view digits)
{
    // The 32-bit conversion saturates like the platform's.
    long long value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
    }
    return double(value);
}

double decimalValue(const std::string& text)
{
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<float>::infinity();
    // Decimal literals are read in single precision.
    return double(float(value));
}

int yylex(YYSTYPE* value, zk::ScaleParseState* state)
{
    if (state->startToken) {
        int token = state->startToken;
        state->startToken = 0;
        return token;
    }
    std::string_view text = state->text;
    size_t& at = state->location;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (at >= text.size())
        return 0;

    char c = text[at];
    if (isDigit(c)) {
        size_t begin = at;
        while (at < text.size() && isDigit(text[at]))
            ++at;
        std::string_view digits = text.substr(begin, at - begin);
        if (at < text.size() && text[at] == '.') {
            ++at;
            size_t fraction = at;
            while (at < text.size() && isDigit(text[at]))
                ++at;
            if (at > fraction) {
                *value = {decimalValue(std::string(digits) + "." + std::string(text.substr(fraction, at - fraction))), 0};
                return DECIMAL;
            }
        }
        *value = {integerValue(digits), 0};
        return INTEGER;
    }
    if (c == '.') {
        ++at;
        size_t fraction = at;
        while (at < text.size() && isDigit(text[at]))
            ++at;
        if (at > fraction) {
            *value = {decimalValue("0." + std::string(text.substr(fraction, at - fraction))), 0};
            return DECIMAL;
        }
        return '.';
    }
    if (std::string_view("+-/*()=:%").find(c) != std::string_view::npos) {
        ++at;
        return c;
    }
    if (isWordCharacter(static_cast<unsigned char>(c))) {
        size_t begin = at;
        while (at < text.size() && isWordCharacter(static_cast<unsigned char>(text[at])))
            ++at;
        std::string_view word = text.substr(begin, at - begin);
        const std::string& skippable = zk::skippableUnitTrailingCharacters();
        while (at < text.size() && skippable.find(text[at]) != std::string::npos)
            ++at;
        *value = {0, zk::unitsForAbbreviation(word)};
        return WORD;
    }
    // A character the grammar does not know; the parser reports it.
    ++at;
    return c != 0 ? c : 1;
}

} // namespace

static_assert(START_SCALE == 261 && START_DISTANCE == 262 && START_EXPRESSION == 263,
              "ScaleParser.cpp hands the start tokens over by number");

namespace zk {

bool runScaleParser(ScaleParseState& state)
{
    return zkscaleparse(&state) == 0;
}

} // namespace zk
