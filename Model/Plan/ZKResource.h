#pragma once
// One resource of a plan: staff, equipment, material or a group of
// resources. Resources hang below their scenario's hidden root resource
// (identifier -1), whose schedule is the plan's own work schedule. Every
// resource owns a work schedule and is its delegate; a member's schedule
// inherits from its group's.
//
// Group values are never kept up to date incrementally: units available,
// efficiency and the two rates of a resource with members are recomputed
// from the members on every read and the result is left in the field, so
// the comparators, which read the fields, see the last computed value. A
// change below a group announces the four summary keys ("unitsAvailable",
// "unitsAvailableForBinding", "costPerUse", "costPerHour") of every
// ancestor.
//
// The resource lists every instantiated assignment of it (specific ones
// included); a material's units, the totals and the tasks told of a
// schedule change come from them.
// Its assigned dates (WorkTime/AssignedDates.h), the sets of outside load
// (ZKExternalAssignmentSet.h) and its XML form (XML/ZKResourceXML.cpp)
// live in files of their own.
//
// Main thread only.

#include "Model/Plan/ZKProjectItem.h"
#include "Model/Plan/ZKResourceType.h"
#include "Model/WorkTime/ZKSchedule.h"
#include "Platform/AddressBook/AddressBook.h"
#include "Platform/Foundation/Error.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class VFXMLCursor;
class VFXMLDocument;
class ZKAttachmentArchiveContext;
class ZKScenario;
class ZKTask;

// Posted with the resource as object after its e-mail address changed
// outside loading: "ZKResourceEmailAddressDidChange".
extern const std::string ZKResourceEmailAddressDidChange;

// Attribute identifiers of resource values: the names under which columns,
// filters, exports and scripts address them. Resources also answer the
// shared ZKUniqueID, ZKNoteContents, ZKAttachments, ZKAssignmentCost,
// ZKTime, ZKStartDate, ZKEndDate and ZKCompleted.
extern const char* const ZKResourceName;            // "Resource"
extern const char* const ZKResourceTypeString;      // "Resource Type"
extern const char* const ZKResourceImageString;     // "Resource Image"
extern const char* const ZKTotalNumber;             // "#"
extern const char* const ZKEfficiency;              // "Efficiency"
extern const char* const ZKCostPerUse;              // "Cost/Use"
extern const char* const ZKCostPerHour;             // "Cost/Hour"
extern const char* const ZKResourceTotalCost;       // "Total Cost"
extern const char* const ZKResourceTypeIdentifier;  // "Type"
extern const char* const ZKResourceTotalUses;       // "Total Uses"
extern const char* const ZKResourceTotalHours;      // "Total Hours"
extern const char* const ZKCustomWeek;              // "Custom Work Week"
extern const char* const ZKScheduleException;       // "Schedule Exception"
extern const char* const ZKResourceLevel;           // "Resource Level"

// Custom person-card properties holding a resource's values as real numbers
// (unitsAvailable, costPerUse, costPerHour, efficiency).
extern const char* const ZKABResourceCount;        // "com.varoworks.Zarvik.ResourceCount"
extern const char* const ZKABResourceUseCost;      // "com.varoworks.Zarvik.ResourceUseCost"
extern const char* const ZKABResourceCostPerHour;  // "com.varoworks.Zarvik.ResourceCostPerHour"
extern const char* const ZKABResourceEfficiency;   // "com.varoworks.Zarvik.ResourceEfficiency"

// The round picture of a resource, Size points square. Either the picture
// data of its address-book card, to be drawn scaled into the square and
// clipped to the inscribed oval, or the name of a built-in round picture of
// the resource's type ("genericResourceCircle", ...). Immutable.
class ZKResourceImage : public RefCounted {
public:
    static constexpr double Size = 25;

    ZKResourceImage(std::string name, Data cardPicture) : name_(std::move(name)), cardPicture_(std::move(cardPicture)) {}
    // Empty for a card's picture.
    const std::string& name() const { return name_; }
    // The encoded image data (PNG, JPEG ...) of the card; empty for a named
    // picture.
    const Data& cardPicture() const { return cardPicture_; }

private:
    std::string name_;
    Data cardPicture_;
};

