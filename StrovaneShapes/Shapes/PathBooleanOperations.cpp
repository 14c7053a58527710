#include "StrovaneShapes/Shapes/PathBooleanOperations.h"

#include "StrovaneShapes/Shapes/PartialPaths.h"
#include "StrovaneShapes/Shapes/PathHitTesting.h"
#include "StrovaneShapes/VaroAppKit/VAPathIntersections.h"

#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace zk {

namespace {

constexpr double parameterTolerance = 1e-5;
constexpr double segmentEnd = 0.99999;

enum Status : uint8_t { Outside = 0, Inside = 1, AlongSame = 2, AlongOpposite = 3, Undecided = 4, Empty = 5 };

void notReached(const char* what)
{
    logError(std::string("NOTREACHED: ") + what);
}

// b follows a closely: same segment a little later, or just past the end of
// a's segment.
bool followsClosely(VABezierPathPosition a, VABezierPathPosition b)
{
    if (a.segment == b.segment)
        return a.parameter <= b.parameter && b.parameter <= a.parameter + parameterTolerance;
    return b.segment == a.segment + 1 && b.parameter - (a.parameter - 1) < parameterTolerance;
}

// The end of a closed loop meets its start.
bool wrapsTo(VABezierPathPosition a, VABezierPathPosition b, int64_t maxSegmentIndex)
{
    return a.segment == maxSegmentIndex && a.parameter >= segmentEnd && b.segment == 1
        && b.parameter < parameterTolerance;
}

class UnionFind {
public:
    explicit UnionFind(size_t count) : parent_(std::max<size_t>(count, 2))
    {
        std::iota(parent_.begin(), parent_.end(), size_t(0));
    }
    size_t find(size_t node)
    {
        size_t root = node;
        while (parent_[root] != root)
            root = parent_[root];
        while (parent_[node] != root)
            node = std::exchange(parent_[node], root);
        return root;
    }
    void join(size_t a, size_t b)
    {
        a = find(a);
        b = find(b);
        if (a != b)
            parent_[b] = a;
    }

private:
    std::vector<size_t> parent_;
};

struct Component {
    int64_t orientation;
    size_t operand;
};

struct Crossing {
    VABezierPathPosition position;
    size_t other;
    uint8_t status = Undecided;
    size_t node;
    int aspect;
    bool overlap = false;
    bool laterEnd = false;
    bool reversed = false;
};

struct Chunk {
    size_t startNode, endNode;
    size_t startClass = 0;
    size_t loop;
    uint8_t decision;
    bool wraps;
    std::vector<uint8_t> status;
};

struct PairInfo {
    size_t baseCount = 0;
    std::vector<VAPathIntersection> intersections;
    size_t extendedCount = 0;
    size_t receiver = 0, argument = 0; // loop indices of left and right
};

bool isExtended(const VAPathIntersection& intersection)
{
    return intersection.left.firstAspect != intersection.left.secondAspect
        || intersection.right.firstAspect != intersection.right.secondAspect
        || (intersection.left.distance != 0 && intersection.right.distance != 0);
}

using DecisionFunction = uint8_t (*)(const std::vector<uint8_t>&, const std::vector<Component>&, PathOperation);

uint8_t decide(const std::vector<uint8_t>& status, const std::vector<Component>& components, PathOperation operation)
{
    if (status.empty())
        return 0;
    bool innerIn = false, outerIn = false;
    size_t i = 0;
    while (i < status.size()) {
        size_t operand = components[i].operand;
        int64_t inner = 0, outer = 0;
        for (; i < status.size() && components[i].operand == operand; ++i) {
            uint8_t byte = status[i];
            if (byte == Inside || byte == AlongSame)
                inner += components[i].orientation;
            if (byte == Inside || byte == AlongOpposite)
                outer += components[i].orientation;
            if (byte > AlongOpposite)
                notReached("status byte above 3 in a decision");
        }
        // Only the first operand's own loops set the start; when it has no
        // loops the later operands meet nothing to keep.
        if (operand == 0) {
            innerIn = inner != 0;
            outerIn = outer != 0;
            continue;
        }
        bool a = operation == PathOperation::Subtraction ? inner == 0 : inner != 0;
        bool b = operation == PathOperation::Subtraction ? outer == 0 : outer != 0;
        if (operation == PathOperation::Union) {
            if ((outerIn || b) && (innerIn || a))
                return 0;
            innerIn = innerIn || a;
            outerIn = outerIn || b;
        } else {
            innerIn = innerIn && a;
            outerIn = outerIn && b;
            if (!innerIn && !outerIn)
                return 0;
        }
    }
    if (innerIn && !outerIn)
        return 1;
    if (outerIn && !innerIn)
        return 2;
    return 0;
}

class Former {
public:
    Former(const std::vector<VABezierPath>& loops, const std::vector<Component>& components, PathOperation operation)
        : loops_(loops), components_(components), operation_(operation)
    {
    }

