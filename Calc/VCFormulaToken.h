#pragma once
// A token of a formula while it is being parsed: the tokenizer makes them and
// the reduction passes replace runs of them by expression tokens until one
// expression is left.

#include "Calc/VCCalculatorTypes.h"
#include "Calc/VCFormulaNode.h"
#include "Calc/VCFunction.h"

#include <string>
#include <vector>

namespace zk {

struct VCFormulaToken {
    enum Type : int32_t {
        Expression = 0,       // node
        Identifier = 1,       // word
        OpenParenthesis = 2,
        CloseParenthesis = 3,
        Comma = 4,
        Operator = 5,         // function: the first registered of the name
        FunctionCallHead = 6, // function: a name together with its "("
    };

    int32_t type = Expression;
    Ref<VCFormulaNode> node;
    std::string word;
    Ref<VCFunction> function;
    VCRange range;

    // "<expression:{...}>", "<identifier:...>", "(", ")", ",",
    // "<operator:...>", "<function:...>", or "?" for an unknown type.
    std::string description() const;
    // The descriptions of a token list, concatenated (diagnostics).
    static std::string tokensDescription(const std::vector<VCFormulaToken>& tokens);
};

} // namespace zk
