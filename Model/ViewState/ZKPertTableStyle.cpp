#include "Model/ViewState/ZKPertTableStyle.h"

#include "Model/Plan/ZKProjectItemAttribute.h"
#include "Model/Plan/ZKProjectItemAttributeSet.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKTask.h"

namespace zk {

namespace {

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator)
{
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i)
            text += separator;
        text += pieces[i];
    }
    return text;
}

std::string_view identifierOfCell(std::string_view cell)
{
    if (!cell.empty() && cell.back() == ':')
        cell.remove_suffix(1);
    return cell;
}

} // namespace

ZKPertTableStyle::ZKPertTableStyle() = default;

Ref<ZKPertTableStyle> ZKPertTableStyle::defaultTaskStyle()
{
    static const Ref<ZKPertTableStyle> style = withTemplate(std::string("Title\nStart:\nEnd:\nEffort:"));
    return style;
}

Ref<ZKPertTableStyle> ZKPertTableStyle::defaultMilestoneStyle()
{
    static const Ref<ZKPertTableStyle> style = withTemplate(std::string("Title\nEnd"));
    return style;
}

Ref<ZKPertTableStyle> ZKPertTableStyle::defaultGroupStyle()
{
    static const Ref<ZKPertTableStyle> style = withTemplate(std::string("Title\nStart:\nEnd:"));
    return style;
}

Ref<ZKPertTableStyle> ZKPertTableStyle::withTemplate(const std::optional<std::string>& templateString)
{
    Ref<ZKPertTableStyle> style = make<ZKPertTableStyle>();
    if (!templateString)
        return style;
    for (std::string_view row : split(*templateString, '\n'))
        if (!style->appendRowTemplate(row))
            return nullptr;
    return style;
}

bool ZKPertTableStyle::appendRowTemplate(std::string_view rowTemplate)
{
    const std::vector<std::string_view> cells = split(rowTemplate, '|');
    // Checked before anything is stored, so a refused row leaves the style
    // as it was.
    for (std::string_view cell : cells)
        if (identifierOfCell(cell).empty())
            return false;
    rowCellCountArray_.push_back(int(cells.size()));
    for (std::string_view cell : cells) {
        const int labelIndex = int(positionDictionary_.size());
        positionDictionary_[ZKTask::keyForIdentifier(identifierOfCell(cell))] = labelIndex;
        formatArray_.emplace_back(cell);
    }
    tableSize_.height += rowHeight;
    return true;
}

std::string ZKPertTableStyle::templateString() const
{
    std::vector<std::string> rows;
    size_t next = 0;
    for (int count : rowCellCountArray_) {
        std::vector<std::string> cells;
        for (int i = 0; i < count && next < formatArray_.size(); ++i)
            cells.push_back(formatArray_[next++]);
        rows.push_back(join(cells, "|"));
    }
    return join(rows, "\n");
}

Ref<ZKProjectItemAttribute> ZKPertTableStyle::attributeForLabelAtIndex(size_t index) const
{
    if (index >= formatArray_.size())
        return nullptr;
    const std::string identifier(identifierOfCell(formatArray_[index]));
    if (Ref<ZKProjectItemAttribute> attribute = ZKTask::attributes().attributeWithIdentifier(identifier))
        return attribute;
    return ZKProjectItemAttribute::userDataAttributeNamed(identifier);
}

std::string ZKPertTableStyle::headingForLabelAtIndex(size_t index) const
{
    if (index >= formatArray_.size() || formatArray_[index].empty() || formatArray_[index].back() != ':')
        return {};
    Ref<ZKProjectItemAttribute> attribute = attributeForLabelAtIndex(index);
    return attribute ? attribute->localizedLabel() : std::string();
}

Ref<ZKPertTableStyle> ZKPertTableStyle::styleByRemovingRow(size_t row)
{
    if (row >= numberOfRows())
        return Ref<ZKPertTableStyle>(this);
    const std::string text = templateString();
    std::vector<std::string> rows;
    for (std::string_view r : split(text, '\n'))
        rows.emplace_back(r);
    rows.erase(rows.begin() + long(row));
    return withTemplate(join(rows, "\n"));
}

Ref<ZKPertTableStyle> ZKPertTableStyle::styleByReplacingRow(size_t row, std::string_view withTemplate)
{
    if (row >= numberOfRows())
        return Ref<ZKPertTableStyle>(this);
    const std::string text = templateString();
    std::vector<std::string> rows;
    for (std::string_view r : split(text, '\n'))
        rows.emplace_back(r);
    rows[row] = std::string(withTemplate);
    return ZKPertTableStyle::withTemplate(join(rows, "\n"));
}

Ref<ZKPertTableStyle> ZKPertTableStyle::styleByAppendingRowWithTemplate(std::string_view rowTemplate) const
{
    // An empty style has no template to extend: its first row is the row.
    if (numberOfRows() == 0)
        return withTemplate(std::string(rowTemplate));
    return withTemplate(templateString() + "\n" + std::string(rowTemplate));
}

std::vector<KeyValueObserverToken> ZKPertTableStyle::addObserver(const KeyValueObserver& observer, ZKTask& ofTask) const
{
    std::vector<KeyValueObserverToken> observations;
    for (const auto& [key, index] : positionDictionary_) {
        const std::string keyPath = ZKTask::keyForIdentifier(key);
        if (KeyValueObserverToken token = ofTask.addObserver(observer, keyPath, KeyValueObservingOptionInitial))
            observations.push_back(token);
    }
    return observations;
}

void ZKPertTableStyle::removeObserver(const std::vector<KeyValueObserverToken>& observations, ZKTask& ofTask) const
{
    for (KeyValueObserverToken token : observations)
        ofTask.removeObserver(token);
}

} // namespace zk