class ZKResource : public ZKProjectItem, public ZKScheduleDelegate {
    ZK_DECLARE_PROPERTY_TABLE()
public:
    // Staff, full capacity (units and efficiency 1.0), no costs, an empty
    // name and a new schedule of its own; no scenario, identifier 0.
    ZKResource();
    ~ZKResource() override;

    // A new resource with this resource's values, note and custom data, a
    // copy of its schedule (with the custom bounds) and copies of its
    // members, belonging to no scenario. Registers no undo.
    Ref<ZKResource> copy() const;

    // --- Name and descriptions
    const std::string& name() const { return name_; }
    // Braces and brackets become parentheses and ";" a ","; undoable.
    void setName(const std::string& name);
    std::string title() const override { return name_; }
    void setTitle(const std::string& title) override { setName(title); }
    std::string objectDescription() const override;
    // "<ZKResource:address name>", for logs.
    std::string description() const;
    std::string shortDescription() const { return description(); }
    std::string attachmentSubdirectoryName() const override;
    std::string subclassLocalizedTypeForUndo() const override;
    // The stored address, or else the primary address of the linked person
    // card; none when neither exists.
    std::optional<std::string> emailAddress() const;
    // The address set on the resource itself, without the card's.
    const std::optional<std::string>& storedEmailAddress() const { return emailAddress_; }
    // Every address of the linked person card in order; none without a
    // card or when the card has none.
    std::optional<std::vector<std::string>> emailAddressList() const;
    // Undoable ("Address"); nothing for an equal address. Outside loading
    // posts ZKResourceEmailAddressDidChange.
    void setEmailAddress(const std::optional<std::string>& address);

    // The unique identifier of a linked address-book card that was not
    // found when the plan was read; kept so that writing the plan keeps the
    // link. Every type change clears it.
    const std::optional<std::string>& missingAddressBookUUID() const { return missingAddressBookUUID_; }
    void setMissingAddressBookUUID(std::optional<std::string> uuid) { missingAddressBookUUID_ = std::move(uuid); }

