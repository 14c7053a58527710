#pragma once
// The drawing scale of a canvas: «paper value in paper units = display value
// in display units». It turns paper distances (points) into display values
// with units, reads typed scale statements and tells its delegate when the
// ratio changes, so that the canvas can resize its graphics.
//
// Every setter that takes an undo manager registers its inverse there. Used
// on the main thread.

#include "StrovaneScale/DistanceUnit.h"

#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk {

class DTScale;
class UndoManager;

// Posted with the scale as object when the scale changes and it has a
// delegate (unless its notifications are disabled).
extern const std::string UnitChangeNotification;

class DTScaleDelegate {
public:
    virtual ~DTScaleDelegate() = default;
    // `proportion` is the old representative fraction over the new one.
    virtual void scaleFactorChangedByProportion(DTScale& scale, double proportion, UndoManager* undoManager) = 0;
};

class DTScale : public Object {
public:
    DTScale();

    // The user-defaults key under which a host keeps its default scale text.
    static std::string defaultScaleKey() { return "DTDefaultScale"; }
    static std::string unitMenuTitle();
    static std::string explanatoryUnitsFootnoteString();
    static bool validateRepresentativeFraction(float fraction) { return fraction >= 1e-10f; }
    // "No scale", "Reset Scale" or a statement the parser accepts.
    static bool validateScaleString(std::string_view text);
    // Screen points per physical point of a screen `frameWidthPoints` wide
    // and `physicalWidthMillimetres` across; 0 without a physical size.
    static double screenDPI(double frameWidthPoints, double physicalWidthMillimetres);
    static bool useFractionsForUnits(uint64_t unit) { return unit == 1 || unit == 3; }
    // Reads a number with an optional unit word at `location` (a mixed
    // number such as «1 1/2» or a fraction «3/4» included) and moves
    // `location` past what it read; both outputs 0 when no number is there.
    static void getUnitsAndNumberFromScanner(std::string_view text, size_t& location, uint64_t* units, double* number);
    // s points (1 point when s is 0) expressed in `unit`.
    static double smallestDisplayableValueForUnits(uint64_t unit, double smallestPossible);

    DTScaleDelegate* delegate() const { return delegate_; }
    void setDelegate(DTScaleDelegate* delegate) { delegate_ = delegate; }

    double scaleFactor() const { return scaleFactor_; }
    double representativeFraction() const { return representativeFraction_; }
    double displayNumber() const { return displayNumber_; }
    double paperNumber() const { return paperNumber_; }
    uint64_t displayUnits() const { return displayUnits_; }
    uint64_t paperUnits() const { return paperUnits_; }
    bool scaleEnabled() const { return scaleEnabled_; }
    bool incrementByTinyUnits() const { return incrementByTinyUnits_; }
    void setIncrementByTinyUnits(bool flag) { incrementByTinyUnits_ = flag; }
    bool notificationsDisabled() const { return notificationsDisabled_; }
    void setNotificationsDisabled(bool flag) { notificationsDisabled_ = flag; }

    void setDisplay(double display, uint64_t displayUnits, double paper, uint64_t paperUnits, UndoManager* undoManager);
    // The undo action of every statement change; does not call the delegate.
    void restoreDisplay(double display, uint64_t displayUnits, double paper, uint64_t paperUnits, UndoManager* undoManager);
    void saveStateOnUndoStack(UndoManager* undoManager);
    void setRepresentativeFraction(float fraction, UndoManager* undoManager);
    void setRepresentativeFractionUnits(uint64_t units, UndoManager* undoManager);
    void setPaperUnitsAndRetainFraction(uint64_t units, UndoManager* undoManager);
    void setScaleEnabled(bool enabled, UndoManager* undoManager);
    // False, with nothing changed, when the text is not a scale.
    bool setScaleString(std::string_view text, bool localized, UndoManager* undoManager);
    bool setScaleString(std::string_view text, UndoManager* undoManager) { return setScaleString(text, true, undoManager); }

    // The scale as text: the stored form, the editing form, and the editing
    // form or "No scale".
    std::string nonLocalizedScaleString();
    std::string enabledScaleString();
    std::string scaleString();
    // A paper distance (points) in display units, and in paper units.
    std::string unitStringForValue(double points, bool forEditing);
    std::string unitStringForValue(double points, double smallestPossible, bool forEditing);
    std::string paperUnitStringForValue(double points, bool forEditing);
    std::string paperUnitStringForValue(double points, double smallestPossible, bool forEditing);
    std::string unitStringForValue(double points, uint64_t units, double smallestPossible, bool forEditing,
                                   bool localized);

    // Registers the scale as a ruler unit (once per name) and answers the name.
    std::string rulerUnits();

    double stepperIncrement() { return stepperIncrement(incrementByTinyUnits_); }
    double paperStepperIncrement() { return paperStepperIncrement(incrementByTinyUnits_); }
    double stepperIncrement(bool tiny);
    double paperStepperIncrement(bool tiny);
    double smallestInterestingDistance(double zoom) const;

private:
    void restrictPaperUnits();
    void recalculateScaleFactor(bool notify, UndoManager* undoManager);
    void postChangeIfWanted();
    void store(double display, uint64_t displayUnits, double paper, uint64_t paperUnits);
    static double tinyIncrementForUnit(uint64_t unit);

    double scaleFactor_ = 1;
    double representativeFraction_ = 1;
    double displayNumber_ = 1;
    double paperNumber_ = 1;
    uint64_t displayUnits_ = 0;
    uint64_t paperUnits_ = 0;
    DTScaleDelegate* delegate_ = nullptr;
    bool scaleEnabled_ = false;
    bool incrementByTinyUnits_ = true;
    bool notificationsDisabled_ = false;
};

// Whether the user's locale measures in metric units (LC_ALL, LC_MEASUREMENT
// or LANG; the United States, Liberia and Myanmar do not).
bool localeUsesMetricSystem();

} // namespace zk
