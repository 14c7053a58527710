// The two text forms of a task's assignments: the display form that names
// resources ("Ann {50%}; Team[Bob {40%}]") and the change-log form that
// names them by object id ("12 {50}; 3[7 {40}]"). Both share one grammar:
// entries separated by ";", each a resource reference, an optional units
// part in braces and an optional list of specific assignments in brackets.
// Readers skip blanks around the pieces and stop at the first entry with an
// empty reference or an unclosed brace or bracket, keeping what they made.

#include "Model/Plan/ZKAssignment.h"

#include "Model/Formatting/ZKAssignedAmountFormatter.h"
#include "Model/Plan/ZKObject.h"
#include "Model/Plan/ZKResource.h"
#include "Model/Plan/ZKScenario.h"
#include "Model/Plan/ZKTask.h"
#include "Platform/Foundation/StringTable.h"
#include "Platform/Foundation/UserDefaults.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace zk {

namespace {

const char* const displayPercentagesKey = "DisplayPercentagesInAssignments";

bool displaysPercentages()
{
    // Units are shown unless the user turned them off.
    static const bool registered = [] {
        UserDefaults::standardUserDefaults().registerDefaults({{displayPercentagesKey, Value(true)}});
        return true;
    }();
    (void)registered;
    return UserDefaults::standardUserDefaults().boolForKey(displayPercentagesKey);
}

bool isDelimiter(char c)
{
    return c == '[' || c == ']' || c == '{' || c == '}' || c == ';';
}

bool isWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string trimmedOfBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// The integer a text starts with after blanks, 0 when none.
int64_t leadingInteger(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\n\r");
    if (first == std::string_view::npos)
        return 0;
    text.remove_prefix(first);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() ? value : 0;
}

double leadingDouble(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\n\r");
    if (first == std::string_view::npos)
        return 0;
    text.remove_prefix(first);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && std::isfinite(value) ? value : 0;
}

// Change-log units: a text with "." is a plain fraction, any other whole
// percent.
double changeLogUnits(std::string_view text)
{
    if (text.find('.') != std::string_view::npos)
        return leadingDouble(text);
    return double(leadingInteger(text)) / 100.0;
}

// One entry of either form as written.
struct Entry {
    std::string reference;
    std::optional<std::string> units;
    std::optional<std::string> specific;
};

class EntryScanner {
public:
    explicit EntryScanner(std::string_view text) : text_(text) {}

    bool isAtEnd()
    {
        skipWhite();
        return at_ >= text_.size();
    }

    // Reads the next entry. False at an empty reference, and, unless
    // lenient, at a "{" or "[" without its closing mark.
    bool next(Entry& entry, bool lenient = false)
    {
        entry = Entry{};
        std::optional<std::string> reference = upToDelimiter();
        if (!reference)
            return false;
        entry.reference = std::move(*reference);
        if (consume('{')) {
            entry.units = upToDelimiter().value_or("");
            if (!consume('}') && !lenient)
                return false;
        }
        if (consume('[')) {
            entry.specific = upTo(']');
            if (!consume(']') && !lenient)
                return false;
        }
        consume(';');
        return true;
    }

private:
    void skipWhite()
    {
        while (at_ < text_.size() && isWhite(text_[at_]))
            ++at_;
    }
    bool consume(char c)
    {
        skipWhite();
        if (at_ >= text_.size() || text_[at_] != c)
            return false;
        ++at_;
        return true;
    }
    // The text up to the next delimiter; none when it is empty.
    std::optional<std::string> upToDelimiter()
    {
        skipWhite();
        const size_t start = at_;
        while (at_ < text_.size() && !isDelimiter(text_[at_]))
            ++at_;
        if (at_ == start)
            return std::nullopt;
        return std::string(text_.substr(start, at_ - start));
    }
    std::string upTo(char c)
    {
        skipWhite();
        const size_t start = at_;
        while (at_ < text_.size() && text_[at_] != c)
            ++at_;
        return std::string(text_.substr(start, at_ - start));
    }

