#include "DataTypes/TYSelection.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"

#include <cstdio>

namespace zk {

TYSelection::TYSelection(TYTreeNode* node, std::string column, TYTextRange range)
    : node_(node), column_(std::move(column)), range_(range)
{
}

Ref<TYSelection> TYSelection::withColumn(std::string column)
{
    return Ref<TYSelection>(new TYSelection(nullptr, std::move(column), {}));
}

bool TYSelection::isEqual(const TYSelection& other) const
{
    return node_.get() == other.node_.get() && column_ == other.column_ && range_ == other.range_;
}

size_t TYSelection::hash() const
{
    return ((std::hash<std::string>()(column_) ^ size_t(uintptr_t(node_.get()))) >> 4) ^ size_t(range_.location) ^
           size_t(range_.length);
}

std::string TYSelection::shortDescription() const
{
    char head[48];
    std::snprintf(head, sizeof head, "<TYSelection:%p", static_cast<const void*>(this));
    std::string text = head;
    if (node_)
        text += " node:" + node_->shortDescription();
    if (!column_.empty())
        text += " column:" + column_;
    if (range_.location == TYNotFound && range_.length <= 2) {
        static const char* const names[] = {" range:all-scroll", " range:all-no-scroll", " range:end-scroll"};
        return text + names[range_.length];
    }
    return text + " range:{" + std::to_string(range_.location) + ", " + std::to_string(range_.length) + "}";
}

TYSortBehavior& TYSortBehavior::sharedInstance()
{
    static TYSortBehavior* shared = new TYSortBehavior;
    return *shared;
}

TYSortBehavior::TYSortBehavior()
{
    observerToken_ = NotificationCenter::defaultCenter().addObserver(
        UserDefaultsDidChangeNotification, nullptr, [this](const auto&) { userDefaultsDidChange(); });
}

TYSortBehavior::~TYSortBehavior()
{
    NotificationCenter::defaultCenter().removeObserver(observerToken_);
}

unsigned TYSortBehavior::emptyValueSortBehavior()
{
    if (!sortBehaviorIsValid_) {
        static const char* const names[] = {"end", "beginning", "high", "low"};
        const std::string name = UserDefaults::standardUserDefaults().stringForKey("TYEmptyValueSortBehavior");
        emptyValueSortBehavior_ = TYEmptyValueSortBehaviorEnd;
        for (unsigned i = 0; i < 4; ++i) {
            if (name == names[i])
                emptyValueSortBehavior_ = i;
        }
        sortBehaviorIsValid_ = true;
    }
    return emptyValueSortBehavior_;
}

} // namespace zk
