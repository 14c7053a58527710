#pragma once
// A saved search or bug list of the sidebar (table COLLECTION): search terms
// (a dictionary, see sqlQueryForSearchTerms), sort order and limit, kept in
// the row as a keyed archive; and the bugs its last fetch found.

#include "Mendrick/Model/MDKServer.h"
#include "Mendrick/Model/VSDatabaseObject.h"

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

class MDKCollection : public VSDatabaseObject {
public:
    static const VSRecordClass& sqlClass();
    static int editableNameIndex, ownerOidIndex, archiveDataIndex;

    MDKCollection();
    explicit MDKCollection(ValueDictionary searchTerms);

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
    const std::vector<Ref<MDKBug>>& bugs() const { return bugs_; }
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
    bool invalid_ = false, isFetching_ = false, fetchCompleted_ = false, skipSave_ = false;
};

} // namespace zk
