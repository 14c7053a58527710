#pragma once
// What style elements, text areas and image fills need of the graphic that
// owns them, and of the contexts that save and load them. The graphic model
// implements these; tests use small stand-ins.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zk {

class UndoManager;
class LineEnd;

// Change flags that the owned parts pass to the graphic's didChange().
inline constexpr int64_t GraphicChangeAll = 0x01;          // drawing, shadow and path together
inline constexpr int64_t GraphicChangeOffset = 0x02;
inline constexpr int64_t GraphicChangeShadow = 0x04;
inline constexpr int64_t GraphicChangeShadowOffset = 0x08; // shadow offset only
inline constexpr int64_t GraphicChangeDrawing = 0x20;      // drawing only
inline constexpr int64_t GraphicChangePath = 0x40;

// The aspects of a style, as a bit set that filters similarity tests, style
// dictionaries and descriptions.
enum StyleType : uint64_t {
    StyleTypeFill = 1,
    StyleTypeStroke = 2,
    StyleTypeShadow = 4,
    StyleTypeText = 8,
    StyleTypeImage = 16,
    StyleTypeShape = 32,
    StyleTypeLine = 64,
    StyleTypeLineEnds = 128,
    StyleTypeTextPosition = 256,
    StyleTypeAll = 0xFFFFFF,
};

class StyleGraphic : public Object {
public:
    virtual void didChange(int64_t flags) = 0;
    virtual UndoManager* undoManager() const { return nullptr; }
    virtual bool isOnArtboardLayer() const { return false; }
    virtual bool isCanvasBackgroundGraphic() const { return false; }
    virtual bool isLineGraphic() const { return false; }
    virtual bool isShapedGraphic() const { return false; }
    virtual void willChange() {}
    virtual void resetPath() {}
    virtual void lineStyleChanged() {}
    virtual Rect drawingBoundsWithoutShadow() const { return {}; }
    // The stored bounds, before rotation, without stroke or shadow.
    virtual Rect geometricBounds() const { return {}; }
    // The document container the graphic belongs to, compared by identity.
    virtual const void* portfolio() const { return nullptr; }
    // Lines: what a change of their line style sets off.
    virtual void lineStyleWillChange(UndoManager*) {}
    virtual void recomputePathIfNeeded() {}
    // Text: what was measured from the text (cached text paths, the size
    // that fits it) is stale.
    virtual void textSizeChanged() {}
    // Text: the font info new plain text takes ("Color" in a colour's
    // property-list form, "Font" and "Size"); the width text may take.
    virtual ValueDictionary defaultFontInfo() const { return {}; }
    virtual double maxTextWidth() const { return 1000000; }
    // Text: whether the graphic resizes to fit its text, and doing so.
    virtual bool sizesToFitText() const { return false; }
    virtual void sizeToFitText(UndoManager*) {}
    // Text: the graphic's text position style takes this horizontal
    // alignment (replaced without undo).
    virtual void setTextPositionHorizontalAlignment(uint64_t) {}
    virtual void resetConnections(UndoManager*) {}
    virtual void resetLineArrowSlope(bool, bool) {}
    virtual void routingAlgorithmChanged(UndoManager*) {}
};

// The context a style element is written with. A document's saving context
// is a property-list export; a style dictionary's helper is not.
class DTStyleExportContext {
public:
    virtual ~DTStyleExportContext() = default;
    virtual bool isPropertyListExport() const { return false; }
    // The line end's name, "0" for none; a document's context also collects
    // the definitions it must carry.
    virtual std::string identifierForLineEnd(const LineEnd* lineEnd) const;
};

// The context a style element is read with. A document's loading context
// is a property-list import and carries the format version of the document
// being read, which selects the defaults of old documents.
class DTStyleImportContext {
public:
    virtual ~DTStyleImportContext() = default;
    virtual bool isPropertyListImport() const { return false; }
    virtual int64_t loadingVersion() const { return 16; }
    // None for none or "0"; otherwise the registered line end of that name.
    virtual Ref<LineEnd> lineEndFromIdentifier(const std::string& identifier) const;
};

// A document loading context reduced to what the styles read.
class PropertyListImportContext : public DTStyleImportContext {
public:
    explicit PropertyListImportContext(int64_t loadingVersion = 16) : loadingVersion_(loadingVersion) {}
    bool isPropertyListImport() const override { return true; }
    int64_t loadingVersion() const override { return loadingVersion_; }
    void setLoadingVersion(int64_t version) { loadingVersion_ = version; }
    bool forPreviewGeneration() const { return forPreviewGeneration_; }
    void setForPreviewGeneration(bool flag) { forPreviewGeneration_ = flag; }

    // Problems that do not stop loading, kept for the document to report.
    void nonFatalError(Error error) { nonFatalErrors_.push_back(std::move(error)); }
    const std::vector<Error>& nonFatalErrors() const { return nonFatalErrors_; }

private:
    int64_t loadingVersion_;
    bool forPreviewGeneration_ = false;
    std::vector<Error> nonFatalErrors_;
};

// The error domain of load problems in diagram documents.
inline constexpr const char* StrovaneErrorDomain = "com.varoworks.Strovane Error Domain";

} // namespace zk
