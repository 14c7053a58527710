#pragma once
// The context through which style elements write and read a free-standing
// style dictionary (copying a style from one graphic to another, undoing
// that, templates): line ends travel by name, and the definitions of those
// that must be exported go into the dictionary's "ExportLineEnds".

#include "StrovaneShapes/Styles/LineEnd.h"
#include "StrovaneShapes/Styles/StyleGraphic.h"

#include <memory>

namespace zk {

inline constexpr const char* ExportShapesKey = "ExportShapes";
inline constexpr const char* ExportLineEndsKey = "ExportLineEnds";

class StyleDictionaryHelper final : public DTStyleExportContext, public DTStyleImportContext {
public:
    // The helper reads from and records into the dictionary it is given.
    explicit StyleDictionaryHelper(ValueDictionary& styleDictionary) : styleDictionary_(styleDictionary) {}

    // The name, or "0" for none. When the line end should be exported and
    // the dictionary holds an "ExportLineEnds" dictionary without that
    // name, its definition is stored there; the entry is not created here.
    std::string identifierForLineEnd(const LineEnd* lineEnd) const override;
    // None for "0"; a definition in "ExportLineEnds" is registered first;
    // then the registered line end of that name.
    Ref<LineEnd> lineEndFromIdentifier(const std::string& identifier) const override;

private:
    ValueDictionary& styleDictionary_;
};

} // namespace zk
