#include "StrovaneShapes/Shapes/PartialPaths.h"

#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zk {

namespace {

// One element as a piece of geometry: where it starts and its points (a
// close runs to its subpath's first point, held in points[0]).
struct PathSegment {
    VAElementType type;
    VAPoint start;
    VAPoint points[3];
};

VAPoint lerpAlong(VAPoint a, VAPoint b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

PathSegment segmentRecord(const VABezierPath& path, size_t index)
{
    const VAPathElement& element = path.elementAt(index);
    PathSegment record{element.type, {}, {element.points[0], element.points[1], element.points[2]}};
    if (element.type == VAElementType::MoveTo)
        record.start = element.points[0];
    else
        record.start = path.currentPointForSegment(index);
    if (element.type == VAElementType::ClosePath)
        record.points[0] = path.subpathStartForElement(index);
    return record;
}

// The blossom of the cubic at (u1, u2, u3).
VAPoint blossom(const VAPoint c[4], double u1, double u2, double u3)
{
    VAPoint a = lerpAlong(c[0], c[1], u1), b = lerpAlong(c[1], c[2], u1), d = lerpAlong(c[2], c[3], u1);
    VAPoint e = lerpAlong(a, b, u2), f = lerpAlong(b, d, u2);
    return lerpAlong(e, f, u3);
}

// The piece between parameters a and b (reversed when a > b).
PathSegment restricted(const PathSegment& record, double a, double b)
{
    PathSegment piece = record;
    switch (record.type) {
    case VAElementType::CurveTo: {
        VAPoint c[4] = {record.start, record.points[0], record.points[1], record.points[2]};
        piece.start = blossom(c, a, a, a);
        piece.points[0] = blossom(c, a, a, b);
        piece.points[1] = blossom(c, a, b, b);
        piece.points[2] = blossom(c, b, b, b);
        break;
    }
    case VAElementType::LineTo:
    case VAElementType::ClosePath:
        if (b < 1)
            piece.points[0] = lerpAlong(record.start, record.points[0], b);
        if (a > 0)
            piece.start = lerpAlong(record.start, record.points[0], a);
        break;
    case VAElementType::MoveTo:
        break;
    }
    return piece;
}

PathSegment reversedRecord(const PathSegment& record)
{
    PathSegment reversed = record;
    if (record.type == VAElementType::CurveTo) {
        reversed.start = record.points[2];
        reversed.points[2] = record.start;
        reversed.points[0] = record.points[1];
        reversed.points[1] = record.points[0];
    } else if (record.type == VAElementType::LineTo || record.type == VAElementType::ClosePath) {
        reversed.start = record.points[0];
        reversed.points[0] = record.start;
    }
    return reversed;
}

VAPoint endOf(const PathSegment& record)
{
    return record.type == VAElementType::CurveTo ? record.points[2] : record.points[0];
}

void appendRecord(const PathSegment& record, bool& needsMove, VABezierPath& destination)
{
    if (record.type == VAElementType::MoveTo) {
        destination.moveTo(record.points[0]);
        needsMove = false;
        return;
    }
    if (needsMove || destination.isEmpty()) {
        destination.moveTo(record.start);
        needsMove = false;
    }
    if (record.type == VAElementType::CurveTo) {
        destination.curveTo(record.points[0], record.points[1], record.points[2]);
        return;
    }
    // A close is appended as a line: the piece is not a whole subpath.
    auto current = destination.currentPoint();
    if (!current || !(*current == record.points[0]))
        destination.lineTo(record.points[0]);
}

void warn(const char* what, int line)
{
    logWarning(std::string("Warning: PartialPaths.cpp:") + std::to_string(line) + ": " + what);
}

bool validPositions(const VABezierPath& path, VABezierPathPosition start, VABezierPathPosition end)
{
    auto n = int64_t(path.elementCount());
    return start.segment >= 0 && end.segment >= 0 && start.segment < n && end.segment < n
        && path.elementTypeAt(0) == VAElementType::MoveTo;
}

} // namespace

std::optional<VAPoint> addPartialPath(const VABezierPath& path, VABezierPathPosition s, VABezierPathPosition e,
                                      bool forceWrap, bool includingMove, VABezierPath& destination)
{
    if (!validPositions(path, s, e))
        return std::nullopt;
    bool needsMove = includingMove;
    size_t last = path.elementCount() - 1;
    auto startIndex = size_t(s.segment), endIndex = size_t(e.segment);
    if (startIndex == endIndex && e.parameter >= s.parameter && !forceWrap) {
        PathSegment piece = restricted(segmentRecord(path, startIndex), s.parameter, e.parameter);
        appendRecord(piece, needsMove, destination);
        return endOf(piece);
    }
    PathSegment record = segmentRecord(path, startIndex);
    VAPoint reached = endOf(record);
    if (s.parameter < 1)
        appendRecord(restricted(record, s.parameter, 1), needsMove, destination);
    size_t i = startIndex;
    // Every element is visited at most twice on the way round a subpath; a
    // walk longer than that cannot reach its end.
    for (size_t steps = 0; steps <= 2 * path.elementCount() + 2; ++steps) {
        if (i != last && record.type != VAElementType::ClosePath) {
            ++i;
        } else {
            if (i < endIndex) {
                warn("end.segment beyond subpath", __LINE__);
                return reached;
            }
            size_t move = i;
            while (move > 0 && path.elementTypeAt(move) != VAElementType::MoveTo)
                --move;
            i = move + 1;
            if (i > startIndex) {
                warn("start.segment before subpath", __LINE__);
                i = startIndex;
            }
        }
        record = segmentRecord(path, i);
        if (i == endIndex) {
            if (e.parameter > 0) {
                PathSegment piece = e.parameter < 1 ? restricted(record, 0, e.parameter) : record;
                appendRecord(piece, needsMove, destination);
                reached = endOf(piece);
            }
            return reached;
        }
        appendRecord(record, needsMove, destination);
        reached = endOf(record);
    }
    warn("end.segment not reached", __LINE__);
    return reached;
}

std::optional<VAPoint> addReversePartialPath(const VABezierPath& path, VABezierPathPosition s,
                                             VABezierPathPosition e, bool forceWrap, bool includingMove,
                                             VABezierPath& destination)
{
    if (!validPositions(path, s, e))
        return std::nullopt;
    bool needsMove = includingMove;
    size_t n = path.elementCount();
    auto startIndex = size_t(s.segment), endIndex = size_t(e.segment);
    if (startIndex == endIndex && s.parameter >= e.parameter && !forceWrap) {
        PathSegment piece = restricted(segmentRecord(path, startIndex), s.parameter, e.parameter);
        appendRecord(piece, needsMove, destination);
        return endOf(piece);
    }
    VAPoint reached = path.pointAtPosition(s);
    if (s.parameter > 0 && s.parameter < 1)
        appendRecord(restricted(segmentRecord(path, startIndex), s.parameter, 0), needsMove, destination);
    size_t i = startIndex;
    if (s.parameter < 1)
        i = startIndex == 0 ? n - 1 : startIndex - 1;
    bool reachedEnd = true;
    for (size_t steps = 0; i != endIndex; ++steps) {
        if (steps > 2 * n + 2) {
            warn("end.segment not reached", __LINE__);
            return reached;
        }
        if (path.elementTypeAt(i) == VAElementType::MoveTo) {
            if (i >= endIndex) {
                warn("end.segment before subpath", __LINE__);
                reachedEnd = false;
                break;
            }
            size_t close = i + 1;
            while (close < n && path.elementTypeAt(close) != VAElementType::ClosePath)
                ++close;
            if (close >= n) {
                warn("subpath ends with operator other than closepath", __LINE__);
                close = n - 1;
            }
            if (close < startIndex) {
                warn("start.segment after subpath", __LINE__);
                close = startIndex;
            }
            i = close;
            if (i == endIndex)
                break;
        }
        PathSegment piece = reversedRecord(segmentRecord(path, i));
        appendRecord(piece, needsMove, destination);
        reached = endOf(piece);
        i = i == 0 ? n - 1 : i - 1;
    }
    if (!reachedEnd)
        return reached;
    if (e.parameter < 1) {
        PathSegment piece = restricted(segmentRecord(path, endIndex), 1, e.parameter);
        appendRecord(piece, needsMove, destination);
        reached = endOf(piece);
    }
    return reached;
}

namespace {

// Appends the piece [a, b] of element `index` (reversed when a > b).
VAPoint appendPiece(const VABezierPath& path, size_t index, double a, double b, bool& needsMove,
                    VABezierPath& destination)
{
    PathSegment piece = restricted(segmentRecord(path, index), a, b);
    appendRecord(piece, needsMove, destination);
    return endOf(piece);
}

} // namespace

VAPoint addPartialPathFrom(const VABezierPath& path, double from, double to, bool includingMove,
                           VABezierPath& destination)
{
    if (from > to) {
        addPartialPathFrom(path, from, 1, includingMove, destination);
        return addPartialPathFrom(path, 0, to, destination.isEmpty(), destination);
    }
    size_t n = path.elementCount();
    if (n < 2)
        return n ? path.elementAt(0).points[0] : VAPoint{};
    double share = 1.0 / double(n - 1);
    bool needsMove = includingMove;
    bool begun = false;
    VAPoint reached = path.elementEndPoint(n - 1);
    for (size_t i = 1; i < n; ++i) {
        if (path.elementTypeAt(i) == VAElementType::MoveTo)
            continue;
        double start = double(i - 1) * share, end = double(i) * share;
        double threshold = begun ? to : from;
        if (end <= threshold) {
            if (begun)
                reached = appendPiece(path, i, 0, 1, needsMove, destination);
            continue;
        }
        double a = 0;
        if (!begun) {
            a = std::max(0.0, (from - start) / share);
            begun = true;
        }
        if (to < end) {
            // The piece ends inside this element.
            double b = std::max(a, (to - start) / share);
            return appendPiece(path, i, a, b, needsMove, destination);
        }
        reached = appendPiece(path, i, a, 1, needsMove, destination);
    }
    return reached;
}

VAPoint addReversePartialPathFrom(const VABezierPath& path, double from, double to, bool includingMove,
                                  VABezierPath& destination)
{
    if (from < to) {
        addReversePartialPathFrom(path, from, 0, includingMove, destination);
        return addReversePartialPathFrom(path, 1, to, false, destination);
    }
    size_t n = path.elementCount();
    if (n < 2)
        return {};
    double share = 1.0 / double(n - 1);
    bool needsMove = includingMove;
    bool begun = false;
    for (size_t i = n - 1; i >= 1; --i) {
        if (path.elementTypeAt(i) == VAElementType::MoveTo)
            continue;
        double start = double(i - 1) * share, end = double(i) * share;
        if (!begun && !(from > start))
            continue;
        double a = 1;
        if (!begun) {
            a = std::min(1.0, (from - start) / share);
            begun = true;
        }
        if (to > start) {
            double b = std::min(a, (to - start) / share);
            return appendPiece(path, i, a, b, needsMove, destination);
        }
        appendPiece(path, i, a, 0, needsMove, destination);
        (void)end;
    }
    return {};
}

VABezierPath cleanupCompletedClosedPath(const VABezierPath& path)
{
    size_t n = path.elementCount();
    if (n < 3)
        return path;
    size_t index = n - 1;
    if (path.elementTypeAt(index) == VAElementType::MoveTo)
        --index;
    if (path.elementTypeAt(index) == VAElementType::ClosePath)
        --index;
    const VAPathElement& element = path.elementAt(index);
    VAPoint first = path.elementAt(0).points[0];
    if (element.type != VAElementType::LineTo || std::fabs(element.points[0].x - first.x) > 0.01
        || std::fabs(element.points[0].y - first.y) > 0.01)
        return path;
    VABezierPath cleaned = path;
    cleaned.truncate(index);
    cleaned.closePath();
    return cleaned;
}

} // namespace zk
