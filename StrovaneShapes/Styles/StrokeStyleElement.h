#pragma once
// How a graphic's outline is drawn: colour and width, dash pattern, joins
// and caps, a double stroke with a coloured gap, a hand-drawn or plastic
// look, strokes on the inner or outer side only, and the radius of rounded
// corners. Written under "stroke" of a graphic's "Style" dictionary.

#include "StrovaneShapes/Styles/StyleElement.h"

#include <vector>

namespace zk {

// The dash patterns, named as scripts see them; a number above 24 draws
// solid.
enum DTStrokeDashType : uint64_t {
    Solid = 0,
    Dash4on4off = 1,
    Dash1on4off = 2,
    Dash8on4off1on4off = 3,
    Dash8on5off = 4,
    Dash1on5off = 5,
    Dash4on9off1on5off = 6,
    Dash4on9off1on5off1on5off = 7,
    Dash8on5off8on5off1on5off = 8,
    Dash20on5off4on5off = 9,
    Dash20on5off4on5off4on5off = 10,
    Dash1on3off = 11,
    Dash4on3off1on3off = 12,
    Dash4on3off1on3off1on3off = 13,
    Dash4on3off4on3off1on3off = 14,
    Dash10on3off2on3off = 15,
    Dash10on3off2on3off2on3off = 16,
    Dash16on9off = 17,
    Dash1on9off = 18,
    Dash16on9off1on9off = 19,
    Dash16on9off1on9off1on9off = 20,
    Dash16on9off16on9off1on9off = 21,
    Dash40on9off8on9off = 22,
    Dash40on9off8on9off8on9off = 23,
    Dash2on2off = 24,
};

// The keys of the property-list form.
inline constexpr const char* StrokeWidthKey = "Width";
inline constexpr const char* StrokeNeverSmallerThanOnePointKey = "PointAtLeast";
inline constexpr const char* StrokeDashKey = "Pattern";
inline constexpr const char* StrokeJoinKey = "Join";
inline constexpr const char* StrokeCapKey = "Cap";
inline constexpr const char* StrokeGapKey = "GapRatio";
inline constexpr const char* StrokeGapColorKey = "GapColor";
inline constexpr const char* InnerStrokeKey = "Inner";
inline constexpr const char* OuterStrokeKey = "Outer";
inline constexpr const char* StrokeFreeHandKey = "FreeHand";
inline constexpr const char* StrokePlasticKey = "Plastic";

enum DTStrokeType : uint64_t {
    DTStrokeNone = 0,
    DTStrokeSingle = 1,
    DTStrokeDouble = 2,
    DTStrokeFreehand = 3,
    DTStrokePlastic = 4,
    DTStrokeInner = 5,
    DTStrokeOuter = 6,
};

// The dash, join and cap that a path is stroked with.
struct StrokeDash {
    unsigned lineJoin = 0;
    unsigned lineCap = 0;
    std::vector<double> lengths;
    double phase = 0;
};

class StrokeStyleElement : public PlasticStyleElement {
public:
    StrokeStyleElement();
    StrokeStyleElement(const StrokeStyleElement&) = default;
    Ref<StyleElement> copy() const override;

    // The lengths of a dash pattern in units of the stroke width, drawn and
    // left out in turn; empty for solid and for numbers above 24.
    static std::vector<double> widthsForLinePattern(uint64_t pattern);

    double lineWidth() const;
    bool draws() const override;
    bool plastic() const override { return plastic_; }
    bool neverDrawThinnerThanOnePoint() const { return neverDrawThinnerThanOnePoint_; }
    uint64_t linePattern() const { return linePattern_; }
    uint64_t lineJoin() const { return lineJoin_; }
    uint64_t lineCap() const { return lineCap_; }
    double gapWidth() const { return gapWidth_; }
    const Ref<DTColorStorage>& gapColorStorage() const { return gapColorStorage_; }
    Ref<Color> gapColor() const { return gapColorStorage_ ? gapColorStorage_->color() : nullptr; }
    double cornerRadius() const { return cornerRadius_; }
    bool freeHand() const { return freeHand_; }
    virtual bool innerStroke() const { return innerStroke_; }
    virtual bool outerStroke() const { return outerStroke_; }
    DTStrokeType strokeType() const;

