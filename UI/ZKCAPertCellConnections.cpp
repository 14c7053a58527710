// The connection lines of the network diagram and the stems on the nodes'
// sides. A line is one gradient layer in the canvas, owned by the node it
// arrives at and keyed by the node it comes from; it runs from 13 points
// right of its source to 13 points left of its destination, and the stems
// bridge the gaps. The canvas rebuilds the lines in three passes: every
// line is marked (opacity 0), the wanted ones are asked for again (opacity
// 1), and the ones still marked are swept.

#include "Model/Plan/ZKDependency.h"
#include "Model/Plan/ZKScenario.h"
#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Layers/Transaction.h"
#include "UI/ZKCAPertCanvas.h"
#include "UI/ZKCAPertCell.h"

#include <algorithm>
#include <cmath>

namespace zk {

namespace {

constexpr double lineInset = 13;

double stemThickness(bool thick) { return thick ? 4 : 2; }

void sizeStem(Layer& stem, double t)
{
    Point position = stem.position();
    stem.setBounds(Rect(0, 0, t / 2 + 14.5, t));
    stem.setCornerRadius(t / 2);
    stem.setPosition(position);
}

Ref<Layer> newStem(Point anchor)
{
    auto stem = make<Layer>();
    stem->setAnchorPoint(anchor);
    stem->setZPosition(-5);
    stem->setOpacity(0);
    sizeStem(*stem, 2);
    return stem;
}

// The colour halfway between two, going the short way round the hue
// circle.
RGBAColor middleColor(const RGBAColor& a, const RGBAColor& b)
{
    auto ha = a.hsb(), hb = b.hsb();
    double hMin = std::min(ha[0], hb[0]), hMax = std::max(ha[0], hb[0]);
    double hue = (ha[0] + hb[0]) / 2;
    double m = (1 - hMax + hMin) / 2;
    if (m < 0.25)
        hue = m < hMin ? hMin - m : hMax + m;
    return RGBAColor::fromHSB(hue, (ha[1] + hb[1]) / 2, (ha[2] + hb[2]) / 2, 1);
}

} // namespace

Layer* ZKCAPertCell::headConnectionStem()
{
    if (!headStem_)
        headStem_ = newStem({1, 0.5});
    return headStem_.get();
}

Layer* ZKCAPertCell::tailConnectionStem()
{
    if (!tailStem_)
        tailStem_ = newStem({0, 0.5});
    return tailStem_.get();
}

Point ZKCAPertCell::connectionPoint(const Layer& layer, bool right) const
{
    Rect f = layer.frame();
    double extra = cellType() == ZKPertCellMilestone ? 10 : 0;
    return {right ? f.maxX() + extra : f.minX() - extra, f.midY()};
}

Point ZKCAPertCell::leftConnectionPoint() const { return tableLayer_ ? connectionPoint(*tableLayer_, false) : Point{}; }
Point ZKCAPertCell::rightConnectionPoint() const { return tableLayer_ ? connectionPoint(*tableLayer_, true) : Point{}; }

Point ZKCAPertCell::leftConnectionPointForPresentation() const
{
    return tableLayer_ ? connectionPoint(*tableLayer_->presentation(), false) : Point{};
}

Point ZKCAPertCell::rightConnectionPointForPresentation() const
{
    return tableLayer_ ? connectionPoint(*tableLayer_->presentation(), true) : Point{};
}

bool ZKCAPertCell::hasBeenAddedToCanvas() const { return tableLayer_ && tableLayer_->superlayer(); }

GradientLayer* ZKCAPertCell::connectionFromCell(const ZKCAPertCell* source) const
{
    auto found = connections_.find(source);
    if (found == connections_.end() || found->second.source.peek() != source)
        return nullptr;
    return found->second.layer.get();
}

std::vector<ZKCAPertCell*> ZKCAPertCell::connectionSources() const
{
    std::vector<ZKCAPertCell*> sources;
    for (const auto& [key, line] : connections_)
        if (ZKCAPertCell* source = line.source.peek(); source == key)
            sources.push_back(source);
    return sources;
}

std::vector<ZKCAPertCell*> ZKCAPertCell::reverseConnections() const
{
    std::vector<ZKCAPertCell*> cells;
    for (const Weak<ZKCAPertCell>& weak : reverseConnections_)
        if (ZKCAPertCell* cell = weak.peek())
            cells.push_back(cell);
    return cells;
}

void ZKCAPertCell::addReverseConnection(ZKCAPertCell* cell)
{
    for (const Weak<ZKCAPertCell>& weak : reverseConnections_)
        if (weak.peek() == cell)
            return;
    reverseConnections_.emplace_back(cell);
}

void ZKCAPertCell::removeReverseConnection(ZKCAPertCell* cell)
{
    std::erase_if(reverseConnections_, [cell](const Weak<ZKCAPertCell>& w) { return !w.peek() || w.peek() == cell; });
}

void ZKCAPertCell::configureConnection(Layer& line, Point a, Point z, bool selected)
{
    a.x += lineInset;
    z.x -= lineInset;
    line.setAnchorPoint({0, 0.5});
    line.setPosition(a);
    line.setZPosition(-5);
    double dx = z.x - a.x, dy = z.y - a.y;
    double length = std::sqrt(dx * dx + dy * dy) + 1, thickness = selected ? 4 : 2;
    line.setBounds(Rect(0, 0, length, thickness));
    line.setTransform(AffineTransform::rotation(std::atan2(dy, dx)));
    if (Layer* tag = line.sublayerNamed("implicit"))
        tag->setPosition({length / 2, thickness / 2});
}

Ref<Image> ZKCAPertCell::newDottedContentImage(double s, const RGBAColor& color)
{
    BitmapContext context(Size{std::trunc(17 * s) / s, std::trunc(6 * s) / s}, s);
    context.setFillColor({1, 1, 1, 1});
    context.fillRect(Rect(0, 0, 17, 6));
    context.setFillColor(color);
    for (double x : {2.0, 7.0, 12.0})
        context.fillPath(Path::ellipse(Rect(x, 1.5, 3, 3)));
    return context.makeImage();
}

void ZKCAPertCell::connectionLineFromCell(ZKCAPertCell* source, bool implicit)
{
    if (!source)
        return;
    GradientLayer* line = connectionFromCell(source);
    if (!line) {
        auto layer = make<GradientLayer>();
        layer->setName("connection");
        layer->startPoint = {0, 0.5};
        layer->endPoint = {1, 0.5};
        connections_[source] = Line{Weak<ZKCAPertCell>(source), layer};
        source->addReverseConnection(this);
        line = layer.get();
    }
    Layer* tag = line->sublayerNamed("implicit");
    if (!implicit && tag) {
        tag->removeFromSuperlayer();
    } else if (implicit && !tag) {
        auto dots = make<Layer>();
        dots->setAnchorPoint({0.5, 0.5});
        dots->setBounds(Rect(0, 0, 17, 6));
        dots->setName("implicit");
        line->addSublayer(dots);
    }
    colorConnection(*line, source);
    Layer* canvasLayer = tableLayer()->superlayer();
    if (!line->superlayer() && canvasLayer) {
        configureConnection(*line, source->rightConnectionPointForPresentation(), leftConnectionPointForPresentation(), false);
        line->setOpacity(0);
        canvasLayer->addSublayer(Ref<Layer>(line));
    }
    configureConnection(*line, source->rightConnectionPoint(), leftConnectionPoint(), selected_ || source->selected_);
    line->setOpacity(1);
}

void ZKCAPertCell::colorConnection(GradientLayer& line, ZKCAPertCell* source)
{
    if (!source || !task_ || !source->task_)
        return;
    RGBAColor cd = taskFillColor(), cs = source->taskFillColor();
    headConnectionStem()->setBackgroundColor(cd);
    headConnectionStem()->setOpacity(1);
    source->tailConnectionStem()->setBackgroundColor(cs);
    source->tailConnectionStem()->setOpacity(1);
    RGBAColor middle = cs == cd ? cd : middleColor(cs, cd);
    line.stops = {{0, cs}, {0.5, middle}, {1, cd}};
    double scale = tableLayer()->contentsScale();
    line.setContentsScale(scale);
    if (Layer* tag = line.sublayerNamed("implicit")) {
        tag->setContentsScale(scale);
        tag->setContents(newDottedContentImage(scale, middle));
    }
}

void ZKCAPertCell::updateConnectionColorForCell(ZKCAPertCell* source)
{
    if (GradientLayer* line = connectionFromCell(source))
        colorConnection(*line, source);
}

void ZKCAPertCell::resizeConnectionLayerForCell(ZKCAPertCell* source)
{
    GradientLayer* line = connectionFromCell(source);
    if (!line)
        return;
    double thickness = selected_ || source->selected_ ? 4 : 2;
    line->setBounds(Rect(0, 0, line->bounds().width(), thickness));
    if (Layer* tag = line->sublayerNamed("implicit"))
        tag->setPosition({line->bounds().width() / 2, thickness / 2});
}

void ZKCAPertCell::updateStemWidth()
{
    bool head = selected_, tail = selected_;
    for (ZKCAPertCell* source : connectionSources())
        head = head || source->selected_;
    for (ZKCAPertCell* target : reverseConnections())
        tail = tail || target->selected_;
    sizeStem(*headConnectionStem(), stemThickness(head));
    sizeStem(*tailConnectionStem(), stemThickness(tail));
}

void ZKCAPertCell::updateConnectionStems()
{
    headConnectionStem()->setOpacity(0);
    tailConnectionStem()->setOpacity(0);
    for (auto& [key, line] : connections_)
        line.layer->setOpacity(0);
    hasChild_ = false;
    if (ZKCAPertCell* end = cellType() == ZKPertCellGroupStart ? endCell() : endCell_.get())
        end->updateConnectionStems();
}

void ZKCAPertCell::updateConnectionLines()
{
    ZKCAPertCanvas* c = canvas();
    if (!c || !task_)
        return;
    tableLayer_->layoutIfNeeded();
    std::vector<Ref<ZKTask>> prerequisites;
    for (const Ref<ZKTask>& p : task_->prerequisiteTasksInFilter(c->visiblePredicate()))
        prerequisites.push_back(p);
    std::sort(prerequisites.begin(), prerequisites.end(),
              [](const Ref<ZKTask>& a, const Ref<ZKTask>& b) { return a->objectId() < b->objectId(); });
    ZKTask::TaskSet chain;
    bool chainKnown = false;
    for (const Ref<ZKTask>& p : prerequisites) {
        ZKCAPertCell* from = c->cellForTask(*p);
        if (!from)
            continue;
        if (p->isGroup()) {
            if (!chainKnown)
                chain = task_->prerequisiteChain(), chainKnown = true;
            if (chain.count(p))
                from = from->endCell();
        }
        if (from && from->hasBeenAddedToCanvas())
            connectionLineFromCell(from, !task_->prerequisiteForTask(*p));
    }
    Ref<ZKTask> parent = task_->parentTask();
    ZKCAPertCell* group = parent ? c->cellForTask(*parent) : nullptr;
    if (!flags_.hasInternalPrerequisite && group) {
        connectionLineFromCell(group, false);
        group->hasChild_ = true;
    }
    if (!flags_.hasInternalDependent && group) {
        ZKCAPertCell* source = endCell_ ? endCell_.get() : this;
        if (ZKCAPertCell* end = group->existingEndCell())
            end->connectionLineFromCell(source, false);
    }
}

void ZKCAPertCell::connectGroupToEndCellDirectlyIfNeeded()
{
    ZKScenario* scenario = task_ ? task_->scenarioPeek() : nullptr;
    if (!scenario || scenario->isInvalid() || cellType() != ZKPertCellGroupStart || hasChild_)
        return;
    bool hasChildren = task_->children() && !task_->children()->empty();
    if (ZKCAPertCell* end = endCell())
        end->connectionLineFromCell(this, hasChildren);
}

void ZKCAPertCell::cleanupOldConnectionLines()
{
    if (cellType() == ZKPertCellGroupStart)
        connectGroupToEndCellDirectlyIfNeeded();
    for (auto it = connections_.begin(); it != connections_.end();) {
        ZKCAPertCell* source = it->second.source.peek();
        if (source == it->first && it->second.layer->opacity() == 1) {
            ++it;
            continue;
        }
        it->second.layer->removeFromSuperlayer();
        if (source == it->first)
            source->removeReverseConnection(this);
        it = connections_.erase(it);
    }
    if (endCell_)
        endCell_->cleanupOldConnectionLines();
    updateStemWidth();
}

void ZKCAPertCell::cleanupConnectionToCell(ZKCAPertCell* source)
{
    if (GradientLayer* line = connectionFromCell(source))
        line->setOpacity(0);
    cleanupOldConnectionLines();
}

void ZKCAPertCell::removeFromCanvas()
{
    Ref<ZKCAPertCell> keep(this);
    setIsSelected(false);
    for (auto& [key, line] : connections_)
        line.layer->setOpacity(0);
    for (ZKCAPertCell* target : reverseConnections())
        target->cleanupConnectionToCell(this);
    cleanupOldConnectionLines();
    reverseConnections_.clear();
    if (tableLayer_)
        tableLayer_->removeFromSuperlayer();
    if (endCell_)
        endCell_->removeFromCanvas();
}

} // namespace zk
