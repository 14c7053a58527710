#include "StrovaneScale/ScaleParser.h"

#include "StrovaneScale/DTScale.h"
#include "StrovaneScale/ScaleParseState.h"

#include <cfloat>
#include <cmath>

namespace zk {

namespace {

// Token codes of the start symbols, as the generated parser numbers them.
constexpr int startScaleToken = 261;
constexpr int startDistanceToken = 262;
constexpr int startExpressionToken = 263;

} // namespace

bool DTScaleSetFromString(DTScale* scale, std::string_view text, UndoManager* undoManager)
{
    if (text.empty())
        return false;
    ScaleParseState state;
    state.startToken = startScaleToken;
    state.text = text;
    if (!runScaleParser(state))
        return false;
    if (!(state.paper.value > 0) || !(state.display.value > 0))
        return false;
    double ratio = std::fabs(state.paper.value / state.display.value);
    if (!std::isfinite(ratio) || ratio < DBL_MIN)
        return false;
    if (scale)
        scale->setDisplay(state.display.value, state.display.units, state.paper.value, state.paper.units, undoManager);
    return true;
}

bool DTDistanceParse(double* value, uint64_t* units, std::string_view text)
{
    if (text.empty())
        return false;
    ScaleParseState state;
    state.startToken = startDistanceToken;
    state.text = text;
    state.defaultUnits = units ? *units : 0;
    if (!runScaleParser(state) || !std::isfinite(state.result.value))
        return false;
    if (value)
        *value = state.result.value;
    if (units)
        *units = state.result.units;
    return true;
}

bool DTExpressionParse(double* value, std::string_view text)
{
    if (text.empty())
        return false;
    ScaleParseState state;
    state.startToken = startExpressionToken;
    state.text = text;
    if (!runScaleParser(state) || !std::isfinite(state.result.value))
        return false;
    if (value)
        *value = state.result.value;
    return true;
}

} // namespace zk
