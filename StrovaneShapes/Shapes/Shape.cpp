#include "StrovaneShapes/Shapes/Shape.h"

#include "StrovaneShapes/Shapes/ShapeRegistry.h"

#include "Platform/Foundation/Diagnostics.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <functional>
#include <random>
#include <typeinfo>
#include <unistd.h>

namespace zk {

namespace {

uint64_t hashOfName(const std::string& name)
{
    uint64_t value = std::hash<std::string>{}(name);
    return value == 0 ? 1 : value; // 0 means "not computed yet"
}

uint64_t pathHash(const std::optional<VABezierPath>& path)
{
    if (!path)
        return 0;
    uint64_t value = 1469598103934665603ull;
    auto mix = [&](uint64_t bits) { value = (value ^ bits) * 1099511628211ull; };
    for (const VAPathElement& element : path->elements()) {
        mix(uint64_t(element.type));
        for (const VAPoint& point : element.points) {
            double x = point.x == 0 ? 0 : point.x, y = point.y == 0 ? 0 : point.y; // -0 hashes as 0
            uint64_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            mix(bits);
            std::memcpy(&bits, &y, sizeof bits);
            mix(bits);
        }
    }
    return value;
}

// A name no other process or call ever makes: random bits, the process id
// and a counter (over 40 characters, so it shows as "Custom").
std::string globallyUniqueString()
{
    static std::atomic<uint64_t> counter{0};
    static const uint64_t seed = [] {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ device()
            ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }();
    std::mt19937_64 generator(seed ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull));
    uint64_t a = generator(), b = generator();
    char text[80];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX-%d-%016llX", unsigned(a >> 32),
                  unsigned((a >> 16) & 0xFFFF), unsigned(a & 0xFFFF), unsigned(b >> 48),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull), int(getpid()),
                  static_cast<unsigned long long>(counter.load()));
    return text;
}

} // namespace

bool samePathContent(const std::optional<VABezierPath>& a, const std::optional<VABezierPath>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->elements().size() == b->elements().size()
        && std::equal(a->elements().begin(), a->elements().end(), b->elements().begin(),
                      [](const VAPathElement& x, const VAPathElement& y) {
                          return x.type == y.type && x.points == y.points;
                      });
}

std::string pointString(VAPoint point)
{
    char text[80];
    std::snprintf(text, sizeof text, "{%.17g, %.17g}", point.x, point.y);
    return text;
}

std::string rectString(VARect rect)
{
    char text[160];
    std::snprintf(text, sizeof text, "{{%.17g, %.17g}, {%.17g, %.17g}}", rect.x, rect.y, rect.width, rect.height);
    return text;
}

std::optional<VAPoint> pointFromString(const std::string& text)
{
    VAPoint point;
    if (std::sscanf(text.c_str(), " {%lf ,%lf }", &point.x, &point.y) != 2)
        return std::nullopt;
    return point;
}

std::optional<VARect> rectFromString(const std::string& text)
{
    VARect rect;
    if (std::sscanf(text.c_str(), " { {%lf ,%lf } , {%lf ,%lf } }", &rect.x, &rect.y, &rect.width, &rect.height) != 4)
        return std::nullopt;
    return rect;
}

// Shape

Ref<Shape> Shape::copy() const
{
    Ref<Shape> shape = make<Shape>();
    shape->shapeHash_ = shapeHash_;
    return shape;
}

uint64_t Shape::shapeHash() const
{
    if (shapeHash_ == 0)
        shapeHash_ = hashOfName(shapeName());
    return shapeHash_;
}

bool Shape::isEqualToShape(const Shape& other) const
{
    if (&other == this)
        return true;
    return typeid(other) == typeid(*this) && samePathContent(other.strokePathForSize(1, 1), strokePathForSize(1, 1))
        && samePathContent(other.fillPathForSize(1, 1), fillPathForSize(1, 1));
}

bool Shape::isSimilarToShape(const Shape& other) const
{
    return typeid(other) == typeid(*this) && other.shapeHash() == shapeHash();
}

std::optional<VABezierPath> Shape::unitFillPath() const
{
    return unitFillPath_ ? unitFillPath_ : unitStrokePath();
}

VAAffineTransform Shape::transformForSize(double width, double height)
{
    VAAffineTransform transform;
    transform.a = width > 0 ? width : 1;
    transform.d = height > 0 ? height : 1;
    return transform;
}

std::optional<VABezierPath> Shape::fillPathForSize(double width, double height) const
{
    auto path = unitFillPath();
    if (path)
        path->applyTransform(transformForSize(width, height));
    return path;
}

std::optional<VABezierPath> Shape::strokePathForSize(double width, double height) const
{
    auto path = unitStrokePath();
    if (path)
        path->applyTransform(transformForSize(width, height));
    return path;
}

Value Shape::propertyListRepresentation() const
{
    ValueDictionary plist;
    plist["ShapeName"] = shapeName();
    if (auto data = shapeData())
        plist["data"] = *data;
    return plist;
}

