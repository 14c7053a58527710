#include "ViewTypes/TYLayoutStyles.h"

#include "Platform/Foundation/StringTable.h"
#include "Platform/Style/VSStyle.h"

#include <map>

namespace zk {

namespace {

constexpr const char* attributeNamesTable = "TYViewTypeStyleAttributes";
constexpr const char* keySuffix = "(com.varoworks.Tremly)";

struct Registry {
    std::vector<Ref<VSStyleAttribute>> list;
    std::map<const VSStyleAttribute*, TYStyleAttributeTraits> traits;
    Ref<VSStyleAttribute> paragraphAlignment;

    VSStyleAttribute& add(Ref<VSStyleAttribute> attribute, TYStyleAttributeTraits attributeTraits, const char* group,
                          const char* displayName)
    {
        if (group)
            attribute->setGroupName(localizedString(group, attributeNamesTable));
        if (displayName)
            attribute->setDisplayName(localizedString(displayName, attributeNamesTable));
        traits.emplace(attribute.get(), std::move(attributeTraits));
        list.push_back(attribute);
        return *attribute;
    }
    VSStyleAttribute& number(const char* name, double defaultValue, double start, double length, const char* group,
                             const char* display)
    {
        // Number defaults are single precision.
        return add(make<VSStyleAttribute>(std::string(name) + keySuffix, Value(float(defaultValue))),
                   {TYStyleAttributeKind::Number, true, start, length, true, {}}, group, display);
    }
    VSStyleAttribute& boolean(const char* name, bool defaultValue, const char* group, const char* display)
    {
        return add(make<VSStyleAttribute>(std::string(name) + keySuffix, Value(defaultValue)),
                   {TYStyleAttributeKind::Boolean, true, 0, 0, false, {}}, group, display);
    }
    VSStyleAttribute& string(const char* name)
    {
        return add(make<VSStyleAttribute>(std::string(name) + keySuffix, Value(std::string())),
                   {TYStyleAttributeKind::String, false, 0, 0, false, {}}, nullptr, nullptr);
    }
};

Registry& registry()
{
    static Registry* shared = [] {
        auto* r = new Registry();
        r->add(make<VSColorStyleAttribute>(std::string("item-gutter-color") + keySuffix, Color::clearColor()),
               {TYStyleAttributeKind::Color, true, 0, 0, false, {}}, "row", "gutter color");
        r->number("item-child-indentation", 16, 0, 1000, "row", "child indent");
        r->boolean("item-child-indentation-allowed", true, "row", "allow child indent");
        r->number("item-note-indentation", 0, 0, 1000, "row", "note indent");
        r->number("item-to-note-space", 0, 0, 1000, "row", "above note padding");
        r->number("item-row-spacing", 8, 0, 1000, "row", "row spacing");
        r->number("item-row-padding", 4, 0, 1000, "row", "row padding");
        r->number("item-pre-children-adjustment", 0, -1000, 2000, "row", "above children padding");
        r->number("item-post-children-adjustment", 0, -1000, 2000, "row", "below children padding");
        r->number("item-pre-gap", 1, 0, 1000, "row", "pre gap");
        r->number("item-post-gap", 0, 0, 1000, "row", "post gap");
        r->number("item-pre-children-gap", 4, 0, 1000, "row", "pre-children gap");
        r->boolean("item-page-break", false, "row", "page break");
        r->string("children-style-identifier");
        r->string("next-peer-style-identifier");
        TYStyleAttributeTraits handle{TYStyleAttributeKind::Enumeration, true, 0, 0, false, {}};
        for (auto [value, name] : {std::pair{0, "always"}, {1, "never"}, {2, "hover"}})
            handle.enumeration.push_back({value, name, localizedString(name, attributeNamesTable)});
        r->add(make<VSStyleAttribute>(std::string("item-handle-mode") + keySuffix, Value(0)), std::move(handle), "row",
               "draw handles");
        r->number("text-cell-pre-gap", 0, 0, 1000, "cell", "pre gap");
        r->number("text-cell-post-gap", 0, 0, 1000, "cell", "post gap");
        r->paragraphAlignment = make<VSStyleAttribute>("paragraph-alignment", Value(int(TYTextAlignmentLeft)));
        return r;
    }();
    return *shared;
}

VSStyleAttribute& at(size_t index) { return *registry().list[index]; }

} // namespace

const std::vector<Ref<VSStyleAttribute>>& TYLayoutStyles::attributes() { return registry().list; }

const TYStyleAttributeTraits& TYLayoutStyles::traits(const VSStyleAttribute& attribute)
{
    static const TYStyleAttributeTraits none;
    const auto& traits = registry().traits;
    auto it = traits.find(&attribute);
    return it == traits.end() ? none : it->second;
}

VSColorStyleAttribute& TYLayoutStyles::itemGutterColor() { return static_cast<VSColorStyleAttribute&>(at(0)); }
VSStyleAttribute& TYLayoutStyles::itemChildIndentation() { return at(1); }
VSStyleAttribute& TYLayoutStyles::itemChildIndentationAllowed() { return at(2); }
VSStyleAttribute& TYLayoutStyles::itemNoteIndentation() { return at(3); }
VSStyleAttribute& TYLayoutStyles::itemToNoteSpace() { return at(4); }
VSStyleAttribute& TYLayoutStyles::rowSpace() { return at(5); }
VSStyleAttribute& TYLayoutStyles::rowPadding() { return at(6); }
VSStyleAttribute& TYLayoutStyles::itemPreChildSpaceAdjustmentAttribute() { return at(7); }
VSStyleAttribute& TYLayoutStyles::itemPostChildSpaceAdjustmentAttribute() { return at(8); }
VSStyleAttribute& TYLayoutStyles::preItemSpace() { return at(9); }
VSStyleAttribute& TYLayoutStyles::postItemSpace() { return at(10); }
VSStyleAttribute& TYLayoutStyles::itemPreChildrenSpace() { return at(11); }
VSStyleAttribute& TYLayoutStyles::itemForcePageBreak() { return at(12); }
VSStyleAttribute& TYLayoutStyles::children() { return at(13); }
VSStyleAttribute& TYLayoutStyles::nextPeer() { return at(14); }
VSStyleAttribute& TYLayoutStyles::itemHandleDrawingModeAttribute() { return at(15); }
VSStyleAttribute& TYLayoutStyles::textCellPreGap() { return at(16); }
VSStyleAttribute& TYLayoutStyles::textCellPostGap() { return at(17); }
VSStyleAttribute& TYLayoutStyles::paragraphAlignment() { return *registry().paragraphAlignment; }

Value TYEffectiveChildIndentation(const VSStyle& style)
{
    const Value allowed = style.valueForAttribute(TYLayoutStyles::itemChildIndentationAllowed());
    if (allowed.isNull() || allowed.boolValue())
        return style.valueForAttribute(TYLayoutStyles::itemChildIndentation());
    return Value(0);
}

} // namespace zk
