#include "DataTypes/TYFrameworkExtensions.h"

#include "DataTypes/TYTreeController.h"
#include "DataTypes/TYTreeNode.h"
#include "Platform/Foundation/Predicate.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/UndoManager.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <vector>

namespace zk {

// Case-folded and fully decomposed, so that "É", "é" and "e" + U+0301 read
// alike.
static icu::UnicodeString searchForm(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString folded = icu::UnicodeString::fromUTF8(text);
    folded.foldCase();
    if (U_FAILURE(status))
        return folded;
    icu::UnicodeString normal = nfd->normalize(folded, status);
    return U_FAILURE(status) ? folded : normal;
}

bool TYValueMatchesStringSearchTerm(const Value& value, const std::string& term)
{
    if (term.empty())
        return false;
    std::string text;
    if (value.isString()) {
        text = value.stringValue();
    } else if (value.isObject()) {
        Ref<Object> object = value.objectValue();
        auto* attributed = dynamic_cast<TYAttributedStringValue*>(object.get());
        if (!attributed)
            return false;
        text = attributed->plainString();
    } else {
        return false;
    }
    if (text.empty())
        return false;
    // A match must not end inside a letter: "e" does not match the "é" of
    // "café", whose decomposed form continues with a combining accent.
    const icu::UnicodeString haystack = searchForm(text);
    const icu::UnicodeString needle = searchForm(term);
    for (int32_t at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1)) {
        const int32_t end = at + needle.length();
        if (end >= haystack.length() || u_getCombiningClass(haystack.char32At(end)) == 0)
            return true;
    }
    return false;
}

static void addExpressionKeys(const PredicateExpression& expression, std::set<std::string>& keys)
{
    switch (expression.type()) {
    case PredicateExpression::Type::KeyPath:
    case PredicateExpression::Type::Count:
        // A count changes with the collection it counts, so its key path
        // re-arranges the tree as well.
        keys.insert(expression.keyPath());
        break;
    case PredicateExpression::Type::ConstantValue:
        break;
    }
}

void TYAddReferencedKeys(const Predicate& predicate, std::set<std::string>& keys)
{
    // Depth-first in subpredicate order, without recursion.
    std::vector<const Predicate*> stack{&predicate};
    while (!stack.empty()) {
        const Predicate* p = stack.back();
        stack.pop_back();
        if (p->type() == Predicate::Type::Comparison) {
            addExpressionKeys(p->leftExpression(), keys);
            addExpressionKeys(p->rightExpression(), keys);
        } else if (p->isCompound()) {
            const auto& subpredicates = p->subpredicates();
            for (auto it = subpredicates.rbegin(); it != subpredicates.rend(); ++it)
                stack.push_back(it->get());
        }
    }
}

std::string TYValueDescription(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null:
        return "(null)";
    case Value::Type::Bool:
        return value.boolValue() ? "1" : "0";
    case Value::Type::Integer:
        return std::to_string(value.integerValue());
    case Value::Type::Real: {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.15g", value.doubleValue());
        return buffer;
    }
    case Value::Type::String:
        return value.stringValue();
    case Value::Type::Data:
        return "<" + std::to_string(value.dataValue().size()) + " bytes>";
    case Value::Type::Date:
        return systemDateDescription(value.dateValue());
    case Value::Type::Array: {
        std::string text = "(";
        for (const Value& element : value.arrayValue()) {
            if (text.size() > 1)
                text += ", ";
            text += TYValueDescription(element);
        }
        return text + ")";
    }
    case Value::Type::Dictionary: {
        std::string text = "{";
        for (const auto& [key, element] : value.dictionaryValue()) {
            if (text.size() > 1)
                text += "; ";
            text += key + " = " + TYValueDescription(element);
        }
        return text + "}";
    }
    case Value::Type::Object: {
        Ref<Object> object = value.objectValue();
        if (auto* text = dynamic_cast<TYAttributedStringValue*>(object.get()))
            return text->plainString();
        if (auto* node = dynamic_cast<TYTreeNode*>(object.get()))
            return node->shortDescription();
        return "<object>";
    }
    }
    return {};
}

Value TYAccessibilityValue(const Value& value)
{
    if (value.isString() || value.isNumber())
        return value;
    return Value(TYValueDescription(value));
}

TYTreeController* TYAssociatedTreeController(Object* object)
{
    if (auto* controller = dynamic_cast<TYTreeController*>(object))
        return controller;
    if (auto* node = dynamic_cast<TYTreeNode*>(object))
        return node->controller();
    return nullptr;
}

bool TYEndUndoGroupRemovingIfEmpty(UndoManager& undoManager)
{
    if (undoManager.groupingLevel() == 0)
        return false;
    undoManager.endUndoGrouping();
    return true;
}

void TYEndAnyOpenUndoGroups(UndoManager& undoManager)
{
    while (undoManager.groupingLevel() > 0)
        undoManager.endUndoGrouping();
}

} // namespace zk
