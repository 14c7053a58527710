#pragma once
// What line styles need of the arrowheads at the ends of lines: a name, a
// scale and the slope of the line where the arrow sits, and a process-wide
// table of line ends by name. The arrowheads' shapes and drawing belong to
// the lines library.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Geometry.h"

#include <string>

namespace zk {

class LineEnd : public Object {
public:
    explicit LineEnd(std::string name) : lineEndName_(std::move(name)) {}

    const std::string& lineEndName() const { return lineEndName_; }
    double arrowScale() const { return arrowScale_; }
    void setArrowScale(double scale) { arrowScale_ = scale; }
    Point slope() const { return slope_; }
    void setSlope(Point slope) { slope_ = slope; }
    // Whether a document or style dictionary must carry the definition.
    virtual bool shouldExport() const { return false; }
    virtual Value propertyListRepresentation() const { return Value(ValueDictionary{{"Name", lineEndName_}}); }
    // An unattached copy, as each line end of a line keeps its own scale and slope.
    virtual Ref<LineEnd> copy() const { return make<LineEnd>(*this); }

    static void registerLineEnd(const Ref<LineEnd>& lineEnd);
    // A copy of the registered line end of that name, or none.
    static Ref<LineEnd> lineEndWithName(const std::string& name);

private:
    std::string lineEndName_;
    double arrowScale_ = 1;
    Point slope_;
};

} // namespace zk
