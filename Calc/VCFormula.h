#pragma once
// A formula of the calculator: its text parsed, at creation, into a tree of
// nodes. A formula that does not parse keeps one error text and the range of
// the text it refers to, so that an editor can select it; parsing never
// throws. A parsed formula evaluates for any object of the kind it was parsed
// for, answers its result type and lists the keys whose changes should make
// it evaluate again.
//
// The formula refers to its calculator weakly (the calculator holds the
// formulas attached to it); once the calculator is gone a formula evaluates
// to the null value.

#include "Calc/VCCalculatorTypes.h"
#include "Calc/VCFormulaNode.h"
#include "Calc/VCFormulaToken.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class VCCalculator;

class VCFormula : public RefCounted {
public:
    // Formulas whose tree, or whose parentheses, nest deeper than this are
    // refused with "formula nested too deeply": evaluation and the other
    // walks over the tree recurse once per level.
    static constexpr int maximumNestingDepth = 1000;

    // Parses at once; the object context gives the types of references.
    // Normally made through VCCalculator::formulaForString.
    VCFormula(std::string formulaString, VCCalculator* withCalculator, const Value& inObjectContext);

    const std::string& formulaString() const { return formulaString_; }
    bool isValid() const { return error_.empty(); }
    // The error text, empty when valid.
    const std::string& errorDescription() const { return error_; }
    // In UTF-16 code units of the formula text.
    VCRange errorRange() const { return errorRange_; }
    Ref<VCCalculator> calculator() const;
    // The root node; null when nothing parsed (an invalid formula may have one).
    const Ref<VCFormulaNode>& topNode() const { return topNode_; }

    // The top node's value for the object, or null without a top node.
    Value evaluateInObjectContext(const Value& object) const;
    std::string resultTypeInObjectContext(const Value& object) const;
    // The watched keys of the references in the tree.
    std::set<std::string> referenceKeys() const;

private:
    std::vector<VCFormulaToken> tokenizeFormulaString();
    bool resolveIdentifiers(std::vector<VCFormulaToken>& tokens, const Value& inObjectContext);
    bool resolveParentheticalExpressions(std::vector<VCFormulaToken>& tokens);
    bool resolveFunctionCalls(std::vector<VCFormulaToken>& tokens, const Value& inObjectContext);
    bool resolveOperators(std::vector<VCFormulaToken>& tokens, int32_t withPrecedence, const Value& inContext);
    VCFormulaToken resolveFunctionCallToken(const VCFormulaToken& token, const std::vector<VCFormulaToken>& argumentTokens,
                                            const Value& inObjectContext);
    void parseInObjectContext(const Value& object);
    void parseError(std::string error, VCRange range);

    std::string formulaString_;
    std::u16string text_;  // the formula in UTF-16, which ranges count
    std::string error_;
    VCRange errorRange_;
    Weak<VCCalculator> calculator_;
    VCCalculator* parsingCalculator_ = nullptr;  // only while the constructor runs
    Ref<VCFormulaNode> topNode_;
};

} // namespace zk
