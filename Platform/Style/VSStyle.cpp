#include "Platform/Style/VSStyle.h"

#include "Platform/Foundation/UndoManager.h"
#include "Platform/Style/VSColorStyleAttribute.h"
#include "Platform/Style/VSNamedStyle.h"
#include "Platform/Style/VSStyleContext.h"

#include <algorithm>

namespace zk {

// The styles already met on one resolution walk.
struct VSStyle::Walk {
    std::vector<const VSStyle*> visited;
    bool enter(const VSStyle* style)
    {
        if (std::find(visited.begin(), visited.end(), style) != visited.end())
            return false;
        visited.push_back(style);
        return true;
    }
};

VSStyle::VSStyle(VSStyleContext* context) : context_(context) {}

VSStyle::VSStyle(VSStyleContext* context, std::vector<Ref<VSStyle>> cascadeStyles)
    : context_(context), cascadeStyles_(std::move(cascadeStyles))
{
    std::erase(cascadeStyles_, nullptr);
    linkParents();
}

Ref<VSStyleContext> VSStyle::context() const { return context_.lock(); }

// Parents refer to this style weakly; their entries expire with it.
VSStyle::~VSStyle() = default;

namespace {

Value genericPropertyList(const Value& value)
{
    if (Ref<Color> c = Color::fromValue(value))
        return c->propertyListRepresentation();
    return value;
}

} // namespace

Ref<VSStyle> VSStyle::withPropertyListRepresentation(const Value& plist, VSStyleContext* context,
                                                     std::vector<Ref<VSStyle>> cascadeStyles,
                                                     bool allowRedundantValues, Error* error)
{
    auto refuse = [&](std::string what) -> Ref<VSStyle> {
        fail(error, VSStyleErrorDomain, VSStyleInvalidPropertyListError, "style property list: " + what);
        return nullptr;
    };
    if (!context)
        return refuse("no style context to read it in");
    if (!plist.isDictionary())
        return refuse("not a dictionary");
    const Value& attributes = plist["attributes"];
    if (!attributes.isNull() && !attributes.isDictionary())
        return refuse("\"attributes\" is not a dictionary");
    const Value& named = plist["inheritedNamedStyles"];
    if (!named.isNull() && !named.isArray())
        return refuse("\"inheritedNamedStyles\" is not an array");

    std::map<std::string, Value, std::less<>> values;
    if (attributes.isDictionary()) {
        for (const auto& [key, v] : attributes.dictionaryValue()) {
            // Attributes this context does not offer (a newer version's, or
            // a plug-in's that is absent) are skipped rather than refused.
            VSStyleAttribute* attribute = context->attributeWithKey(key);
            if (!attribute || attribute->isInternal())
                continue;
            std::optional<Value> value = attribute->copyValueFromPropertyList(v, error);
            if (!value)
                return nullptr;
            values[key] = std::move(*value);
        }
    }
    std::vector<Ref<VSNamedStyle>> namedStyles;
    if (named.isArray()) {
        for (const Value& identifier : named.arrayValue()) {
            if (!identifier.isString())
                return refuse("a named-style identifier is not a text");
            Ref<VSNamedStyle> s = context->namedStyleList().namedStyleWithIdentifier(identifier.stringValue());
            if (s && std::find(namedStyles.begin(), namedStyles.end(), s) == namedStyles.end())
                namedStyles.push_back(s);
        }
    }

    Ref<VSStyle> style = make<VSStyle>(context, std::move(cascadeStyles));
    style->unlinkParents();
    style->values_ = std::move(values);
    style->inheritedNamedStyles_ = std::move(namedStyles);
    style->linkParents();
    if (!allowRedundantValues) {
        for (auto it = style->values_.begin(); it != style->values_.end();) {
            Walk walk;
            walk.enter(style.get());
            const VSStyle* inherited = nullptr;
            for (const auto& n : style->inheritedNamedStyles_)
                if (!inherited)
                    inherited = n->definingStyle(it->first, walk);
            for (const auto& c : style->cascadeStyles_)
                if (!inherited)
                    inherited = c->definingStyle(it->first, walk);
            Value without = inherited ? inherited->values_.find(it->first)->second
                                      : context->attributeWithKey(it->first)->defaultValue();
            if (styleValuesEqual(without, it->second))
                it = style->values_.erase(it);
            else
                ++it;
        }
    }
    return style;
}

void VSStyle::setCascadeStyles(std::vector<Ref<VSStyle>> cascadeStyles)
{
    std::erase(cascadeStyles, nullptr);
    if (cascadeStyles == cascadeStyles_)
        return;
    VSStyleChangedKeys change = allAttributeKeys();
    willChange(change);
    unlinkParents();
    std::vector<Ref<VSStyle>> old = std::exchange(cascadeStyles_, std::move(cascadeStyles));
    linkParents();
    if (UndoManager* um = undoManagerIfUndoIsEnabled())
        um->registerUndo(Ref<Object>(this), [self = Ref<VSStyle>(this), old] { self->setCascadeStyles(old); });
    didChange(change);
}

void VSStyle::setCascadeStyle(Ref<VSStyle> cascadeStyle)
{
    std::vector<Ref<VSStyle>> list;
    if (cascadeStyle)
        list.push_back(std::move(cascadeStyle));
    setCascadeStyles(std::move(list));
}

void VSStyle::setInheritedNamedStyles(std::vector<Ref<VSNamedStyle>> namedStyles)
{
    std::erase(namedStyles, nullptr);
    replaceContents(values_, std::move(namedStyles));
}

const VSStyle* VSStyle::definingStyle(std::string_view key, Walk& walk) const
{
    if (!walk.enter(this))
        return nullptr;
    if (values_.find(key) != values_.end())
        return this;
    for (const auto& n : inheritedNamedStyles_)
        if (const VSStyle* s = n->definingStyle(key, walk))
            return s;
    for (const auto& c : cascadeStyles_)
        if (const VSStyle* s = c->definingStyle(key, walk))
            return s;
    return nullptr;
}

Value VSStyle::valueForAttribute(const VSStyleAttribute& attribute) const
{
    if (const VSStyle* s = styleDefiningAttribute(attribute))
        return s->values_.find(attribute.key())->second;
    return attribute.defaultValue();
}

Ref<Color> VSStyle::colorForAttribute(const VSColorStyleAttribute& attribute) const
{
    return Color::fromValue(valueForAttribute(attribute));
}

const VSStyle* VSStyle::styleDefiningAttribute(const VSStyleAttribute& attribute) const
{
    Walk walk;
    return definingStyle(attribute.key(), walk);
}

Value VSStyle::localValueForAttribute(const VSStyleAttribute& attribute) const
{
    return localValueForAttributeKey(attribute.key());
}

Value VSStyle::localValueForAttributeKey(std::string_view key) const
{
    auto it = values_.find(key);
    return it == values_.end() ? Value() : it->second;
}

void VSStyle::setValue(Value value, const VSStyleAttribute& forAttribute)
{
    auto values = values_;
    auto it = values.find(forAttribute.key());
    if (value.isNull()) {
        if (it == values.end())
            return;
        values.erase(it);
    } else {
        if (it != values.end() && forAttribute.valuesEqual(it->second, value))
            return;
        values[forAttribute.key()] = std::move(value);
    }
    replaceContents(std::move(values), inheritedNamedStyles_);
}

bool VSStyle::setValue(Value value, std::string_view forAttributeKey)
{
    Ref<VSStyleContext> context = context_.lock();
    VSStyleAttribute* attribute = context ? context->attributeWithKey(forAttributeKey) : nullptr;
    if (!attribute)
        return false;
    setValue(std::move(value), *attribute);
    return true;
}

void VSStyle::removeLocallyDefinedAttributes()
{
    replaceContents({}, inheritedNamedStyles_);
}

void VSStyle::removeLocallyDefinedAttributesAndInheritedNamedStyles()
{
    replaceContents({}, {});
}

void VSStyle::mergeStyle(const VSStyle& other)
{
    auto values = values_;
    for (const auto& [key, value] : other.values_)
        values[key] = value;
    auto named = inheritedNamedStyles_;
    for (const auto& n : other.inheritedNamedStyles_)
        if (std::find(named.begin(), named.end(), n) == named.end())
            named.push_back(n);
    replaceContents(std::move(values), std::move(named));
}

void VSStyle::setStyle(const VSStyle& other)
{
    replaceContents(other.values_, other.inheritedNamedStyles_);
}

Ref<VSStyle> VSStyle::newFlattenedStyle() const
{
    // Every key some style on the walk defines, resolved from this style.
    VSStyleChangedKeys keys;
    std::vector<const VSStyle*> pending{this};
    Walk seen;
    while (!pending.empty()) {
        const VSStyle* s = pending.back();
        pending.pop_back();
        if (!seen.enter(s))
            continue;
        for (const auto& [key, value] : s->values_)
            keys.insert(key);
        for (const auto& n : s->inheritedNamedStyles_)
            pending.push_back(n.get());
        for (const auto& c : s->cascadeStyles_)
            pending.push_back(c.get());
    }
    Ref<VSStyle> flat = make<VSStyle>(context_.lock().get());
    for (const std::string& key : keys) {
        Walk walk;
        if (const VSStyle* s = definingStyle(key, walk))
            flat->values_[key] = s->values_.find(key)->second;
    }
    return flat;
}

Value VSStyle::newPropertyListRepresentationIncludingInheritedStyles(bool includingInheritedStyles) const
{
    Ref<VSStyleContext> context = context_.lock();
    ValueDictionary attributes;
    for (const auto& [key, value] : values_) {
        VSStyleAttribute* attribute = context ? context->attributeWithKey(key) : nullptr;
        Value plist = attribute ? attribute->propertyListForValue(value) : genericPropertyList(value);
        if (!plist.isNull())
            attributes[key] = std::move(plist);
    }
    ValueDictionary result;
    result["attributes"] = std::move(attributes);
    if (includingInheritedStyles && !inheritedNamedStyles_.empty()) {
        ValueArray identifiers;
        for (const auto& n : inheritedNamedStyles_)
            identifiers.push_back(n->identifier());
        result["inheritedNamedStyles"] = std::move(identifiers);
    }
    return result;
}

void VSStyle::removeListener(const Object* listener)
{
    std::erase_if(listeners_, [&](const auto& l) { return l.refersTo(listener) || l.expired(); });
}

bool VSStyle::hasListener(const Object* listener) const
{
    return std::any_of(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l.refersTo(listener); });
}

