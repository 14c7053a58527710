#include "StrovaneShapes/Styles/LineStyleElement.h"

#include "Platform/Foundation/UndoManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "StrovaneShapes/Styles/StyleDictionaryHelper.h"
#include "StrovaneShapes/Styles/StyleValues.h"

#include <cmath>
#include <functional>

namespace zk {

Ref<StyleElement> LineStyleElement::copy() const
{
    Ref<LineStyleElement> c = make<LineStyleElement>(*this);
    c->previousLineType_ = DTLineStraight;
    return c;
}

void LineStyleElement::registerInverse(UndoManager* undoManager, std::function<void(LineStyleElement&)> inverse)
{
    // Without an undo manager nothing is recorded (and the element need not
    // be held by a reference).
    if (!undoManager)
        return;
    Ref<LineStyleElement> self = selfRef(this);
    registerUndo(undoManager, self, [self, inverse = std::move(inverse)] { inverse(*self); });
}

void LineStyleElement::notifyOfChange(int64_t flags) const
{
    if (Ref<StyleGraphic> g = graphic())
        g->lineStyleChanged();
    StrokeStyleElement::notifyOfChange(flags);
}

void LineStyleElement::setLineType(uint64_t type, UndoManager* undoManager)
{
    if (type == lineType_)
        return;
    Ref<StyleGraphic> g = graphic();
    if (g)
        g->lineStyleWillChange(undoManager);
    uint64_t old = lineType_;
    previousLineType_ = old;
    registerInverse(undoManager, [old, undoManager](LineStyleElement& self) { self.setLineType(old, undoManager); });
    lineType_ = type > DTLineBezier ? DTLineStraight : type;
    if (lineType_ == DTLineBezier && g)
        g->recomputePathIfNeeded();
    notifyOfChange(GraphicChangeAll);
    if (g)
        g->resetConnections(undoManager);
}

void LineStyleElement::setArrow(Ref<LineEnd>& slot, const Ref<LineEnd>& arrow, double scale, UndoManager* undoManager, bool head)
{
    if (slot && arrow && slot->lineEndName() == arrow->lineEndName())
        return;
    Ref<LineEnd> old = slot;
    registerInverse(undoManager, [old, undoManager, head](LineStyleElement& self) {
        head ? self.setHeadArrow(old, undoManager) : self.setTailArrow(old, undoManager);
    });
    slot = arrow;
    Point slope = old ? old->slope() : Point{};
    if (arrow) {
        arrow->setArrowScale(scale);
        arrow->setSlope(slope);
    }
    if (slope == Point{})
        if (Ref<StyleGraphic> g = graphic())
            g->resetLineArrowSlope(true, false);
    notifyOfChange(GraphicChangeAll);
}

void LineStyleElement::setHeadArrow(const Ref<LineEnd>& arrow, UndoManager* undoManager)
{
    setArrow(headArrow_, arrow, headScale_, undoManager, true);
}

void LineStyleElement::setTailArrow(const Ref<LineEnd>& arrow, UndoManager* undoManager)
{
    setArrow(tailArrow_, arrow, tailScale_, undoManager, false);
}

void LineStyleElement::setLegacyStyle(bool legacy, UndoManager* undoManager)
{
    if (legacy == legacyStyle_)
        return;
    bool old = legacyStyle_;
    registerInverse(undoManager, [old, undoManager](LineStyleElement& self) { self.setLegacyStyle(old, undoManager); });
    legacyStyle_ = legacy;
    Ref<StyleGraphic> g = graphic();
    if (g && g->isLineGraphic())
        g->routingAlgorithmChanged(undoManager);
    notifyOfChange(GraphicChangeAll);
}

void LineStyleElement::setScale(double& slot, Ref<LineEnd>& arrow, double scale, UndoManager* undoManager, bool head)
{
    if (scale == slot)
        return;
    double old = slot;
    registerInverse(undoManager, [old, undoManager, head](LineStyleElement& self) {
        head ? self.setHeadScale(old, undoManager) : self.setTailScale(old, undoManager);
    });
    slot = std::isinf(scale) ? 1 : scale;
    if (arrow)
        arrow->setArrowScale(slot);
    notifyOfChange(GraphicChangeAll);
}

void LineStyleElement::setHeadScale(double scale, UndoManager* undoManager)
{
    setScale(headScale_, headArrow_, scale, undoManager, true);
}

void LineStyleElement::setTailScale(double scale, UndoManager* undoManager)
{
    setScale(tailScale_, tailArrow_, scale, undoManager, false);
}

void LineStyleElement::setHopType(uint64_t type, UndoManager* undoManager)
{
    if (type == hopType_)
        return;
    uint64_t old = hopType_;
    registerInverse(undoManager, [old, undoManager](LineStyleElement& self) { self.setHopType(old, undoManager); });
    hopType_ = type;
    notifyOfChange(GraphicChangeAll);
}

Ref<StrokeStyleElement> LineStyleElement::styleWithStrokeType(uint64_t type) const
{
    if (type == DTStrokeInner || type == DTStrokeOuter)
        type = DTStrokeSingle;
    return StrokeStyleElement::styleWithStrokeType(type);
}

uint64_t LineStyleElement::hash() const
{
    uint64_t h = StrokeStyleElement::hash() ^ lineType_ ^ (hopType_ << 2);
    return h == uint64_t(legacyStyle_ ? 1 : 0) ? 2048 : 1024;
}

uint64_t LineStyleElement::lineEndHash() const
{
    auto nameHash = [](const Ref<LineEnd>& arrow) -> uint64_t {
        return arrow ? std::hash<std::string>()(arrow->lineEndName()) : 0;
    };
    return doubleBits(tailScale_) ^ doubleBits(headScale_) ^ nameHash(headArrow_) ^ nameHash(tailArrow_);
}

bool LineStyleElement::isSimilarToStyleElement(const StyleElement& other, uint64_t filter) const
{
    auto* o = dynamic_cast<const LineStyleElement*>(&other);
    if (!StrokeStyleElement::isSimilarToStyleElement(other, filter) || !o || o->draws() != draws())
        return false;
    if ((filter & StyleTypeLine) &&
        (legacyStyle_ != o->legacyStyle_ || lineType_ != o->lineType_ || hopType_ != o->hopType_))
        return false;
    if (!(filter & StyleTypeLineEnds))
        return true;
    auto sameArrow = [](const Ref<LineEnd>& a, const Ref<LineEnd>& b) {
        return (!a && !b) || (a && b && a->lineEndName() == b->lineEndName());
    };
    return headScale_ == o->headScale_ && tailScale_ == o->tailScale_ && sameArrow(headArrow_, o->headArrow_) &&
           sameArrow(tailArrow_, o->tailArrow_);
}

std::optional<std::string> LineStyleElement::shortHumanReadableDescription(uint64_t filter) const
{
    if (!(filter & (StyleTypeLine | StyleTypeLineEnds)))
        return StrokeStyleElement::shortHumanReadableDescription(filter);
    if (filter & StyleTypeLine) {
        static const char* types[] = {"Straight", "Curved", "Orthogonal"};
        std::string text;
        if (lineType_ < 3) {
            text = strovaneLocalized(types[lineType_]);
        } else {
            text = strovaneLocalized("Bezier");
            if (text == "Bezier")
                text = "B\xC3\xA9zier";
        }
        auto stroke = StrokeStyleElement::shortHumanReadableDescription(filter);
        if (stroke && !stroke->empty())
            text += ", " + *stroke;
        return text;
    }
    if (headArrow_ && tailArrow_)
        return strovaneLocalized("Arrows");
    if (headArrow_)
        return strovaneLocalized("Head Arrow");
    if (tailArrow_)
        return strovaneLocalized("Tail Arrow");
    return strovaneLocalized("No Arrows");
}

void LineStyleElement::addStyle(uint64_t filter, ValueDictionary& d) const
{
    StrokeStyleElement::addStyle(filter, d);
    if (filter & StyleTypeLine) {
        d["Legacy"] = legacyStyle_;
        d["LineType"] = Value(int64_t(lineType_));
        d["HopLines"] = hopLines();
        d["HopType"] = Value(int64_t(hopType_));
    }
    if (filter & StyleTypeLineEnds) {
        StyleDictionaryHelper helper(d);
        std::string head = helper.identifierForLineEnd(headArrow_.get());
        std::string tail = helper.identifierForLineEnd(tailArrow_.get());
        d["HeadArrow"] = head;
        d["TailArrow"] = tail;
        d["TailScale"] = tailScale_;
        d["HeadScale"] = headScale_;
    }
}

ValueDictionary LineStyleElement::propertyListRepresentation(const DTStyleExportContext* context,
                                                             const StyleElement* defaultElement) const
{
    ValueDictionary p = StrokeStyleElement::propertyListRepresentation(context, defaultElement);
    auto* d = dynamic_cast<const LineStyleElement*>(defaultElement);
    if (lineType_ == DTLineBezier && (!d || d->lineType_ != lineType_))
        p["Bezier"] = true;
    if (!d || d->lineType_ != lineType_)
        p["LineType"] = Value(int64_t(lineType_ == DTLineBezier ? DTLineCurved : lineType_));
    if (!d || d->headScale_ != headScale_)
        p["HeadScale"] = headScale_;
    if (!d || d->tailScale_ != tailScale_)
        p["TailScale"] = tailScale_;
    if (!d || d->hopLines() != hopLines())
        p["HopLines"] = hopLines();
    if (!d || d->hopType_ != hopType_)
        p["HopType"] = Value(int64_t(hopType_));
    DTStyleExportContext plain;
    const DTStyleExportContext& names = context ? *context : plain;
    auto arrowDiffers = [](const Ref<LineEnd>& mine, const Ref<LineEnd>& theirs) {
        return mine && (!theirs || theirs->lineEndName() != mine->lineEndName());
    };
    if (!d || arrowDiffers(headArrow_, d->headArrow_))
        p["HeadArrow"] = names.identifierForLineEnd(headArrow_.get());
    if (!d || arrowDiffers(tailArrow_, d->tailArrow_))
        p["TailArrow"] = names.identifierForLineEnd(tailArrow_.get());
    p["Legacy"] = legacyStyle_;
    return p;
}

void LineStyleElement::loadPropertyListRepresentation(const ValueDictionary& p, const DTStyleImportContext* context)
{
    StrokeStyleElement::loadPropertyListRepresentation(p, context);
    auto find = [&](const char* key) -> const Value* {
        auto it = p.find(key);
        return it == p.end() ? nullptr : &it->second;
    };
    const Value* bezier = find("Bezier");
    if (bezier && flagValue(*bezier)) {
        setLineType(DTLineBezier, nullptr);
        previousLineType_ = DTLineCurved;
    } else if (auto* v = find("LineType")) {
        setLineType(uint64_t(integerNumberValue(*v)), nullptr);
        if (lineType_ == DTLineBezier)
            previousLineType_ = DTLineCurved;
    }
    if (auto* v = find("HeadScale"))
        setHeadScale(numberValue(*v), nullptr);
    if (auto* v = find("TailScale"))
        setTailScale(numberValue(*v), nullptr);
    if (auto* v = find("HopType"))
        setHopType(uint64_t(integerNumberValue(*v)), nullptr);
    else if (auto* v2 = find("HopLines"))
        setHopType(flagValue(*v2) ? DTHopRound : DTHopNone, nullptr);
    DTStyleImportContext plain;
    const DTStyleImportContext& names = context ? *context : plain;
    auto identifier = [](const Value& v) { return v.isString() ? v.stringValue() : std::to_string(integerNumberValue(v)); };
    if (auto* v = find("HeadArrow"))
        setHeadArrow(names.lineEndFromIdentifier(identifier(*v)), nullptr);
    if (auto* v = find("TailArrow"))
        setTailArrow(names.lineEndFromIdentifier(identifier(*v)), nullptr);
    if (auto* v = find("Legacy")) {
        legacyStyle_ = flagValue(*v);
    } else if (context && context->isPropertyListImport()) {
        legacyStyle_ = context->loadingVersion() > 10 ? false
                                                        : UserDefaults::standardUserDefaults().boolForKey("UseOldBezierPathLayout");
    }
}

} // namespace zk
