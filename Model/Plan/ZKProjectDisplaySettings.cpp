// The project's display settings: its named styles and their names, its
// answers as the style context's data source, the Gantt colours kept in the
// base style, and the currency of cost values.

#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKCurrency.h"
#include "Model/Plan/ZKProject.h"
#include "Model/Plan/ZKProjectItem.h"
#include "Model/ViewState/ZKGanttStyle.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Style/VSColorStyleAttribute.h"
#include "Platform/Style/VSNamedStyle.h"
#include "Platform/Style/VSStyle.h"
#include "Platform/Style/VSStyleContext.h"
#include "Platform/Style/VSTextSelectionStyle.h"

#include <map>

namespace zk {

namespace {

// Keys of the Gantt colour attributes.
const std::string AlternateColorKey = "gantt-alternate-color";
const std::string TimeOffColorKey = "gantt-time-off-color";
const std::string TodayColorKey = "gantt-today-color";
const std::string TaskDependencyLineColorKey = "gantt-task-dependency-line-color";
const std::string ResourceDependencyLineColorKey = "gantt-resource-dependency-line-color";
const std::string SeparatorColorKey = "gantt-separator-color";

// The Gantt colour attributes with their defaults, for a style context that
// does not carry them itself; keyed like the context's own, so values stored
// either way are the same values.
const VSStyleAttribute& fallbackGanttAttribute(const std::string& key)
{
    if (const VSColorStyleAttribute* attribute = ZKGanttStyle::attributeWithKey(key))
        return *attribute;
    return VSStyleAttribute::backgroundColor();
}

const VSStyleAttribute& ganttAttribute(const VSStyleContext* context, const std::string& key)
{
    if (context) {
        if (const VSStyleAttribute* attribute = context->attributeWithKey(key))
            return *attribute;
    }
    return fallbackGanttAttribute(key);
}

bool sameCurrency(const ZKCurrency* a, const ZKCurrency* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return a->symbol() == b->symbol() && a->symbolPosition() == b->symbolPosition() && a->digits() == b->digits() &&
           a->thousandsSeparator() == b->thousandsSeparator() && a->decimalSeparator() == b->decimalSeparator();
}

} // namespace

// --- Named styles

Ref<VSStyle> ZKProject::namedStyle(Ref<VSStyle>& slot, const std::string& name, Ref<VSStyle> cascadeStyle)
{
    if (!slot && styleContext_) {
        // The cascade is given before undo is enabled: making a style is no
        // step the user could undo.
        std::vector<Ref<VSStyle>> cascade;
        if (cascadeStyle)
            cascade.push_back(std::move(cascadeStyle));
        slot = make<VSStyle>(styleContext_.get(), std::move(cascade));
        slot->setOwner(this, name);
        slot->enableUndo();
    }
    return slot;
}

Ref<VSStyle> ZKProject::baseStyle()
{
    return namedStyle(baseStyle_, "baseStyle");
}

Ref<VSStyle> ZKProject::columnTitleStyle()
{
    return namedStyle(columnTitleStyle_, "columnTitleStyle", baseStyle());
}

Ref<VSStyle> ZKProject::noteStyle()
{
    return namedStyle(noteStyle_, "noteStyle", baseStyle());
}

Ref<VSStyle> ZKProject::standardTaskStyle()
{
    return namedStyle(standardTaskStyle_, "standardTaskStyle", baseStyle());
}

Ref<VSStyle> ZKProject::overdueTaskStyle()
{
    return namedStyle(overdueTaskStyle_, "overdueTaskStyle", standardTaskStyle());
}

Ref<VSStyle> ZKProject::completedTaskStyle()
{
    return namedStyle(completedTaskStyle_, "completedTaskStyle", standardTaskStyle());
}

Ref<VSStyle> ZKProject::groupTaskStyle()
{
    return namedStyle(groupTaskStyle_, "groupTaskStyle", baseStyle());
}

Ref<VSStyle> ZKProject::milestoneTaskStyle()
{
    return namedStyle(milestoneTaskStyle_, "milestoneTaskStyle", baseStyle());
}

Ref<VSStyle> ZKProject::resourceStyle()
{
    return namedStyle(resourceStyle_, "resourceStyle", baseStyle());
}

Ref<VSStyle> ZKProject::notEditableStyle()
{
    return namedStyle(notEditableStyle_, "notEditableStyle", baseStyle());
}

std::string ZKProject::displayNameForStyle(const VSStyle* style) const
{
    if (!style)
        return localizedModelText("Style");
    // Compared with the stored styles only: asking for a name makes none.
    const std::pair<const Ref<VSStyle>*, const char*> names[] = {
        {&baseStyle_, "Whole Document"},        {&columnTitleStyle_, "Column Titles"},
        {&noteStyle_, "Notes"},                 {&standardTaskStyle_, "Tasks"},
        {&overdueTaskStyle_, "Overdue Tasks"},  {&completedTaskStyle_, "Completed Tasks"},
        {&groupTaskStyle_, "Task Groups"},      {&milestoneTaskStyle_, "Milestones"},
        {&resourceStyle_, "Resources"},         {&notEditableStyle_, "Not Editable"},
    };
    for (const auto& [slot, name] : names) {
        if (slot->get() == style)
            return localizedModelText(name);
    }
    if (const auto* named = dynamic_cast<const VSNamedStyle*>(style))
        return named->name();
    if (Ref<Object> owner = style->owner()) {
        if (const auto* item = dynamic_cast<const ZKProjectItem*>(owner.get()))
            return item->title();
    }
    if (const auto* selection = dynamic_cast<const VSTextSelectionStyle*>(style))
        return selection->selectionName();
    return localizedModelText("Style");
}

// --- Application-defined styles

unsigned ZKProject::applicationDefinedStyleCountForStyleContext(VSStyleContext&)
{
    return 4;
}

Ref<VSStyle> ZKProject::styleContextApplicationDefinedStyleAtIndex(VSStyleContext&, unsigned index)
{
    switch (index) {
    case 0:
        return baseStyle();
    case 1:
        return columnTitleStyle();
    case 2:
        return noteStyle();
    case 3:
        return resourceStyle();
    default:
        return baseStyle_;
    }
}

std::string ZKProject::styleContextNameForApplicationDefinedStyle(VSStyleContext&, VSStyle& style)
{
    return displayNameForStyle(&style);
}

// --- Gantt colours

Ref<Color> ZKProject::ganttColor(const std::string& key)
{
    const VSStyleAttribute& attribute = ganttAttribute(styleContext_.get(), key);
    Ref<VSStyle> base = baseStyle();
    Ref<Color> color = Color::fromValue(base ? base->valueForAttribute(attribute) : attribute.defaultValue());
    return color ? color : Color::fromValue(attribute.defaultValue());
}

void ZKProject::storeGanttColor(const std::string& key, const Ref<Color>& color)
{
    Ref<VSStyle> base = baseStyle();
    if (!base)
        return;
    const VSStyleAttribute& attribute = ganttAttribute(styleContext_.get(), key);
    // The project's own inverse call undoes the change (and tells the
    // scenarios again where needed); a second step from the style would
    // restore the value behind the setter's back.
    const bool undoEnabled = base->isUndoEnabled();
    base->disableUndo();
    base->setValue(color ? color->toValue() : Value(), attribute);
    if (undoEnabled)
        base->enableUndo();
}

void ZKProject::setGanttColor(const std::string& key, const Ref<Color>& color,
                              void (ZKProject::*setter)(const Ref<Color>&), const char* actionName)
{
    Ref<ZKProject> self(this);
    registerInverse([self, setter, old = ganttColor(key)] { ((*self).*setter)(old); }, actionName);
    storeGanttColor(key, color);
}

Ref<Color> ZKProject::ganttViewBackgroundColor()
{
    Ref<Color> color = ganttColor(VSStyleAttribute::backgroundColor().key());
    if (!color || color->isEqual(*Color::clearColor()))
        return Color::whiteColor();
    return color;
}

void ZKProject::setGanttViewBackgroundColor(const Ref<Color>& color)
{
    const std::string& key = VSStyleAttribute::backgroundColor().key();
    Ref<VSStyle> base = baseStyle();
    Ref<Color> old = base ? Color::fromValue(base->localValueForAttributeKey(key)) : nullptr;
    if (color == old || (color && old && color->isEqual(*old)))
        return;
    Ref<ZKProject> self(this);
    registerInverse([self, old] { self->setGanttViewBackgroundColor(old); }, "Gantt Background Color");
    storeGanttColor(key, color);
    callScenariosDidChange();
}

Ref<Color> ZKProject::ganttViewAlternateColor()
{
    return ganttColor(AlternateColorKey);
}

void ZKProject::setGanttViewAlternateColor(const Ref<Color>& color)
{
    setGanttColor(AlternateColorKey, color, &ZKProject::setGanttViewAlternateColor, "Gantt Alternate Color");
    callScenariosDidChange();
}

Ref<Color> ZKProject::ganttViewTimeOffColor()
{
    return ganttColor(TimeOffColorKey);
}

void ZKProject::setGanttViewTimeOffColor(const Ref<Color>& color)
{
    setGanttColor(TimeOffColorKey, color, &ZKProject::setGanttViewTimeOffColor, "Gantt Time Off Color");
}

Ref<Color> ZKProject::ganttViewTodayBackgroundColor()
{
    return ganttColor(TodayColorKey);
}

void ZKProject::setGanttViewTodayBackgroundColor(const Ref<Color>& color)
{
    setGanttColor(TodayColorKey, color, &ZKProject::setGanttViewTodayBackgroundColor, "Gantt Today Background Color");
}

Ref<Color> ZKProject::ganttViewTaskDependencyLineColor()
{
    return ganttColor(TaskDependencyLineColorKey);
}

void ZKProject::setGanttViewTaskDependencyLineColor(const Ref<Color>& color)
{
    setGanttColor(TaskDependencyLineColorKey, color, &ZKProject::setGanttViewTaskDependencyLineColor,
                  "Task Dependency Line Color");
}

Ref<Color> ZKProject::ganttViewResourceDependencyLineColor()
{
    return ganttColor(ResourceDependencyLineColorKey);
}

// Shares the task dependency line colour's action name: the menu names both
// lines the same way.
void ZKProject::setGanttViewResourceDependencyLineColor(const Ref<Color>& color)
{
    setGanttColor(ResourceDependencyLineColorKey, color, &ZKProject::setGanttViewResourceDependencyLineColor,
                  "Task Dependency Line Color");
}

Ref<Color> ZKProject::ganttViewSeparatorColor()
{
    return ganttColor(SeparatorColorKey);
}

void ZKProject::setGanttViewSeparatorColor(const Ref<Color>& color)
{
    setGanttColor(SeparatorColorKey, color, &ZKProject::setGanttViewSeparatorColor, "Gantt Separator Color");
}

// --- Currency

std::vector<Ref<ZKCurrency>> ZKProject::allCurrenciesSortedByDisplayNameInCurrentLocale()
{
    return ZKCurrency::allCurrenciesSortedByDisplayNameInCurrentLocale();
}

std::vector<Ref<ZKCurrency>> ZKProject::allCurrenciesSortedByPrevalenceAndDisplayNameInCurrentLocale()
{
    return ZKCurrency::allCurrenciesSortedByPrevalenceAndDisplayNameInCurrentLocale();
}

void ZKProject::setSelectedCurrency(const Ref<ZKCurrency>& currency)
{
    if (sameCurrency(currency.get(), selectedCurrency_.get()))
        return;
    willChangeValueForKey("selectedCurrency");
    willChangeValueForKey("selectedCurrencyDisplayName");
    Ref<ZKProject> self(this);
    registerInverse([self, old = selectedCurrency_] { self->setSelectedCurrency(old); }, "Change Currency");
    selectedCurrency_ = currency ? currency->copy() : nullptr;
    didChangeValueForKey("selectedCurrencyDisplayName");
    didChangeValueForKey("selectedCurrency");
    // Views showing an example amount follow the currency.
    willChangeValueForKey("exampleCurrencyString");
    didChangeValueForKey("exampleCurrencyString");
}

std::string ZKProject::selectedCurrencyDisplayName() const
{
    return selectedCurrency_ ? selectedCurrency_->displayName() : std::string();
}

void ZKProject::setSelectedCurrencyDisplayName(const std::string& name)
{
    if (name == selectedCurrencyDisplayName())
        return;
    if (Ref<ZKCurrency> currency = ZKCurrency::currencyForDisplayName(name))
        setSelectedCurrency(currency);
}

} // namespace zk
