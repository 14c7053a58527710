#include "UI/ZKCAPertCell.h"

#include "Model/Formatting/ZKDateFormatter.h"
#include "Model/Plan/ZKObject.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKProjectItemAttribute.h"
#include "Model/Plan/ZKTask.h"
#include "Model/WorkTime/ZKDateTime.h"
#include "Platform/Foundation/VFTimeSpanFormatter.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Scheduling/ZKCriticalPath.h"
#include "Platform/Layers/Transaction.h"
#include "Platform/Style/Color.h"
#include "Platform/Style/VSStyle.h"
#include "UI/ZKCABarLayer.h"
#include "UI/ZKCAPertCanvas.h"
#include "UI/ZKPathArcs.h"
#include "UI/ZKPertNodeText.h"

#include <cmath>

namespace zk {

namespace {

const RGBAColor black{0, 0, 0, 1};
const RGBAColor white{1, 1, 1, 1};

constexpr double labelFontSize = 13;
constexpr double nameFontSize = 16;
constexpr double rowPitch = 22;

RGBAColor lightTint(const RGBAColor& f) { return {0.6 + 0.4 * f.red, 0.6 + 0.4 * f.green, 0.6 + 0.4 * f.blue, 1}; }

// A node value as the plan's columns show it: dates through the scenario's
// date formatter, durations and efforts (seconds) through the project's
// duration and effort formatters, anything else as its attribute formats it.
std::string nodeValueString(const ZKProjectItemAttribute& attribute, ZKTask& task)
{
    Value value = task.valueForKey(attribute.keyPath());
    Ref<ZKScenario> scenario = task.scenario();
    if (scenario) {
        if (Ref<ZKDateTime> date = dateTimeFromValue(value))
            return sharedDateFormatterForScenario(*scenario).stringForDate(date->nsDate());
        ZKProject* project = scenario->project();
        const std::string& id = attribute.identifier();
        auto among = [&id](std::initializer_list<const char*> ids) {
            for (const char* candidate : ids)
                if (id == candidate)
                    return true;
            return false;
        };
        if (project && value.isNumber()) {
            if (among({ZKTime, ZKStartVariance, ZKEndVariance}))
                return project->sharedDurationFormatter().stringForObjectValue(value);
            if (among({ZKEffort, ZKEffortRemaining, ZKEffortDone, ZKFreeSlack, ZKTotalSlack, ZKMinEffortEstimate,
                       ZKExpectedEffortEstimate, ZKMaxEffortEstimate}))
                return project->sharedEffortFormatter().stringForObjectValue(value);
        }
    }
    return attribute.stringValueForProjectItem(task);
}

} // namespace

ZKCAPertCell::ZKCAPertCell(Ref<ZKTask> task, int cellType) : task_(std::move(task))
{
    flags_.cellType = cellType;
    nameBackground_ = make<ShapeLayer>();
    nameBackground_->setAnchorPoint({0.5, 0});
    nameBackground_->setZPosition(-3);
    nameBackground_->setMasksToBounds(true);
    if (task_) {
        style_ = task_->style();
        for (const char* key : {"criticalPath", "prerequisites", "taskType", "title", "children", "parent"}) {
            std::string k = key;
            Weak<ZKCAPertCell> weak(this);
            taskObservations_.push_back(task_->addObserver(
                [weak, k](const KeyValueChangeInfo&) {
                    if (ZKCAPertCell* cell = weak.peek())
                        cell->taskDidChange(k);
                },
                k));
        }
        if (style_)
            style_->addListener(this);
    }
}

ZKCAPertCell::~ZKCAPertCell()
{
    if (task_) {
        for (KeyValueObserverToken token : taskObservations_)
            task_->removeObserver(token);
        if (tableStyle_)
            tableStyle_->removeObserver(styleObservations_, *task_);
    }
    if (style_)
        style_->removeListener(this);
}

ZKCAPertCanvas* ZKCAPertCell::canvas() const
{
    return tableLayer_ ? dynamic_cast<ZKCAPertCanvas*>(tableLayer_->superlayer()) : nullptr;
}

void ZKCAPertCell::setEndCell(Ref<ZKCAPertCell> cell)
{
    endCell_ = std::move(cell);
    if (endCell_)
        endCell_->startCell_ = this;
}

ZKCAPertCell* ZKCAPertCell::endCell()
{
    if (cellType() != ZKPertCellGroupStart) {
        if (endCell_) {
            endCell_->removeFromCanvas();
            endCell_ = nullptr;
        }
        return nullptr;
    }
    if (!endCell_) {
        setEndCell(make<ZKCAPertCell>(task_, ZKPertCellGroupEnd));
        if (Layer* canvasLayer = tableLayer()->superlayer()) {
            endCell_->tableLayer()->setContentsScale(canvasLayer->contentsScale());
            canvasLayer->addSublayer(Ref<Layer>(endCell_->tableLayer()));
        }
        endCell_->updateTableStyle();
        endCell_->updateTableColors();
        endCell_->updateTableLayer();
    }
    return endCell_.get();
}

Layer* ZKCAPertCell::tableLayer()
{
    if (!tableLayer_) {
        tableLayer_ = make<Layer>();
        tableLayer_->setDelegate(this);
        tableLayer_->setHidden(true);
        box_ = make<ShapeLayer>();
        box_->setZPosition(1);
        box_->setLineWidth(2);
        box_->setFillColor(RGBAColor::clear());
        box_->setStrokeColor(taskFillColor());
        boxBackground_ = make<ShapeLayer>();
        boxBackground_->setZPosition(-4);
        boxBackground_->setFillColor(white);
        ring_ = make<ShapeLayer>();
        ring_->setZPosition(-7);
        ring_->setLineWidth(6);
        ring_->setFillColor(RGBAColor::clear());
        tableLayer_->setNeedsLayout();
    }
    return tableLayer_.get();
}

RGBAColor ZKCAPertCell::taskFillColor() const
{
    if (style_)
        if (auto fill = ZKBarStyleColors::fromStyle(*style_).fill)
            return *fill;
    return {0.55, 0.65, 0.8, 1};
}

void ZKCAPertCell::updateTableStyle()
{
    ZKCAPertCanvas* c = canvas();
    if (!task_ || !c)
        return;
    Ref<ZKPertTableStyle> style;
    if (task_->isGroup()) {
        if (flags_.cellType != ZKPertCellGroupEnd)
            flags_.cellType = ZKPertCellGroupStart;
        style = c->groupTableStyle();
    } else if (task_->isMilestone()) {
        flags_.cellType = ZKPertCellMilestone;
        style = c->milestoneTableStyle();
    } else {
        flags_.cellType = ZKPertCellTask;
        style = c->taskTableStyle();
    }
    setTableStyle(style);
    endCell();
}

void ZKCAPertCell::setTableStyle(const Ref<ZKPertTableStyle>& style)
{
    if (style == tableStyle_)
        return;
    if (task_ && tableStyle_)
        tableStyle_->removeObserver(styleObservations_, *task_);
    styleObservations_.clear();
    tableStyle_ = style;
    for (auto* list : {&labels_, &values_})
        for (const Ref<Layer>& layer : *list)
            layer->removeFromSuperlayer();
    labels_.clear(), values_.clear(), labelStrings_.clear(), valueStrings_.clear(), valueIndexByKeyPath_.clear();
    maxLabelWidth_ = 0;
    if (!style)
        return;
    const double scale = tableLayer()->contentsScale();
    for (size_t i = 0; i < style->numberOfLabels(); ++i) {
        std::string heading = style->headingForLabelAtIndex(i);
        double h = nodeTextLineHeight(labelFontSize);
        double w = std::min(std::ceil(nodeTextWidth(heading, labelFontSize)), std::floor(style->tableSize().width * 0.5) - 8);
        if (heading.empty())
            w = 0;
        Ref<Layer> label = newNodeTextLayer(false);
        label->setContentsScale(scale);
        label->setAnchorPoint({0, 0});
        label->setZPosition(2);
        label->setBounds(Rect(0, 0, w, h));
        maxLabelWidth_ = std::max(maxLabelWidth_, w);
        Ref<Layer> value = newNodeTextLayer(i == 0);
        value->setContentsScale(scale);
        value->setAnchorPoint({0, 0});
        value->setZPosition(2);
        labels_.push_back(label);
        values_.push_back(value);
        labelStrings_.push_back(heading);
        valueStrings_.emplace_back();
    }
    for (const auto& [key, index] : style->positionDictionary())
        valueIndexByKeyPath_[ZKTask::keyForIdentifier(key)] = static_cast<size_t>(index);
    for (size_t i = 0; i < labels_.size(); ++i)
        applyText(i);
    updateTableColors();
    if (task_) {
        Weak<ZKCAPertCell> weak(this);
        styleObservations_ = style->addObserver(
            [weak](const KeyValueChangeInfo& info) {
                if (ZKCAPertCell* cell = weak.peek())
                    cell->valueDidChange(info.keyPath);
            },
            *task_);
    }
}

// Sets the label's and value's attributed strings from their plain texts,
// the fonts of their row and the colours of the current state.
void ZKCAPertCell::applyText(size_t i)
{
    if (i >= labels_.size())
        return;
    const bool name = i == 0;
    const double valueSize = name ? (cellType() == ZKPertCellGroupEnd ? labelFontSize : nameFontSize) : labelFontSize;
    setNodeText(*labels_[i], labelStrings_[i], labelFontSize, black.withAlpha(0.4));
    setNodeText(*values_[i], valueStrings_[i], valueSize, name && selected_ ? white : black);
}

void ZKCAPertCell::valueDidChange(const std::string& keyPath)
{
    auto found = valueIndexByKeyPath_.find(keyPath);
    if (found == valueIndexByKeyPath_.end() || !tableStyle_ || !task_)
        return;
    size_t i = found->second;
    if (i >= values_.size())
        return;
    Ref<ZKProjectItemAttribute> attribute = tableStyle_->attributeForLabelAtIndex(i);
    valueStrings_[i] = attribute ? nodeValueString(*attribute, *task_) : "";
    applyText(i);
    if (i == 0 && cellType() != ZKPertCellGroupEnd && values_[0]->bounds().height() != nameLayerHeight()) {
        updateTableLayer();
        tableLayer()->setNeedsLayout();
    }
}

void ZKCAPertCell::taskDidChange(const std::string& key)
{
    Ref<ZKCAPertCell> keep(this);  // the canvas may drop this node
    ZKCAPertCanvas* c = canvas();
    if (key == "criticalPath") {
        updateTableColors();
    } else if (key == "prerequisites") {
        if (c)
            c->connectionsDidChange();
    } else if (key == "taskType") {
        if (c) {
            c->removeCell(this);
            c->cellsDidChange();
        }
    } else if (key == "children") {
        if (c)
            c->cellsDidChange();
    } else if (key == "parent") {
        if (c) {
            Ref<ZKCAPertCanvas> keepCanvas(c);
            if (!task_->scenarioPeek())
                c->removeCell(this);
            keepCanvas->connectionsDidChange();
        }
    }
    valueDidChange(key);
}

double ZKCAPertCell::nameLayerHeight()
{
    if (overrideNameHeight_ != 0)
        return overrideNameHeight_ + 5;
    if (valueStrings_.empty() || valueStrings_[0].empty())
        return 0;
    double width = (tableStyle_ ? tableStyle_->tableSize().width : ZKPertTableStyle::tableWidth) - 16;
    double h = nodeTextWrappedHeight(valueStrings_[0], nameFontSize, width);
    return std::max(nodeFontMinimumHeight(nameFontSize), h) + 5;
}

double ZKCAPertCell::tableLayerHeight()
{
    ZKCAPertCell* start = startCell();
    double n = (cellType() == ZKPertCellGroupEnd && start ? start->nameLayerHeight() : nameLayerHeight()) + 5;
    size_t rows = tableStyle_ ? tableStyle_->numberOfRows() : 1;
    if (rows <= 1)
        return n + box_->lineWidth();
    double height = n + 3 + static_cast<double>(static_cast<float>((rows - 1) * rowPitch));
    if (std::fmod(height, 2) != 0)
        height += 1;
    return height;
}

void ZKCAPertCell::updateTableLayer()
{
    Layer* table = tableLayer();
    table->setContentsScale(table->superlayer() ? table->superlayer()->contentsScale() : 1);
    double width = tableStyle_ ? tableStyle_->tableSize().width : ZKPertTableStyle::tableWidth;
    if (cellType() == ZKPertCellGroupEnd)
        width = 40;
    table->setBounds(Rect(0, 0, width, tableLayerHeight()));
    if (cellType() == ZKPertCellGroupStart && endCell_)
        endCell_->tableLayer()->setBounds(Rect(0, 0, 40, table->bounds().height()));
    table->setNeedsLayout();
}

void ZKCAPertCell::contentsScaleDidChange(double scale)
{
    Layer* table = tableLayer();
    if (scale == table->contentsScale())
        return;
    Ref<ZKPertTableStyle> style = tableStyle_;
    setTableStyle(nullptr);
    table->setContentsScale(scale);
    setTableStyle(style);
    table->setNeedsLayout();
}

void ZKCAPertCell::resetBoxPath(ShapeLayer& layer, double o)
{
    Rect T = tableLayer_->bounds();
    Rect X = T.insetBy(-o, -o);
    Rect I = X.insetBy(1, 1);
    double r = boxCornerRadius + o;
    Rect W{X.minX() - 10, X.minY(), X.width() + 20, X.height()};
    Path p;
    auto rightArcs = [&] {
        appendArc(p, {I.maxX() - r, I.minY() + r}, r, -M_PI / 2, 0);
        appendArc(p, {I.maxX() - r, I.maxY() - r}, r, 0, M_PI / 2);
    };
    auto leftArcs = [&] {
        appendArc(p, {I.minX() + r, I.maxY() - r}, r, M_PI / 2, M_PI);
        appendArc(p, {I.minX() + r, I.minY() + r}, r, M_PI, 3 * M_PI / 2);
    };
    Rect layerBounds = X;
    switch (cellType()) {
    case ZKPertCellTask:
        rightArcs();
        leftArcs();
        break;
    case ZKPertCellGroupStart:
        p.moveTo({W.maxX() - o, I.minY()});
        if (o != 0)
            appendArc(p, {W.maxX() - o, I.minY() + o}, o, -M_PI / 2, 0);
        p.lineTo({I.maxX(), I.minY() + 15 + o});
        p.lineTo({I.maxX(), I.maxY() - 15 - o});
        p.lineTo({W.maxX(), I.maxY() - o});
        if (o != 0)
            appendArc(p, {W.maxX() - o, I.maxY() - o}, o, 0, M_PI / 2);
        leftArcs();
        layerBounds = W;
        break;
    case ZKPertCellGroupEnd:
        rightArcs();
        p.lineTo({W.minX() + o, I.maxY()});
        if (o != 0)
            appendArc(p, {W.minX() + o, I.maxY() - o}, o, M_PI / 2, M_PI);
        p.lineTo({I.minX(), I.maxY() - 15 - o});
        p.lineTo({I.minX(), I.minY() + 15 + o});
        p.lineTo({W.minX(), I.minY() + o});
        if (o != 0)
            appendArc(p, {W.minX() + o, I.minY() + o}, o, M_PI, 3 * M_PI / 2);
        layerBounds = W;
        break;
    case ZKPertCellMilestone:
        p.moveTo({I.minX(), I.minY()});
        p.lineTo({I.maxX(), I.minY()});
        p.lineTo({W.maxX(), I.midY()});
        p.lineTo({I.maxX(), I.maxY()});
        p.lineTo({I.minX(), I.maxY()});
        p.lineTo({W.minX(), I.midY()});
        layerBounds = W;
        break;
    default: break;
    }
    if (!p.isEmpty())
        p.closeSubpath();
    layer.setPath(p);
    layer.setBounds(layerBounds);
}

void ZKCAPertCell::resetGroupIndicator()
{
    if (cellType() != ZKPertCellGroupStart && cellType() != ZKPertCellGroupEnd) {
        if (groupIndicator_)
            groupIndicator_->removeFromSuperlayer();
        groupIndicator_ = nullptr;
        return;
    }
    Rect T = tableLayer_->bounds();
    if (!groupIndicator_) {
        static const Path triangle = [] {
            Path p;
            p.moveTo({1, 2});
            p.lineTo({6, 2});
            p.lineTo({1, 9});
            p.closeSubpath();
            return p;
        }();
        groupIndicator_ = make<ShapeLayer>();
        groupIndicator_->setBounds(Rect(0, 0, 10, 15));
        groupIndicator_->setAnchorPoint({0, 0});
        groupIndicator_->setPath(triangle);
        groupIndicator_->setFillColor(white);
        groupIndicator_->setOpacity(hovering_ ? 1 : 0);
    }
    groupIndicator_->setStrokeColor(box_->strokeColor());
    if (cellType() == ZKPertCellGroupStart) {
        groupIndicator_->setTransform(AffineTransform::identity());
        groupIndicator_->setPosition({T.maxX() - 2, 2});
    } else {
        groupIndicator_->setTransform(AffineTransform::scaling(-1, 1));
        groupIndicator_->setPosition({T.minX() + 2, 2});
    }
    if (groupIndicator_->superlayer() != tableLayer_.get())
        tableLayer_->addSublayer(groupIndicator_);
}

void ZKCAPertCell::resetNameBackgroundPath()
{
    Rect T = tableLayer_->bounds();
    nameBackground_->setPath(box_->path());
    nameBackground_->setPosition({T.midX(), 0});
    if (cellType() == ZKPertCellGroupEnd || values_.empty())
        return;
    double bottom = values_[0]->frame().maxY();
    if (cellType() == ZKPertCellTask)
        nameBackground_->setBounds(Rect(0, 0, T.width(), bottom));
    else
        nameBackground_->setBounds(Rect(-10, 0, T.width() + 20, bottom));
}

void ZKCAPertCell::layoutSublayers(Layer& layer)
{
    if (&layer != tableLayer_.get())
        return;
    Layer& table = *tableLayer_;
    Rect T = table.bounds();
    Rect B = cellType() == ZKPertCellMilestone ? Rect(T.minX() - 10, T.minY(), T.width() + 20, T.height()) : T;
    auto addOnce = [&](Layer* sub) {
        if (sub && sub->superlayer() != &table)
            table.addSublayer(Ref<Layer>(sub));
    };
    if (box_->path().isEmpty() || box_->bounds() != B || cellType() == ZKPertCellGroupStart ||
        cellType() == ZKPertCellGroupEnd) {
        resetBoxPath(*box_, 0);
        resetGroupIndicator();
        boxBackground_->setBounds(box_->bounds());
        boxBackground_->setPath(box_->path());
        resetBoxPath(*ring_, 3);
    }
    Point centre{T.midX(), T.midY()};
    box_->setPosition(centre);
    boxBackground_->setPosition(centre);
    ring_->setPosition(centre);
    addOnce(box_.get());
    size_t rows = tableStyle_ ? tableStyle_->numberOfRows() : 1;
    if (rows < 2 && cellType() != ZKPertCellGroupEnd)
        boxBackground_->removeFromSuperlayer();
    else
        addOnce(boxBackground_.get());
    headConnectionStem()->setPosition({B.minX() + 2, B.midY()});
    tailConnectionStem()->setPosition({B.maxX() - 2, B.midY()});
    addOnce(headStem_.get());
    addOnce(tailStem_.get());
    if (values_.empty()) {
        updateTableColors();
        return;
    }
    Layer& name = *values_[0];
    if (cellType() == ZKPertCellGroupEnd) {
        name.setContentsScale(table.contentsScale());
        setNodeTextWrapped(name, false);
        name.setPosition({T.minX() + 10, T.maxY() - 8});
        name.setBounds(Rect(0, 0, T.height() - 16, 20));
        name.setTransform(AffineTransform::rotation(-M_PI / 2));
        applyText(0);
        addOnce(&name);
        updateTableColors();
        return;
    }
    name.setTransform(AffineTransform::identity());
    addOnce(nameBackground_.get());
    name.setPosition({8, 5});
    name.setBounds(Rect(0, 0, T.width() - 16, nameLayerHeight()));
    resetNameBackgroundPath();
    addOnce(&name);
    double y = name.frame().maxY() + 3 + T.minY();
    size_t index = 1;
    const std::vector<int>& cellsPerRow = tableStyle_->rowCellCountArray();
    for (size_t row = 1; row < cellsPerRow.size(); ++row) {
        int n = cellsPerRow[row];
        double w = T.width() / n;
        for (int k = 0; k < n && index < values_.size(); ++k, ++index) {
            Rect r = Rect(T.minX() + k * w, y, w, 20).insetBy(8, 0);
            if (!labelStrings_[index].empty()) {
                labels_[index]->setPosition(r.origin);
                addOnce(labels_[index].get());
                double cut = std::ceil(maxLabelWidth_ + 8);
                r = Rect(r.minX() + cut, r.minY(), std::max(0.0, r.width() - cut), r.height());
            }
            values_[index]->setBounds(Rect(0, 0, r.width(), 20));
            values_[index]->setPosition(r.origin);
            applyText(index);
            addOnce(values_[index].get());
        }
        y += rowPitch;
    }
    updateTableColors();
}

void ZKCAPertCell::updateTableColors()
{
    if (!task_ || !task_->scenarioPeek() || task_->scenarioPeek()->isInvalid())
        return;
    tableLayer();
    RGBAColor F = taskFillColor(), L = lightTint(F);
    box_->setStrokeColor(F);
    if (groupIndicator_)
        groupIndicator_->setStrokeColor(F);
    ZKCAPertCanvas* c = canvas();
    bool focused = c && c->hasFocus();
    RGBAColor E = focused && selected_ ? L : white;
    RGBAColor N = selected_ ? F : L;
    for (auto* list : {&labels_, &values_})
        for (const Ref<Layer>& layer : *list)
            layer->setBackgroundColor(E);
    if (!values_.empty()) {
        values_[0]->setBackgroundColor(cellType() == ZKPertCellGroupEnd ? RGBAColor::clear() : N);
        applyText(0);
    }
    if (cellType() != ZKPertCellGroupEnd) {
        boxBackground_->setFillColor(E);
        nameBackground_->setFillColor(N);
        nameBackground_->setStrokeColor(N);
    } else {
        boxBackground_->setFillColor(N);
    }
    for (ZKCAPertCell* source : connectionSources())
        if (GradientLayer* line = connectionFromCell(source))
            colorConnection(*line, source);
    Ref<ZKCriticalPath> path = task_->onCriticalPath();
    if (path && path->pathColor() && c && c->showCriticalPath()) {
        auto rgb = path->pathColor()->rgbComponents();
        ring_->setStrokeColor({rgb[0], rgb[1], rgb[2], path->pathColor()->alpha()});
        if (ring_->superlayer() != tableLayer_.get())
            tableLayer_->addSublayer(ring_);
    } else {
        ring_->removeFromSuperlayer();
    }
}

void ZKCAPertCell::setIsSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    if (cellType() == ZKPertCellGroupStart)
        if (ZKCAPertCell* end = endCell())
            end->setIsSelected(selected);
    for (ZKCAPertCell* target : reverseConnections()) {
        target->resizeConnectionLayerForCell(this);
        target->updateStemWidth();
    }
    for (ZKCAPertCell* source : connectionSources()) {
        resizeConnectionLayerForCell(source);
        source->updateStemWidth();
    }
    updateStemWidth();
    TransactionScope scope;
    updateTableColors();
}

