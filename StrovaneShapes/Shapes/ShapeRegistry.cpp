#include "StrovaneShapes/Shapes/ShapeRegistry.h"

#include "StrovaneShapes/Shapes/AdjustableShapes.h"
#include "StrovaneShapes/Shapes/BezierShape.h"

#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/StringTable.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#ifndef ZK_STROVANE_SHAPES_RESOURCE_DIR
#error "ZK_STROVANE_SHAPES_RESOURCE_DIR names the folder of the shape definition files"
#endif

namespace zk {

namespace {

struct Registry {
    std::mutex lock;
    std::vector<std::string> names;
    std::map<std::string, Ref<Shape>, std::less<>> shapes;
};

Registry& storage()
{
    static Registry registry;
    return registry;
}

void insertLocked(Registry& registry, const std::string& name, const Ref<Shape>& shape)
{
    registry.shapes[name] = shape;
    double position = shape->inspectorPosition();
    if (position < 0)
        return;
    auto before = std::find_if(registry.names.begin(), registry.names.end(), [&](const std::string& listed) {
        return registry.shapes[listed]->inspectorPosition() > position;
    });
    registry.names.insert(before, name);
}

std::optional<std::string> registerInto(Registry& r, const Ref<Shape>& shape);
bool loadFileInto(const std::string& path);

Registry& registry()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::error_code error;
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(ZK_STROVANE_SHAPES_RESOURCE_DIR, error))
            if (entry.path().extension() == ".strovaneshapes")
                files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        for (const std::string& file : files)
            loadFileInto(file);
        for (Ref<Shape> shape : {Ref<Shape>(make<DTAdjustableStarShape>()), Ref<Shape>(make<DTAdjustableArcShape>()),
                                 Ref<Shape>(make<DTAdjustableArrowShape>()),
                                 Ref<Shape>(make<DTAdjustableDoubleArrowShape>()),
                                 Ref<Shape>(make<DTAdjustableWedgeShape>()), Ref<Shape>(make<FlattenedRectangle>())})
            registerInto(storage(), shape);
    });
    return storage();
}

std::optional<std::string> registerInto(Registry& r, const Ref<Shape>& shape)
{
    if (!shape)
        return std::nullopt;
    std::lock_guard guard(r.lock);
    std::string name = shape->shapeName();
    auto existing = r.shapes.find(name);
    if (existing == r.shapes.end()) {
        insertLocked(r, name, shape);
        return std::nullopt;
    }
    if (existing->second.get() == shape.get() || existing->second->isEqualToShape(*shape))
        return std::nullopt;
    std::string base = name;
    long k = 0;
    if (size_t dot = name.find('.'); dot != std::string::npos) {
        base = name.substr(0, dot);
        k = std::strtol(name.c_str() + dot + 1, nullptr, 10);
    }
    for (long candidateIndex = k;; ++candidateIndex) {
        std::string candidate = candidateIndex == k ? base : base + "." + std::to_string(candidateIndex);
        auto found = r.shapes.find(candidate);
        if (found != r.shapes.end()) {
            if (found->second->isEqualToShape(*shape))
                return candidate;
            continue;
        }
        shape->resetShapeName(candidate);
        insertLocked(r, candidate, shape);
        return candidate;
    }
}

bool loadFileInto(const std::string& path)
{
    if (path.empty())
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    Data data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Error error;
    auto plist = propertyListFromData(data, &error);
    if (!plist || !plist->isDictionary())
        return false;
    const ValueDictionary& root = plist->dictionaryValue();
    auto shapes = root.find("shapes");
    if (shapes == root.end() || !shapes->second.isArray())
        return true;
    for (const Value& definition : shapes->second.arrayValue()) {
        Ref<LoadableShape> shape = make<LoadableShape>();
        std::string why;
        if (!shape->loadPropertyListRepresentation(definition, &why)) {
            logError("Error reading shapes from " + path + ": " + why);
            continue;
        }
        if (!shape->hasShapeName()) {
            logError("Error reading shapes from " + path + ": a shape without a name");
            continue;
        }
        registerInto(storage(), shape);
    }
    return true;
}

} // namespace

std::optional<std::string> ShapeRegistry::registerShape(const Ref<Shape>& shape)
{
    return registerInto(registry(), shape);
}

bool ShapeRegistry::loadShapesInFile(const std::string& path)
{
    registry();
    return loadFileInto(path);
}

std::vector<std::string> ShapeRegistry::allShapeNames()
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    return r.names;
}

