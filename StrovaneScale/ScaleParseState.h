#pragma once
// The state of one parse of scale, distance or expression text, shared by
// the generated parser and its token reader.

#include <cstdint>
#include <string_view>

namespace zk {

// The value of every grammar symbol: plain numbers use only the value, unit
// words hold their unit code in `units`.
struct ParsedDistance {
    double value;
    uint64_t units;
};

struct ScaleParseState {
    int startToken = 0;
    std::string_view text;
    size_t location = 0;
    ParsedDistance paper{0, 0};
    ParsedDistance display{0, 0};
    ParsedDistance result{0, 0};
    uint64_t defaultUnits = 0;
};

// Runs the parser; true when the whole text was accepted.
bool runScaleParser(ScaleParseState& state);

} // namespace zk
