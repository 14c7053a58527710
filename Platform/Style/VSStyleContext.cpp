#include "Platform/Style/VSStyleContext.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Style/VSStyle.h"

namespace zk {

const std::string VSStyleContextWillInvalidate = "VSStyleContextWillInvalidate";

VSStyleContext::VSStyleContext(Ref<UndoManager> undoManager, Object* owner, std::string containerKey,
                               std::vector<Ref<VSStyleAttribute>> attributes)
    : undoManager_(std::move(undoManager)), owner_(owner), containerKey_(std::move(containerKey)),
      namedStyleList_(this)
{
    for (auto& a : attributes) {
        if (!a || attributesByKey_.count(a->key()))
            continue;
        attributesByKey_[a->key()] = a.get();
        attributes_.push_back(std::move(a));
    }
}

VSStyleContext::~VSStyleContext() = default;

VSStyleAttribute* VSStyleContext::attributeWithKey(std::string_view key) const
{
    auto it = attributesByKey_.find(key);
    return it == attributesByKey_.end() ? nullptr : it->second;
}

std::vector<Ref<VSStyle>> VSStyleContext::applicationDefinedStyles()
{
    std::vector<Ref<VSStyle>> styles;
    auto [object, source] = dataSource_.lock();
    if (!source)
        return styles;
    unsigned count = source->applicationDefinedStyleCountForStyleContext(*this);
    for (unsigned i = 0; i < count; ++i)
        if (Ref<VSStyle> s = source->styleContextApplicationDefinedStyleAtIndex(*this, i))
            styles.push_back(std::move(s));
    return styles;
}

std::string VSStyleContext::nameForApplicationDefinedStyle(VSStyle& style)
{
    auto [object, source] = dataSource_.lock();
    return source ? source->styleContextNameForApplicationDefinedStyle(*this, style) : std::string();
}

void VSStyleContext::invalidate()
{
    if (invalidated_)
        return;
    Ref<VSStyleContext> keepAlive(this);
    NotificationCenter::defaultCenter().post(VSStyleContextWillInvalidate, this);
    invalidated_ = true;
    namedStyleList_.removeAllNamedStyles();
    dataSource_ = {};
    undoManager_.reset();
}

} // namespace zk