    std::string_view text_;
    size_t at_ = 0;
};

std::vector<Ref<ZKTask>> targetsOf(const Ref<ZKTask>& task)
{
    std::vector<Ref<ZKTask>> targets;
    if (task->isGroup() || task->isSplitTask())
        task->addLeafTasksToArray(targets);
    else
        targets.push_back(task);
    return targets;
}

Value unitsValueFor(double units, const ZKResource* resource)
{
    if (!resource)
        return Value(Ref<Object>(ZKAssignedUnitsValue::valueWithUnits(units, units, true)));
    const bool material = resource->isMaterial();
    return Value(
        Ref<Object>(ZKAssignedUnitsValue::valueWithUnits(units, material ? 0 : resource->unitsAvailable(), !material)));
}

} // namespace

std::string ZKAssignment::stringForAssignments(const List& assignments)
{
    const bool showUnits = displaysPercentages();
    std::string text;
    for (const auto& assignment : assignments) {
        Ref<ZKResource> resource = assignment->resource();
        if (!resource)
            continue;
        if (!text.empty())
            text += "; ";
        text += resource->name();
        if (showUnits && assignment->unitsAssigned() != 1.0) {
            ZKAssignedAmountFormatter formatter;
            text += " {" + formatter.stringForObjectValue(unitsValueFor(assignment->unitsAssigned(), resource.get())) + "}";
        }
        if (const auto& specifics = assignment->specificAssignments(); specifics && !specifics->empty())
            text += "[" + stringForAssignments(*specifics) + "]";
    }
    return text;
}

ZKAssignment::List ZKAssignment::assignmentsForString(const std::string& string, const Ref<ZKTask>& onTask,
                                                      bool instantiate)
{
    List result;
    if (!onTask)
        return result;
    Ref<ZKScenario> scenario = onTask->scenario();
    const std::vector<Ref<ZKTask>> targets = targetsOf(onTask);
    ZKAssignedAmountFormatter formatter;
    // Units below 100 % are refused on a milestone and then count as 100 %.
    if (onTask->isMilestone())
        formatter.setMinValue(1.0f);

    EntryScanner scanner(string);
    Entry entry;
    while (!scanner.isAtEnd()) {
        // The resource is found or made before the rest of the entry is
        // read, so a broken entry may still leave a new resource behind.
        EntryScanner probe = scanner;
        Entry name;
        if (!probe.next(name, true))
            break;
        const std::string resourceName = trimmedOfBlanks(name.reference);
        Ref<ZKResource> resource = scenario ? scenario->resourceWithName(resourceName) : nullptr;
        if (!resource && scenario && !resourceName.empty()) {
            resource = make<ZKResource>();
            resource->setName(resourceName);
            const Ref<ZKResource>& root = scenario->rootResource();
            root->insertObject(resource, root->countOfChildren());
        }
        if (!scanner.next(entry))
            break;
        if (!resource)
            continue;
        double units = 1.0;
        if (entry.units) {
            formatter.setEditingAsPercentage(!resource->isMaterial());
            Value value;
            if (formatter.getObjectValue(&value, *entry.units, nullptr)) {
                if (auto* parsed = dynamic_cast<const ZKAssignedUnitsValue*>(value.objectValue().get()))
                    units = double(float(parsed->unitsValue()));
            }
        }
        for (auto target = targets.rbegin(); target != targets.rend(); ++target) {
            Ref<ZKAssignment> assignment = instantiate ? internalAssignmentWithTask(*target, units, resource)
                                                       : ghostAssignmentWithTask(*target, units, resource);
            if (!assignment)
                continue;
            result.push_back(assignment);
            if (!entry.specific)
                continue;
            List specifics = assignmentsForString(*entry.specific, onTask, false);
            assignment->setSpecificAssignments(specifics);
            result.insert(result.end(), specifics.begin(), specifics.end());
        }
    }
    return result;
}

