#include "Calc/VCFormulaToken.h"

namespace zk {

std::string VCFormulaToken::description() const
{
    switch (type) {
    case Expression:
        return "<expression:{" + (node ? node->description() : std::string()) + "}>";
    case Identifier:
        return "<identifier:" + word + ">";
    case OpenParenthesis:
        return "(";
    case CloseParenthesis:
        return ")";
    case Comma:
        return ",";
    case Operator:
        return "<operator:" + (function ? function->name() : std::string()) + ">";
    case FunctionCallHead:
        return "<function:" + (function ? function->name() : std::string()) + ">";
    default:
        return "?";
    }
}

std::string VCFormulaToken::tokensDescription(const std::vector<VCFormulaToken>& tokens)
{
    std::string text;
    for (const VCFormulaToken& token : tokens)
        text += token.description();
    return text;
}

} // namespace zk