    // --- XML ("resource"; the caller pushes or opens it)
    static const char* idPrefix() { return "r"; }
    static const char* xmlElementName() { return "resource"; }
    // "r" and the object identifier.
    std::string idRefString() const override;
    // The attribute's "r<decimal>" as a signed 32-bit identifier; 0 when the
    // attribute is absent or not of that form.
    static int32_t resourceIdForXMLCursor(const VFXMLCursor& cursor, std::string_view attributeName);
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error) override;
    // `usingIdMapping` (archived identifier to resource) resolves children
    // when given; otherwise the scenario's resource engine does. Children
    // not yet read are made as placeholders that their own element fills.
    bool readContentsXML(VFXMLCursor& cursor, std::map<int64_t, Ref<ZKResource>>* usingIdMapping,
                         ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error);
    bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error) override
    {
        return readContentsXML(cursor, nullptr, attachmentArchiveContext, error);
    }
    // One "top-resource" per top-level resource given, then a "resource"
    // element for each of them and their descendants, by identifier. False
    // only without a document.
    static bool writeXMLElementsFromResources(const std::vector<Ref<ZKResource>>& resources, VFXMLDocument* toDoc,
                                              ZKAttachmentArchiveContext* attachmentArchiveContext, Error* error);
    // Reads a scenario's resource list (the cursor stands in the scenario
    // element); answers the first top resource read, in a one-element list.
    static std::vector<Ref<ZKResource>> resourcesFromXMLCursor(VFXMLCursor& cursor, ZKScenario& intoScenario,
                                                               ZKAttachmentArchiveContext* attachmentArchiveContext,
                                                               Error* error);

    // --- Address-book link
    // The address book cards are read from and written to: the one set
    // last, else an address book in memory made on first use and kept.
    static Ref<AddressBook> sharedAddressBook();
    static void setSharedAddressBook(Ref<AddressBook> addressBook);
    // The linked card, a person or a group; none when unlinked.
    const Ref<AddressBookRecord>& addressBookRecord() const { return addressBookRecord_; }
    // Undoable ("Use Address Book Card", "Stop Using Address Book Card").
    // Announces "emailAddress" and "image" and drops the cached picture. A
    // resource named with the default title ("Resource 4") then reads the
    // new card; any other name, the empty one included, keeps its values.
    // Unlinking keeps every value taken from the card.
    void setAddressBookRecord(Ref<AddressBookRecord> record);
    // Fills the resource from its card. A group card names the resource and
    // adds one linked member per subgroup and member card that no member is
    // linked to yet (other members stay), then every such member reads its
    // card. A person card removes every member and sets the name, the
    // values of the custom properties present, and the staff type.
    void getInfoFromAddressBook();
    // Writes the resource (and for a group its members, recursively) into
    // cards of sharedAddressBook(), making and linking new cards where the
    // linked one does not fit. A card that is replaced is only unlinked,
    // never removed from the address book. The caller saves the book.
    void setInfoIntoAddressBook();
    // Whether the card's values differ from the resource's stored values (or
    // there is no card, or its kind does not fit).
    bool addressRecordDiffersFromResourceInfo() const;
    // This resource or the first descendant, searching members from the last
    // to the first, linked to that card.
    Ref<ZKResource> descendentWithAddressBookRecord(const AddressBookRecord& record) const;
    // The round picture: the card's, else the built-in one of the type;
    // none for a resource without a type. Cached until the link or the type
    // changes.
    Ref<ZKResourceImage> image() const;

    // --- Services of the scenario
    UndoManager* undoManager() const override;
    VDDifferenceEngine* differenceEngine() const override;
    std::vector<std::string> userDataKeys() const override;
    KeySet userDataKeySet() const override;
    bool isUserDataKey(std::string_view key) const override;

    // --- Type
    Ref<ZKResourceType> resourceType() const { return nonretainedResourceType_.lock(); }
    // Nothing for the current type or for a group with members; undoable
    // ("Change Resource Type"). A group has a children list, any other type
    // none. A group loses its rates, a material its hourly rate and its
    // units; a material or group turned staff or equipment gets one unit.
    // While undoing none of these rules apply: undo brings back the stored
    // values as they were.
    void setResourceType(const Ref<ZKResourceType>& type);
    uint64_t resourceTypeRank() const;
    // A rank without a type gives the resource no type.
    void setResourceTypeRank(uint64_t rank);
    void setIsGroup(bool isGroup) override;
    bool isStaff() const;
    bool isEquipment() const;
    bool isMaterial() const;
    bool isStaffOrGroup() const;
    // A group with members each of which is a material or itself a group
    // containing only materials.
    bool groupContainingOnlyMaterials() const;
    // A group with members: when any member does; otherwise an efficiency
    // above 0 and a type other than material.
    bool doesContributeEffort() const;

    // --- Capacity
    // A material: the units its assignments use up. A group: the sum over
    // its members of the same kind (materials for a group of materials,
    // the others otherwise). Else the stored value.
    double unitsAvailable() const;
    // Undoable ("Change Units Available"); ignored when negative, unchanged
    // or on a group.
    void setUnitsAvailable(double units);
    // Whether the units are shown as a percentage: not for a material or a
    // group containing only materials.
    bool showsUnitsAvailableAsPercentage() const;
    // 0 for a material; for a group the mean of its leaves' efficiencies
    // weighted by their units (leaves with efficiency 0 left out).
    double efficiency() const;
    // On a group, sets every leaf that contributes effort (each undoable on
    // its own); else undoable ("Change Efficiency").
    void setEfficiency(double efficiency);
    // None for a material.
    std::optional<double> efficiencyPercentage() const;
    // Ignored for a material.
    void setEfficiencyPercentage(double efficiency);

    // --- Rates
    // A group: the sum of cost times units over its leaves, divided by the
    // number of leaves. Else the stored value.
    double costPerUse() const;
    double costPerHour() const;
    // Undoable ("Change Cost/Use", "Change Cost/Hour"); on a group every
    // leaf takes the rate and registers its own undo.
    void setCostPerUse(double cost);
    void setCostPerHour(double cost);
    // The number forms of columns and scripts: the rate goes through single
    // precision first, as the number cells hold it.
    void setCostPerUseNumber(double number) { setCostPerUse(double(float(number))); }
    void setCostPerHourNumber(double number) { setCostPerHour(double(float(number))); }

    // --- Totals (computed on every read: the resource's own assignments
    // and the sums of its members)
    double currentTotalCost() const;
    double currentCompletedCost() const;
    // Seconds of work.
    double currentCompletedEffort() const;
    // Seconds of work spent; 0 for a material.
    double totalHours() const;
    int32_t totalAssignments() const;

    // --- Hierarchy
    Ref<ZKResource> parentResource() const;
    std::vector<Ref<ZKResource>> childResources() const;
    // The leaf descendants depth first; the resource itself when it has no
    // members (an empty group included).
    std::vector<Ref<ZKResource>> leafResources() const;
    // The first direct member of that name.
    Ref<ZKResource> childResourceWithName(const std::string& name) const;
    // This resource when it has that name and a parent (the root resource is
    // never answered), else the first match depth first among the members.
    Ref<ZKResource> findResourceWithName(const std::string& name) const;
    // Whether `resource` is this resource or one of its ancestors.
    bool isDescendentOfResource(const ZKResource& resource) const;
    std::vector<Ref<ZKResource>> allResourcesButSelf() const;
    // The leaves that are not materials and have units available, and,
    // after their members, the groups with a parent that include one.
    std::vector<Ref<ZKResource>> allResourcesToIncludeInLeveling() const;
    // Merges an imported resource into this one's member of the same name:
    // the mapping's last key that maps to `duplicate` maps to that member
    // instead, the duplicate's members are merged in turn (those without
    // namesakes move to the end of the member's children) and the duplicate
    // is deleted. None, changing nothing, when no member has the name.
    Ref<ZKResource> discardDuplicateResource(const Ref<ZKResource>& duplicate,
                                             std::map<std::string, Ref<ZKResource>>& updateMapping);
    // Whether `item` may become a member: a resource, and neither this
    // resource nor one of its ancestors. A refusal fills `error` ("Zarvik",
    // code 1).
    bool canAddMember(const ZKProjectItem& item, Error* error) const;

    // Child edits bracket the summary keys of this resource and its
    // ancestors. An item that may not become a member is refused.
    void insertObject(const Ref<ZKProjectItem>& item, size_t inChildrenAtIndex) override;
    bool removeObjectFromChildrenAtIndex(size_t index) override;
    bool replaceObjectInChildrenAtIndex(size_t index, const Ref<ZKProjectItem>& withObject) override;
    void childrenDidChange() override;
    void childWillChangeSummaryValue();
    void childDidChangeSummaryValue();

    // --- Comparisons of the stored fields: -1 ascending, 0 same, 1 descending
    int compareByName(const ZKResource& other) const;
    int compareByEfficiency(const ZKResource& other) const;
    int compareByUnitsAvailable(const ZKResource& other) const;

    // --- Links and anonymising
    // "zarvik://localhost<document path>/resource/<ids joined by ,>" for the
    // resources of a saved document; none for an empty list or a document
    // without a file.
    static std::optional<std::string> urlForResources(const std::vector<Ref<ZKResource>>& resources);
    std::optional<std::string> url() const;
    // The base's, then the stored e-mail address, the calendar events'
    // titles and the names of calendars other than time off and overtime
    // are scrambled.
    int32_t gibberizeWithNumber(int32_t n) override;

    // --- Placement
    // Joins or leaves a scenario with every member, telling both scenarios.
    void setScenario(ZKScenario* scenario) override;

    // --- Schedule
    const Ref<ZKSchedule>& schedule() const { return schedule_; }
    // Takes a copy of the schedule as its own (the inheritance is kept).
    void copySchedule(const ZKSchedule& schedule);
    Ref<ZKSchedule> inheritedScheduleForSchedule(ZKSchedule* schedule) const;
    bool hasCustomNormalSchedule() const;
    // Whether any calendar of the schedule holds an event.
    bool hasScheduleExceptions() const;
    Ref<ZKDateTime> startOfSchedule() const;
    void setStartOfSchedule(Ref<ZKDateTime> date);
    Ref<ZKDateTime> endOfSchedule() const;
    void setEndOfSchedule(Ref<ZKDateTime> date);
    std::string standardHoursString() const;
    void setStandardHoursString(const std::string& text);
    // The change texts of the time-off and overtime calendars; setting one
    // is a bracketed (undoable, announced) schedule change.
    std::string timeOffString() const;
    void setTimeOffString(const std::string& text);
    std::string overtimeString() const;
    void setOvertimeString(const std::string& text);
    // Name to change text of every other calendar; none when there is none.
    std::optional<ValueDictionary> otherCalendarsDict() const;
    // Makes the other calendars those of the dictionary (kept by name,
    // added or removed) in one bracketed schedule change.
    void setOtherCalendarsDict(const std::optional<ValueDictionary>& dict);
    // The tasks that hear of a change of this resource's schedule: for the
    // root resource the scenario's tasks without assignments, for any other
    // the tasks of its assignments.
    std::vector<Ref<ZKTask>> tasksToNotifyOfScheduleChange() const;

    // --- Attributes by identifier and change tracking
    // The value of an attribute identifier; custom data keys are looked up
    // after the resource's own numbers and before its totals.
    Value valueForUndefinedKey(std::string_view key) const override;
    // ZKResourceName sets the name; other identifiers go to the base.
    void setValueForUndefinedKey(const Value& value, std::string_view key) override;
    // Null for a rate, the units or the efficiency changes nothing.
    void setNilValueForKey(std::string_view key) override;
    ZKValueClass valueClassForIdentifier(std::string_view identifier) const override;
    KeySet baseAttributeIdentifiers() const override;
    KeySet nonGroupAttributeIdentifiers() const override;
    // The identifier under which a tracked key's value is shown.
    static std::string identifierForAttributeKey(std::string_view key);
    const KeySet* changeTrackingNondescriptiveAttributeKeys() const override;
    std::string changeTrackingTitleForAttribute(std::string_view key) const override;
    // The name the resource had when it was deleted.
    std::string changeTrackingDescriptionOfDeletion(const VDInsertDifference& difference) const override;
    // A type change hides the other attribute changes of its change set; a
    // change of "isGroup" never shows on the resource itself.
    bool shouldShowDifference(const VDDifference& difference, const VDChangeSet& fromChangeSet) const override;

    // ZKScheduleDelegate
    UndoManager* undoManagerForSchedule(ZKSchedule* schedule) override;
    void scheduleWillChange() override;
    void scheduleDidChange() override;
    unsigned scheduleGranularity() override;
    std::vector<Ref<ZKSchedule>> childSchedules() override;
    Ref<ZKDateTime> scenarioStartDate() override;

    // --- Assignments of the resource (ZKResourceAssignments.cpp)
    // Every instantiated assignment of this resource (specific ones
    // included) in the order they joined; changed only through ZKAssignment.
    const std::vector<Ref<class ZKAssignment>>& assignments() const;
    // The tasks of the assignments sorted by start date; a task assigned
    // twice is listed twice.
    std::vector<Ref<ZKTask>> assignedTasks() const;
    // The first assignment in list order whose task is this one.
    Ref<ZKAssignment> assignmentForTask(const ZKTask& task) const;
    std::vector<Ref<ZKAssignment>> assignmentsForTask(const ZKTask& task) const;

    // --- Assigned dates (ZKResourceAssignedDates.cpp)
    // The index of when this resource's assignments (local and external)
    // occupy it; made empty on first use and kept by the resource.
    const Ref<class AssignedDates>& assignedDates() const;
    // Adds every assignment of this resource, then of each child, depth
    // first, to the index: sent to the root resource after loading.
    void topDownSetupAssignedDates();
    // Before the dates of an assignment's task change: the index forgets the
    // assignment's place and reads it again at its next query; the levelling
    // copies of this resource and its ancestors (those that have one) hear
    // it too.
    void assignmentTaskWillChangeDates(const Ref<ZKAssignment>& assignment);
    // The levelling copy: made on first request over the external
    // assignments of the index, stepping over this resource's off time.
    const Ref<class AssignedDates>& levelingAssignedDates();
    bool hasLevelingAssignedDates() const;
    void discardLevelingAssignedDates();

    // The sets of outside load on this resource (ZKExternalAssignmentSet.h),
    // in the order added; held strongly.
    const std::vector<Ref<class ZKExternalAssignmentSet>>& externalAssignmentSets() const;
    // Appends the set (nothing when it is already listed).
    void addExternalAssignmentSet(const Ref<ZKExternalAssignmentSet>& set);
    // Every set is invalidated (its load leaves the assigned dates), then
    // the list is emptied.
    void removeAllExternalAssignmentSets();