    std::vector<VABezierPath> run();

private:
    size_t pairIndex(size_t i, size_t j) const { return i * (i - 1) / 2 + j; }
    VABezierPathPosition nodePosition(size_t node, size_t loop) const;
    void cutLoop(size_t e);
    void removeDegenerateChunks();
    void join();
    void removeWithDuplicates(std::vector<Chunk>& group, size_t taken);

    const std::vector<VABezierPath>& loops_;
    const std::vector<Component>& components_;
    PathOperation operation_;
    std::vector<PairInfo> pairs_;
    std::vector<size_t> nodePair_; // intersection k → its pair
    std::vector<size_t> nodeIndex_; // intersection k → index in its pair
    std::optional<UnionFind> nodes_;
    std::vector<Chunk> chunks_;
    std::vector<VABezierPath> wholeLoops_;
    std::vector<VABezierPath> joined_;
};

VABezierPathPosition Former::nodePosition(size_t node, size_t loop) const
{
    size_t k = node / 2;
    const PairInfo& pair = pairs_[nodePair_[k]];
    const VAPathIntersection& intersection = pair.intersections[nodeIndex_[k]];
    const VAIntersectionHalf* half = nullptr;
    if (loop == pair.receiver)
        half = &intersection.left;
    else if (loop == pair.argument)
        half = &intersection.right;
    if (!half) {
        notReached("node asked for on a loop outside its pair");
        return {-1, -1.0};
    }
    VABezierPathPosition position = half->position;
    if (node % 2)
        position.parameter += half->distance;
    return position;
}

std::vector<VABezierPath> Former::run()
{
    size_t n = loops_.size();
    size_t total = 0;
    if (n > 1)
        pairs_.resize(n * (n - 1) / 2);
    for (size_t i = 1; i < n; ++i) {
        for (size_t j = 0; j < i; ++j) {
            PairInfo& pair = pairs_[pairIndex(i, j)];
            pair.receiver = i;
            pair.argument = j;
            pair.baseCount = total;
            pair.intersections = allIntersections(loops_[i], loops_[j]);
            for (size_t k = 0; k < pair.intersections.size(); ++k) {
                nodePair_.push_back(pairIndex(i, j));
                nodeIndex_.push_back(k);
                if (isExtended(pair.intersections[k]))
                    ++pair.extendedCount;
            }
            total += pair.intersections.size();
        }
    }
    nodes_.emplace(2 * total);
    chunks_.reserve(128);
    for (size_t e = 0; e < n; ++e)
        cutLoop(e);
    removeDegenerateChunks();
    join();
    std::vector<VABezierPath> answer = std::move(wholeLoops_);
    for (VABezierPath& path : joined_)
        answer.push_back(std::move(path));
    return answer;
}

void Former::cutLoop(size_t e)
{
    size_t n = loops_.size();
    const VABezierPath& loop = loops_[e];
    int64_t maxSeg = maxSegment(loop);
    std::vector<uint8_t> s0(n, Outside);
    std::vector<Crossing> records;
    auto sortByPosition = [](std::vector<Crossing>& list) {
        std::stable_sort(list.begin(), list.end(), [](const Crossing& a, const Crossing& b) {
            if (a.position.segment != b.position.segment)
                return a.position.segment < b.position.segment;
            return a.position.parameter < b.position.parameter;
        });
    };
    for (size_t g = 0; g < n; ++g) {
        if (g == e) {
            s0[g] = AlongSame;
            continue;
        }
        bool receiver = e > g;
        const PairInfo& pair = pairs_[receiver ? pairIndex(e, g) : pairIndex(g, e)];
        std::vector<Crossing> list;
        for (size_t index = 0; index < pair.intersections.size(); ++index) {
            const VAPathIntersection& intersection = pair.intersections[index];
            const VAIntersectionHalf& half = receiver ? intersection.left : intersection.right;
            size_t k = pair.baseCount + index;
            if (!isExtended(intersection)) {
                list.push_back({half.position, g, Undecided, 2 * k, half.firstAspect});
                nodes_->join(2 * k, 2 * k + 1);
                continue;
            }
            int first = half.firstAspect, second = half.secondAspect;
            if (!receiver && half.distance < 0) {
                first = -first;
                second = -second;
            }
            bool reversed = intersection.right.distance < 0;
            Crossing a{half.position, g, Undecided, 2 * k, first, true, half.distance < 0, reversed};
            Crossing b{{half.position.segment, half.position.parameter + half.distance}, g, Undecided, 2 * k + 1,
                       second, true, !(half.distance < 0), reversed};
            list.push_back(a);
            list.push_back(b);
        }
        if (list.empty()) {
            s0[g] = loops_[g].containsPoint(loop.elementAt(0).points[0]) ? Inside : Outside;
            continue;
        }
        sortByPosition(list);
        size_t count = list.size();
        // Coincident ends are one node.
        for (size_t x = 0; x < count; ++x)
            for (size_t y = x + 1; y < count; ++y)
                if (followsClosely(list[x].position, list[y].position) || wrapsTo(list[y].position, list[x].position, maxSeg))
                    nodes_->join(list[x].node, list[y].node);
        // Stretches run along the other loop.
        for (size_t r = 0; r < count; ++r) {
            if (!list[r].overlap || list[r].laterEnd)
                continue;
            size_t partner = (r + 1) % count;
            while (partner != r && list[partner].node != (list[r].node ^ 1))
                partner = (partner + 1) % count;
            if (partner == r) {
                notReached("overlap record without a partner");
                continue;
            }
            uint8_t along = list[r].reversed ? AlongOpposite : AlongSame;
            for (size_t m = r; m != partner; m = (m + 1) % count)
                list[m].status = along;
        }
        // Classification from the aspects of coinciding records.
        auto coincidesWithPrevious = [&](size_t j) {
            if (j == 0)
                return wrapsTo(list[count - 1].position, list[0].position, maxSeg);
            return followsClosely(list[j - 1].position, list[j].position);
        };
        for (size_t m = 0; m < count; ++m) {
            if (list[m].status != Undecided)
                continue;
            size_t d = (m + 1) % count;
            bool empty = count > 1
                && (m + 1 < count ? followsClosely(list[m].position, list[d].position)
                                  : wrapsTo(list[m].position, list[d].position, maxSeg));
            if (empty) {
                list[m].status = Empty;
                continue;
            }
            int plus = 0, minus = 0, others = 0;
            auto countAspect = [&](int aspect) {
                if (aspect == 1)
                    ++plus;
                else if (aspect == -1)
                    ++minus;
                else
                    ++others;
            };
            size_t j = m;
            bool decided = false;
            bool cameRound = false;
            for (size_t guard = 0; guard <= 2 * count && !decided; ++guard) {
                countAspect(list[j].aspect);
                size_t previous = j == 0 ? count - 1 : j - 1;
                if (coincidesWithPrevious(j)) {
                    j = previous;
                    if (j == m) {
                        cameRound = true;
                        break;
                    }
                    continue;
                }
                // The group ends at `previous`.
                if (plus && !minus && !others) {
                    list[m].status = Inside;
                } else if (minus && !plus && !others) {
                    list[m].status = Outside;
                } else if (others && !plus && !minus) {
                    uint8_t before = list[previous].status;
                    if (before <= AlongOpposite) {
                        list[m].status = before;
                    } else {
                        j = previous;
                        if (j == m) {
                            cameRound = true;
                            break;
                        }
                        continue;
                    }
                } else if (count > 1) {
                    // A mix: the next group tells.
                    int fplus = 0, fminus = 0, fothers = 0;
                    size_t f = d;
                    for (size_t forward = 0; forward <= 2 * count; ++forward) {
                        if (f == m) {
                            notReached("forward scan came round");
                            break;
                        }
                        int aspect = list[f].aspect;
                        fplus += aspect == 1;
                        fminus += aspect == -1;
                        fothers += aspect != 1 && aspect != -1;
                        size_t next = (f + 1) % count;
                        bool groupGoesOn = next == 0 ? wrapsTo(list[f].position, list[next].position, maxSeg)
                                                     : followsClosely(list[f].position, list[next].position);
                        if (groupGoesOn && next != m) {
                            f = next;
                            continue;
                        }
                        if (fplus && !fminus && !fothers) {
                            list[m].status = Outside;
                        } else if (fminus && !fplus && !fothers) {
                            list[m].status = Inside;
                        } else if (fothers && !fplus && !fminus) {
                            f = next;
                            continue;
                        }
                        break;
                    }
                }
                decided = true;
            }
            (void)cameRound;
        }
        // Probing what is still undecided.
        for (size_t m = 0; m < count; ++m) {
            if (list[m].status != Undecided)
                continue;
            bool last = m + 1 == count;
            VABezierPathPosition start = list[m].position;
            VABezierPathPosition next = list[(m + 1) % count].position;
            VABezierPathPosition probe;
            bool moved = false;
            if (start.parameter >= segmentEnd) {
                start = start.segment + 1 > maxSeg ? VABezierPathPosition{1, start.parameter - 1}
                                                   : VABezierPathPosition{start.segment + 1, start.parameter - 1};
                moved = true;
            }
            if (!moved && last && (next.segment > 1 || next.parameter > 0.5))
                probe = {1, 0};
            else if (next.parameter > start.parameter && next.segment == start.segment)
                probe = {start.segment, (start.parameter + next.parameter) / 2};
            else if (next.parameter < 1 - start.parameter)
                probe = {start.segment, 1};
            else
                probe = {next.segment, 0};
            list[m].status = loops_[g].containsPoint(loop.pointAtPosition(probe)) ? Inside : Outside;
        }
        s0[g] = list.back().status;
        // Merge into the loop's list, earlier records first among equals.
        std::vector<Crossing> merged;
        merged.reserve(records.size() + list.size());
        std::merge(records.begin(), records.end(), list.begin(), list.end(), std::back_inserter(merged),
                   [](const Crossing& a, const Crossing& b) {
                       if (a.position.segment != b.position.segment)
                           return a.position.segment < b.position.segment;
                       return a.position.parameter < b.position.parameter;
                   });
        records = std::move(merged);
    }

    if (records.size() > 1) {
        std::vector<uint8_t> working = s0;
        size_t previous = records.size() - 1;
        for (size_t l = 0; l < records.size(); ++l) {
            bool wraps = l == 0;
            if (std::find(working.begin(), working.end(), Empty) == working.end()) {
                uint8_t decision = decide(working, components_, operation_);
                if (decision == 1)
                    chunks_.push_back({records[previous].node, records[l].node, 0, e, 1, wraps, working});
                else if (decision == 2)
                    chunks_.push_back({records[l].node, records[previous].node, 0, e, 2, wraps, working});
            }
            working[records[l].other] = records[l].status;
            previous = l;
        }
        return;
    }
    uint8_t decision = decide(s0, components_, operation_);
    if (decision == 1)
        wholeLoops_.push_back(loop);
    else if (decision == 2)
        wholeLoops_.push_back(loop.reversed());
}

void Former::removeDegenerateChunks()
{
    for (size_t i = 0; i < chunks_.size();) {
        Chunk& chunk = chunks_[i];
        chunk.startClass = nodes_->find(chunk.startNode);
        bool degenerate = false;
        if (nodes_->find(chunk.endNode) == chunk.startClass) {
            VABezierPathPosition start = nodePosition(chunk.startNode, chunk.loop);
            VABezierPathPosition end = nodePosition(chunk.endNode, chunk.loop);
            degenerate = chunk.wraps ? wrapsTo(start, end, maxSegment(loops_[chunk.loop])) : followsClosely(start, end);
        }
        if (degenerate) {
            chunks_[i] = std::move(chunks_.back());
            chunks_.pop_back();
        } else {
            ++i;
        }
    }
}

void Former::removeWithDuplicates(std::vector<Chunk>& group, size_t taken)
{
    Chunk x = std::move(group[taken]);
    group.erase(group.begin() + std::ptrdiff_t(taken));
    size_t xEndRoot = nodes_->find(x.endNode);
    for (size_t i = 0; i < group.size();) {
        const Chunk& y = group[i];
        size_t yEndRoot = nodes_->find(y.endNode);
        uint8_t towardY = y.loop < x.status.size() ? x.status[y.loop] : uint8_t(Outside);
        // Chunks of two loops between the same two meeting points are only
        // one stretch when they run along each other; two outlines that
        // merely touch at both points keep both.
        bool duplicate = (y.startNode == x.startNode && y.endNode == x.endNode
                          && (y.loop == x.loop || towardY == AlongSame))
            || (y.startClass == x.startClass && y.loop == x.loop && y.decision == x.decision && yEndRoot == xEndRoot)
            || (towardY == AlongSame && y.startClass == x.startClass && y.decision == x.decision && yEndRoot == xEndRoot)
            || (towardY == AlongOpposite && y.startClass == xEndRoot && y.decision != x.decision
                && yEndRoot == x.startClass);
        if (duplicate) {
            removeWithDuplicates(group, i);
            i = 0; // start again from the beginning of the group
        } else {
            ++i;
        }
    }
}

void Former::join()
{
    std::stable_sort(chunks_.begin(), chunks_.end(),
                     [](const Chunk& a, const Chunk& b) { return a.startClass < b.startClass; });
    auto groupRange = [&](size_t startClass) {
        auto lo = std::lower_bound(chunks_.begin(), chunks_.end(), startClass,
                                   [](const Chunk& c, size_t value) { return c.startClass < value; });
        auto hi = std::upper_bound(chunks_.begin(), chunks_.end(), startClass,
                                   [](size_t value, const Chunk& c) { return value < c.startClass; });
        return std::pair{lo, hi};
    };
    const char* name = operation_ == PathOperation::Union ? "unionPath:"
        : operation_ == PathOperation::Subtraction        ? "subtractPath:"
                                                          : "intersectionPath:";
    while (!chunks_.empty()) {
        VABezierPath path;
        size_t pathClass = chunks_.front().startClass;
        size_t currentClass = pathClass;
        bool closed = false;
        while (true) {
            auto [lo, hi] = groupRange(currentClass);
            if (lo == hi)
                break;
            // Take the first chunk of the class, then drop its duplicates.
            std::vector<Chunk> group(std::make_move_iterator(lo), std::make_move_iterator(hi));
            size_t offset = size_t(lo - chunks_.begin());
            chunks_.erase(lo, hi);
            Chunk taken = group.front();
            removeWithDuplicates(group, 0);
            chunks_.insert(chunks_.begin() + std::ptrdiff_t(offset), std::make_move_iterator(group.begin()),
                           std::make_move_iterator(group.end()));

            const VABezierPath& loop = loops_[taken.loop];
            VABezierPathPosition start = nodePosition(taken.startNode, taken.loop);
            VABezierPathPosition end = nodePosition(taken.endNode, taken.loop);
            if (taken.decision == 1)
                addPartialPath(loop, start, end, taken.wraps, path.isEmpty(), path);
            else
                addReversePartialPath(loop, start, end, taken.wraps, path.isEmpty(), path);
            size_t endRoot = nodes_->find(taken.endNode);
            if (endRoot == pathClass) {
                path.closePath();
                closed = true;
                break;
            }
            auto [nextLo, nextHi] = groupRange(endRoot);
            if (nextLo == nextHi) {
                logError(std::string("[NSBezierPath(ConstructiveGeometry) ") + name
                         + "]: traceable path chunks do not close!");
                break;
            }
            currentClass = endRoot;
        }
        (void)closed;
        if (!path.isEmpty())
            joined_.push_back(cleanupCompletedClosedPath(path));
        else if (!chunks_.empty() && chunks_.front().startClass == pathClass)
            break; // nothing could be taken; never spin
    }
}

VABezierPath closedCopy(const VABezierPath& subpath)
{
    VABezierPath closed = subpath;
    if (!closed.isEmpty() && closed.elementTypeAt(closed.elementCount() - 1) != VAElementType::ClosePath)
        closed.closePath();
    return closed;
}

} // namespace

