#pragma once
// Union, subtraction and intersection of closed paths, exact on curves.
// Every subpath of every operand is split at its self-crossings into simple
// loops, all loops are turned clockwise, every pair of loops is intersected,
// each loop is cut into chunks at its crossings, each chunk is kept forwards,
// kept reversed or dropped by where it lies relative to all loops, and the
// kept chunks are joined end to end into closed paths.

#include "StrovaneShapes/VaroAppKit/VABezierPath.h"

#include <optional>
#include <vector>

namespace zk {

enum class PathOperation { Union, Subtraction, Intersection };

// None when the result is empty; a single operand is answered unchanged.
std::optional<VABezierPath> formPathFromComplexPaths(const std::vector<VABezierPath>& operands,
                                                     PathOperation operation);
std::optional<VABezierPath> unionPath(const VABezierPath& path, const VABezierPath* other);
std::optional<VABezierPath> subtractPath(const VABezierPath& path, const VABezierPath* other);
std::optional<VABezierPath> intersectionPath(const VABezierPath& path, const VABezierPath* other);

// The subpath split at its self-crossings into simple closed loops; a
// stretch where the path runs back over itself is dropped.
std::vector<VABezierPath> simpleComponents(const VABezierPath& subpath);
// The highest element index that is not a move.
int64_t maxSegment(const VABezierPath& path);
// Q followed by P, P turned so that inside a subpath of Q it runs against it.
VABezierPath combinePath(const VABezierPath& p, const VABezierPath& q);

} // namespace zk
