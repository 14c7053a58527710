#pragma once
// The record base of the bug model: one object per row of a table, whose
// registered properties map to the table's columns.
//
// A record class lists its columns once (VSRecordClass); the object keeps one
// value per column. Setting a value outside a server-state load records the
// column's value before the first edit (editedValues), and setting it back
// forgets the edit. Saving adds the row's INSERT (first save) or UPDATE
// (edited columns only) to a transaction; the object takes its new state
// only when that transaction commits (didSave), and keeps its edits when it
// rolls back (saveFailed).
//
// An UPDATE is guarded by the last-modified date the object last read or
// wrote: when another client saved the row meanwhile, the guarded write
// touches no row, the transaction fails with VSPostgresConflictError and
// nothing is lost silently.

#include "Mendrick/Model/VSPostgresConnection.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

struct VSColumn {
    std::string key;          // property name
    std::string column;       // column name
    std::string type;         // "OID", "INT", "BOOL", "TIMESTAMP", "NUMERIC", "BLOB", "CLOB", "CHARACTER(255)"
    std::string changeLogKey; // empty when changes are logged under the key itself
};

// The registered columns of one record class. Column 0 is always OID; dated
// classes have DATE_RECORD_ADDED (1) and DATE_LAST_MODIFIED (2); reference
// classes add the name (3) and active flag (4); ordered classes the ordinal (5).
class VSRecordClass {
public:
    enum class Kind { Plain, Dated, Reference, Ordered };
    VSRecordClass(std::string table, Kind kind, std::string nameColumn = "NAME");

    int registerKey(std::string key, std::string column, std::string type, std::string changeLogKey = {});

    const std::string& sqlTableName() const { return table_; }
    Kind kind() const { return kind_; }
    bool isDated() const { return kind_ != Kind::Plain; }
    const std::vector<VSColumn>& columns() const { return columns_; }
    int indexOfKey(std::string_view key) const;
    int indexOfColumn(std::string_view column) const;
    std::string keyForSqlProperty(std::string_view column) const;
    std::string sqlTypeForProperty(std::string_view key) const;
    // "alias.C1, alias.C2, ..." of every column (of the given indexes).
    std::string columnList(std::string_view alias) const;
    std::string columnList(std::string_view alias, const std::vector<int>& indexes) const;

    static constexpr int oidIndex = 0, dateRecordAddedIndex = 1, dateUpdatedIndex = 2, nameIndex = 3,
                         isActiveIndex = 4, ordinalIndex = 5;

private:
    std::string table_;
    Kind kind_;
    std::vector<VSColumn> columns_;
};

class VSDatabaseObject : public Object {
public:
    explicit VSDatabaseObject(const VSRecordClass& recordClass);
    ~VSDatabaseObject() override;

    const VSRecordClass& recordClass() const { return *class_; }
    const std::string& sqlTableName() const { return class_->sqlTableName(); }

    const Value& valueAt(int index) const { return values_[size_t(index)]; }
    void setValueAt(int index, Value value);
    const Value& valueForKey(std::string_view key) const;
    void setValueForKey(std::string_view key, Value value);

    const Value& oid() const { return values_[0]; }
    virtual void setOid(Value oid);
    std::optional<SystemDate> dateRecordAdded() const;
    void setDateRecordAdded(std::optional<SystemDate> date);
    std::optional<SystemDate> dateUpdated() const;
    void setDateUpdated(std::optional<SystemDate> date);

    // Values set inside the block are the row's stored state, not edits.
    // Afterwards the record counts as stored (firstSave is false).
    void loadServerStateUsingBlock(const std::function<void()>& block);
    // Loads the columns of a result row: `columnIndexes[i]` is the record's
    // column for the result's column i (-1: skip). Rows not newer than the
    // record (by last-modified date) change nothing unless forced.
    bool loadRow(const VSPostgresResult& result, int row, const std::vector<int>& columnIndexes, bool force = false);
    bool isLoading() const { return loading_; }
    bool firstSave() const { return firstSave_; }
    bool isSaving() const { return saving_; }

    virtual bool isEdited() const { return !edited_.empty(); }
    // Column name to the value before the first edit, in column order.
    std::map<std::string, Value> editedValues() const;
    bool hasEditedValueForKey(std::string_view key) const;
    Value originalValueForKey(std::string_view key) const;
    virtual void clearEditedValues();
    virtual void discardChanges();

    // willSave, addUpdateOperationsToTransaction, then didSave once the
    // transaction committed or saveFailed when it did not.
    void saveToTransaction(VSPostgresTransaction& transaction);
    virtual void willSave() {}
    virtual void addUpdateOperationsToTransaction(VSPostgresTransaction& transaction);
    virtual void didSave();
    virtual void saveFailed(const Error& error);

    virtual void serverStartedLoading() {}
    virtual void serverFinishedLoading() {}

    // Observers of the record's keys: told the key after every change of a
    // column (edits and loads alike) and of the derived keys the record
    // announces. An observer may remove itself or others while it is told.
    using ChangeObserver = std::function<void(VSDatabaseObject& record, std::string_view key)>;
    uint64_t addChangeObserver(ChangeObserver observer);
    void removeChangeObserver(uint64_t token);

    // Base ordering: ordinal (ordered records), else name, else identifier.
    virtual int compare(const VSDatabaseObject& other) const;
    // The value a search for this record uses: its identifier.
    Value searchForValue() const;

protected:
    // Sets a value as stored state (no edit) without marking the record as
    // stored: for the defaults of a new record.
    void setServerValueAt(int index, Value value);
    // Called for every stored change of a column, edits and loads alike.
    virtual void valueDidChange(int index) {}
    // Tells the observers that the key changed.
    void announceChange(std::string_view key);

private:
    const VSRecordClass* class_;
    std::vector<Value> values_;
    std::map<int, Value> edited_;
    bool loading_ = false;
    bool firstSave_ = true;
    bool saving_ = false;
    std::optional<SystemDate> pendingDateUpdated_;
    std::vector<std::pair<uint64_t, ChangeObserver>> changeObservers_;
    uint64_t nextObserverToken_ = 1;
};

// Typed reads of record values.
inline std::string stringOf(const Value& v) { return v.isString() ? v.stringValue() : std::string(); }
inline std::optional<SystemDate> dateOf(const Value& v)
{
    return v.isDate() ? std::optional<SystemDate>(v.dateValue()) : std::nullopt;
}
inline Value dateValue(std::optional<SystemDate> d) { return d ? Value(*d) : Value(); }

} // namespace zk
