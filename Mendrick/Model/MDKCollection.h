#pragma once
// A saved search or bug list of the sidebar (table COLLECTION): search terms
// (a dictionary, see sqlQueryForSearchTerms), sort order and limit, kept in
// the row as a keyed archive; and the bugs its last fetch found.

#include "Mendrick/Model/MDKServer.h"
#include "Mendrick/Model/VSDatabaseObject.h"

#include <functional>
#include <optional>
#include <vector>

namespace zk {

class MDKBug;
class MDKPerson;

// Search-term keys.
extern const char* const MDKProjectKey;
extern const char* const MDKAreaKey;
extern const char* const MDKMilestoneKey;
extern const char* const MDKBugReleaseKey;
extern const char* const MDKAssignedKey;
extern const char* const MDKStatusKey;
extern const char* const MDKPriorityKey;
extern const char* const MDKSeverityKey;
extern const char* const MDKBugListKey;
extern const char* const MDKClosedKey;
extern const char* const MDKApprovalStateKey;
extern const char* const MDKTitleSearchKey;
extern const char* const MDKReporterSearchKey;
extern const char* const MDKEditedAfterDateSearchKey;
extern const char* const MDKEditedBeforeDateSearchKey;
extern const char* const MDKReportedAfterDateSearchKey;
extern const char* const MDKReportedBeforeDateSearchKey;
extern const char* const MDKEditedByMePersonSearchKey;
extern const char* const MDKEditedByMeAfterDateSearchKey;
extern const char* const MDKEditedByMeBeforeDateSearchKey;
extern const char* const MDKDueAfterDateSearchKey;
extern const char* const MDKDueBeforeDateSearchKey;
extern const char* const MDKShouldSearchEstimateKey;
extern const char* const MDKMinimumEstimateSearchKey;
extern const char* const MDKMaximumEstimateSearchKey;
extern const char* const MDKFullTextSearchKey;
extern const char* const MDKShowMyDraftNotesKey;

struct MDKSortDescriptor {
    std::string key;
    bool ascending = true;
    friend bool operator==(const MDKSortDescriptor&, const MDKSortDescriptor&) = default;
};

// Posted with the collection around each fetch of its bugs.
extern const char* const MDKCollectionDidBeginFetchingNotification;
extern const char* const MDKCollectionDidEndFetchingNotification;

class MDKCollection : public VSDatabaseObject {
public:
    static const VSRecordClass& sqlClass();
    static int editableNameIndex, ownerOidIndex, archiveDataIndex;

    MDKCollection();
    explicit MDKCollection(ValueDictionary searchTerms);
    // A bug list of those numbers.
    static Ref<MDKCollection> withBugNumbers(const std::vector<int64_t>& numbers);
    // The sidebar file's entry: a collection the session holds under the
    // entry's identity, else a new one from its name, archive and badge.
    static Ref<MDKCollection> fromPropertyList(const ValueDictionary& propertyList);
    ValueDictionary propertyList() const;

    // The order of collections without one of their own (a preference).
    static std::vector<MDKSortDescriptor> defaultSortDescriptors();
    static void setDefaultSortDescriptors(const std::vector<MDKSortDescriptor>& descriptors);

    // Links: "bug:///collection/<owner login>/<identity in hex>".
    std::string collectionURL() const;
    std::string longCitation() const;
    static bool isCollectionURL(std::string_view url);
    static std::optional<Value> oidForCollectionURL(std::string_view url);
    // The collection the link names (made and fetched when the session
    // does not hold it yet); null for a link that names none.
    static Ref<MDKCollection> collectionFromURL(std::string_view url);

    // The condition, parameters and tables of a bug search. Every value is
    // bound; nothing from the terms enters the statement's text.
    static MDKSQLQuery sqlQueryForSearchTerms(const ValueDictionary& terms);
    static ValueDictionary searchTermsForPerson(const MDKPerson& person);
    // A new unsaved collection with the terms, fetched at once.
    static std::vector<Ref<MDKBug>> fetchBugsMatchingSearchTerms(const ValueDictionary& terms, Error* error = nullptr);

    std::string editableName() const;
    void setEditableName(std::string name) { setValueAt(editableNameIndex, Value(std::move(name))); }
    std::string displayName() const;
    Value ownerOid() const;
    void setOwnerOid(Value oid) { setValueAt(ownerOidIndex, std::move(oid)); }
    bool isEditable() const;
    bool isSmart() const;
    bool isSelectable() const { return true; }
    bool isDroppable() const { return isEditable() && !isSmart(); }
    bool childrenDroppable() const { return false; }
    // A search over dates only.
    bool isCalendarSearch() const;
    std::string imageName() const;
    // Renames and saves at once.
    void setDisplayName(std::string name);

    const ValueDictionary& searchTerms() const { return searchTerms_; }
    void setSearchTerms(ValueDictionary terms);
    const std::vector<MDKSortDescriptor>& bugSortDescriptors() const { return sortDescriptors_; }
    void setBugSortDescriptors(std::vector<MDKSortDescriptor> descriptors);
    std::optional<size_t> bugLimit() const { return bugLimit_; }
    void setBugLimit(std::optional<size_t> limit);

    // The archive of terms, sort order and limit (the ARCHIVE_DATA column).
    Data archiveData() const;
    // Reads an archive (bounded); false with the reason when it cannot be
    // read, and then the terms are empty (the search finds nothing).
    bool setArchiveData(const Data& data, Error* error = nullptr);

    bool invalid() const { return invalid_; }
    void setInvalid(bool invalid) { invalid_ = invalid; }

    bool fetchBugs(Error* error = nullptr);
    // Fetches and hands the visible bugs to the block (when given).
    bool fetchBugsWithCompletionBlock(const std::function<void(const std::vector<Ref<MDKBug>>&)>& block,
                                      Error* error = nullptr);
    const std::vector<Ref<MDKBug>>& bugs() const { return bugs_; }
    // The visible list: bugs join at the end, once each.
    void addBug(const Ref<MDKBug>& bug);
    void addBugs(const std::vector<Ref<MDKBug>>& bugs);
    void removeBugs(const std::vector<Ref<MDKBug>>& bugs);
    // Adds the bugs to the list and their numbers to the "bugList" term.
    void addBugToSearch(const Ref<MDKBug>& bug);
    void addBugsToSearch(const std::vector<Ref<MDKBug>>& bugs);
    bool hadError() const { return hadError_; }
    void setHadError(bool hadError) { hadError_ = hadError; }
    // The sidebar badge of new bugs, hidden per collection (a preference).
    bool shouldHideBadge() const;
    void setShouldHideBadge(bool hide);
    void setOid(Value oid) override;
    const std::optional<std::map<int64_t, double>>& bugRelevance() const { return relevance_; }
    bool isFetching() const { return isFetching_; }
    bool fetchCompleted() const { return fetchCompleted_; }
    size_t newBugs() const;

    void willSave() override;
    void didSave() override;

protected:
    void valueDidChange(int index) override;

private:
    bool readArchive(const Data& data, Error* error);
    void updateArchiveColumn();
    void updateVisibleBugs();
    std::vector<MDKSortDescriptor> effectiveSortDescriptors() const;

    ValueDictionary searchTerms_;
    std::vector<MDKSortDescriptor> sortDescriptors_;
    std::optional<size_t> bugLimit_;
    std::vector<Ref<MDKBug>> fetchedBugs_, bugs_;
    std::optional<std::map<int64_t, double>> relevance_;
    bool invalid_ = false, isFetching_ = false, fetchCompleted_ = false, skipSave_ = false, hadError_ = false;
};

} // namespace zk
