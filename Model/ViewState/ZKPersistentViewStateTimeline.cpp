#include "Model/ViewState/ZKPersistentViewStateTimeline.h"

#include "Model/Plan/ZKTask.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/VFObjectXML.h"
#include "Platform/Foundation/VFXMLCursor.h"
#include "Platform/Foundation/VFXMLDocument.h"

#include <array>
#include <utility>

namespace zk {

const char* const ZKGanttLeftTextKey = "ZKGanttLeftTextKey";
const char* const ZKGanttOverTextKey = "ZKGanttOverTextKey";
const char* const ZKGanttRightTextKey = "ZKGanttRightTextKey";

namespace {

// Task type keys are "taskType" and the type's name ("taskTypeMilestone");
// the archive writes the name with a lower-case first letter.
constexpr std::string_view taskTypeKeyPrefix = "taskType";

const std::array<std::pair<const char*, const char*>, 3>& positionWords()
{
    static const std::array<std::pair<const char*, const char*>, 3> words = {{
        {ZKGanttLeftTextKey, "left"},
        {ZKGanttOverTextKey, "center"},
        {ZKGanttRightTextKey, "right"},
    }};
    return words;
}

constexpr std::array<const char*, 4> offtimeModeWords = {"none", "holidays", "weekends", "all"};

char timelineAsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

std::optional<std::string> taskTypeWordForKey(std::string_view key)
{
    if (!key.starts_with(taskTypeKeyPrefix) || key.size() == taskTypeKeyPrefix.size())
        return std::nullopt;
    std::string word(key.substr(taskTypeKeyPrefix.size()));
    word[0] = timelineAsciiLower(word[0]);
    return word;
}

std::string taskTypeKeyForWord(std::string_view word)
{
    std::string key(taskTypeKeyPrefix);
    key += word;
    key[taskTypeKeyPrefix.size()] = asciiUpper(key[taskTypeKeyPrefix.size()]);
    return key;
}

} // namespace

std::optional<std::string> ZKTaskBarLabelPositionStringForKey(std::string_view key)
{
    for (const auto& [positionKey, word] : positionWords()) {
        if (key == positionKey)
            return std::string(word);
    }
    ZK_NOT_REACHED("unknown bar label position key");
    return std::nullopt;
}

std::optional<std::string> ZKTaskBarLabelPositionKeyForString(std::string_view word)
{
    for (const auto& [positionKey, positionWord] : positionWords()) {
        if (word == positionWord)
            return std::string(positionKey);
    }
    ZK_NOT_REACHED("unknown bar label position word");
    return std::nullopt;
}

std::optional<std::string> ZKScheduleOfftimeModeArchiveName(int32_t mode)
{
    if (mode < 0 || size_t(mode) >= offtimeModeWords.size())
        return std::nullopt;
    return std::string(offtimeModeWords[size_t(mode)]);
}

int32_t ZKReadScheduleOfftimeModeArchiveName(std::string_view word)
{
    for (size_t mode = 0; mode < offtimeModeWords.size(); ++mode) {
        if (word == offtimeModeWords[mode])
            return int32_t(mode);
    }
    return ZKScheduleOfftimeHolidays;
}

void ZKWriteTaskBarLabelsXML(const std::optional<ZKTaskBarLabels>& labels, VFXMLDocument& document)
{
    if (!labels)
        return;
    for (const auto& [typeKey, positions] : *labels) {
        std::optional<std::string> typeWord = taskTypeWordForKey(typeKey);
        if (!typeWord) {
            ZK_NOT_REACHED("bar labels under a key that names no task type");
            continue;
        }
        for (const auto& [positionKey, identifier] : positions) {
            std::optional<std::string> positionWord = ZKTaskBarLabelPositionStringForKey(positionKey);
            if (!positionWord)
                continue;
            document.pushElement("task-bar-label");
            document.setAttribute("task-type", *typeWord);
            document.setAttribute("position", *positionWord);
            document.appendElement("key", std::string_view(identifier));
            document.popElement();
        }
    }
}

void ZKWriteScaleWidthsXML(const std::optional<ValueDictionary>& scaleWidths,
                           const std::optional<std::string>& selectedScale, VFXMLDocument& document)
{
    if (!scaleWidths)
        return;
    for (const auto& [name, width] : *scaleWidths) {
        document.pushElement("scale");
        document.setAttribute("scale-name", name);
        // The legacy flag's true value goes out as the width 1.
        document.setAttribute("full-day-width", width.isNumber() ? width.floatValue() : 0.0f);
        if (selectedScale && *selectedScale == name)
            document.appendElement("selected");
        document.popElement();
    }
}

ZKTaskBarLabels ZKReadTaskBarLabelsXML(VFXMLCursor& cursor)
{
    ZKTaskBarLabels labels;
    while (cursor.openNextChildElementNamed("task-bar-label")) {
        std::optional<std::string> typeWord = cursor.attributeNamed("task-type");
        std::optional<std::string> positionKey;
        if (typeWord && !typeWord->empty())
            positionKey = ZKTaskBarLabelPositionKeyForString(cursor.attributeNamed("position").value_or(""));
        if (positionKey) {
            std::string identifier = readStringStoringWithKey(nullptr, {}, cursor, "key").value_or("");
            labels[taskTypeKeyForWord(*typeWord)][*positionKey] = std::move(identifier);
        }
        cursor.closeElement();
    }
    return labels;
}

ValueDictionary ZKReadScaleWidthsXML(VFXMLCursor& cursor, std::optional<std::string>& selectedScale)
{
    ValueDictionary widths;
    while (cursor.openNextChildElementNamed("scale")) {
        std::optional<std::string> name = cursor.attributeNamed("scale-name");
        if (name && !name->empty()) {
            std::string widthText = cursor.attributeNamed("full-day-width").value_or("");
            if (widthText.empty()) {
                // The older form: "width", in the older unit.
                widthText = cursor.attributeNamed("width").value_or("");
                widths[ZKLegacyDayWidthsScaleName] = Value(true);
            }
            widths[*name] = Value(float(VFXMLDoubleValue(widthText)));
            if (cursor.openNextChildElementNamed("selected")) {
                cursor.closeElement();
                selectedScale = *name;
            }
        }
        cursor.closeElement();
    }
    return widths;
}

bool ZKDisplayPropertyBool(const ValueDictionary& displayProperties, std::string_view key, bool defaultValue)
{
    auto entry = displayProperties.find(key);
    if (entry == displayProperties.end())
        return defaultValue;
    const Value& value = entry->second;
    if (value.isNumber())
        return value.boolValue();
    if (!value.isString())
        return false;
    // Texts of older documents: "YES", "true", or a non-zero count.
    for (char c : value.stringValue()) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '+' || c == '-' || c == '0')
            continue;
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

ZKTaskBarLabels ZKTaskBarLabelsFromDisplayProperties(const ValueDictionary& displayProperties)
{
    const std::string taskKey = ZKTask::stringForTaskType(0);
    const std::string milestoneKey = ZKTask::stringForTaskType(1);
    const std::string groupKey = ZKTask::stringForTaskType(2);

    // Each later entry replaces the labels the earlier ones set for a type.
    ZKTaskBarLabels labels;
    if (displayProperties.contains("ShowMilestoneDates")) {
        bool show = ZKDisplayPropertyBool(displayProperties, "ShowMilestoneDates", false);
        labels[milestoneKey] = {{ZKGanttRightTextKey, show ? ZKEndDate : ""}};
    }
    if (displayProperties.contains("ShowGanttTitles")) {
        bool show = ZKDisplayPropertyBool(displayProperties, "ShowGanttTitles", false);
        for (const std::string& key : {taskKey, milestoneKey, groupKey})
            labels[key] = {{ZKGanttLeftTextKey, show ? ZKTitle : ""}};
    }
    if (displayProperties.contains("ShowGanttAssignments")) {
        bool show = ZKDisplayPropertyBool(displayProperties, "ShowGanttAssignments", false);
        for (const std::string& key : {taskKey, groupKey})
            labels[key] = {{ZKGanttRightTextKey, show ? ZKAssigned : ""}};
    }
    return labels;
}

void ZKReadScalesFromDisplayProperties(const ValueDictionary& displayProperties,
                                       std::optional<ValueDictionary>& scaleWidths,
                                       std::optional<std::string>& selectedScale)
{
    auto widths = displayProperties.find("ScaleWidths");
    if (widths == displayProperties.end() || !widths->second.isDictionary())
        return;
    scaleWidths.emplace();
    for (const auto& [name, width] : widths->second.dictionaryValue()) {
        if (width.isNumber())
            (*scaleWidths)[name] = width;
    }
    auto selected = displayProperties.find("SelectedScale");
    if (selected != displayProperties.end() && selected->second.isString())
        selectedScale = selected->second.stringValue();
}

} // namespace zk
