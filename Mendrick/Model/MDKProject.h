#pragma once
// Projects (table PROJECT), their bug releases and milestones (table
// RELEASE, one class for both) and their areas (table MODULE). The session's
// registries own them; a project lists its releases, milestones and areas.

#include "Mendrick/Model/VSDatabaseObject.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class MDKMilestone;
class MDKArea;
class MDKPerson;
class MDKStat;

class MDKProject : public VSDatabaseObject {
public:
    static const VSRecordClass& sqlClass();
    static int defaultBugReleaseOidIndex, summaryIndex, leadOidIndex, productManagerOidIndex, isReadOnlyIndex;

    MDKProject();

    std::string name() const { return stringOf(valueAt(VSRecordClass::nameIndex)); }
    void setName(std::string name) { setValueAt(VSRecordClass::nameIndex, Value(std::move(name))); }
    bool isActive() const { return valueAt(VSRecordClass::isActiveIndex).boolValue(); }
    void setIsActive(bool active) { setValueAt(VSRecordClass::isActiveIndex, Value(active)); }
    bool isReadOnly() const { return valueAt(isReadOnlyIndex).boolValue(); }
    void setIsReadOnly(bool readOnly) { setValueAt(isReadOnlyIndex, Value(readOnly)); }
    std::string summary() const { return stringOf(valueAt(summaryIndex)); }
    const Value& defaultBugReleaseOid() const { return valueAt(defaultBugReleaseOidIndex); }
    void setDefaultBugReleaseOid(Value oid);
    Ref<MDKMilestone> defaultBugRelease() const;
    Ref<MDKPerson> lead() const;
    Ref<MDKPerson> productManager() const;

    bool shouldBugsBeEditable() const { return isActive() && !isReadOnly(); }

    const std::vector<Ref<MDKMilestone>>& bugReleases() const { return bugReleases_; }
    const std::vector<Ref<MDKMilestone>>& milestones() const { return milestones_; }
    const std::vector<Ref<MDKArea>>& areas() const { return areas_; }
    Ref<MDKMilestone> milestoneNamed(std::string_view name) const;
    Ref<MDKArea> areaNamed(std::string_view name) const;
    std::vector<Ref<MDKMilestone>> assignableBugReleases() const;
    std::vector<Ref<MDKMilestone>> assignableMilestones() const;
    std::vector<Ref<MDKArea>> activeAreas() const;

    void addRelease(const Ref<MDKMilestone>& release);
    void removeRelease(const MDKMilestone* release);
    void addArea(const Ref<MDKArea>& area);
    void removeArea(const MDKArea* area);

    bool isEdited() const override;
    void willSave() override;
    void addUpdateOperationsToTransaction(VSPostgresTransaction& transaction) override;
    void didSave() override;
    void saveFailed(const Error& error) override;
    void discardChanges() override;

private:
    std::vector<Ref<VSDatabaseObject>> children() const;

    std::vector<Ref<MDKMilestone>> bugReleases_, milestones_;
    std::vector<Ref<MDKArea>> areas_;
};

class MDKMilestone : public VSDatabaseObject {
public:
    static const VSRecordClass& sqlClass();
    static int projectOidIndex, dueDateIndex, shouldHighlightIndex;

    MDKMilestone();
    ~MDKMilestone() override;
    static Ref<MDKMilestone> unassignedMilestone();

    // The display name; the NAME column holds the annotated name, which
    // marks a milestone with the prefix "TARGET: ".
    std::string name() const { return name_; }
    void setName(std::string name);
    bool isMilestone() const { return isMilestone_; }
    void setIsMilestone(bool milestone);
    std::string annotatedName() const;
    void setAnnotatedName(std::string annotated);
    bool isActive() const { return valueAt(VSRecordClass::isActiveIndex).boolValue(); }
    void setIsActive(bool active) { setValueAt(VSRecordClass::isActiveIndex, Value(active)); }
    const Value& projectOid() const { return valueAt(projectOidIndex); }
    void setProjectOid(Value oid);
    Ref<MDKProject> project() const;
    std::optional<SystemDate> dueDate() const { return dateOf(valueAt(dueDateIndex)); }
    void setDueDate(std::optional<SystemDate> date) { setValueAt(dueDateIndex, dateValue(date)); }
    bool shouldHighlight() const { return valueAt(shouldHighlightIndex).boolValue(); }

    int compareDueDate(const MDKMilestone& other) const;
    int compare(const VSDatabaseObject& other) const override;
    void didSave() override;

    // Statistics by the text of their type's identifier (VSDescription), in
    // the order they were recorded.
    using StatsByType = std::map<std::string, std::vector<Ref<MDKStat>>>;
    using StatsCompletion = std::function<void(const std::optional<StatsByType>&)>;
    // The statistics recorded from the start to before the end. A fetch
    // from the same start as the last one answers the kept result at once.
    void fetchMilestoneStatsFromDate(SystemDate start, SystemDate end, StatsCompletion completion);
    // The statistics recorded on the date's calendar day.
    void fetchMilestoneStatsForDate(SystemDate date, StatsCompletion completion);
    // Counts the milestone's bugs for every statistic type now: one new,
    // unsaved statistic per type, handed over once all are counted.
    void createCurrentMilestoneStatsWithCompletionBlock(std::function<void(const StatsByType&)> completion);

protected:
    void valueDidChange(int index) override;

private:
    std::string name_;
    bool isMilestone_ = false;
    std::optional<SystemDate> cachedStatsStart_;
    std::optional<StatsByType> cachedStats_;
};

class MDKArea : public VSDatabaseObject {
public:
    static const VSRecordClass& sqlClass();
    static int projectOidIndex;

    MDKArea();
    std::string name() const { return stringOf(valueAt(VSRecordClass::nameIndex)); }
    void setName(std::string name) { setValueAt(VSRecordClass::nameIndex, Value(std::move(name))); }
    bool isActive() const { return valueAt(VSRecordClass::isActiveIndex).boolValue(); }
    void setIsActive(bool active) { setValueAt(VSRecordClass::isActiveIndex, Value(active)); }
    const Value& projectOid() const { return valueAt(projectOidIndex); }
    void setProjectOid(Value oid) { setValueAt(projectOidIndex, std::move(oid)); }
    Ref<MDKProject> project() const;
    void didSave() override;
};

} // namespace zk
