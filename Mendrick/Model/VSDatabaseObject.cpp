#include "Mendrick/Model/VSDatabaseObject.h"

#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>

namespace zk {

VSRecordClass::VSRecordClass(std::string table, Kind kind, std::string nameColumn)
    : table_(std::move(table)), kind_(kind)
{
    registerKey("oid", "OID", "OID");
    if (kind == Kind::Plain)
        return;
    registerKey("dateRecordAdded", "DATE_RECORD_ADDED", "TIMESTAMP");
    registerKey("dateUpdated", "DATE_LAST_MODIFIED", "TIMESTAMP");
    if (kind == Kind::Dated)
        return;
    registerKey("name", std::move(nameColumn), "CHARACTER(255)");
    registerKey("isActive", "IS_ACTIVE", "BOOL");
    if (kind == Kind::Ordered)
        registerKey("ordinal", "ORDINAL", "INT");
}

int VSRecordClass::registerKey(std::string key, std::string column, std::string type, std::string changeLogKey)
{
    ZK_ASSERT(indexOfKey(key) < 0, "a property is registered once");
    columns_.push_back({std::move(key), std::move(column), std::move(type), std::move(changeLogKey)});
    return int(columns_.size() - 1);
}

int VSRecordClass::indexOfKey(std::string_view key) const
{
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].key == key)
            return int(i);
    return -1;
}

int VSRecordClass::indexOfColumn(std::string_view column) const
{
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].column == column)
            return int(i);
    return -1;
}

std::string VSRecordClass::keyForSqlProperty(std::string_view column) const
{
    int i = indexOfColumn(column);
    return i < 0 ? std::string() : columns_[size_t(i)].key;
}

std::string VSRecordClass::sqlTypeForProperty(std::string_view key) const
{
    int i = indexOfKey(key);
    return i < 0 ? std::string() : columns_[size_t(i)].type;
}