bool ShapeRegistry::knownShapeName(const std::string& name)
{
    if (name == "Bezier" || name == "RoundedRectangle")
        return true;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    return r.shapes.count(name) > 0;
}

Ref<Shape> ShapeRegistry::shapeWithShapeName(const std::string& asked)
{
    if (asked == "Bezier")
        return make<BezierShape>();
    std::string name = asked;
    if (name == "RoundedRectangle")
        name = "Rectangle";
    else if (name == "Star")
        name = "AdjustableStar";
    else if (name == "Thought Bubble")
        name = "Think Bubble";
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto found = r.shapes.find(name);
    if (found != r.shapes.end())
        return found->second->copy();
    if (r.names.empty())
        return nullptr;
    return r.shapes[r.names.front()]->copy();
}

std::optional<std::string> ShapeRegistry::shapeNameAtIndex(size_t index)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (index >= r.names.size())
        return std::nullopt;
    return r.names[index];
}

Ref<Shape> ShapeRegistry::shapeAtIndex(size_t index)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (index >= r.names.size())
        return nullptr;
    return r.shapes[r.names[index]];
}

std::optional<size_t> ShapeRegistry::indexForShapeName(const std::string& name)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto found = std::find(r.names.begin(), r.names.end(), name);
    if (found == r.names.end())
        return std::nullopt;
    return size_t(found - r.names.begin());
}

std::string ShapeRegistry::shortHumanReadableDescriptionForShapeName(const std::string& name)
{
    if (name.size() < 41)
        return localizedString(name, "ShapeNames");
    return localizedString("Custom", "StrovaneShapes");
}

std::optional<std::string> ShapeRegistry::nameForPath(VABezierPath* fillPath, VABezierPath* strokePath,
                                                      VARect* outBounds)
{
    bool hasFill = fillPath && !fillPath->isEmpty();
    bool hasStroke = strokePath && !strokePath->isEmpty();
    if (!hasFill && !hasStroke)
        return std::nullopt;
    if (hasFill && hasStroke && samePathContent(*fillPath, *strokePath)) {
        fillPath = nullptr;
        hasFill = false;
    }
    VARect bounds{};
    if (hasFill)
        bounds = fillPath->bounds();
    if (hasStroke) {
        VARect stroke = strokePath->bounds();
        if (bounds.width <= 0 && bounds.height <= 0) {
            bounds = stroke;
        } else {
            double x0 = std::min(bounds.x, stroke.x), y0 = std::min(bounds.y, stroke.y);
            double x1 = std::max(bounds.x + bounds.width, stroke.x + stroke.width);
            double y1 = std::max(bounds.y + bounds.height, stroke.y + stroke.height);
            bounds = {x0, y0, x1 - x0, y1 - y0};
        }
    }
    if (outBounds)
        *outBounds = bounds;
    // A flat outline cannot be stretched onto the unit square: it keeps its
    // size along the flat side.
    double width = bounds.width > 0 ? bounds.width : 1, height = bounds.height > 0 ? bounds.height : 1;
    VAAffineTransform toUnit{1 / width, 0, 0, 1 / height, -(bounds.x + bounds.width / 2) / width,
                             -(bounds.y + bounds.height / 2) / height};
    if (hasFill)
        fillPath->applyTransform(toUnit);
    if (hasStroke)
        strokePath->applyTransform(toUnit);
    if (!hasFill || !hasStroke)
        return std::nullopt;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    for (const auto& [name, shape] : r.shapes) {
        const auto* loadable = dynamic_cast<const LoadableShape*>(shape.get());
        if (!loadable || !loadable->hasOwnFillPath())
            continue;
        if (samePathContent(loadable->unitStrokePath(), *strokePath) && samePathContent(loadable->unitFillPath(), *fillPath))
            return name;
    }
    return std::nullopt;
}

Ref<Shape> ShapeRegistry::shapeWithPropertyListRepresentation(const Value& plist)
{
    std::string name;
    const Value* data = nullptr;
    if (plist.isDictionary()) {
        const ValueDictionary& d = plist.dictionaryValue();
        if (auto it = d.find("ShapeName"); it != d.end() && it->second.isString())
            name = it->second.stringValue();
        if (auto it = d.find("data"); it != d.end())
            data = &it->second;
    }
    Ref<Shape> shape = shapeWithShapeName(name);
    if (shape) {
        if (data)
            shape->loadShapeData(*data);
        return shape;
    }
    Ref<LoadableShape> loaded = make<LoadableShape>();
    if (!loaded->loadPropertyListRepresentation(plist))
        return nullptr;
    return loaded;
}

} // namespace zk