std::string ZKAssignment::changeLogStringForAssignments(const List& assignments)
{
    std::string text;
    for (const auto& assignment : assignments) {
        Ref<ZKResource> resource = assignment->resource();
        if (!resource)
            continue;
        if (!text.empty())
            text += "; ";
        text += std::to_string(resource->objectId());
        if (assignment->unitsAssigned() != 1.0)
            text += " {" + std::to_string(std::lround(assignment->unitsAssigned() * 100)) + "}";
        if (const auto& specifics = assignment->specificAssignments(); specifics && !specifics->empty())
            text += "[" + changeLogStringForAssignments(*specifics) + "]";
    }
    return text;
}

ZKAssignment::List ZKAssignment::assignmentsForChangelogString(const std::string& string, const Ref<ZKTask>& onTask,
                                                               bool instantiate)
{
    List result;
    if (!onTask)
        return result;
    Ref<ZKScenario> scenario = onTask->scenario();
    const std::vector<Ref<ZKTask>> targets = targetsOf(onTask);
    EntryScanner scanner(string);
    Entry entry;
    while (!scanner.isAtEnd() && scanner.next(entry)) {
        const double units = entry.units ? changeLogUnits(*entry.units) : 1.0;
        Ref<ZKResource> resource =
            scenario ? scenario->resourceWithIdentifier(leadingInteger(trimmedOfBlanks(entry.reference))) : nullptr;
        if (!resource)
            continue;
        for (auto target = targets.rbegin(); target != targets.rend(); ++target) {
            Ref<ZKAssignment> assignment = instantiate ? internalAssignmentWithTask(*target, units, resource)
                                                       : ghostAssignmentWithTask(*target, units, resource);
            if (!assignment)
                continue;
            result.push_back(assignment);
            if (!entry.specific)
                continue;
            List specifics = assignmentsForChangelogString(*entry.specific, onTask, false);
            assignment->setSpecificAssignments(specifics);
            result.insert(result.end(), specifics.begin(), specifics.end());
        }
    }
    return result;
}

std::string ZKAssignment::translateResourceIdFrom(int64_t oldId, int64_t to, const std::string& forChangelogString)
{
    const std::string oldText = std::to_string(oldId);
    if (forChangelogString.find(oldText) == std::string::npos)
        return forChangelogString;
    std::string text;
    EntryScanner scanner(forChangelogString);
    Entry entry;
    while (!scanner.isAtEnd() && scanner.next(entry, true)) {
        if (!text.empty())
            text += "; ";
        const std::string idText = trimmedOfBlanks(entry.reference);
        text += leadingInteger(idText) == oldId ? std::to_string(to) : idText;
        if (entry.units)
            text += " {" + *entry.units + "}";
        if (entry.specific && !entry.specific->empty())
            text += "[" + translateResourceIdFrom(oldId, to, *entry.specific) + "]";
    }
    return text;
}

std::string ZKAssignment::assignmentStringForChangelogString(const std::string& string, const Ref<ZKTask>& onTask)
{
    Ref<ZKScenario> scenario = onTask ? onTask->scenario() : nullptr;
    std::string text;
    EntryScanner scanner(string);
    Entry entry;
    while (!scanner.isAtEnd() && scanner.next(entry)) {
        const float units = entry.units ? float(changeLogUnits(*entry.units)) : 1.0f;
        if (!text.empty())
            text += "; ";
        const int64_t id = leadingInteger(trimmedOfBlanks(entry.reference));
        Ref<ZKResource> resource = scenario ? scenario->resourceWithIdentifier(id) : nullptr;
        if (resource)
            text += resource->name();
        else
            text += formatLocalized(localizedString("<deleted resource id %d>", "ZarvikModel"), {std::to_string(id)});
        if (units != 1.0f) {
            ZKAssignedAmountFormatter formatter;
            text += " {" + formatter.stringForObjectValue(unitsValueFor(double(units), resource.get())) + "}";
        }
        if (entry.specific && !entry.specific->empty())
            text += "[" + assignmentStringForChangelogString(*entry.specific, onTask) + "]";
    }
    return text;
}

} // namespace zk