std::string VSRecordClass::columnList(std::string_view alias) const
{
    std::vector<int> all(columns_.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    return columnList(alias, all);
}

std::string VSRecordClass::columnList(std::string_view alias, const std::vector<int>& indexes) const
{
    std::string out;
    for (int i : indexes) {
        if (!out.empty())
            out += ", ";
        if (!alias.empty()) {
            out += alias;
            out += '.';
        }
        out += columns_[size_t(i)].column;
    }
    return out;
}

VSDatabaseObject::VSDatabaseObject(const VSRecordClass& recordClass)
    : class_(&recordClass), values_(recordClass.columns().size())
{
    if (recordClass.kind() == VSRecordClass::Kind::Reference || recordClass.kind() == VSRecordClass::Kind::Ordered)
        values_[VSRecordClass::isActiveIndex] = Value(true);
}

VSDatabaseObject::~VSDatabaseObject() = default;

void VSDatabaseObject::setValueAt(int index, Value value)
{
    ZK_ASSERT(index >= 0 && size_t(index) < values_.size());
    Value& slot = values_[size_t(index)];
    if (slot == value)
        return;
    if (!loading_) {
        auto found = edited_.find(index);
        if (found == edited_.end())
            edited_.emplace(index, slot);
        else if (found->second == value)
            edited_.erase(found); // set back to the stored value: no edit left
    }
    slot = std::move(value);
    valueDidChange(index);
    announceChange(class_->columns()[size_t(index)].key);
}

uint64_t VSDatabaseObject::addChangeObserver(ChangeObserver observer)
{
    const uint64_t token = nextObserverToken_++;
    changeObservers_.emplace_back(token, std::move(observer));
    return token;
}

void VSDatabaseObject::removeChangeObserver(uint64_t token)
{
    std::erase_if(changeObservers_, [&](const auto& entry) { return entry.first == token; });
}

void VSDatabaseObject::announceChange(std::string_view key)
{
    // Nobody can observe a record under construction, and taking a
    // reference to it then would free it: only records with observers go on.
    if (changeObservers_.empty())
        return;
    // Observers may come and go while they are told: tell those registered
    // now that are still registered when their turn comes.
    Ref<VSDatabaseObject> keepAlive(this);
    std::vector<uint64_t> tokens;
    for (const auto& entry : changeObservers_)
        tokens.push_back(entry.first);
    for (uint64_t token : tokens) {
        auto found = std::find_if(changeObservers_.begin(), changeObservers_.end(),
                                  [&](const auto& entry) { return entry.first == token; });
        if (found == changeObservers_.end())
            continue;
        ChangeObserver observer = found->second;
        observer(*this, key);
    }
}

void VSDatabaseObject::setServerValueAt(int index, Value value)
{
    bool wasLoading = loading_;
    loading_ = true;
    setValueAt(index, std::move(value));
    loading_ = wasLoading;
}

const Value& VSDatabaseObject::valueForKey(std::string_view key) const
{
    static const Value null;
    int i = class_->indexOfKey(key);
    return i < 0 ? null : values_[size_t(i)];
}

void VSDatabaseObject::setValueForKey(std::string_view key, Value value)
{
    int i = class_->indexOfKey(key);
    ZK_ASSERT(i >= 0, "unregistered property");
    setValueAt(i, std::move(value));
}

void VSDatabaseObject::setOid(Value oid)
{
    if (VSOidsEqual(oid, values_[0]))
        return;
    bool wasLoading = loading_;
    loading_ = true; // an identifier is never an edit
    setValueAt(VSRecordClass::oidIndex, std::move(oid));
    loading_ = wasLoading;
}

std::optional<SystemDate> VSDatabaseObject::dateRecordAdded() const
{
    return class_->isDated() ? dateOf(values_[VSRecordClass::dateRecordAddedIndex]) : std::nullopt;
}

void VSDatabaseObject::setDateRecordAdded(std::optional<SystemDate> date)
{
    if (class_->isDated())
        setValueAt(VSRecordClass::dateRecordAddedIndex, dateValue(date));
}

std::optional<SystemDate> VSDatabaseObject::dateUpdated() const
{
    return class_->isDated() ? dateOf(values_[VSRecordClass::dateUpdatedIndex]) : std::nullopt;
}

void VSDatabaseObject::setDateUpdated(std::optional<SystemDate> date)
{
    if (class_->isDated())
        setValueAt(VSRecordClass::dateUpdatedIndex, dateValue(date));
}

void VSDatabaseObject::loadServerStateUsingBlock(const std::function<void()>& block)
{
    bool wasLoading = loading_;
    loading_ = true;
    if (!wasLoading)
        serverStartedLoading();
    block();
    loading_ = wasLoading;
    firstSave_ = false;
    if (!wasLoading)
        serverFinishedLoading();
}

bool VSDatabaseObject::loadRow(const VSPostgresResult& result, int row, const std::vector<int>& columnIndexes, bool force)
{
    if (!force && class_->isDated() && !firstSave_) {
        int dateColumn = -1;
        for (size_t i = 0; i < columnIndexes.size(); ++i)
            if (columnIndexes[i] == VSRecordClass::dateUpdatedIndex)
                dateColumn = int(i);
        if (dateColumn >= 0) {
            auto rowDate = dateOf(result.value(row, dateColumn));
            auto mine = dateUpdated();
            if (mine && rowDate && !(*mine < *rowDate))
                return false;
        }
    }
    loadServerStateUsingBlock([&] {
        for (size_t i = 0; i < columnIndexes.size(); ++i) {
            if (columnIndexes[i] < 0)
                continue;
            // A column the user edited keeps the edit; its stored value moves.
            auto found = edited_.find(columnIndexes[i]);
            if (found != edited_.end()) {
                found->second = result.value(row, int(i));
                continue;
            }
            setValueAt(columnIndexes[i], result.value(row, int(i)));
        }
    });
    return true;
}

std::map<std::string, Value> VSDatabaseObject::editedValues() const
{
    std::map<std::string, Value> out;
    for (const auto& [index, value] : edited_)
        out.emplace(class_->columns()[size_t(index)].column, value);
    return out;
}

bool VSDatabaseObject::hasEditedValueForKey(std::string_view key) const
{
    int i = class_->indexOfKey(key);
    return i >= 0 && edited_.count(i);
}

Value VSDatabaseObject::originalValueForKey(std::string_view key) const
{
    int i = class_->indexOfKey(key);
    if (i < 0)
        return {};
    auto found = edited_.find(i);
    return found != edited_.end() ? found->second : values_[size_t(i)];
}

void VSDatabaseObject::clearEditedValues() { edited_.clear(); }

void VSDatabaseObject::discardChanges()
{
    auto edits = std::move(edited_);
    edited_.clear();
    bool wasLoading = loading_;
    loading_ = true;
    for (auto& [index, value] : edits)
        setValueAt(index, std::move(value));
    loading_ = wasLoading;
}

void VSDatabaseObject::saveToTransaction(VSPostgresTransaction& transaction)
{
    willSave();
    saving_ = true;
    addUpdateOperationsToTransaction(transaction);
    Ref<VSDatabaseObject> self(this);
    transaction.addCompletionHandler([self](const Error* error) {
        self->saving_ = false;
        if (error)
            self->saveFailed(*error);
        else
            self->didSave();
    });
}

void VSDatabaseObject::addUpdateOperationsToTransaction(VSPostgresTransaction& transaction)
{
    const auto& columns = class_->columns();
    const std::string& table = class_->sqlTableName();
    if (firstSave_) {
        bool wasLoading = loading_;
        loading_ = true;
        if (VSIsEmptyOid(oid()))
            values_[0] = Value(VSGenerateUniqueId());
        if (class_->isDated()) {
            SystemDate now = VSServerNowDate::date();
            if (!dateRecordAdded())
                values_[VSRecordClass::dateRecordAddedIndex] = Value(now);
            pendingDateUpdated_ = now;
            values_[VSRecordClass::dateUpdatedIndex] = Value(now);
        }
        loading_ = wasLoading;
        std::string names, placeholders;
        ValueArray parameters;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (values_[i].isNull())
                continue;
            if (!names.empty()) {
                names += ", ";
                placeholders += ", ";
            }
            names += columns[i].column;
            parameters.push_back(values_[i]);
            placeholders += "$" + std::to_string(parameters.size());
        }
        transaction.enqueueOperation(make<VSPostgresOperation>(
            "INSERT INTO " + table + " (" + names + ") VALUES (" + placeholders + ")", std::move(parameters)));
        return;
    }
    if (edited_.empty())
        return;
    std::string assignments;
    ValueArray parameters;
    for (const auto& [index, original] : edited_) {
        if (index == VSRecordClass::dateUpdatedIndex || index == VSRecordClass::oidIndex)
            continue;
        if (!assignments.empty())
            assignments += ", ";
        parameters.push_back(values_[size_t(index)]);
        assignments += columns[size_t(index)].column + " = $" + std::to_string(parameters.size());
    }
    std::string guard;
    if (class_->isDated()) {
        SystemDate now = VSServerNowDate::date();
        if (auto previous = dateUpdated(); previous && !(*previous < now))
            now = previous->dateByAddingTimeInterval(1e-6); // keep the date moving forward
        pendingDateUpdated_ = now;
        if (!assignments.empty())
            assignments += ", ";
        parameters.push_back(Value(now));
        assignments += "DATE_LAST_MODIFIED = $" + std::to_string(parameters.size());
        const Value& stored = edited_.count(VSRecordClass::dateUpdatedIndex)
                                  ? edited_.at(VSRecordClass::dateUpdatedIndex)
                                  : values_[VSRecordClass::dateUpdatedIndex];
        parameters.push_back(stored);
        guard = " AND DATE_LAST_MODIFIED IS NOT DISTINCT FROM $" + std::to_string(parameters.size());
    }
    if (assignments.empty())
        return;
    parameters.push_back(oid());
    auto op = make<VSPostgresOperation>("UPDATE " + table + " SET " + assignments + " WHERE OID = $" +
                                            std::to_string(parameters.size()) + guard,
                                        std::move(parameters));
    op->setRequiredAffectedRows(1);
    transaction.enqueueOperation(op);
}