void Shape::resetPath()
{
    canBeDefuzzed_ = true;
    auto path = unitFillPath();
    if (!path)
        return;
    bool seenMove = false;
    size_t last = path->elementCount() ? path->elementCount() - 1 : 0;
    for (size_t i = 0; i < path->elementCount(); ++i) {
        VAElementType type = path->elementTypeAt(i);
        if (type == VAElementType::CurveTo) {
            canBeDefuzzed_ = false;
            return;
        }
        if (type == VAElementType::MoveTo) {
            if (seenMove && i < last) {
                canBeDefuzzed_ = false;
                return;
            }
            seenMove = true;
        }
    }
}

// CustomShape

std::optional<VABezierPath> CustomShape::unitFillPath() const
{
    logError("NOTREACHED: CustomShape answers no path of its own");
    return std::nullopt;
}

std::optional<VABezierPath> CustomShape::unitStrokePath() const
{
    logError("NOTREACHED: CustomShape answers no path of its own");
    return std::nullopt;
}

// FlattenedRectangle

Ref<Shape> FlattenedRectangle::copy() const
{
    Ref<FlattenedRectangle> shape = make<FlattenedRectangle>();
    shape->shapeHash_ = shapeHash_;
    return shape;
}

VARect FlattenedRectangle::scaleRect() const
{
    return {double(0.025f), double(0.025f), double(0.95f), double(0.95f)};
}

std::optional<VABezierPath> FlattenedRectangle::strokePathForSize(double w, double h) const
{
    double c = w >= 40 && h >= 40 ? 8 : double(0.2f) * std::min(w, h);
    double x0 = -w / 2, x1 = w / 2, y0 = -h / 2, y1 = h / 2;
    VABezierPath path;
    path.moveTo({x0, y0 + c});
    path.lineTo({x0 + c, y0});
    path.lineTo({x1 - c, y0});
    path.lineTo({x1, y0 + c});
    path.lineTo({x1, y1 - c});
    path.lineTo({x1 - c, y1});
    path.lineTo({x0 + c, y1});
    path.lineTo({x0, y1 - c});
    path.closePath();
    return path;
}

// LoadableShape

Ref<Shape> LoadableShape::copy() const
{
    Ref<LoadableShape> shape = make<LoadableShape>();
    shape->shapeHash_ = shapeHash_;
    // The copy's fill path is what this shape fills with.
    shape->unitFillPath_ = unitFillPath();
    shape->unitStrokePath_ = unitStrokePath_;
    shape->shapeName_ = shapeName_;
    shape->scaleRect_ = scaleRect_;
    shape->connectionCenter_ = connectionCenter_;
    shape->imageShapeRect_ = imageShapeRect_;
    shape->inspectorPosition_ = inspectorPosition_;
    shape->shouldExport_ = shouldExport_;
    shape->archivedUnitStrokePath_ = archivedUnitStrokePath_;
    shape->archivedUnitFillPath_ = archivedUnitFillPath_;
    shape->isOpenShape_ = isOpenShape_;
    shape->combinedShapes_ = combinedShapes_;
    return shape;
}

void LoadableShape::resetShapeName(const std::string& name)
{
    if (shapeName_ && *shapeName_ == name)
        return;
    shapeName_ = name;
    shapeHash_ = hashOfName(name);
}

