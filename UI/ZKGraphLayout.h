#pragma once
// The outside graph-layout service: a DOT text laid out by Graphviz, run
// as a child process with an argument vector (never a shell) and a time
// limit, its plain-format answer read back into node boxes.

#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace zk {

struct ZKGraphLayoutNode {
    std::string name;
    // The node's box in points, origin at the top-left of the graph (y down).
    Rect frame;
};

struct ZKGraphLayoutEdge {
    std::string tail;
    std::string head;
    // The spline's control points in points (y down).
    std::vector<Point> points;
};

struct ZKGraphLayout {
    Size size;  // points
    std::vector<ZKGraphLayoutNode> nodes;
    std::vector<ZKGraphLayoutEdge> edges;
    const ZKGraphLayoutNode* nodeNamed(const std::string& name) const;
};

// Lays out `dot` with the engine ("dot", "neato", "fdp", "sfdp", "circo",
// "twopi"; any other name is refused). Fails with an error when the program
// is missing, ends with an error, or runs longer than `timeLimitSeconds`
// (it is then killed).
std::optional<ZKGraphLayout> layoutGraph(const std::string& dot, const std::string& engine, double timeLimitSeconds,
                                         Error* error = nullptr);

// Reads Graphviz's plain output format; nullopt (with an error) for text
// that is not one.
std::optional<ZKGraphLayout> parsePlainGraphLayout(const std::string& plain, Error* error = nullptr);

// A DOT identifier that stands for exactly `text`: quoted, with quotes and
// backslashes escaped and line breaks written as escapes, so that no text
// can end the identifier or add statements or attributes.
std::string dotQuotedID(const std::string& text);

} // namespace zk
