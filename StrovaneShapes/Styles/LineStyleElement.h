#pragma once
// The stroke style of a line: beyond a stroke, how the line runs between its
// points, its arrowheads and their scales, how it hops over crossing lines,
// and whether it keeps the routing of old documents. Its own fields change
// in place through undoable setters.

#include "StrovaneShapes/Styles/LineEnd.h"
#include "StrovaneShapes/Styles/StrokeStyleElement.h"

#include <functional>

namespace zk {

enum DTLineType : uint64_t { DTLineStraight = 0, DTLineCurved = 1, DTLineOrthogonal = 2, DTLineBezier = 3 };

enum DTHopType : uint64_t {
    DTHopNone = 0,
    DTHopRound = 1,
    DTHopSquare = 2,
    DTHopTwoSide = 3,
    DTHopThreeSide = 4,
    DTHopIgnore = 100,
    DTHopGap = 101,
    DTHopBridge = 102,
    DTHopRoundUnder = 103,
    DTHopSquareUnder = 104,
    DTHopTwoSideUnder = 105,
    DTHopThreeSideUnder = 106,
};

class LineStyleElement final : public StrokeStyleElement {
public:
    LineStyleElement() = default;
    LineStyleElement(const LineStyleElement&) = default;
    // Copies share the arrows and start with no previous line type.
    Ref<StyleElement> copy() const override;

    uint64_t lineType() const { return lineType_; }
    uint64_t previousLineType() const { return previousLineType_; }
    const Ref<LineEnd>& headArrow() const { return headArrow_; }
    const Ref<LineEnd>& tailArrow() const { return tailArrow_; }
    double headScale() const { return headScale_; }
    double tailScale() const { return tailScale_; }
    uint64_t hopType() const { return hopType_; }
    bool legacyStyle() const { return legacyStyle_; }
    bool hopLines() const { return hopType_ != DTHopNone && hopType_ != DTHopIgnore; }
    bool hopUnders() const { return hopType_ > 100; }
    bool hopOverThisLine() const { return hopType_ < 100; }
    bool hopUnderThisLine() const { return hopType_ != 100; }
    bool innerStroke() const override { return false; }
    bool outerStroke() const override { return false; }

    void setLineType(uint64_t type, UndoManager* undoManager);
    void setHeadArrow(const Ref<LineEnd>& arrow, UndoManager* undoManager);
    void setTailArrow(const Ref<LineEnd>& arrow, UndoManager* undoManager);
    void setLegacyStyle(bool legacy, UndoManager* undoManager);
    void setHeadScale(double scale, UndoManager* undoManager);
    void setTailScale(double scale, UndoManager* undoManager);
    void setHopType(uint64_t type, UndoManager* undoManager);

    Ref<StrokeStyleElement> styleWithStrokeType(uint64_t type) const override;
    void notifyOfChange(int64_t flags) const override;
    uint64_t hash() const override;
    uint64_t lineEndHash() const;
    bool isSimilarToStyleElement(const StyleElement& other, uint64_t filter) const override;
    std::optional<std::string> shortHumanReadableDescription(uint64_t filter) const override;
    void addStyle(uint64_t filter, ValueDictionary& dictionary) const override;
    ValueDictionary propertyListRepresentation(const DTStyleExportContext* context,
                                               const StyleElement* defaultElement) const override;
    void loadPropertyListRepresentation(const ValueDictionary& plist, const DTStyleImportContext* context) override;

private:
    void registerInverse(UndoManager* undoManager, std::function<void(LineStyleElement&)> inverse);
    void setArrow(Ref<LineEnd>& slot, const Ref<LineEnd>& arrow, double scale, UndoManager* undoManager, bool head);
    void setScale(double& slot, Ref<LineEnd>& arrow, double scale, UndoManager* undoManager, bool head);

    uint64_t lineType_ = DTLineStraight;
    Ref<LineEnd> headArrow_;
    Ref<LineEnd> tailArrow_;
    double headScale_ = 1;
    double tailScale_ = 1;
    uint64_t hopType_ = DTHopNone;
    uint64_t previousLineType_ = DTLineStraight;
    bool legacyStyle_ = false;
};

} // namespace zk
