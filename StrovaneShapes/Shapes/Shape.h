#pragma once
// Shapes: named outlines in unit coordinates (the square from -0.5 to 0.5,
// y downward) that hand out paths for any size. `Shape` is the base of every
// kind; `CustomShape` the base of computed shapes; `LoadableShape` keeps its
// unit paths as data read from definition files or documents.

#include "StrovaneShapes/VaroAppKit/VABezierPath.h"

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zk {

class Shape : public Object {
public:
    // A new instance of the same class with the same shape hash.
    virtual Ref<Shape> copy() const;
    virtual std::string shapeName() const { return "Shape"; }
    // Renames the shape; only loadable shapes have a name of their own.
    virtual void resetShapeName(const std::string&) {}
    // Same class, and equal paths for the size (1, 1).
    virtual bool isEqualToShape(const Shape& other) const;
    virtual uint64_t hash() const { return shapeHash(); }
    // The hash of the shape's name, computed once.
    uint64_t shapeHash() const;
    bool isSimilarToShape(const Shape& other) const;

    virtual void loadShapeData(const Value&) {}
    virtual std::optional<Value> shapeData() const { return std::nullopt; }
    virtual bool canExport() const { return false; }
    virtual bool shouldExport() const { return false; }
    virtual VARect imageShapeRect() const { return {2, 2, 22, 22}; }
    virtual double inspectorPosition() const { return 1000; }
    // Text bounds, as fractions of the graphic's bounds from its top-left.
    virtual VARect scaleRect() const { return {0, 0, 1, 1}; }
    virtual bool isOpenShape() const { return false; }
    virtual VAPoint connectionCenter() const { return {}; }

    // The area to fill (the stroke path when the shape has no fill path of
    // its own) and the outline to stroke, in unit coordinates.
    virtual std::optional<VABezierPath> unitFillPath() const;
    virtual std::optional<VABezierPath> unitStrokePath() const { return unitStrokePath_; }
    // Scale by (w, h), each taken as 1 when not greater than 0.
    static VAAffineTransform transformForSize(double width, double height);
    virtual std::optional<VABezierPath> fillPathForSize(double width, double height) const;
    virtual std::optional<VABezierPath> strokePathForSize(double width, double height) const;

    // The short form: "ShapeName" and the shape data under "data".
    virtual Value propertyListRepresentation() const;
    // Recomputes whether the owner may snap the path to device pixels: not
    // for curves or several subpaths.
    virtual void resetPath();
    bool canBeDefuzzed() const { return canBeDefuzzed_; }
    void setCanBeDefuzzed(bool flag) { canBeDefuzzed_ = flag; }

protected:
    std::optional<VABezierPath> unitStrokePath_;
    std::optional<VABezierPath> unitFillPath_;
    mutable uint64_t shapeHash_ = 0;
    bool canBeDefuzzed_ = false;
};

// Computed shapes answer their own paths; the base has none.
class CustomShape : public Shape {
public:
    std::optional<VABezierPath> unitFillPath() const override;
    std::optional<VABezierPath> unitStrokePath() const override;
    void resetPath() override { canBeDefuzzed_ = true; }
};

// A rectangle with its corners cut off at 45 degrees.
class FlattenedRectangle : public CustomShape {
public:
    Ref<Shape> copy() const override;
    std::string shapeName() const override { return "FlattenedRectangle"; }
    double inspectorPosition() const override { return 32; }
    VARect scaleRect() const override;
    std::optional<VABezierPath> unitStrokePath() const override { return strokePathForSize(1, 1); }
    std::optional<VABezierPath> unitFillPath() const override { return strokePathForSize(1, 1); }
    std::optional<VABezierPath> fillPathForSize(double width, double height) const override
    {
        return strokePathForSize(width, height);
    }
    std::optional<VABezierPath> strokePathForSize(double width, double height) const override;
};

class LoadableShape : public Shape {
public:
    Ref<Shape> copy() const override;
    std::string shapeName() const override { return shapeName_.value_or(""); }
    bool hasShapeName() const { return shapeName_.has_value(); }
    void resetShapeName(const std::string& name) override;
    void setShapeName(const std::string& name) { shapeName_ = name; }
    bool isEqualToShape(const Shape& other) const override;
    uint64_t hash() const override;

    bool canExport() const override { return true; }
    bool shouldExport() const override { return shouldExport_; }
    void setShouldExport(bool flag) { shouldExport_ = flag; }
    VARect imageShapeRect() const override { return imageShapeRect_; }
    double inspectorPosition() const override { return inspectorPosition_; }
    void setInspectorPosition(double position) { inspectorPosition_ = position; }
    VARect scaleRect() const override { return scaleRect_; }
    bool isOpenShape() const override { return isOpenShape_; }
    VAPoint connectionCenter() const override { return connectionCenter_; }
    const std::optional<Value>& combinedShapes() const { return combinedShapes_; }
    void setCombinedShapes(std::optional<Value> record) { combinedShapes_ = std::move(record); }
    bool hasOwnFillPath() const { return unitFillPath_.has_value(); }

    // Reads the definition form; false (with `error` set) when a path or a
    // value has the wrong type, and the shape is then not to be used.
    bool loadPropertyListRepresentation(const Value& definition, std::string* error = nullptr);
    // The definition form.
    Value propertyListRepresentation() const override;

    // A shape for these paths (either may be absent): a copy of a registered
    // shape with the same unit paths, else a new exported custom shape with a
    // generated name, registered when asked. The paths are mapped in place
    // into unit coordinates and their joint bounds stored in `outBounds`.
    static Ref<Shape> shapeForPath(VABezierPath* fillPath, VABezierPath* strokePath, VARect* outBounds,
                                   std::optional<Value> combinedRecord, bool shouldRegister);
    // The name of the shape that shapeForPath makes with registering.
    static std::optional<std::string> nameForPath(VABezierPath* fillPath, VABezierPath* strokePath, VARect* outBounds,
                                                  std::optional<Value> combinedRecord = std::nullopt);

private:
    VARect scaleRect_{0, 0, 1, 1};
    VAPoint connectionCenter_{};
    VARect imageShapeRect_{2, 2, 22, 22};
    bool shouldExport_ = false;
    std::optional<Value> combinedShapes_;
    mutable std::optional<Value> archivedUnitStrokePath_;
    mutable std::optional<Value> archivedUnitFillPath_;
    bool isOpenShape_ = false;
    std::optional<std::string> shapeName_;
    double inspectorPosition_ = 1000;
};

// Geometry texts: "{x, y}" and "{{x, y}, {w, h}}".
std::string pointString(VAPoint point);
std::string rectString(VARect rect);
std::optional<VAPoint> pointFromString(const std::string& text);
std::optional<VARect> rectFromString(const std::string& text);
// Two paths with the same elements and the same points.
bool samePathContent(const std::optional<VABezierPath>& a, const std::optional<VABezierPath>& b);

} // namespace zk
