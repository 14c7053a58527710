#include "Calc/VCFormula.h"

#include "Calc/VCCalculator.h"
#include "Calc/VCValues.h"
#include "Platform/Foundation/Unicode.h"

#include <algorithm>

namespace zk {

namespace {

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

VCFormulaToken expressionToken(Ref<VCFormulaNode> node, VCRange range)
{
    VCFormulaToken token;
    token.type = VCFormulaToken::Expression;
    token.node = std::move(node);
    token.range = range;
    return token;
}

VCFormulaToken plainToken(int32_t type, VCRange range)
{
    VCFormulaToken token;
    token.type = type;
    token.range = range;
    return token;
}

constexpr const char* nestedTooDeeply = "formula nested too deeply";

} // namespace

VCFormula::VCFormula(std::string formulaString, VCCalculator* withCalculator, const Value& inObjectContext)
    : formulaString_(std::move(formulaString)), text_(utf16FromUTF8(formulaString_)), calculator_(withCalculator),
      parsingCalculator_(withCalculator)
{
    parseInObjectContext(inObjectContext);
    parsingCalculator_ = nullptr;
}

Ref<VCCalculator> VCFormula::calculator() const
{
    return calculator_.lock();
}

Value VCFormula::evaluateInObjectContext(const Value& object) const
{
    if (!topNode_)
        return Value();
    Ref<VCCalculator> calculator = calculator_.lock();
    if (!calculator)
        return Value();
    return topNode_->evaluateInObjectContext(object, calculator.get());
}

std::string VCFormula::resultTypeInObjectContext(const Value& object) const
{
    if (!topNode_)
        return std::string(VCCalculatorAnyType);
    return topNode_->resultTypeInObjectContext(object, calculator_.lock().get());
}

std::set<std::string> VCFormula::referenceKeys() const
{
    std::set<std::string> watched;
    Ref<VCCalculator> calculator = calculator_.lock();
    if (!topNode_ || !calculator)
        return watched;
    std::set<std::string> keys;
    topNode_->addReferenceKeysToSet(keys);
    for (const std::string& key : keys) {
        if (auto watchedKey = calculator->watchedKeyForReference(key))
            watched.insert(*watchedKey);
    }
    return watched;
}

void VCFormula::parseError(std::string error, VCRange range)
{
    error_ = std::move(error);
    errorRange_ = range;
}

std::vector<VCFormulaToken> VCFormula::tokenizeFormulaString()
{
    std::vector<VCFormulaToken> tokens;
    const std::u16string& delimiters = VCFunction::operatorCharacterSet();
    std::vector<std::pair<std::u16string, std::string>> operators;
    for (const std::string& name : VCFunction::operatorStringsLongestFirst())
        operators.emplace_back(utf16FromUTF8(name), name);
    auto isDelimiter = [&](char16_t c) { return delimiters.find(c) != std::u16string::npos; };

    const size_t length = text_.size();
    size_t position = 0;
    int parenthesisDepth = 0;
    while (position < length && error_.empty()) {
        size_t start = position;
        while (position < length && !isDelimiter(text_[position]))
            ++position;
        if (position > start) {
            VCRange range{start, position - start};
            std::u16string_view run(text_.data() + start, position - start);
            if (run[0] == u'.' || isDigit(run[0])) {
                // The value is the run's leading number: digits with at most
                // one point ("1.2.3" reads as 1.2).
                size_t end = 0;
                bool point = false;
                while (end < run.size() && (isDigit(run[end]) || (run[end] == u'.' && !point))) {
                    point |= run[end] == u'.';
                    ++end;
                }
                std::string number(run.begin(), run.begin() + end);
                tokens.push_back(expressionToken(
                    make<VCConstantNode>(vcNumber(vcLeadingFloatValue(number)), std::string(VCCalculatorNumberType)),
                    range));
                bool malformed = std::any_of(run.begin() + 1, run.end(),
                                             [](char16_t c) { return c != u'.' && !isDigit(c); });
                if (malformed) {
                    parseError("malformed numeric constant", range);
                    break;
                }
            } else {
                VCFormulaToken token = plainToken(VCFormulaToken::Identifier, range);
                token.word = utf8FromUTF16(run);
                tokens.push_back(std::move(token));
            }
        }
        if (position >= length)
            break;

        char16_t c = text_[position];
        if (c == u'"') {
            size_t quote = position++;
            while (position < length && text_[position] != u'"')
                ++position;
            VCRange range{quote, position - quote};
            std::string string = utf8FromUTF16(std::u16string_view(text_.data() + quote + 1, position - quote - 1));
            tokens.push_back(expressionToken(make<VCConstantNode>(Value(std::move(string)), std::string(VCCalculatorStringType)),
                                             range));
            if (position >= length)
                parseError("unterminated string", range);
            ++position;
        } else if (c == u' ') {
            ++position;
        } else if (c == u'(' || c == u')' || c == u',') {
            int32_t type = c == u'(' ? VCFormulaToken::OpenParenthesis
                : c == u')'          ? VCFormulaToken::CloseParenthesis
                                     : VCFormulaToken::Comma;
            tokens.push_back(plainToken(type, {position, 1}));
            if (c == u'(' && ++parenthesisDepth > maximumNestingDepth)
                parseError(nestedTooDeeply, {position, 1});
            if (c == u')')
                parenthesisDepth = std::max(0, parenthesisDepth - 1);
            ++position;
        } else {
            auto match = std::find_if(operators.begin(), operators.end(), [&](const auto& op) {
                return !op.first.empty() && text_.compare(position, op.first.size(), op.first) == 0;
            });
            if (match != operators.end()) {
                VCFormulaToken token = plainToken(VCFormulaToken::Operator, {position, match->first.size()});
                token.function = VCFunction::functionNamed(match->second);
                tokens.push_back(std::move(token));
                position += match->first.size();
            } else {
                // A character that starts some operator's name without the
                // text going on with that name: a one-character word, so
                // that tokenizing always moves on.
                VCFormulaToken token = plainToken(VCFormulaToken::Identifier, {position, 1});
                token.word = utf8FromUTF16(std::u16string_view(text_.data() + position, 1));
                tokens.push_back(std::move(token));
                ++position;
            }
        }
    }
    return tokens;
}

bool VCFormula::resolveIdentifiers(std::vector<VCFormulaToken>& tokens, const Value& inObjectContext)
{
    std::vector<VCFormulaToken> resolved;
    resolved.reserve(tokens.size());
    // Pending words of a name not yet known sit at the end of `resolved`,
    // from index pendingStart on.
    size_t pendingStart = 0;
    size_t pendingCount = 0;
    size_t next = 0;
    auto unresolvedRange = [&] {
        VCRange first = resolved[pendingStart].range;
        return VCRange{first.location, resolved.back().range.end() - first.location};
    };
    bool changed = false;
    for (; next < tokens.size(); ++next) {
        VCFormulaToken& token = tokens[next];
        if (token.type != VCFormulaToken::Identifier) {
            if (pendingCount > 0)
                break;
            resolved.push_back(std::move(token));
            continue;
        }
        bool isCall = next + 1 < tokens.size() && tokens[next + 1].type == VCFormulaToken::OpenParenthesis;
        if (isCall && pendingCount > 0) {
            resolved.push_back(std::move(token));
            ++pendingCount;
            ++next;
            break;
        }
        if (isCall) {
            Ref<VCFunction> function = VCFunction::functionNamed(token.word);
            if (!function) {
                parseError("unknown function name", token.range);
                resolved.push_back(std::move(token));
                ++next;
                break;
            }
            VCFormulaToken head = plainToken(VCFormulaToken::FunctionCallHead, token.range);
            head.function = std::move(function);
            resolved.push_back(std::move(head));
            changed = true;
            ++next;  // the "(" is part of the head
            continue;
        }

        size_t firstWord = pendingCount > 0 ? pendingStart : resolved.size();
        std::string name;
        for (size_t k = firstWord; k < resolved.size(); ++k)
            name += resolved[k].word + " ";
        name += token.word;
        Ref<VCFormulaNode> directObject;
        if (firstWord > 0 && resolved[firstWord - 1].type == VCFormulaToken::Expression)
            directObject = resolved[firstWord - 1].node;
        std::optional<std::string> type;
        if (parsingCalculator_) {
            Value context = directObject ? directObject->evaluateInObjectContext(inObjectContext, parsingCalculator_)
                                         : inObjectContext;
            type = parsingCalculator_->typeForReference(name, context);
        }
        if (!type) {
            if (pendingCount == 0)
                pendingStart = resolved.size();
            resolved.push_back(std::move(token));
            ++pendingCount;
            continue;
        }
        VCRange range{firstWord < resolved.size() ? resolved[firstWord].range.location : token.range.location, 0};
        range.length = token.range.end() - range.location;
        auto node = make<VCReferenceNode>(name, *type, directObject);
        resolved.resize(directObject ? firstWord - 1 : firstWord);
        pendingCount = 0;
        changed = true;
        if (node->depth() > maximumNestingDepth) {
            parseError(nestedTooDeeply, range);
            ++next;
            break;
        }
        resolved.push_back(expressionToken(std::move(node), range));
    }
    if (pendingCount > 0)
        parseError("unrecognized key reference", unresolvedRange());
    for (; next < tokens.size(); ++next)
        resolved.push_back(std::move(tokens[next]));
    tokens = std::move(resolved);
    return changed || !error_.empty();
}

bool VCFormula::resolveParentheticalExpressions(std::vector<VCFormulaToken>& tokens)
{
    bool changed = false;
    size_t i = 0;
    while (i < tokens.size()) {
        if (tokens[i].type != VCFormulaToken::OpenParenthesis) {
            ++i;
            continue;
        }
        if (tokens.size() - i - 1 < 2) {
            parseError("unbalanced open paren in function call", tokens[i].range);
            return true;
        }
        if (tokens[i + 1].type == VCFormulaToken::Expression && tokens[i + 2].type == VCFormulaToken::CloseParenthesis) {
            tokens.erase(tokens.begin() + i + 2);
            tokens.erase(tokens.begin() + i);
            changed = true;
            // An enclosing parenthesis may now close around the expression;
            // reducing it in this pass ends where repeated passes would.
            if (i > 0)
                --i;
            continue;
        }
        ++i;
    }
    return changed;
}

bool VCFormula::resolveFunctionCalls(std::vector<VCFormulaToken>& tokens, const Value& inObjectContext)
{
    bool changed = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].type != VCFormulaToken::FunctionCallHead)
            continue;
        std::vector<VCFormulaToken> arguments;
        size_t j = i + 1;
        bool complete = false;
        if (j < tokens.size() && tokens[j].type == VCFormulaToken::CloseParenthesis) {
            complete = true;
        } else {
            while (j < tokens.size() && tokens[j].type == VCFormulaToken::Expression) {
                arguments.push_back(tokens[j]);
                ++j;
                if (j >= tokens.size()) {
                    parseError("unbalanced open paren", tokens[i].range);
                    return true;
                }
                if (tokens[j].type == VCFormulaToken::CloseParenthesis) {
                    complete = true;
                    break;
                }
                if (tokens[j].type != VCFormulaToken::Comma)
                    break;
                ++j;
            }
        }
        if (!complete)
            continue;
        VCFormulaToken call = resolveFunctionCallToken(tokens[i], arguments, inObjectContext);
        tokens.erase(tokens.begin() + i + 1, tokens.begin() + j + 1);
        tokens[i] = std::move(call);
        changed = true;
        if (!error_.empty())
            return true;
    }
    return changed;
}