UndoManager* VSStyle::undoManagerIfUndoIsEnabled() const
{
    if (!undoEnabled_)
        return nullptr;
    Ref<VSStyleContext> context = context_.lock();
    return context ? context->undoManager() : nullptr;
}

VSStyleChangedKeys VSStyle::allAttributeKeys() const
{
    VSStyleChangedKeys keys;
    if (Ref<VSStyleContext> context = context_.lock())
        for (const auto& a : context->attributes())
            keys.insert(a->key());
    for (const auto& [key, value] : values_)
        keys.insert(key);
    return keys;
}

// The one place that changes values and named styles: announces, stores,
// registers the inverse, announces again.
void VSStyle::replaceContents(std::map<std::string, Value, std::less<>> values,
                              std::vector<Ref<VSNamedStyle>> namedStyles)
{
    bool namedChanged = namedStyles != inheritedNamedStyles_;
    VSStyleChangedKeys change;
    if (namedChanged) {
        change = allAttributeKeys();
    } else {
        for (const auto& [key, value] : values_) {
            auto it = values.find(key);
            if (it == values.end() || !styleValuesEqual(it->second, value))
                change.insert(key);
        }
        for (const auto& [key, value] : values)
            if (values_.find(key) == values_.end())
                change.insert(key);
    }
    if (change.empty() && !namedChanged)
        return;
    for (const auto& [key, value] : values)
        change.insert(key);
    willChange(change);
    auto oldValues = std::exchange(values_, std::move(values));
    std::vector<Ref<VSNamedStyle>> oldNamed;
    if (namedChanged) {
        unlinkParents();
        oldNamed = std::exchange(inheritedNamedStyles_, std::move(namedStyles));
        linkParents();
    } else {
        oldNamed = inheritedNamedStyles_;
    }
    if (UndoManager* um = undoManagerIfUndoIsEnabled())
        um->registerUndo(Ref<Object>(this), [self = Ref<VSStyle>(this), oldValues, oldNamed] {
            self->replaceContents(oldValues, oldNamed);
        });
    didChange(change);
}