bool LoadableShape::isEqualToShape(const Shape& other) const
{
    if (&other == this)
        return true;
    if (typeid(other) != typeid(*this))
        return false;
    const auto& shape = static_cast<const LoadableShape&>(other);
    auto sameRect = [](VARect a, VARect b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    return samePathContent(unitStrokePath_, shape.unitStrokePath_) && samePathContent(unitFillPath_, shape.unitFillPath_)
        && inspectorPosition_ == shape.inspectorPosition_ && sameRect(scaleRect_, shape.scaleRect_)
        && connectionCenter_ == shape.connectionCenter_ && sameRect(imageShapeRect_, shape.imageShapeRect_)
        && shouldExport_ == shape.shouldExport_;
}

uint64_t LoadableShape::hash() const
{
    std::optional<VABezierPath> fill = unitFillPath();
    if (samePathContent(fill, unitStrokePath_))
        return pathHash(unitStrokePath_);
    return pathHash(fill) ^ pathHash(unitStrokePath_);
}

bool LoadableShape::loadPropertyListRepresentation(const Value& definition, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!definition.isDictionary())
        return fail("the definition is not a dictionary");
    const ValueDictionary& d = definition.dictionaryValue();
    auto find = [&](const char* key) -> const Value* {
        auto it = d.find(key);
        return it == d.end() ? nullptr : &it->second;
    };
    if (const Value* name = find("ShapeName")) {
        if (!name->isString())
            return fail("ShapeName is not a string");
        shapeName_ = name->stringValue();
    }
    for (auto [key, path, archive] : {std::tuple{"StrokePath", &unitStrokePath_, &archivedUnitStrokePath_},
                                      std::tuple{"FillPath", &unitFillPath_, &archivedUnitFillPath_}}) {
        if (const Value* plist = find(key)) {
            auto read = VABezierPath::fromPropertyList(*plist);
            if (!read)
                return fail(std::string(key) + " is not a path");
            *path = std::move(*read);
            *archive = *plist;
        }
    }
    if (const Value* group = find("InspectorGroup")) {
        if (!group->isNumber())
            return fail("InspectorGroup is not a number");
        inspectorPosition_ = double(group->floatValue());
    }
    connectionCenter_ = {};
    if (const Value* center = find("CenterPoint")) {
        auto point = center->isString() ? pointFromString(center->stringValue()) : std::nullopt;
        if (!point)
            return fail("CenterPoint is not a point");
        connectionCenter_ = *point;
    }
    for (auto [key, rect] : {std::pair{"TextBounds", &scaleRect_}, std::pair{"ShapeImageRect", &imageShapeRect_}}) {
        if (const Value* text = find(key)) {
            auto read = text->isString() ? rectFromString(text->stringValue()) : std::nullopt;
            if (!read)
                return fail(std::string(key) + " is not a rectangle");
            *rect = *read;
        }
    }
    if (const Value* combined = find("combined"))
        combinedShapes_ = *combined;
    auto yes = [](const Value* value) { return value && value->isString() && value->stringValue() == "YES"; };
    if (const Value* flag = find("ShouldExport"))
        shouldExport_ = yes(flag);
    isOpenShape_ = yes(find("IsOpenShape"));
    return true;
}

Value LoadableShape::propertyListRepresentation() const
{
    ValueDictionary d;
    d["ShapeName"] = shapeName();
    if (unitStrokePath_) {
        if (!archivedUnitStrokePath_)
            archivedUnitStrokePath_ = unitStrokePath_->propertyListRepresentation();
        d["StrokePath"] = *archivedUnitStrokePath_;
    }
    if (archivedUnitFillPath_) {
        d["FillPath"] = *archivedUnitFillPath_;
    } else if (unitFillPath_) {
        archivedUnitFillPath_ = unitFillPath_->propertyListRepresentation();
        d["FillPath"] = *archivedUnitFillPath_;
    }
    d["TextBounds"] = rectString(scaleRect_);
    if (!(connectionCenter_ == VAPoint{}))
        d["CenterPoint"] = pointString(connectionCenter_);
    const VARect& image = imageShapeRect_;
    if (image.x != 1 && image.y != 1 && image.width != 16 && image.height != 16)
        d["ShapeImageRect"] = rectString(image);
    d["InspectorGroup"] = inspectorPosition_;
    if (combinedShapes_)
        d["combined"] = *combinedShapes_;
    if (shouldExport_)
        d["ShouldExport"] = "YES";
    if (isOpenShape_)
        d["IsOpenShape"] = "YES";
    return d;
}

Ref<Shape> LoadableShape::shapeForPath(VABezierPath* fillPath, VABezierPath* strokePath, VARect* outBounds,
                                       std::optional<Value> combinedRecord, bool shouldRegister)
{
    bool hasFill = fillPath && !fillPath->isEmpty();
    bool hasStroke = strokePath && !strokePath->isEmpty();
    if (!hasFill && !hasStroke)
        return nullptr;
    if (hasFill && hasStroke && samePathContent(*fillPath, *strokePath))
        fillPath = nullptr;
    auto found = ShapeRegistry::nameForPath(fillPath, strokePath, outBounds);
    if (shouldRegister && found)
        return ShapeRegistry::shapeWithShapeName(*found);
    ValueDictionary definition;
    if (strokePath && !strokePath->isEmpty())
        definition["StrokePath"] = strokePath->propertyListRepresentation();
    if (fillPath && !fillPath->isEmpty())
        definition["FillPath"] = fillPath->propertyListRepresentation();
    definition["ShouldExport"] = "YES";
    definition["ShapeName"] = globallyUniqueString();
    definition["InspectorGroup"] = 255;
    if (combinedRecord)
        definition["combined"] = *combinedRecord;
    Ref<LoadableShape> shape = make<LoadableShape>();
    if (!shape->loadPropertyListRepresentation(Value(definition)))
        return nullptr;
    if (!shouldRegister)
        return shape;
    auto renamed = ShapeRegistry::registerShape(shape);
    return ShapeRegistry::shapeWithShapeName(renamed.value_or(shape->shapeName()));
}

std::optional<std::string> LoadableShape::nameForPath(VABezierPath* fillPath, VABezierPath* strokePath,
                                                      VARect* outBounds, std::optional<Value> combinedRecord)
{
    Ref<Shape> shape = shapeForPath(fillPath, strokePath, outBounds, std::move(combinedRecord), true);
    if (!shape)
        return std::nullopt;
    return shape->shapeName();
}

} // namespace zk