bool VCFormula::resolveOperators(std::vector<VCFormulaToken>& tokens, int32_t withPrecedence, const Value& inContext)
{
    auto isUnaryPosition = [&](size_t i) {
        if (i == 0)
            return true;
        int32_t before = tokens[i - 1].type;
        return before == VCFormulaToken::OpenParenthesis || before == VCFormulaToken::Comma
            || before == VCFormulaToken::Operator || before == VCFormulaToken::FunctionCallHead;
    };
    // Whether an operator's name has a one-argument overload, asked once
    // per operator function in this pass.
    std::vector<std::pair<const VCFunction*, bool>> unaryNames;
    auto hasUnaryOverload = [&](const VCFunction* function) {
        for (const auto& [known, unary] : unaryNames) {
            if (known == function)
                return unary;
        }
        bool unary = VCFunction::hasUnaryFunctionNamed(function->name());
        unaryNames.emplace_back(function, unary);
        return unary;
    };
    auto isUnaryOperatorAt = [&](size_t i) {
        return tokens[i].type == VCFormulaToken::Operator && hasUnaryOverload(tokens[i].function.get())
            && isUnaryPosition(i);
    };
    bool changed = false;
    size_t i = 0;
    while (i < tokens.size()) {
        const VCFormulaToken& token = tokens[i];
        if (token.type != VCFormulaToken::Operator || token.function->precedence() != withPrecedence) {
            ++i;
            continue;
        }
        bool hasUnary = hasUnaryOverload(token.function.get());
        if (i + 1 == tokens.size() || (i == 0 && !hasUnary)) {
            parseError("invalid operator placement", token.range);
            return true;
        }
        if (tokens[i + 1].type != VCFormulaToken::Expression) {
            ++i;
            continue;
        }
        if (hasUnary && isUnaryPosition(i)) {
            VCFormulaToken call = resolveFunctionCallToken(token, {tokens[i + 1]}, inContext);
            tokens.erase(tokens.begin() + i + 1);
            tokens[i] = std::move(call);
            // Operators further on may have taken the new expression's
            // neighbours as operands in the wrong order ("2 * -3 + 4" must
            // not add before it multiplies), so the pass ends here and the
            // next cycle starts again from the tightest level.
            return true;
        }
        // The left operand may already be claimed by the operator before it:
        // one of this or a tighter level that is still waiting ("1 - -2 / 4 /
        // 2" must not divide 4 by 2 first), or a unary operator after
        // another operator ("8 / -2 / 2" divides by -2 first). A unary
        // operator at the start binds more loosely, as "-2 * 3" is -(2 * 3),
        // which has the same value.
        auto claimsLeftOperand = [&](size_t k) {
            if (tokens[k].type != VCFormulaToken::Operator)
                return false;
            if (tokens[k].function->precedence() <= withPrecedence)
                return true;
            return k > 0 && tokens[k - 1].type == VCFormulaToken::Operator && isUnaryOperatorAt(k);
        };
        bool leftOperandClaimed = i >= 2 && claimsLeftOperand(i - 2);
        // Likewise the right operand belongs first to a tighter operator
        // after it that is still waiting for its own right operand: in
        // "1 + 2 * max(3, 4)" the sum must wait until the call and the
        // product are reduced.
        bool rightOperandClaimed = i + 2 < tokens.size() && tokens[i + 2].type == VCFormulaToken::Operator
            && tokens[i + 2].function->precedence() < withPrecedence;
        if (i > 0 && tokens[i - 1].type == VCFormulaToken::Expression && !leftOperandClaimed && !rightOperandClaimed) {
            VCFormulaToken call = resolveFunctionCallToken(token, {tokens[i - 1], tokens[i + 1]}, inContext);
            tokens.erase(tokens.begin() + i, tokens.begin() + i + 2);
            tokens[i - 1] = std::move(call);
            changed = true;
            if (!error_.empty())
                return true;
            continue;  // from the new token: operators of one level associate to the left
        }
        ++i;
    }
    return changed;
}

