#pragma once
// The layout of a network (PERT) node: a small table described by a
// template such as "Title\nStart:\nEnd:\nEffort:". Rows are separated by
// line feeds, cells by "|"; a cell is a task attribute identifier or a task
// custom data key, and a trailing ":" asks for the attribute's label as a
// heading. Nothing else is recognised: blanks belong to the identifier.
//
// A style is not changed once made: editing makes a new style. The three
// default styles are shared for the life of the process.
//
// Main thread only.

#include "Platform/Foundation/KeyValueCoding.h"
#include "Platform/Foundation/Object.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class ZKProjectItemAttribute;
class ZKTask;

struct ZKTableSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const ZKTableSize&, const ZKTableSize&) = default;
};

class ZKPertTableStyle : public RefCounted {
public:
    static constexpr double tableWidth = 200;
    static constexpr double baseHeight = 39;
    static constexpr double rowHeight = 22;

    static Ref<ZKPertTableStyle> defaultTaskStyle();
    static Ref<ZKPertTableStyle> defaultMilestoneStyle();
    static Ref<ZKPertTableStyle> defaultGroupStyle();

    // An empty style: no rows, size 200 x 39.
    ZKPertTableStyle();
    // The style of a template, or null when it is not valid (an empty cell
    // anywhere). No template at all gives the empty style.
    static Ref<ZKPertTableStyle> withTemplate(const std::optional<std::string>& templateString);

    // Parses one row and appends it; false when the row is not valid (the
    // style is then to be discarded).
    bool appendRowTemplate(std::string_view rowTemplate);
    std::string templateString() const;
    size_t numberOfRows() const { return rowCellCountArray_.size(); }
    size_t numberOfLabels() const { return formatArray_.size(); }
    // The localized label of the label's attribute when its cell ends in
    // ":", else "". The index must be below numberOfLabels().
    std::string headingForLabelAtIndex(size_t index) const;
    // The task attribute of the label's identifier, else the custom data
    // attribute of that name.
    Ref<ZKProjectItemAttribute> attributeForLabelAtIndex(size_t index) const;

    // Edited copies; the receiver is never changed. An index beyond the rows
    // answers the receiver itself; an invalid result answers null.
    Ref<ZKPertTableStyle> styleByRemovingRow(size_t row);
    Ref<ZKPertTableStyle> styleByReplacingRow(size_t row, std::string_view withTemplate);
    Ref<ZKPertTableStyle> styleByAppendingRowWithTemplate(std::string_view rowTemplate) const;

    // attribute key path -> label index
    const std::map<std::string, int>& positionDictionary() const { return positionDictionary_; }
    const std::vector<std::string>& formatArray() const { return formatArray_; }
    const std::vector<int>& rowCellCountArray() const { return rowCellCountArray_; }
    ZKTableSize tableSize() const { return tableSize_; }
    void setPositionDictionary(std::map<std::string, int> d) { positionDictionary_ = std::move(d); }
    void setFormatArray(std::vector<std::string> a) { formatArray_ = std::move(a); }
    void setRowCellCountArray(std::vector<int> a) { rowCellCountArray_ = std::move(a); }
    void setTableSize(ZKTableSize size) { tableSize_ = size; }

    // Has the task tell the observer of changes of every shown attribute:
    // one registration per key of the position dictionary, under that key
    // mapped through ZKTask::keyForIdentifier once more, each with one
    // notice at once holding the current value. Answers the registrations
    // for removeObserver.
    std::vector<KeyValueObserverToken> addObserver(const KeyValueObserver& observer, ZKTask& ofTask) const;
    void removeObserver(const std::vector<KeyValueObserverToken>& observations, ZKTask& ofTask) const;

private:
    std::map<std::string, int> positionDictionary_;
    std::vector<std::string> formatArray_;
    std::vector<int> rowCellCountArray_;
    ZKTableSize tableSize_{tableWidth, baseHeight};
};

} // namespace zk
