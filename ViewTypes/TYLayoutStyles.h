#pragma once
// The style attributes of outline rows: vertical spacing, indentation,
// gutter colour, page breaks, handles and the gaps of text cells. They are
// made once per process and shared, so that every row, inspector and
// document reads the same attribute objects.
//
// Besides key and default, each attribute has traits the style inspector
// reads: its kind, whether it leaves text drawing alone, the range and
// integral flag of numbers, and the names of enumeration values.

#include "Platform/Foundation/Value.h"
#include "Platform/Style/VSColorStyleAttribute.h"
#include "Platform/Style/VSStyleAttribute.h"

#include <string>
#include <vector>

namespace zk {

class VSStyle;

enum class TYStyleAttributeKind { Color, Number, Boolean, String, Enumeration };

// When a row draws its handle.
enum TYItemHandleDrawingMode : int {
    TYItemHandleDrawAlways = 0,
    TYItemHandleDrawNever = 1,
    TYItemHandleDrawOnHover = 2,
};

struct TYStyleEnumerationValue {
    int value;
    std::string name;
    std::string displayName;
};

struct TYStyleAttributeTraits {
    TYStyleAttributeKind kind = TYStyleAttributeKind::String;
    bool nonText = false;
    // Numbers: the allowed values run from rangeStart for rangeLength.
    double rangeStart = 0;
    double rangeLength = 0;
    bool integral = false;
    std::vector<TYStyleEnumerationValue> enumeration;
};

class TYLayoutStyles {
public:
    TYLayoutStyles() = delete;

    // All eighteen, in a fixed order: gutter colour first, text cell post
    // gap last.
    static const std::vector<Ref<VSStyleAttribute>>& attributes();
    // The traits of one of these attributes (empty traits for any other).
    static const TYStyleAttributeTraits& traits(const VSStyleAttribute& attribute);

    static VSColorStyleAttribute& itemGutterColor();
    static VSStyleAttribute& itemChildIndentation();
    static VSStyleAttribute& itemChildIndentationAllowed();
    static VSStyleAttribute& itemNoteIndentation();
    static VSStyleAttribute& itemToNoteSpace();
    static VSStyleAttribute& rowSpace();
    static VSStyleAttribute& rowPadding();
    static VSStyleAttribute& itemPreChildSpaceAdjustmentAttribute();
    static VSStyleAttribute& itemPostChildSpaceAdjustmentAttribute();
    static VSStyleAttribute& preItemSpace();
    static VSStyleAttribute& postItemSpace();
    static VSStyleAttribute& itemPreChildrenSpace();
    static VSStyleAttribute& itemForcePageBreak();
    static VSStyleAttribute& children();
    static VSStyleAttribute& nextPeer();
    static VSStyleAttribute& itemHandleDrawingModeAttribute();
    static VSStyleAttribute& textCellPreGap();
    static VSStyleAttribute& textCellPostGap();

    // The alignment of paragraphs (TYTextAlignment), read by the text
    // drawing of headers and footers; not one of the row attributes above.
    static VSStyleAttribute& paragraphAlignment();
};

enum TYTextAlignment : int { TYTextAlignmentLeft = 0, TYTextAlignmentCenter = 1, TYTextAlignmentRight = 2 };

// The style's child indentation when indentation is allowed (or the flag is
// unset), else the integer 0.
Value TYEffectiveChildIndentation(const VSStyle& style);

} // namespace zk
