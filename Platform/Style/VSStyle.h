#pragma once
// A style: attribute values that say how something looks, with a cascade.
//
// Resolution of an attribute (valueForAttribute) looks, in order, at
//  1. the style's own (locally defined) values,
//  2. its inherited named styles, first one first, each resolved the same
//     way (own values, its named styles, its cascade),
//  3. its cascade styles, first one first, each resolved the same way,
//  4. the attribute's default.
// A style met twice on that walk is skipped, so cycles resolve.
//
// A style lives in a style context, which it refers to weakly: the context's
// owner keeps the context alive. Edits register their inverse with the
// context's undo manager once undo is enabled on the style (enableUndo);
// styles made for a moment (flattened copies, root-item styles) never
// register undo. Every edit tells the owner and the listeners before and
// after, and the styles cascading from or inheriting this one tell theirs.
//
// Property-list form: {"attributes": {key: value in the attribute's
// property-list form}, "inheritedNamedStyles": [identifier, ...]}, the
// second entry only when asked for and not empty.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Style/Color.h"
#include "Platform/Style/VSStyleAttribute.h"
#include "Platform/Style/VSStyleListener.h"
#include "Platform/Style/VSStyleOwner.h"

#include <map>
#include <string>
#include <vector>

namespace zk {

class UndoManager;
class VSColorStyleAttribute;
class VSNamedStyle;
class VSStyleContext;

class VSStyle : public Object {
public:
    explicit VSStyle(VSStyleContext* context);
    VSStyle(VSStyleContext* context, std::vector<Ref<VSStyle>> cascadeStyles);
    ~VSStyle() override;

    // A style from its property-list form. Attribute keys the context does
    // not know, internal attributes and named-style identifiers the context
    // does not hold are skipped; a malformed form or a value an attribute
    // cannot take gives null and an error. Without redundant values, a value
    // equal to what the style would resolve to without it is dropped.
    static Ref<VSStyle> withPropertyListRepresentation(const Value& plist, VSStyleContext* context,
                                                       std::vector<Ref<VSStyle>> cascadeStyles,
                                                       bool allowRedundantValues, Error* error);

    Ref<VSStyleContext> context() const;

    // Cascade.
    const std::vector<Ref<VSStyle>>& cascadeStyles() const { return cascadeStyles_; }
    void setCascadeStyles(std::vector<Ref<VSStyle>> cascadeStyles);
    // A cascade of one style, or none for null.
    void setCascadeStyle(Ref<VSStyle> cascadeStyle);

    // Named styles this style inherits, applied before the cascade.
    const std::vector<Ref<VSNamedStyle>>& inheritedNamedStyles() const { return inheritedNamedStyles_; }
    void setInheritedNamedStyles(std::vector<Ref<VSNamedStyle>> namedStyles);

    // Values.
    // The value in effect: see the class comment.
    Value valueForAttribute(const VSStyleAttribute& attribute) const;
    Ref<Color> colorForAttribute(const VSColorStyleAttribute& attribute) const;
    // The style on the resolution walk that defines the attribute, or null
    // when only the default holds.
    const VSStyle* styleDefiningAttribute(const VSStyleAttribute& attribute) const;
    // This style's own value, null when it has none.
    Value localValueForAttribute(const VSStyleAttribute& attribute) const;
    Value localValueForAttributeKey(std::string_view key) const;
    // Sets this style's own value; a null value removes it. Nothing happens
    // when the value equals the one stored.
    void setValue(Value value, const VSStyleAttribute& forAttribute);
    // The same for an attribute of the context named by key; false when the
    // context knows no such attribute.
    bool setValue(Value value, std::string_view forAttributeKey);

    bool hasLocallyDefinedAttributes() const { return !values_.empty(); }
    const std::map<std::string, Value, std::less<>>& locallyDefinedValues() const { return values_; }
    void removeLocallyDefinedAttributes();
    void removeLocallyDefinedAttributesAndInheritedNamedStyles();
    // Takes the other style's own values (overwriting equal keys) and adds
    // its inherited named styles that this style lacks.
    void mergeStyle(const VSStyle& other);
    // Replaces this style's own values and inherited named styles by the
    // other's; the cascade stays.
    void setStyle(const VSStyle& other);
    // A new style in the same context holding every value in effect (for
    // every attribute of the context that some style on the walk defines)
    // as its own, with no cascade and no named styles.
    Ref<VSStyle> newFlattenedStyle() const;

    // Property-list form (see the class comment).
    Value newPropertyListRepresentationIncludingInheritedStyles(bool includingInheritedStyles) const;

    // Owner.
    Ref<Object> owner() const { return owner_.lock().first; }
    const std::string& containerKey() const { return containerKey_; }
    template <class T>
        requires std::derived_from<T, Object> && std::derived_from<T, VSStyleOwner>
    void setOwner(T* owner, std::string containerKey)
    {
        owner_ = owner ? WeakInterface<VSStyleOwner>(owner) : WeakInterface<VSStyleOwner>();
        containerKey_ = std::move(containerKey);
    }
    void setOwner(std::nullptr_t, std::string containerKey)
    {
        owner_ = {};
        containerKey_ = std::move(containerKey);
    }

    // Listeners, held weakly; adding one twice keeps one entry.
    template <class T>
        requires VSStyleListenerObject<T>
    void addListener(T* listener)
    {
        if (listener && !hasListener(listener))
            listeners_.push_back(WeakInterface<VSStyleListener>(listener));
    }
    void removeListener(const Object* listener);
    bool hasListener(const Object* listener) const;

    // Undo.
    void enableUndo() { undoEnabled_ = true; }
    void disableUndo() { undoEnabled_ = false; }
    bool isUndoEnabled() const { return undoEnabled_; }
    // The context's undo manager when undo is enabled on this style, else
    // null.
    UndoManager* undoManagerIfUndoIsEnabled() const;

private:
    struct Walk;
    const VSStyle* definingStyle(std::string_view key, Walk& walk) const;
    VSStyleChangedKeys allAttributeKeys() const;
    void storeValue(std::string_view key, Value value);
    void replaceContents(std::map<std::string, Value, std::less<>> values,
                         std::vector<Ref<VSNamedStyle>> namedStyles);
    void willChange(const VSStyleChangedKeys& change);
    void didChange(const VSStyleChangedKeys& change);
    void tellListeners(bool did, const VSStyleChangedKeys& change, std::vector<const VSStyle*>& visited);
    void addDependent(VSStyle* dependent);
    void removeDependent(const VSStyle* dependent);
    void linkParents();
    void unlinkParents();

    Weak<VSStyleContext> context_;
    std::map<std::string, Value, std::less<>> values_;
    std::vector<Ref<VSStyle>> cascadeStyles_;
    std::vector<Ref<VSNamedStyle>> inheritedNamedStyles_;
    // Styles that cascade from or inherit this one, so that they pass on its
    // changes to their listeners.
    std::vector<Weak<VSStyle>> dependents_;
    WeakInterface<VSStyleOwner> owner_;
    std::string containerKey_;
    std::vector<WeakInterface<VSStyleListener>> listeners_;
    bool undoEnabled_ = false;
};

} // namespace zk
