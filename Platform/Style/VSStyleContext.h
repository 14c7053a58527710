#pragma once
// The setting in which styles of one document live: the attributes they may
// carry, the undo manager their edits register with, the named styles, and
// the application's data source of further styles. The document's project
// owns the context (weakly referred to as its owner under a container key,
// "namedStyles") and calls invalidate() when it goes.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/UndoManager.h"
#include "Platform/Style/VSNamedStyleList.h"
#include "Platform/Style/VSStyleAttribute.h"
#include "Platform/Style/VSStyleContextApplicationDefinedStyleDataSource.h"
#include "Platform/Style/VSStyleListener.h"

#include <map>
#include <string>
#include <vector>

namespace zk {

// Posted, with the context as object, at the start of invalidate().
extern const std::string VSStyleContextWillInvalidate;

class VSStyleContext : public Object {
public:
    // `attributes` in the order the style inspector lists them; later
    // attributes with a key already given are ignored.
    VSStyleContext(Ref<UndoManager> undoManager, Object* owner, std::string containerKey,
                   std::vector<Ref<VSStyleAttribute>> attributes);
    ~VSStyleContext() override;

    UndoManager* undoManager() const { return undoManager_.get(); }
    Ref<Object> owner() const { return owner_.lock(); }
    const std::string& containerKey() const { return containerKey_; }

    const std::vector<Ref<VSStyleAttribute>>& attributes() const { return attributes_; }
    VSStyleAttribute* attributeWithKey(std::string_view key) const;

    VSNamedStyleList& namedStyleList() { return namedStyleList_; }
    const VSNamedStyleList& namedStyleList() const { return namedStyleList_; }

    template <class T>
        requires std::derived_from<T, Object> && std::derived_from<T, VSStyleContextApplicationDefinedStyleDataSource>
    void setApplicationDefinedStyleDataSource(T* dataSource)
    {
        dataSource_ = dataSource ? WeakInterface<VSStyleContextApplicationDefinedStyleDataSource>(dataSource)
                                 : WeakInterface<VSStyleContextApplicationDefinedStyleDataSource>();
    }
    void setApplicationDefinedStyleDataSource(std::nullptr_t) { dataSource_ = {}; }
    bool hasApplicationDefinedStyleDataSource() const { return !dataSource_.expired(); }
    // The data source's styles in its order; empty without a data source.
    std::vector<Ref<VSStyle>> applicationDefinedStyles();
    // The data source's name for the style; "" without a data source.
    std::string nameForApplicationDefinedStyle(VSStyle& style);

    // Posts VSStyleContextWillInvalidate, then drops the named styles, the
    // data source and the undo manager. Styles of the context keep their
    // values but register no more undo.
    void invalidate();
    bool isInvalidated() const { return invalidated_; }

private:
    Ref<UndoManager> undoManager_;
    Weak<Object> owner_;
    std::string containerKey_;
    std::vector<Ref<VSStyleAttribute>> attributes_;
    std::map<std::string, VSStyleAttribute*, std::less<>> attributesByKey_;
    VSNamedStyleList namedStyleList_;
    WeakInterface<VSStyleContextApplicationDefinedStyleDataSource> dataSource_;
    bool invalidated_ = false;
};

} // namespace zk
