#pragma once
// Small operations on foundation types that the outline code relies on: the
// key paths a filter reads, the accessibility value of a cell value, the
// tree controller an object belongs to, and undo-group helpers.
//

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <set>
#include <string>

namespace zk {

class Object;
class Predicate;
class TYTreeController;
class UndoManager;

// A value that stands for styled text: searches and accessibility read its
// plain string.
class TYAttributedStringValue {
public:
    virtual std::string plainString() const = 0;

protected:
    ~TYAttributedStringValue() = default;
};

// Whether a cell value holds the search term anywhere: strings and the plain
// string of styled text match ignoring case, with composed and decomposed
// forms of a letter alike; other values and the empty term match nothing.
bool TYValueMatchesStringSearchTerm(const Value& value, const std::string& term);

// Adds the key paths that the predicate reads, left side before right side
// of each comparison; the constant predicates read none. A count of a key
// path reads that key path.
void TYAddReferencedKeys(const Predicate& predicate, std::set<std::string>& keys);

// What a cell offers to accessibility: strings and numbers as they are, the
// plain string of styled text, a description of anything else.
Value TYAccessibilityValue(const Value& value);
// A short text for any value (dates in ISO 8601, arrays in parentheses).
std::string TYValueDescription(const Value& value);

// The tree controller an object belongs to: a controller itself, a node's
// controller, null for anything else.
TYTreeController* TYAssociatedTreeController(Object* object);

// Ends the innermost open undo group; an empty group leaves no step behind.
// False when no group is open.
bool TYEndUndoGroupRemovingIfEmpty(UndoManager& undoManager);
// Ends every open undo group.
void TYEndAnyOpenUndoGroups(UndoManager& undoManager);

} // namespace zk
