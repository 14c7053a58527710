#include "UI/ZKStaticGanttChart.h"

#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Layers/LayerRenderer.h"
#include "UI/ZKGanttLabel.h"
#include "Platform/Layers/Transaction.h"

#include <cmath>

namespace zk {

namespace {
const RGBAColor headerColor{0.95, 0.95, 0.96, 1};
const RGBAColor gridColor{0.8, 0.8, 0.82, 1};
const RGBAColor weekendColor{0.95, 0.95, 0.95, 1};
// Translucent, so that weekends show through.
const RGBAColor alternateRowColor{0.2, 0.3, 0.5, 0.035};

// Civil date of a day number (day 0 is Monday 1 January 2001).
struct CivilDay {
    int64_t year;
    unsigned month, day;
};
CivilDay civilFromDayNumber(int64_t dayNumber)
{
    // Days from 0000-03-01: 719468 to 1970-01-01, 11323 more to 2001-01-01.
    int64_t z = dayNumber + 719468 + 11323;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    auto doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = static_cast<int64_t>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    unsigned d = doy - (153 * mp + 2) / 5 + 1;
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

Ref<Layer> lineLayer(const Rect& frame, const RGBAColor& color, double z)
{
    auto l = make<Layer>();
    l->setAnchorPoint({0, 0});
    l->setPosition(frame.origin);
    l->setBounds({0, 0, frame.width(), frame.height()});
    l->setBackgroundColor(color);
    l->setZPosition(z);
    return l;
}

} // namespace

// The outline row of a task as the chart shows it: groups expanded.
class ZKStaticGanttChart::Row final : public ZKGanttOutlineRow {
public:
    explicit Row(bool expanded) : expanded_(expanded) {}
    bool isExpanded() const override { return expanded_; }

private:
    bool expanded_;
};

ZKStaticGanttChart::ZKStaticGanttChart(Ref<ZKScenario> scenario, double secondsPerPixel)
    : scenario_(std::move(scenario)), scale_(make<ZKVisualScale>()), root_(make<Layer>())
{
    root_->setAnchorPoint({0, 0});
    root_->setBackgroundColor({1, 1, 1, 1});
    // Rows in outline order; split tasks keep their chunks to themselves.
    Ref<ZKDateTime> first, last;
    std::function<void(const ZKTask&, size_t)> walk = [&](const ZKTask& parent, size_t depth) {
        if (!parent.children())
            return;
        for (const Ref<ZKProjectItem>& item : *parent.children()) {
            auto* task = dynamic_cast<ZKTask*>(item.get());
            if (!task)
                continue;
            size_t index = rows_.size();
            rowOfTask_.emplace(task, index);
            rows_.push_back(Ref<ZKTask>(task));
            depth_.push_back(depth);
            lastDescendant_.push_back(index);
            first = ZKDateTime::earlierDate(first, task->startDate());
            last = ZKDateTime::laterDate(last, task->endDate());
            if (task->isGroup())
                walk(*task, depth + 1);
            lastDescendant_[index] = rows_.size() - 1;
        }
    };
    if (scenario_ && scenario_->rootTask())
        walk(*scenario_->rootTask(), 0);
    if (!first)
        first = last = make<ZKDateTime>(0, 0);
    zeroDate_ = make<ZKDateTime>(first->dayNumber() - 2, 0);
    scale_->setDelegate(this);
    scale_->setTimeIntervalPerPixel(secondsPerPixel);
    scale_->setZeroDate(zeroDate_);
    // Room on the right for the last labels.
    width_ = std::ceil(xPositionForDate(*make<ZKDateTime>(last->dayNumber() + 9, 0)));
    root_->setBounds({0, 0, width_, headerHeight + rowHeight * static_cast<double>(rows_.size())});
    buildHeader();
}

ZKStaticGanttChart::~ZKStaticGanttChart()
{
    for (auto& [dependency, line] : lines_)
        line->prepareForRemoval();
    for (auto& [row, cell] : cells_) {
        cell->prepareForRemoval();
        cell->hostWillGoAway();
    }
    scale_->setDelegate(nullptr);
}

Size ZKStaticGanttChart::contentSize() const { return root_->bounds().size; }

double ZKStaticGanttChart::xPositionForDate(const ZKDateTime& date) { return scale_->xPositionForDate(date); }

Ref<ZKTask> ZKStaticGanttChart::baselineTaskForActualTask(const ZKTask& task)
{
    return comparison_ ? comparison_->taskWithIdentifier(task.objectId()) : nullptr;
}

double ZKStaticGanttChart::xPositionForDate(const ZKDateTime& date, double previousX, const ZKDateTime* previousDate)
{
    return scale_->xPositionForDate(date, previousX, previousDate);
}

void ZKStaticGanttChart::updateVisualScaleIfNecessary(ZKVisualScale& scale)
{
    scale.setZeroDate(zeroDate_);
    scale.setSchedule(nullptr);
}

std::pair<double, double> ZKStaticGanttChart::xPositionLimitForVisualScale(ZKVisualScale&) { return {-1e7, 1e8}; }

Rect ZKStaticGanttChart::pixelAlignedRectForRect(const Rect& r)
{
    double s = backingScale();
    double x0 = std::floor(r.minX() * s) / s, y0 = std::floor(r.minY() * s) / s;
    double x1 = std::ceil(r.maxX() * s) / s, y1 = std::ceil(r.maxY() * s) / s;
    return {x0, y0, x1 - x0, y1 - y0};
}

std::optional<RGBAColor> ZKStaticGanttChart::newRowBackgroundColorForCell(const ZKCAGanttCell& cell)
{
    size_t row = static_cast<size_t>(std::llround((cell.rowVerticalExtent().location - headerHeight) / rowHeight));
    if (row % 2 == 1)
        return alternateRowColor;
    return std::nullopt;
}

std::string ZKStaticGanttChart::ganttTextKeyForTaskType(uint64_t, ZKGanttTextLocation location)
{
    return location == ZKGanttTextLocation::Right ? "title" : std::string();
}

std::string ZKStaticGanttChart::ganttTextStringValueForKey(const std::string& key, const ZKTask& task)
{
    if (key == "title")
        return task.title();
    return task.valueForKey(key).stringValue();
}

void ZKStaticGanttChart::buildHeader()
{
    Size size = root_->bounds().size;
    for (const Ref<Layer>& l : {lineLayer({0, 0, size.width, headerHeight}, headerColor, 10),
                                lineLayer({0, headerHeight / 2, size.width, 1}, gridColor, 21),
                                lineLayer({0, headerHeight - 1, size.width, 1}, gridColor, 21)})
        root_->addSublayer(l);
}

void ZKStaticGanttChart::updateDays(double fromX, double toX)
{
    static const char* const dayLetters[] = {"S", "M", "T", "W", "T", "F", "S"};
    static const char* const monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    Size size = root_->bounds().size;
    // The days in view, from the Monday before (its week label reaches on).
    int64_t zeroDay = zeroDate_->dayNumber();
    double dayWidth = xPositionForDate(*make<ZKDateTime>(zeroDay + 1, 0)) - xPositionForDate(*make<ZKDateTime>(zeroDay, 0));
    if (dayWidth <= 0)
        return;
    int64_t firstDay = zeroDay + static_cast<int64_t>(std::floor(std::max(0.0, fromX) / dayWidth)) - 6;
    int64_t endDay = zeroDay + static_cast<int64_t>(std::ceil(std::min(size.width, toX) / dayWidth)) + 1;
    for (auto it = days_.begin(); it != days_.end();) {
        if (it->first < firstDay || it->first >= endDay) {
            for (const Ref<Layer>& l : it->second)
                l->removeFromSuperlayer();
            it = days_.erase(it);
        } else {
            ++it;
        }
    }
    for (int64_t day = std::max(firstDay, zeroDay); day < endDay; ++day) {
        if (days_.count(day))
            continue;
        std::vector<Ref<Layer>>& layers = days_[day];
        Ref<ZKDateTime> date = make<ZKDateTime>(day, 0);
        double x = xPositionForDate(*date);
        double w = xPositionForDate(*make<ZKDateTime>(day + 1, 0), x, date.get()) - x;
        if (x >= size.width)
            break;
        int64_t weekday = ZKDateTime::weekdayForDayNumber(day);
        if (weekday == 0 || weekday == 6)
            layers.push_back(lineLayer({x, headerHeight, w, size.height - headerHeight}, weekendColor, 0));
        layers.push_back(makeHeaderTextLayer(dayLetters[weekday], 9, false, {x, headerHeight / 2 + 3, w, headerHeight / 2 - 3},
                                             ZKHeaderTextAlignment::Center, backingScale_));
        layers.push_back(lineLayer({std::floor(x), headerHeight / 2, 1, headerHeight / 2}, gridColor, 21));
        if (weekday == 1) {
            CivilDay c = civilFromDayNumber(day);
            std::string label = std::to_string(c.day) + " " + monthNames[c.month - 1] + " " + std::to_string(c.year);
            layers.push_back(makeHeaderTextLayer(label, 10, true, {x + 4, 3, 7 * w - 8, headerHeight / 2 - 3}, ZKHeaderTextAlignment::Left, backingScale_));
            layers.push_back(lineLayer({std::floor(x), 0, 1, headerHeight / 2}, gridColor, 21));
            layers.push_back(lineLayer({std::floor(x), headerHeight, 1, size.height - headerHeight}, RGBAColor{0.9, 0.9, 0.92, 1}, 0.5));
        }
        for (const Ref<Layer>& l : layers)
            root_->addSublayer(l);
    }
}

VFExtent ZKStaticGanttChart::childrenExtent(size_t row) const
{
    double top = headerHeight + rowHeight * static_cast<double>(row);
    return {top, rowHeight * static_cast<double>(lastDescendant_[row] - row + 1)};
}

void ZKStaticGanttChart::placeCell(size_t row, ZKCAGanttCell& cell)
{
    VFExtent rowExtent{headerHeight + rowHeight * static_cast<double>(row), rowHeight};
    cell.setRowVerticalExtent(rowExtent, rowHeight / 2, childrenExtent(row));
}

void ZKStaticGanttChart::setVisibleRect(const Rect& rect)
{
    TransactionScope scope;
    visible_ = rect;
    updateDays(rect.minX(), rect.maxX());
    double top = std::max(0.0, rect.minY() - headerHeight), bottom = rect.maxY() - headerHeight;
    size_t first = static_cast<size_t>(std::floor(top / rowHeight));
    size_t end = std::min(rows_.size(), static_cast<size_t>(std::max(0.0, std::ceil(bottom / rowHeight))));
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (it->first < first || it->first >= end) {
            for (const auto& lines : {it->second->dependentLines(), it->second->prerequisiteLines()})
                for (const Ref<ZKGanttLine>& line : lines) {
                    line->prepareForRemoval();
                    lines_.erase(line->dependency().get());
                }
            it->second->prepareForRemoval();
            rowObjects_.erase(it->first);
            it = cells_.erase(it);
        } else {
            ++it;
        }
    }
    for (size_t row = first; row < end; ++row) {
        if (cells_.count(row))
            continue;
        auto cell = make<ZKCAGanttCell>(this);
        ++cellsBuilt_;
        cell->setTask(rows_[row]);
        // Placed in the chart first, so that one full pass (through the
        // outline row's expansion state) lays the row out.
        root_->addSublayer(Ref<Layer>(cell->layer()));
        placeCell(row, *cell);
        auto outlineRow = make<Row>(rows_[row]->isGroup());
        cell->setOutlineRow(outlineRow.get());
        cell->viewDidChangeSize();
        cells_.emplace(row, cell);
        rowObjects_.emplace(row, outlineRow);
    }
    updateLines();
}

void ZKStaticGanttChart::updateLines()
{
    for (const auto& [row, cell] : cells_)
        for (const Ref<ZKDependency>& dependency : rows_[row]->dependents()) {
            if (lines_.count(dependency.get()))
                continue;
            Ref<ZKTask> dependent = dependency->dependent();
            auto at = dependent ? rowOfTask_.find(dependent.get()) : rowOfTask_.end();
            ZKCAGanttCell* end = at == rowOfTask_.end() ? nullptr : cellForRow(at->second);
            if (!end)
                continue;
            lines_.emplace(dependency.get(), make<ZKCAGanttLine>(dependency, cell.get(), end, 0));
        }
}

ZKCAGanttCell* ZKStaticGanttChart::cellForRow(size_t row) const
{
    auto it = cells_.find(row);
    return it == cells_.end() ? nullptr : it->second.get();
}

void ZKStaticGanttChart::setBackingScale(double scale)
{
    backingScale_ = scale;
    ZKCAGanttCell::screenScales() = [scale] { return std::vector<double>{scale}; };
    ZKCAGanttCell::defaultContentsScaleMayHaveChanged();
    for (const auto& [row, cell] : cells_)
        cell->viewDidFinishZooming();
    for (const auto& [dependency, line] : lines_)
        line->contentsScaleDidChange(scale);
    for (auto& [day, layers] : days_)
        for (const Ref<Layer>& l : layers)
            if (l->drawsContent()) {
                l->setContentsScale(scale);
                l->setNeedsDisplay();
            }
}

Ref<Image> ZKStaticGanttChart::renderToImage(const Rect& area, double scale)
{
    return renderLayerToImage(*root_, area, scale);
}

bool ZKStaticGanttChart::renderToPDF(const Rect& area, const std::string& path) { return renderLayerToPDF(*root_, area, path); }

} // namespace zk