int64_t maxSegment(const VABezierPath& path)
{
    auto count = int64_t(path.elementCount());
    if (count < 2)
        return count - 1;
    for (int64_t i = count - 1; i >= 1; --i)
        if (path.elementTypeAt(size_t(i)) != VAElementType::MoveTo)
            return i;
    return 0;
}

std::vector<VABezierPath> simpleComponents(const VABezierPath& input)
{
    VABezierPath subpath = closedCopy(input);
    std::vector<VAPathIntersection> self = allIntersections(subpath, subpath);
    int64_t maxSeg = maxSegment(subpath);
    struct Record {
        VABezierPathPosition position;
        size_t node;
        bool farEnd;
    };
    std::vector<Record> records;
    for (size_t d = 0; d < self.size(); ++d) {
        const VAPathIntersection& x = self[d];
        if (x.right.distance < 0) {
            // The path runs back over itself: the two passes meet at each end
            // of the stretch, and arriving at the far end of a pass means
            // walking round the collapsed sliver between them.
            VABezierPathPosition rightEnd{x.right.position.segment, x.right.position.parameter + x.right.distance};
            VABezierPathPosition leftEnd{x.left.position.segment, x.left.position.parameter + x.left.distance};
            records.push_back({x.left.position, 2 * d, false});
            records.push_back({x.right.position, 2 * d, true});
            records.push_back({rightEnd, 2 * d + 1, false});
            records.push_back({leftEnd, 2 * d + 1, true});
        } else if (x.left.firstAspect == x.left.secondAspect) {
            records.push_back({x.left.position, 2 * d, false});
            records.push_back({x.right.position, 2 * d, false});
        }
    }
    if (records.empty())
        return {subpath};
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        if (a.position.segment != b.position.segment)
            return a.position.segment < b.position.segment;
        return a.position.parameter < b.position.parameter;
    });
    size_t count = records.size();
    std::vector<bool> visited(count, false);
    std::vector<VABezierPath> answer;
    for (size_t c0 = 0; c0 < count; ++c0) {
        if (visited[c0])
            continue;
        VABezierPath path;
        bool kept = false;
        size_t c = c0;
        // Each record is left once; a walk that meets a visited record
        // other than its start cannot close and ends there.
        for (size_t steps = 0; steps <= count; ++steps) {
            size_t partner = c;
            for (size_t i = 0; i < count; ++i) {
                if (i != c && records[i].node == records[c].node) {
                    partner = i;
                    break;
                }
            }
            size_t next = (partner + 1) % count;
            bool lastPartner = partner + 1 == count;
            bool skip = lastPartner ? wrapsTo(records[partner].position, records[next].position, maxSeg)
                                    : followsClosely(records[partner].position, records[next].position);
            if (!skip)
                addPartialPath(subpath, records[partner].position, records[next].position, lastPartner, path.isEmpty(),
                               path);
            if (!records[next].farEnd)
                kept = true;
            visited[c] = true;
            c = next;
            if (c == c0 || visited[c])
                break;
        }
        if (!path.isEmpty() && kept) {
            path.closePath();
            answer.push_back(std::move(path));
        }
    }
    return answer;
}

