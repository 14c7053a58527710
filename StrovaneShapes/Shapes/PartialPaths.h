#pragma once
// Pieces of a path between two positions, appended to another path forwards
// or reversed. Boolean operations cut outlines at their crossings and rejoin
// the pieces with these.

#include "StrovaneShapes/VaroAppKit/VABezierPath.h"

#include <optional>

namespace zk {

// Appends the stretch from `start` to `end` (segment positions). With
// `forceWrap` the stretch runs across the subpath's start even when `end`
// lies after `start` in one segment; with `includingMove` it begins with a
// move, else it continues the destination's subpath. Answers the point the
// piece ends at, or none when a position lies outside the path (nothing is
// appended then).
std::optional<VAPoint> addPartialPath(const VABezierPath& path, VABezierPathPosition start, VABezierPathPosition end,
                                      bool forceWrap, bool includingMove, VABezierPath& destination);
// The same stretch traversed backwards, from `start` back to `end`.
std::optional<VAPoint> addReversePartialPath(const VABezierPath& path, VABezierPathPosition start,
                                             VABezierPathPosition end, bool forceWrap, bool includingMove,
                                             VABezierPath& destination);

// The stretch between two element positions (every element after the first
// move an equal share of 0..1), forwards or backwards; answers the point at
// which the appended piece ends. A forward stretch with `from` after `to`
// runs across the end to the start, and a backward one the other way.
VAPoint addPartialPathFrom(const VABezierPath& path, double from, double to, bool includingMove,
                           VABezierPath& destination);
VAPoint addReversePartialPathFrom(const VABezierPath& path, double from, double to, bool includingMove,
                                  VABezierPath& destination);

// The path, or a copy whose final line back to the start (within 0.01) is
// replaced by a close.
VABezierPath cleanupCompletedClosedPath(const VABezierPath& path);

} // namespace zk