    Ref<StrokeStyleElement> styleWithLineWidth(double width) const;
    Ref<StrokeStyleElement> styleWithGapWidth(double gap) const;
    Ref<StrokeStyleElement> styleWithGapColor(const Ref<Color>& color) const;
    Ref<StrokeStyleElement> styleWithGapColorStorage(const Ref<DTColorStorage>& storage) const;
    Ref<StrokeStyleElement> styleWithNeverDrawThinnerThanOnePoint(bool flag) const;
    Ref<StrokeStyleElement> styleWithLinePattern(uint64_t pattern) const;
    Ref<StrokeStyleElement> styleWithLineJoin(uint64_t join) const;
    Ref<StrokeStyleElement> styleWithLineCap(uint64_t cap) const;
    Ref<StrokeStyleElement> styleWithCornerRadius(double radius) const;
    Ref<StrokeStyleElement> styleWithFreeHand(bool flag) const;
    Ref<StrokeStyleElement> styleWithPlastic(bool flag) const;
    virtual Ref<StrokeStyleElement> styleWithStrokeType(uint64_t type) const;
    // Kind 0 the stroke colour, 1 the gap colour, 2 the plastic highlight;
    // null for any other kind.
    Ref<StrokeStyleElement> styleWithColorType(int32_t kind, const StrokeStyleElement& from) const;

    void setLineWidth(double width);
    void setGapWidth(double gap);
    void setGapColorStorage(const Ref<DTColorStorage>& storage);
    void setGapColor(const Ref<Color>& color);
    void setNeverDrawThinnerThanOnePoint(bool flag);
    void setLinePattern(uint64_t pattern);
    void setLineJoin(uint64_t join);
    void setLineCap(uint64_t cap);
    void setInnerStroke(bool flag);
    void setOuterStroke(bool flag);
    void setCornerRadius(double radius);
    void setFreeHand(bool flag);
    void setPlastic(bool flag);

    // The join, cap and dash to stroke a path with; `pathBounds` are the
    // bounds of that path, and `previous` its current dash, which a path
    // without extent keeps.
    StrokeDash linePatternAndCapsAndCorners(const Rect& pathBounds, bool pathIsEmpty, const StrokeDash& previous) const;

    // `scaledWidth` is the width as the canvas shows lengths, when there is
    // a drawing scale.
    std::optional<std::string> shortHumanReadableDescription(uint64_t filter, const std::optional<std::string>& scaledWidth) const;
    std::optional<std::string> shortHumanReadableDescription(uint64_t filter) const override;

    uint64_t hash() const override;
    bool isSimilarToStyleElement(const StyleElement& other, uint64_t filter) const override;
    void addStyle(uint64_t filter, ValueDictionary& dictionary) const override;
    ValueDictionary propertyListRepresentation(const DTStyleExportContext* context,
                                               const StyleElement* defaultElement) const override;
    void loadPropertyListRepresentation(const ValueDictionary& plist, const DTStyleImportContext* context) override;

private:
    template <class V, class Setter>
    Ref<StrokeStyleElement> changedCopy(V current, V value, Setter setter) const;
    void notifyIfChanged(bool changed) const;

    double lineWidth_ = 1;
    bool neverDrawThinnerThanOnePoint_ = false;
    uint64_t linePattern_ = 0;
    uint64_t lineJoin_ = 1;
    uint64_t lineCap_ = 1;
    double gapWidth_ = 0;
    Ref<DTColorStorage> gapColorStorage_;
    double cornerRadius_ = 0;
    bool freeHand_ = false;
    bool plastic_ = false;
    bool innerStroke_ = false;
    bool outerStroke_ = false;
};

} // namespace zk
