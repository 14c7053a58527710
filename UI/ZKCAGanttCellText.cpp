// The Gantt row's three labels: their values, sizes and places beside or
// over the bar, kept visible while the bar scrolls (dynamic positioning),
// and their rendering into the label layers with a halo in the colour of
// the row behind them.
#include "UI/ZKCAGanttCell.h"
#include "UI/ZKIndicatorIcons.h"

#include "Model/Plan/ZKProjectItem.h"
#include "Model/Plan/ZKTask.h"
#include "Platform/Graphics/DrawingContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Layers/Transaction.h"
#include "UI/ZKHandleLayer.h"

#include <cmath>

namespace zk {

namespace {
// Extra room left of a milestone for its left label.
constexpr double milestoneClearance = 15;
// Room between a label and a constraint marker.
constexpr double constraintClearance = 3;
// A label that moves less than this is moved without animation.
constexpr double smallestAnimatedMove = 2;

const char* const horizontalEllipsis = "\xE2\x80\xA6";

// Composites colours in order, later ones over earlier ones.
RGBAColor compositeColors(const std::vector<RGBAColor>& colors)
{
    RGBAColor result = RGBAColor::clear();
    for (const RGBAColor& c : colors) {
        double a = c.alpha + result.alpha * (1 - c.alpha);
        if (a <= 0) {
            result = RGBAColor::clear();
            continue;
        }
        auto mix = [&](double top, double bottom) { return (top * c.alpha + bottom * result.alpha * (1 - c.alpha)) / a; };
        result = {mix(c.red, result.red), mix(c.green, result.green), mix(c.blue, result.blue), a};
    }
    return result;
}

} // namespace

// --- Values

std::string ZKCAGanttCell::keyForGanttTextKey(ZKGanttTextLocation location) const
{
    if (isSubcell() || !host_)
        return {};
    return host_->ganttTextKeyForTaskType(registeredTaskType(), location);
}

std::optional<std::string> ZKCAGanttCell::valueForTextKey(ZKGanttTextLocation location, bool forEditing) const
{
    std::string key = keyForGanttTextKey(location);
    if (key.empty() || !task_ || !host_)
        return std::nullopt;
    std::string value = host_->ganttTextStringValueForKey(key, *task_);
    if (value.empty())
        return std::nullopt;
    if (forEditing)
        return value;
    size_t lineEnd = value.find_first_of("\r\n");
    if (lineEnd != std::string::npos)
        value = value.substr(0, lineEnd) + horizontalEllipsis;
    return value;
}

std::optional<std::string> ZKCAGanttCell::leftPrefixString() const
{
    if (!host_ || !task_)
        return std::nullopt;
    switch (host_->labelNumberingMode()) {
    case 1: return task_->wbsNumber();
    case 2: return task_->valueForKey("numericalOrderString").stringValue();
    case 3: return std::to_string(task_->valueForKey(ZKUniqueID).integerValue());
    default: return std::nullopt;
    }
}

std::optional<std::string> ZKCAGanttCell::editingString(ZKGanttTextLocation location) const
{
    return valueForTextKey(location, true);
}

void ZKCAGanttCell::registerTextKeys()
{
    if (!task_)
        return;
    setRegisteredTaskType(task_->taskType());
    std::set<std::string> keys;
    for (ZKGanttTextLocation place : {ZKGanttTextLocation::Left, ZKGanttTextLocation::Right, ZKGanttTextLocation::Over})
        if (std::string key = keyForGanttTextKey(place); !key.empty())
            keys.insert(key);
    int32_t numbering = host_ ? host_->labelNumberingMode() : 0;
    if (numbering == 2)
        keys.insert("numericalOrderString");
    if (numbering == 1)
        keys.insert("wbsNumber");
    for (auto it = textKeyTokens_.begin(); it != textKeyTokens_.end();) {
        if (!keys.count(it->first)) {
            task_->removeObserver(it->second);
            it = textKeyTokens_.erase(it);
        } else {
            ++it;
        }
    }
    Weak<ZKCAGanttCell> weak(this);
    for (const std::string& key : keys) {
        if (registeredTextKeys_.count(key))
            continue;
        textKeyTokens_.emplace_back(key, task_->addObserver(
                                             [weak, key](const KeyValueChangeInfo&) {
                                                 if (Ref<ZKCAGanttCell> cell = weak.lock())
                                                     cell->taskDidChange(key);
                                             },
                                             key));
    }
    registeredTextKeys_ = std::move(keys);
}

void ZKCAGanttCell::unregisterTextKeys()
{
    if (task_)
        for (const auto& [key, token] : textKeyTokens_)
            task_->removeObserver(token);
    textKeyTokens_.clear();
    registeredTextKeys_.clear();
}

void ZKCAGanttCell::viewDidChangeBarLabels()
{
    registerTextKeys();
    if (subcells_)
        for (const Ref<ZKCAGanttCell>& s : *subcells_)
            s->registerTextKeys();
}

bool ZKCAGanttCell::lightTheme() const
{
    std::optional<RGBAColor> background = host_ ? host_->ganttBackgroundColor() : std::nullopt;
    return background && background->red > 0.5;
}

// --- Building the labels

void ZKCAGanttCell::updateDrawingStrings()
{
    if (temporarilyHideText())
        return;
    auto same = [](const std::unique_ptr<ZKGanttLabel>& label, const std::optional<std::string>& text) {
        return label ? (text && label->utf8() == *text) : !text;
    };
    // Left label: the numbering prefix and the value.
    std::optional<std::string> prefix = leftPrefixString();
    std::optional<std::string> value = valueForTextKey(ZKGanttTextLocation::Left, false);
    std::optional<std::string> left;
    if (prefix && value)
        left = *prefix + " " + *value;
    else if (prefix)
        left = prefix;
    else
        left = value;
    auto rebuild = [&](std::unique_ptr<ZKGanttLabel>& label, VFExtent& extent, double& height, const std::optional<std::string>& text,
                       const std::optional<std::string>& withPrefix) {
        if (!styleDidChange() && same(label, text))
            return;
        if (!text) {
            label.reset();
            extent.length = 0;
            height = 0;
        } else {
            label = std::make_unique<ZKGanttLabel>(*text, withPrefix ? withPrefix->size() : 0, false);
            Size size = label->measuredSize();
            extent.length = std::ceil(size.width);
            height = std::ceil(size.height);
        }
        textLabelValueDidChange(label.get());
    };
    rebuild(leftText_, leftTextExtent_, leftTextHeight_, left, prefix);
    rebuild(rightText_, rightTextExtent_, rightTextHeight_, valueForTextKey(ZKGanttTextLocation::Right, false), std::nullopt);
    leftTextHeight_ = rightTextHeight_ = std::max(leftTextHeight_, rightTextHeight_);
    // Over label: no wider than the bar less 10.
    std::optional<std::string> over = valueForTextKey(ZKGanttTextLocation::Over, false);
    if (!styleDidChange() && same(overText_, over)) {
        if (overText_) {
            double width = std::min(std::floor(barExtent_.length - 10), std::ceil(overText_->measuredSize().width));
            if (width != overTextExtent_.length) {
                overTextExtent_.length = width;
                textLabelValueDidChange(overText_.get());
            }
        }
        return;
    }
    if (over) {
        overText_ = std::make_unique<ZKGanttLabel>(*over, 0, true);
        Size size = overText_->measuredSize();
        overTextExtent_.length = std::min(std::floor(barExtent_.length - 10), std::ceil(size.width));
        overTextHeight_ = std::ceil(size.height);
    } else {
        overText_.reset();
        overTextExtent_.length = 0;
        overTextHeight_ = 0;
    }
    textLabelValueDidChange(overText_.get());
}

void ZKCAGanttCell::textLabelValueDidChange(const ZKGanttLabel* label)
{
    // Recognised by identity, left first: a missing label is the first
    // missing one.
    Ref<Layer>* target = nullptr;
    Rect rect;
    if (label == leftText_.get()) {
        target = &leftTextLayer_;
        rect = leftTextRect();
    } else if (label == rightText_.get()) {
        target = &rightTextLayer_;
        rect = rightTextRect();
    } else if (label == overText_.get()) {
        target = &overTextLayer_;
        rect = overTextRect();
    } else {
        return;
    }
    if (!layer() || !*target)
        return;
    Rect aligned = pixelBoundariedRectForTextRect(rect);
    Layer& l = **target;
    if (target == &leftTextLayer_)
        l.setPosition({aligned.maxX(), aligned.minY()});
    else if (target == &rightTextLayer_)
        l.setPosition({aligned.minX(), aligned.minY()});
    else
        l.setPosition({aligned.midX(), aligned.minY()});
    l.setBounds({0, 0, aligned.width(), aligned.height()});
    recacheTextLayer(&l, label);
}

// --- Placing the labels

Ref<ZKTask> ZKCAGanttCell::drawnTaskForText() const
{
    if (!host_ || host_->viewMode() != ZKViewModePlan)
        return task_;
    if (isSubcell())
        return isComparisonSubcell() ? task_ : nullptr;
    return task_ ? host_->baselineTaskForActualTask(*task_) : nullptr;
}

void ZKCAGanttCell::positionTextAnimated(bool animated)
{
    Layer* cellLayer = layer();
    if (!cellLayer || !cellLayer->superlayer() || temporarilyHideText() || !host_)
        return;
    const DrawingSettings& set = settings();
    double noteRoom = 0, issueRoom = 0;
    if (set.leftTextIndicatorIcons && task_) {
        // The room of the icons about to be placed, so that the first pass
        // already keeps them clear of the label.
        if (task_->hasNote())
            noteRoom = indicatorIconSize().width + 10;
        if (!task_->issues().empty())
            issueRoom = indicatorIconSize().width + 10;
        leftTextExtent_.length += noteRoom + issueRoom;
    }
    VFExtent r = barAndPlanExtent();
    const double s = textSpacingFromBar();
    VFExtent overOn = host_->viewMode() == ZKViewModePlan ? planExtent_ : barExtent_;
    overTextExtent_.location = overOn.mid() - overTextExtent_.length / 2;
    setFlag(ReversedLeftTextAlignment, false);
    setFlag(ReversedRightTextAlignment, false);
    bool isGroup = task_ && task_->isGroup();
    if (isGroup && set.groupDrawingStyle == 1) {
        leftTextExtent_.location = r.location + s;
        setFlag(ReversedLeftTextAlignment, true);
    } else {
        leftTextExtent_.location = r.location - leftTextExtent_.length - s;
        if (task_ && task_->isMilestone())
            leftTextExtent_.location -= milestoneClearance;
        if (isGroup)
            leftTextExtent_.location -= TYHandleLayer::defaultSize().width + 10;
    }
    if (leftTextExtent_.contains(startConstraintX_))
        leftTextExtent_.location = startConstraintX_ - leftTextExtent_.length - constraintClearance;
    rightTextExtent_.location = r.end() + s;
    if (rightTextExtent_.contains(endConstraintX_))
        rightTextExtent_.location = endConstraintX_ + constraintClearance;
    bool leftAnimate = false, rightAnimate = false;
    dynamicallyRepositionText(animated, leftAnimate, rightAnimate);
    for (VFExtent* e : {&drawingExtent_, &selectionExtent_}) {
        if (leftText_)
            *e = e->unionWith(leftTextExtent_);
        if (rightText_)
            *e = e->unionWith(rightTextExtent_);
    }
    if (set.leftTextIndicatorIcons) {
        leftTextExtent_.length -= noteRoom;
        leftTextExtent_.location += issueRoom;
        leftTextExtent_.length -= issueRoom;
    }
    double midY = std::floor(cellLayer->bounds().midY());
    Ref<ZKTask> drawn = drawnTaskForText();
    if (drawn && drawn->isGroup() && isExpanded_ && set.groupDrawingStyle == 1) {
        double h = cellLayer->bounds().height();
        midY = cellLayer->bounds().maxY() - std::floor(std::floor(h * 4 / 5) / 2);
    }
    if (!animated || hasLeftChevron() || hasRightChevron())
        leftAnimate = rightAnimate = false;
    if (!drawn) {
        for (Layer* l : {leftTextLayer_.get(), rightTextLayer_.get(), overTextLayer_.get()})
            if (l)
                l->removeFromSuperlayer();
    } else {
        int32_t editing = isEditing() ? host_->editingAlignment() : -1;
        auto side = [&](Ref<Layer>& l, const ZKGanttLabel* label, const VFExtent& extent, double height, bool leftSide, bool animate) {
            if (!l)
                return;
            bool shown = label && extent.length != 0 && editing != (leftSide ? ZKEditingLeftLabel : ZKEditingRightLabel);
            if (!shown) {
                l->removeFromSuperlayer();
                return;
            }
            Rect aligned = pixelBoundariedRectForTextRect(textRectForExtent(extent, height));
            Point target{leftSide ? aligned.maxX() : aligned.minX(), aligned.minY()};
            if (l->position().x == target.x && l->superlayer())
                return;
            if (std::abs(l->position().x - target.x) < smallestAnimatedMove)
                animate = false;
            TransactionScope scope(!animate);
            l->setPosition(target);
            if (!l->superlayer()) {
                textLabelValueDidChange(label);
                cellLayer->addSublayer(l);
            }
        };
        side(leftTextLayer_, leftText_.get(), leftTextExtent_, leftTextHeight_, true, leftAnimate);
        side(rightTextLayer_, rightText_.get(), rightTextExtent_, rightTextHeight_, false, rightAnimate);
        if (overTextLayer_) {
            if (overText_ && overTextExtent_.length != 0 && editing != ZKEditingOverLabel) {
                Rect aligned = pixelBoundariedRectForTextRect(overTextRect());
                overTextLayer_->setPosition({aligned.midX(), aligned.minY()});
                if (!overTextLayer_->superlayer()) {
                    textLabelValueDidChange(overText_.get());
                    cellLayer->addSublayer(overTextLayer_);
                }
            } else {
                overTextLayer_->removeFromSuperlayer();
            }
        }
    }
    // Off-screen chevrons and indicator icons.
    TransactionScope scope;
    Rect visible = host_->visibleRect();
    auto chevron = [&](Ref<Layer>& field, bool wanted, double x, bool mirrored) {
        if (!wanted) {
            eliminateLayer(field);
            return;
        }
        if (!field) {
            field = make<Layer>();
            field->setZPosition(2);
            field->setAnchorPoint({0, 0.5});
            if (mirrored)
                field->setTransform(AffineTransform::scaling(-1, 1));
        }
        field->setContentsScale(host_->backingScale());
        field->setPosition({x, midY});
        field->setContents(nullptr);
        if (!field->superlayer())
            cellLayer->addSublayer(field);
    };
    chevron(leftChevronLayer_, hasLeftChevron(), visible.minX() + 10, false);
    chevron(rightChevronLayer_, hasRightChevron(), visible.maxX() - 10, true);
    if (set.leftTextIndicatorIcons)
        configureIndicatorLayers(midY);
}

bool ZKCAGanttCell::dynamicallyRepositionText(bool, bool& leftAnimate, bool& rightAnimate)
{
    if (!settings().dynamicTextPositioning || !host_)
        return false;
    const double s = textSpacingFromBar(), cw = offScreenChevronWidth();
    double w = leftTextExtent_.length, u = rightTextExtent_.length;
    VFExtent r = barAndPlanExtent(), b = barExtent_;
    Rect v = host_->visibleRect();
    bool isGroup = task_ && task_->isGroup();
    if (!isSubcell()) {
        setFlag(LeftChevron, v.minX() > r.end());
        setFlag(RightChevron, r.location > v.maxX());
    }
    VFExtent vin = VFExtent{v.minX(), v.width()}.insetBy(s);
    VFExtent ro = r.insetBy(-s);
    if (isGroup) {
        Rect e = expandRect();
        ro = r.unionWith({e.minX(), e.width()}).insetBy(-s);
    }
    VFExtent bi = b.insetBy(s);
    VFExtent o = vin.intersection(bi);
    double handleRoom = TYHandleLayer::defaultSize().width + 10;
    if (isGroup)
        o.location -= handleRoom;
    VFExtent roomLeft, roomRight;
    if (hasRightChevron())
        roomLeft = VFExtent::between(vin.location, vin.end() - cw);
    else if (ro.location > vin.location)
        roomLeft = VFExtent::between(vin.location, std::min(ro.location, vin.end()));
    if (hasLeftChevron())
        roomRight = VFExtent::between(vin.location + cw, vin.end());
    else if (vin.end() > ro.end())
        roomRight = VFExtent::between(std::max(ro.end(), vin.location), vin.end());
    else
        roomRight = {rightTextExtent_.location, 0};
    bool leftOutside = false;
    VFExtent& left = leftTextExtent_;
    if (isGroup && settings().groupDrawingStyle == 1 && o.length >= w) {
        left.location = o.location;
    } else if (roomLeft.length >= w) {
        left.location = roomLeft.end() - w;
        leftOutside = true;
        leftAnimate = true;
        roomLeft.length = std::max(0.0, roomLeft.length - (w + s));
    } else if (o.length >= w) {
        left.location = o.location;
        leftAnimate = o.location == bi.location;
    } else if (roomRight.length >= w || hasLeftChevron()) {
        left.location = roomRight.location;
        leftAnimate = roomRight.location == rightTextExtent_.location;
    } else if (w > vin.length) {
        left.location = hasRightChevron() ? roomLeft.end() - w : std::min(vin.location, left.location);
    } else {
        left.location = std::min(o.end(), vin.end()) - w;
        leftOutside = true;
        roomLeft = VFExtent::between(vin.location, left.location);
    }
    double e = left.end() + s;
    auto takeOut = [e](VFExtent& x) {
        if (x.end() < e)
            x = {e, 0};
        else if (x.location < e)
            x = VFExtent::between(e, x.end());
    };
    takeOut(roomRight);
    takeOut(o);
    setFlag(ReversedLeftTextAlignment, !leftOutside);
    VFExtent& right = rightTextExtent_;
    if (roomRight.length >= u) {
        right.location = roomRight.location;
        rightAnimate = true;
    } else if (o.length >= u) {
        right.location = o.end() - u;
        rightAnimate = o.end() == bi.end();
    } else if (leftOutside && roomLeft.length >= u) {
        right.location = left.end() - u;
        left.location = right.location - s - w;
        setFlag(ReversedRightTextAlignment, true);
    } else {
        right.location = roomRight.location;
    }
    return true;
}

void ZKCAGanttCell::setTemporarilyHideText(bool hide)
{
    if (hide == temporarilyHideText())
        return;
    setFlag(TemporarilyHideText, hide);
    if (!hide)
        positionTextAnimated(false);
    for (Layer* l : {leftTextLayer_.get(), rightTextLayer_.get(), overTextLayer_.get(), issueIndicatorLayer_.get(),
                     noteIndicatorLayer_.get(), leftChevronLayer_.get(), rightChevronLayer_.get()})
        if (l)
            l->setOpacity(hide ? 0 : 1);
}

// --- Rendering

RGBAColor ZKCAGanttCell::newTextBackgroundColor()
{
    if (task_ && task_->isGroup() && settings().groupDrawingStyle == 1) {
        ZKGanttBarLayer* bar = barLayer();
        bar->setColorStyle(style_.get(), false);
        return bar->fillColor();
    }
    std::vector<RGBAColor> colors;
    if (host_)
        if (auto background = host_->ganttBackgroundColor())
            colors.push_back(*background);
    if (alternatingRowsLayer_ && alternatingRowsLayer_->backgroundColor().alpha > 0)
        colors.push_back(alternatingRowsLayer_->backgroundColor());
    if (isSelected()) {
        if (settings().selectionDrawingStyle != 0) {
            if (host_)
                if (auto band = host_->newRowBackgroundColorForCell(*this))
                    colors.push_back(*band);
        } else if (selectionLayer_) {
            colors.push_back(selectionLayer_->backgroundColor());
        }
    }
    return compositeColors(colors);
}

void ZKCAGanttCell::recacheTextLayer(Layer* l, const ZKGanttLabel* text)
{
    if (!l || !text || text->length() == 0)
        return;
    Rect b = l->bounds();
    if (b.width() == 0 || b.height() == 0)
        return;
    double k = l->contentsScale();
    int pw = static_cast<int>(std::ceil(b.width() * k)), ph = static_cast<int>(std::ceil(b.height() * k));
    if (pw < 1 || ph < 1) {
        l->setContents(nullptr);
        return;
    }
    BitmapContext context({pw / k, ph / k}, k);
    Rect area{b.minX(), b.minY(), pw / k, ph / k};
    context.translate(-b.minX(), -b.minY());
    // Side labels get a halo in the colour of the row behind them.
    std::optional<RGBAColor> halo;
    if (text != overText_.get())
        halo = newTextBackgroundColor();
    text->draw(context, area, halo);
    l->setContents(context.makeImage());
}

bool ZKCAGanttCell::drawLayerInVectorContext(Layer& l, DrawingContext& context)
{
    if (&l == layer_.get())
        return false;
    const ZKGanttLabel* text = &l == leftTextLayer_.get() ? leftText_.get() : &l == rightTextLayer_.get() ? rightText_.get() : overText_.get();
    if (text)
        text->draw(context, l.bounds(), std::nullopt);
    return true;
}

} // namespace zk
