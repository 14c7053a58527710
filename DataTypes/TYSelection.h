#pragma once
// Where editing is or should be in an outline: a node, a column, a text
// range (UTF-16 units) inside the cell at that node and column, or a node or
// a column alone. Three ranges at location TYNotFound carry a meaning of
// their own: length 0 selects the whole text and scrolls it into view
// ("all-scroll"), 1 selects it without scrolling ("all-no-scroll"), 2 puts
// the insertion point at the end and scrolls ("end-scroll"). Immutable.

#include "DataTypes/TYTreeNode.h"

#include <string>

namespace zk {

struct TYTextRange {
    uint64_t location = TYNotFound;
    uint64_t length = 0;
    friend bool operator==(const TYTextRange&, const TYTextRange&) = default;
};

class TYSelection : public RefCounted {
public:
    // Columns are column identifiers.
    TYSelection(TYTreeNode* node, std::string column, TYTextRange range);
    TYSelection(TYTreeNode* node, std::string column) : TYSelection(node, std::move(column), {}) {}
    explicit TYSelection(TYTreeNode* node) : TYSelection(node, std::string(), {}) {}
    static Ref<TYSelection> withColumn(std::string column);

    TYTreeNode* node() const { return node_.get(); }
    // Empty for a node-only selection.
    const std::string& column() const { return column_; }
    TYTextRange range() const { return range_; }

    // Same node (identity), same column and same range.
    bool isEqual(const TYSelection& other) const;
    size_t hash() const;
    std::string shortDescription() const;

private:
    Ref<TYTreeNode> node_;
    std::string column_;
    TYTextRange range_;
};

// Where rows with an empty value go when an outline is sorted by a column:
// the user default "TYEmptyValueSortBehavior", read lazily and read again
// after the user defaults change.
enum TYEmptyValueSortBehavior : unsigned {
    TYEmptyValueSortBehaviorEnd = 0,
    TYEmptyValueSortBehaviorBeginning = 1,
    TYEmptyValueSortBehaviorHigh = 2,
    TYEmptyValueSortBehaviorLow = 3,
};

class TYSortBehavior {
public:
    static TYSortBehavior& sharedInstance();
    static unsigned currentEmptyValueSortBehavior() { return sharedInstance().emptyValueSortBehavior(); }

    TYSortBehavior();
    ~TYSortBehavior();
    TYSortBehavior(const TYSortBehavior&) = delete;
    TYSortBehavior& operator=(const TYSortBehavior&) = delete;

    unsigned emptyValueSortBehavior();
    bool sortBehaviorIsValid() const { return sortBehaviorIsValid_; }
    void userDefaultsDidChange() { sortBehaviorIsValid_ = false; }

private:
    bool sortBehaviorIsValid_ = false;
    unsigned emptyValueSortBehavior_ = TYEmptyValueSortBehaviorEnd;
    uint64_t observerToken_ = 0;
};

} // namespace zk