std::optional<VABezierPath> formPathFromComplexPaths(const std::vector<VABezierPath>& operands, PathOperation operation)
{
    if (operands.empty())
        return std::nullopt;
    if (operands.size() == 1)
        return operands.front();
    std::vector<VABezierPath> loops;
    std::vector<Component> components;
    for (size_t operand = 0; operand < operands.size(); ++operand) {
        for (const VABezierPath& subpath : operands[operand].divideMultiplePaths()) {
            if (subpathCount(subpath) == 0)
                continue;
            for (VABezierPath& loop : simpleComponents(subpath)) {
                VARect bounds = loop.bounds();
                if (bounds.width < 1e-4 && bounds.height < 1e-4)
                    continue;
                if (loop.isClockwise()) {
                    components.push_back({1, operand});
                    loops.push_back(std::move(loop));
                } else {
                    components.push_back({-1, operand});
                    loops.push_back(loop.reversed());
                }
            }
        }
    }
    std::vector<VABezierPath> answer = Former(loops, components, operation).run();
    if (answer.empty())
        return std::nullopt;
    VABezierPath result = std::move(answer.front());
    for (size_t i = 1; i < answer.size(); ++i)
        result.appendPath(answer[i]);
    return result;
}

std::optional<VABezierPath> unionPath(const VABezierPath& path, const VABezierPath* other)
{
    return other ? formPathFromComplexPaths({path, *other}, PathOperation::Union) : path;
}

std::optional<VABezierPath> subtractPath(const VABezierPath& path, const VABezierPath* other)
{
    return other ? formPathFromComplexPaths({path, *other}, PathOperation::Subtraction) : path;
}

std::optional<VABezierPath> intersectionPath(const VABezierPath& path, const VABezierPath* other)
{
    return other ? formPathFromComplexPaths({path, *other}, PathOperation::Intersection) : path;
}

VABezierPath combinePath(const VABezierPath& p, const VABezierPath& q)
{
    std::vector<VABezierPath> pParts = p.divideMultiplePaths();
    VABezierPath result = q;
    if (pParts.empty())
        return result;
    const VABezierPath& r = pParts.front();
    const VABezierPath* container = nullptr;
    std::vector<VABezierPath> qParts = q.divideMultiplePaths();
    for (const VABezierPath& part : qParts)
        if (containsPath(part, r))
            container = &part;
    bool reverse = container ? container->isClockwise() == r.isClockwise() : q.isClockwise() != r.isClockwise();
    result.appendPath(reverse ? p.reversed() : p);
    return result;
}

} // namespace zk
