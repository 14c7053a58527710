#include "StrovaneScale/DTScale.h"

#include "StrovaneScale/ScaleParser.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UndoManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace zk {

const std::string UnitChangeNotification = "UnitChangeNotification";

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool isResetKeyword(std::string_view text, bool localized)
{
    for (const char* keyword : {"No scale", "Reset Scale"}) {
        std::string word = localized ? localizedString(keyword, scaleStringTable) : std::string(keyword);
        if (equalsIgnoringCase(text, word))
            return true;
    }
    return false;
}

} // namespace

bool localeUsesMetricSystem()
{
    const char* locale = nullptr;
    for (const char* variable : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    if (!locale)
        return true;
    for (const char* territory : {"_US", "_LR", "_MM"})
        if (std::strstr(locale, territory))
            return false;
    return true;
}

DTScale::DTScale()
{
    displayUnits_ = localeUsesMetricSystem() ? DistanceUnitCentimeters : DistanceUnitInchesFractional;
    paperUnits_ = displayUnits_;
    recalculateScaleFactor(true, nullptr);
}

std::string DTScale::unitMenuTitle()
{
    return localizedString("Ruler Units", scaleStringTable);
}

std::string DTScale::explanatoryUnitsFootnoteString()
{
    return localizedString("* prints true to size", scaleStringTable);
}

bool DTScale::validateScaleString(std::string_view text)
{
    return isResetKeyword(text, true) || DTScaleSetFromString(nullptr, text, nullptr);
}

double DTScale::screenDPI(double frameWidthPoints, double physicalWidthMillimetres)
{
    if (!(physicalWidthMillimetres > 0))
        return 0;
    return frameWidthPoints / (physicalWidthMillimetres / 25.4 * 72);
}

void DTScale::restrictPaperUnits()
{
    auto restriction = paperRestrictionForUnits(paperUnits_);
    if (!restriction)
        return;
    paperNumber_ = paperNumber_ * restriction->multiplier / restriction->divisor;
    paperUnits_ = restriction->unit;
}

void DTScale::recalculateScaleFactor(bool notify, UndoManager* undoManager)
{
    restrictPaperUnits();
    double oldFraction = representativeFraction_;
    double paperPoints = scaleFactorForUnits(paperUnits_) * paperNumber_;
    scaleFactor_ = paperPoints / displayNumber_;
    representativeFraction_ = scaleFactorForUnits(displayUnits_) * displayNumber_ / paperPoints;
    // NaN compares unequal to itself, so a NaN fraction counts as a change.
    if (notify && !(representativeFraction_ == oldFraction) && delegate_)
        delegate_->scaleFactorChangedByProportion(*this, oldFraction / representativeFraction_, undoManager);
    postChangeIfWanted();
}

void DTScale::postChangeIfWanted()
{
    if (!notificationsDisabled_ && delegate_)
        NotificationCenter::defaultCenter().post(UnitChangeNotification, this);
}

void DTScale::store(double display, uint64_t displayUnits, double paper, uint64_t paperUnits)
{
    displayNumber_ = display;
    displayUnits_ = displayUnits;
    paperNumber_ = paper;
    paperUnits_ = paperUnits;
}

void DTScale::saveStateOnUndoStack(UndoManager* undoManager)
{
    if (!undoManager)
        return;
    Ref<DTScale> self(this);
    double display = displayNumber_, paper = paperNumber_;
    uint64_t displayUnits = displayUnits_, paperUnits = paperUnits_;
    undoManager->registerUndo(self, [self, display, displayUnits, paper, paperUnits, undoManager] {
        self->restoreDisplay(display, displayUnits, paper, paperUnits, undoManager);
    });
}

void DTScale::setDisplay(double display, uint64_t displayUnits, double paper, uint64_t paperUnits,
                         UndoManager* undoManager)
{
    if (display == displayNumber_ && displayUnits == displayUnits_ && paper == paperNumber_ && paperUnits == paperUnits_)
        return;
    // A ratio without units («1:100», «50%») is read in the current paper units.
    if (displayUnits == 0 && paperUnits == 0)
        displayUnits = paperUnits = paperUnits_;
    saveStateOnUndoStack(undoManager);
    store(display, displayUnits, paper, paperUnits);
    recalculateScaleFactor(true, undoManager);
}

void DTScale::restoreDisplay(double display, uint64_t displayUnits, double paper, uint64_t paperUnits,
                             UndoManager* undoManager)
{
    saveStateOnUndoStack(undoManager);
    store(display, displayUnits, paper, paperUnits);
    // The graphics restore their own sizes through their own undo.
    recalculateScaleFactor(false, undoManager);
}

void DTScale::setRepresentativeFraction(float fraction, UndoManager* undoManager)
{
    double f = std::fabs(fraction);
    if (f < 1e-10 || f == representativeFraction_)
        return;
    saveStateOnUndoStack(undoManager);
    displayNumber_ = f / representativeFraction_ * displayNumber_;
    recalculateScaleFactor(true, undoManager);
}

void DTScale::setRepresentativeFractionUnits(uint64_t units, UndoManager* undoManager)
{
    if (units == displayUnits_)
        return;
    saveStateOnUndoStack(undoManager);
    if (displayUnits_ == DistanceUnitPixels)
        displayUnits_ = DistanceUnitPoints;
    static constexpr uint64_t sharedUnits[] = {1, 2, 3, 9, 10, 11, 13};
    bool shared = std::find(std::begin(sharedUnits), std::end(sharedUnits), units) != std::end(sharedUnits);
    if (paperUnits_ == displayUnits_ && shared) {
        displayUnits_ = paperUnits_ = units;
    } else {
        uint64_t oldDisplayFamily = paperUnitForDisplayUnit(displayUnits_);
        uint64_t paperFamily = paperUnitForDisplayUnit(paperUnits_);
        uint64_t newFamily = paperUnitForDisplayUnit(units);
        displayUnits_ = units;
        // The paper follows the display into another unit family.
        if (oldDisplayFamily == paperFamily && oldDisplayFamily != newFamily)
            paperUnits_ = newFamily;
        double displayPoints = scaleFactorForUnits(displayUnits_);
        double paperPoints = scaleFactorForUnits(paperUnits_);
        double fraction = representativeFraction_;
        double e = displayPoints / (paperPoints * fraction);
        double d = paperPoints * fraction / displayPoints;
        if (e <= d) {
            paperNumber_ = 1;
            displayNumber_ = d;
        } else {
            paperNumber_ = e;
            displayNumber_ = 1;
        }
    }
    recalculateScaleFactor(true, undoManager);
}

void DTScale::setPaperUnitsAndRetainFraction(uint64_t units, UndoManager* undoManager)
{
    if (units == paperUnits_)
        return;
    saveStateOnUndoStack(undoManager);
    if (paperUnits_ == displayUnits_) {
        paperUnits_ = displayUnits_ = units;
    } else {
        double fraction = representativeFraction_;
        paperUnits_ = units;
        paperNumber_ = 1;
        displayNumber_ = scaleFactorForUnits(units) * fraction / scaleFactorForUnits(displayUnits_);
    }
    recalculateScaleFactor(true, undoManager);
}

void DTScale::setScaleEnabled(bool enabled, UndoManager* undoManager)
{
    if (enabled == scaleEnabled_)
        return;
    if (undoManager) {
        Ref<DTScale> self(this);
        bool previous = scaleEnabled_;
        undoManager->registerUndo(self, [self, previous, undoManager] { self->setScaleEnabled(previous, undoManager); });
    }
    scaleEnabled_ = enabled;
    postChangeIfWanted();
}

bool DTScale::setScaleString(std::string_view text, bool localized, UndoManager* undoManager)
{
    if (isResetKeyword(text, localized)) {
        saveStateOnUndoStack(undoManager);
        setScaleEnabled(false, undoManager);
        displayNumber_ = paperNumber_ = 1;
        displayUnits_ = paperUnits_;
        recalculateScaleFactor(true, undoManager);
        return true;
    }
    uint64_t previousDisplayUnits = displayUnits_;
    if (!DTScaleSetFromString(this, text, undoManager))
        return false;
    // The word «in» always reads as decimal inches; a display side written
    // without a decimal point means fractional inches.
    if (previousDisplayUnits != DistanceUnitInchesDecimal && displayUnits_ == DistanceUnitInchesDecimal) {
        size_t equals = text.find('=');
        if (equals == std::string_view::npos || text.find('.', equals + 1) == std::string_view::npos)
            setDisplay(displayNumber_, DistanceUnitInchesFractional, paperNumber_, paperUnits_, undoManager);
    }
    if (!notificationsDisabled_)
        setScaleEnabled(true, undoManager);
    return true;
}

} // namespace zk
