#pragma once
// The small ordered tables bugs point into: statuses, priorities and
// severities; statistic types (what a statistic counts, as search terms);
// and statistics (one counted value of a milestone at a moment).

#include "Mendrick/Model/VSDatabaseObject.h"

namespace zk {

class MDKOrderedRecord : public VSDatabaseObject {
public:
    using VSDatabaseObject::VSDatabaseObject;
    std::string name() const { return stringOf(valueAt(VSRecordClass::nameIndex)); }
    void setName(std::string name) { setValueAt(VSRecordClass::nameIndex, Value(std::move(name))); }
    bool isActive() const { return valueAt(VSRecordClass::isActiveIndex).boolValue(); }
    int64_t ordinal() const { return valueAt(VSRecordClass::ordinalIndex).integerValue(); }
};

// Status kinds: 0 open, 1 waiting for verification, 2 resolved; a closed bug
// reports 3 for itself.
class MDKStatus : public MDKOrderedRecord {
public:
    static const VSRecordClass& sqlClass();
    MDKStatus();
    static int statusTypeForName(std::string_view name);
    int statusType() const { return statusTypeForName(name()); }
    bool isOpenStatus() const { return name() == "Open"; }
};

class MDKPriority : public MDKOrderedRecord {
public:
    static const VSRecordClass& sqlClass();
    MDKPriority();
};

class MDKSeverity : public MDKOrderedRecord {
public:
    static const VSRecordClass& sqlClass();
    MDKSeverity();
};

class MDKStatType : public MDKOrderedRecord {
public:
    static const VSRecordClass& sqlClass();
    static int searchTermsStringIndex;
    MDKStatType();
    std::string searchTermsString() const { return stringOf(valueAt(searchTermsStringIndex)); }
    void setSearchTermsString(std::string text) { setValueAt(searchTermsStringIndex, Value(std::move(text))); }
    // The terms read from the text (an OpenStep property list); empty when
    // the text is not a dictionary.
    ValueDictionary searchTerms() const;
    void setSearchTerms(const ValueDictionary& terms);
};

class MDKStat : public VSDatabaseObject {
public:
    static const VSRecordClass& sqlClass();
    static int dateRecordAddedIndex, referenceOidIndex, statTypeOidIndex, valueIndex;
    MDKStat();
    std::optional<SystemDate> dateAdded() const { return dateOf(valueAt(dateRecordAddedIndex)); }
    const Value& referenceOid() const { return valueAt(referenceOidIndex); }
    void setReferenceOid(Value oid) { setValueAt(referenceOidIndex, std::move(oid)); }
    const Value& statTypeOid() const { return valueAt(statTypeOidIndex); }
    void setStatTypeOid(Value oid) { setValueAt(statTypeOidIndex, std::move(oid)); }
    // The type, through the shared session's registry at every read.
    Ref<MDKStatType> statType() const;
    void setStatType(const Ref<MDKStatType>& type);
    uint64_t value() const { return uint64_t(valueAt(valueIndex).integerValue()); }
    void setValue(uint64_t v) { setValueAt(valueIndex, Value((long long)v)); }
    void willSave() override;
};

} // namespace zk