VCFormulaToken VCFormula::resolveFunctionCallToken(const VCFormulaToken& token,
                                                   const std::vector<VCFormulaToken>& argumentTokens,
                                                   const Value& inObjectContext)
{
    std::vector<std::string> types;
    types.reserve(argumentTokens.size());
    for (const VCFormulaToken& argument : argumentTokens)
        types.push_back(argument.node->resultTypeInObjectContext(inObjectContext, parsingCalculator_));
    Ref<VCFunction> function = VCFunction::specificFunctionNamed(token.function->name(), types);
    if (!function) {
        parseError("wrong number of arguments to function", token.range);
        return token;
    }
    std::vector<Ref<VCFormulaNode>> arguments;
    arguments.reserve(argumentTokens.size());
    for (size_t k = 0; k < argumentTokens.size(); ++k) {
        const std::string& expected = function->argumentTypes()[k];
        if (types[k] == expected) {
            arguments.push_back(argumentTokens[k].node);
            continue;
        }
        Ref<VCFunction> cast = VCFunction::castFromType(types[k], expected);
        if (!cast) {
            parseError("wrong argument types to function", token.range);
            return token;
        }
        arguments.push_back(make<VCFunctionNode>(cast, std::vector{argumentTokens[k].node}));
    }
    auto node = make<VCFunctionNode>(std::move(function), std::move(arguments));
    if (node->depth() > maximumNestingDepth) {
        parseError(nestedTooDeeply, token.range);
        return token;
    }
    return expressionToken(std::move(node), token.range);
}

void VCFormula::parseInObjectContext(const Value& object)
{
    std::vector<VCFormulaToken> tokens = tokenizeFormulaString();
    resolveIdentifiers(tokens, object);
    const int32_t lowest = VCFunction::lowestPrecedence();
    while (error_.empty()) {
        bool changed = resolveParentheticalExpressions(tokens);
        if (!changed)
            changed = resolveFunctionCalls(tokens, object);
        for (int32_t level = 1; !changed && level <= lowest; ++level)
            changed = resolveOperators(tokens, level, object);
        if (!changed)
            break;
    }
    if (tokens.size() == 1 && tokens.front().type == VCFormulaToken::Expression) {
        topNode_ = tokens.front().node;
        return;
    }
    if (!error_.empty())
        return;
    auto unparsable = std::find_if(tokens.begin(), tokens.end(),
                                   [](const VCFormulaToken& t) { return t.type != VCFormulaToken::Expression; });
    if (unparsable != tokens.end())
        parseError("unparsable token", unparsable->range);
    else
        parseError("empty function", {0, text_.size()});
}

} // namespace zk