void ZKCAPertCell::setIsHovering(bool hovering)
{
    if (hovering == hovering_)
        return;
    if (cellType() == ZKPertCellGroupStart)
        if (ZKCAPertCell* end = endCell())
            end->setIsHovering(hovering);
    hovering_ = hovering;
    if (groupIndicator_)
        groupIndicator_->setOpacity(hovering ? 1 : 0);
}

Rect ZKCAPertCell::bounds() const
{
    if (!tableLayer_ || !tableLayer_->superlayer())
        return {};
    return box_->convertRectToLayer(box_->bounds(), tableLayer_->superlayer());
}

bool ZKCAPertCell::isPointInGroupIndicator(Point p) const
{
    return groupIndicator_ && groupIndicator_->frame().contains(p);
}

long ZKCAPertCell::indexForValueAtPoint(Point p) const
{
    for (size_t i = values_.size(); i-- > 0;)
        if (values_[i]->frame().contains(p))
            return static_cast<long>(i);
    return -1;
}

std::string ZKCAPertCell::mouseTipTitleForPoint(Point canvasPoint, Rect* validRect)
{
    if (!tableLayer_ || !tableLayer_->superlayer())
        return {};
    Point p = tableLayer_->convertPointFromLayer(canvasPoint, tableLayer_->superlayer());
    for (size_t i = 1; i < values_.size(); ++i) {
        bool inLabel = labels_[i]->superlayer() && labels_[i]->frame().contains(p);
        if (!inLabel && !values_[i]->frame().contains(p))
            continue;
        Rect r = labels_[i]->frame().unionWith(values_[i]->frame());
        if (validRect)
            *validRect = tableLayer_->convertRectToLayer(r, tableLayer_->superlayer()).integral();
        return labelStrings_[i] + ": " + valueStrings_[i];
    }
    return {};
}

void ZKCAPertCell::styleDidChange(VSStyle&, const VSStyleChangedKeys&)
{
    updateTableColors();
    for (ZKCAPertCell* target : reverseConnections())
        target->updateConnectionColorForCell(this);
}

} // namespace zk