void VSDatabaseObject::didSave()
{
    bool wasLoading = loading_;
    loading_ = true;
    if (pendingDateUpdated_)
        setValueAt(VSRecordClass::dateUpdatedIndex, Value(*pendingDateUpdated_));
    loading_ = wasLoading;
    pendingDateUpdated_.reset();
    firstSave_ = false;
    clearEditedValues();
}

void VSDatabaseObject::saveFailed(const Error&)
{
    pendingDateUpdated_.reset();
    if (firstSave_ && class_->isDated()) {
        values_[VSRecordClass::dateUpdatedIndex] = Value();
    }
}

int VSDatabaseObject::compare(const VSDatabaseObject& other) const
{
    auto kind = class_->kind();
    if (kind == VSRecordClass::Kind::Ordered) {
        auto a = values_[VSRecordClass::ordinalIndex].integerValue();
        auto b = other.values_.size() > VSRecordClass::ordinalIndex
                     ? other.values_[VSRecordClass::ordinalIndex].integerValue()
                     : 0;
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (kind == VSRecordClass::Kind::Reference || kind == VSRecordClass::Kind::Ordered) {
        const auto& a = stringOf(values_[VSRecordClass::nameIndex]);
        const auto& b = other.values_.size() > VSRecordClass::nameIndex
                            ? stringOf(other.values_[VSRecordClass::nameIndex])
                            : std::string();
        if (int c = a.compare(b))
            return c < 0 ? -1 : 1;
    }
    auto a = VSDescription(oid()), b = VSDescription(other.oid());
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

Value VSDatabaseObject::searchForValue() const
{
    if (VSIsEmptyOid(oid()))
        return Value("VSNullToken");
    return oid();
}

} // namespace zk