protected:
    // The base's, then the schedule inherits the new parent's schedule.
    void setParent(ZKProjectItem* parent) override;

private:
    void childResourceAssignmentTaskWillChangeDates(const Ref<ZKAssignment>& assignment);
    // Both indexes, made in ZKResourceAssignedDates.cpp so that destroying
    // them elsewhere needs only the declaration.
    struct AssignedDatesState;
    mutable std::shared_ptr<AssignedDatesState> assignedDatesState_;
    friend class ZKAssignment;
    // Sent by the assignment itself; nothing for a prototype task's
    // assignment or, on removal, for one not in the list.
    void addAssignment(const Ref<ZKAssignment>& assignment);
    void removeAssignment(const Ref<ZKAssignment>& assignment);
    // The total notices of this resource and every ancestor (and the summary
    // keys for a material) around a change of an assignment or its units.
    void assignmentUnitsWillChange(const ZKAssignment* assignment);
    void assignmentUnitsDidChange(const ZKAssignment* assignment);
    // Each assignment hears resourceValuesWillChange / DidChange and
    // resourceEfficiencyWillChange / DidChange.
    void tellAssignmentsValuesWillChange() const;
    void tellAssignmentsValuesDidChange() const;
    void tellAssignmentsEfficiencyWillChange() const;
    void tellAssignmentsEfficiencyDidChange() const;
    // Made in ZKResourceAssignments.cpp (where ZKAssignment is complete), so
    // that destroying it elsewhere needs only the declaration.
    std::shared_ptr<std::vector<Ref<ZKAssignment>>> assignments_;
    // The calendars of a schedule in order with their change texts.
    struct CalendarState {
        std::vector<Ref<ZKCalendar>> calendars;
        std::vector<std::string> changeStrings;
    };
    static CalendarState calendarState(ZKSchedule& schedule);
    // Puts back exactly these calendars and texts in one bracketed change
    // (undoable: the inverse restores the calendars before it).
    void restoreCalendars(const CalendarState& state);
    void setSchedule(Ref<ZKSchedule> schedule);
    void storeResourceType(const Ref<ZKResourceType>& type);
    // Registers the undo that puts back the stored capacity and rates as
    // they are now.
    void registerStoredValuesRestore();
    void addDescendentsToIncludeInLevelingToArray(std::vector<Ref<ZKResource>>& list) const;
    void addLeavesToArray(std::vector<Ref<ZKResource>>& leaves) const;
    bool hasMembers() const { return countOfChildren() > 0; }
    void childEfficiencyDidChange();
    double groupRate(double ZKResource::*field) const;
    void setRate(double ZKResource::*field, double cost, const char* key, const char* actionName);
    // The direct member, searched from the last to the first, linked to that
    // card.
    Ref<ZKResource> childWithAddressBookRecord(const AddressBookRecord& record) const;
    void setInfoIntoGroupCard(AddressBook& book);
    void setInfoIntoPersonCard(AddressBook& book);

    // Group and material values cache the last computed value here, so the
    // getters of computed values write through const.
    mutable double unitsAvailable_ = 1.0;
    mutable double efficiency_ = 1.0;
    mutable double costPerUse_ = 0;
    mutable double costPerHour_ = 0;
    std::string name_;
    Weak<ZKResourceType> nonretainedResourceType_;
    Ref<ZKSchedule> schedule_;
    std::optional<std::string> emailAddress_;
    std::optional<std::string> missingAddressBookUUID_;
    Ref<AddressBookRecord> addressBookRecord_;
    // The cached picture and the type it was made for: a type change makes
    // the next read build it again.
    mutable Ref<ZKResourceImage> image_;
    mutable uint64_t imageTypeRank_ = 0;
    // Made in ZKExternalAssignmentSet.cpp, where the set class is complete,
    // so that destroying it elsewhere needs only the declaration.
    std::shared_ptr<std::vector<Ref<ZKExternalAssignmentSet>>> externalAssignmentSets_;
};

} // namespace zk
