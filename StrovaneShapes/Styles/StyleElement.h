#pragma once
// The base of the style elements that graphics carry (fill, stroke, shadow,
// line style): small values that a caller changes by asking for a changed
// copy (styleWith...), which answers the receiver itself when nothing
// changes. Setters are used only on fresh copies and while a property list
// is read into an element; each tells the owning graphic what to redraw.
//
// ColorStyleElement adds the draws flag and a colour; PlasticStyleElement
// adds the plastic highlight that fills and strokes share.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "StrovaneShapes/Styles/StyleColor.h"
#include "StrovaneShapes/Styles/StyleGraphic.h"

#include <optional>
#include <string>

namespace zk {

inline constexpr const char* ColorStyleElementDrawsKey = "Draws";
inline constexpr const char* PlasticAngleKey = "PlasticAngle";
inline constexpr const char* PlasticCurveKey = "PlasticCurve";
inline constexpr const char* PlasticHighlightColorKey = "PlasticHighlight";
inline constexpr const char* pixelsPerPointKey = "pixelsPerPointKey";

class StyleElement : public Object {
public:
    StyleElement() = default;
    // Copies start detached from any graphic.
    StyleElement(const StyleElement&) : Object() {}
    StyleElement& operator=(const StyleElement&) = delete;

    virtual Ref<StyleElement> copy() const = 0;

    Ref<StyleGraphic> graphic() const { return graphic_.lock(); }
    void setGraphic(StyleGraphic* graphic) { graphic_ = Weak<StyleGraphic>(graphic); }
    UndoManager* undoManager() const;

    // Sends the flags to the owning graphic's didChange(); nothing when
    // detached.
    virtual void notifyOfChange(int64_t flags) const;

    // Stops the program: every concrete element answers it.
    virtual bool isSimilarToStyleElement(const StyleElement& other, uint64_t filter) const;
    virtual void addStyle(uint64_t filter, ValueDictionary& dictionary) const;
    // The element's keys, each left out when it equals the default element's
    // (all keys without a default).
    virtual ValueDictionary propertyListRepresentation(const DTStyleExportContext* context,
                                                       const StyleElement* defaultElement) const;
    // Reads the keys present into the receiver; absent keys change nothing.
    virtual void loadPropertyListRepresentation(const ValueDictionary& plist, const DTStyleImportContext* context);
    virtual std::optional<std::string> shortHumanReadableDescription(uint64_t filter) const;

    static unsigned maximumNumberOfProcesses();
    // 1 when drawing into a cache, else the "UIScale" of the settings, else 1.
    static double backingScaleForViewSettings(const ValueDictionary& viewSettings);
    static uint64_t filter() { return StyleTypeAll; }

protected:
    bool isOnArtboardLayer() const;

private:
    Weak<StyleGraphic> graphic_;
};

class ColorStyleElement : public StyleElement {
public:
    ColorStyleElement() = default;
    ColorStyleElement(const ColorStyleElement&) = default;

    Ref<ColorStyleElement> styleWithDraws(bool draws) const;
    Ref<ColorStyleElement> styleWithColor(const Ref<Color>& color) const;
    Ref<ColorStyleElement> styleWithColorStorage(const Ref<DTColorStorage>& storage) const;

    virtual bool draws() const { return draws_; }
    const Ref<DTColorStorage>& colorStorage() const { return colorStorage_; }
    Ref<Color> color() const { return colorStorage_ ? colorStorage_->color() : nullptr; }

    bool setOptimizedDraws(bool draws);
    void setDraws(bool draws) { setOptimizedDraws(draws); }
    void setColor(const Ref<Color>& color);
    void setColorStorage(const Ref<DTColorStorage>& storage);

    // What a change of colour or draws flag tells the graphic.
    virtual int64_t changeType() const { return GraphicChangeDrawing; }
    virtual uint64_t hash() const { return colorStorage_ ? colorStorage_->colorHash() : 0; }

    bool isSimilarToStyleElement(const StyleElement& other, uint64_t filter) const override;
    void addStyle(uint64_t filter, ValueDictionary& dictionary) const override;
    ValueDictionary propertyListRepresentation(const DTStyleExportContext* context,
                                               const StyleElement* defaultElement) const override;
    void loadPropertyListRepresentation(const ValueDictionary& plist, const DTStyleImportContext* context) override;

    static Ref<Color> colorFromPropertyListRepresentation(const Value& plist, const DTStyleImportContext* context = nullptr);
    // Whether blurred effects are too small to see: pixels per point times
    // the interface scale below 0.25. `contextScale` stands for the drawing
    // context's scale when the settings give no pixels per point.
    static bool skipFuzzy(double contextScale, const ValueDictionary& viewSettings);

protected:
    // Stores the storage without telling anybody (loading, initialisers).
    void storeColorStorage(Ref<DTColorStorage> storage) { colorStorage_ = std::move(storage); }
    void storeDraws(bool draws) { draws_ = draws; }

private:
    bool draws_ = false;
    Ref<DTColorStorage> colorStorage_;
};

class PlasticStyleElement : public ColorStyleElement {
public:
    PlasticStyleElement();
    PlasticStyleElement(const PlasticStyleElement&) = default;

    virtual bool plastic() const { return true; }
    double plasticCurve() const { return plasticCurve_; }
    virtual double plasticHighlightAngle() const { return plasticHighlightAngle_; }
    double storedPlasticHighlightAngle() const { return plasticHighlightAngle_; }
    const Ref<DTColorStorage>& plasticHighlightStorage() const { return plasticColorStorage_; }
    Ref<Color> plasticHighlightColor() const { return plasticColorStorage_ ? plasticColorStorage_->color() : nullptr; }

    Ref<PlasticStyleElement> styleWithPlasticCurve(double curve) const;
    virtual Ref<PlasticStyleElement> styleWithPlasticHighlightAngle(double angle) const;
    Ref<PlasticStyleElement> styleWithPlasticHighlightColor(const Ref<Color>& color) const;
    Ref<PlasticStyleElement> styleWithPlasticHighlightStorage(const Ref<DTColorStorage>& storage) const;

    bool setOptimizedPlasticCurve(double curve);
    void setPlasticHighlightStorage(const Ref<DTColorStorage>& storage);
    void setPlasticHighlightColor(const Ref<Color>& color);
    virtual void setPlasticHighlightAngle(double angle);

    uint64_t hash() const override;
    bool isSimilarToStyleElement(const StyleElement& other, uint64_t filter) const override;
    void writePlasticToPropertyList(ValueDictionary& plist, const PlasticStyleElement* defaultElement) const;
    void loadPropertyListRepresentation(const ValueDictionary& plist, const DTStyleImportContext* context) override;

protected:
    void storePlasticHighlightStorage(Ref<DTColorStorage> storage) { plasticColorStorage_ = std::move(storage); }

private:
    double plasticCurve_;
    Ref<DTColorStorage> plasticColorStorage_;
    double plasticHighlightAngle_ = 90;
};

// The receiver as a reference of its own type.
template <class T>
Ref<T> selfRef(const T* element)
{
    return Ref<T>(const_cast<T*>(element));
}

// A detached copy of the element, of its own type.
template <class T>
Ref<T> copyOfElement(const T& element)
{
    return Ref<T>::adopt(static_cast<T*>(element.copy().leak()));
}

// An angle brought into [0, 360) by adding or subtracting 360.
double normalizedAngle(double degrees);
// The bit pattern of a double, for hashes.
uint64_t doubleBits(double value);

} // namespace zk