void VSStyle::willChange(const VSStyleChangedKeys& change)
{
    if (auto [object, owner] = owner_.lock(); owner)
        owner->styleWillChange(*this, change);
    std::vector<const VSStyle*> visited;
    tellListeners(false, change, visited);
}

void VSStyle::didChange(const VSStyleChangedKeys& change)
{
    if (auto [object, owner] = owner_.lock(); owner)
        owner->styleDidChange(*this, change);
    std::vector<const VSStyle*> visited;
    tellListeners(true, change, visited);
}

void VSStyle::tellListeners(bool did, const VSStyleChangedKeys& change, std::vector<const VSStyle*>& visited)
{
    if (std::find(visited.begin(), visited.end(), this) != visited.end())
        return;
    visited.push_back(this);
    // Copies: a listener may add or remove listeners while it is told.
    auto listeners = listeners_;
    for (const auto& l : listeners) {
        auto [object, listener] = l.lock();
        if (!listener)
            continue;
        if (did)
            listener->styleDidChange(*this, change);
        else
            listener->styleWillChange(*this, change);
    }
    auto dependents = dependents_;
    for (const auto& d : dependents)
        if (Ref<VSStyle> dependent = d.lock())
            dependent->tellListeners(did, change, visited);
}

void VSStyle::addDependent(VSStyle* dependent)
{
    std::erase_if(dependents_, [](const auto& d) { return d.expired(); });
    for (const auto& d : dependents_)
        if (d.refersTo(dependent))
            return;
    dependents_.emplace_back(dependent);
}

void VSStyle::removeDependent(const VSStyle* dependent)
{
    std::erase_if(dependents_, [&](const auto& d) { return d.refersTo(dependent) || d.expired(); });
}

void VSStyle::linkParents()
{
    for (const auto& n : inheritedNamedStyles_)
        n->addDependent(this);
    for (const auto& c : cascadeStyles_)
        c->addDependent(this);
}

void VSStyle::unlinkParents()
{
    for (const auto& n : inheritedNamedStyles_)
        n->removeDependent(this);
    for (const auto& c : cascadeStyles_)
        c->removeDependent(this);
}

} // namespace zk
