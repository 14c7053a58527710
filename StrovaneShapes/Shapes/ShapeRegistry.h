#pragma once
// The process-wide table of named shapes, in inspector order. It is filled
// on first use from the library's shape definition files and the built-in
// computed shapes, and grows as documents and combinations register custom
// shapes; nothing is removed. Lookups by name answer copies.

#include "StrovaneShapes/Shapes/Shape.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class ShapeRegistry {
public:
    // The name under which the shape (or one equal to it) is now registered
    // when that differs from its own name; none otherwise.
    static std::optional<std::string> registerShape(const Ref<Shape>& shape);
    // True when the file was read as a property-list dictionary.
    static bool loadShapesInFile(const std::string& path);
    static std::vector<std::string> allShapeNames();
    static bool knownShapeName(const std::string& name);
    // A copy of the registered shape; an unknown name gives the first shape
    // in inspector order. Legacy names are mapped first.
    static Ref<Shape> shapeWithShapeName(const std::string& name);
    static std::optional<std::string> shapeNameAtIndex(size_t index);
    // The registered shape itself.
    static Ref<Shape> shapeAtIndex(size_t index);
    static std::optional<size_t> indexForShapeName(const std::string& name);
    static std::string shortHumanReadableDescriptionForShapeName(const std::string& name);
    // The name of a registered loadable shape with these unit paths. Both
    // paths are mapped in place onto the unit square of their joint bounds,
    // which go to `outBounds`.
    static std::optional<std::string> nameForPath(VABezierPath* fillPath, VABezierPath* strokePath, VARect* outBounds);
    static Ref<Shape> shapeWithPropertyListRepresentation(const Value& plist);
};

} // namespace zk
