#include "Mendrick/Model/MDKOrderedRecords.h"

#include "Mendrick/Model/MDKOpenStepPropertyList.h"
#include "Mendrick/Model/VSSQL.h"

namespace zk {

int MDKStatType::searchTermsStringIndex;
int MDKStat::dateRecordAddedIndex, MDKStat::referenceOidIndex, MDKStat::statTypeOidIndex, MDKStat::valueIndex;

const VSRecordClass& MDKStatus::sqlClass()
{
    static const VSRecordClass c("STATUS", VSRecordClass::Kind::Ordered);
    return c;
}
MDKStatus::MDKStatus() : MDKOrderedRecord(sqlClass()) {}

int MDKStatus::statusTypeForName(std::string_view name)
{
    if (name == "Verify")
        return 1;
    if (name == "Fixed" || name == "Returned" || name == "Dropped" || name == "Superseded")
        return 2;
    return 0;
}

const VSRecordClass& MDKPriority::sqlClass()
{
    static const VSRecordClass c("PRIORITY", VSRecordClass::Kind::Ordered);
    return c;
}
MDKPriority::MDKPriority() : MDKOrderedRecord(sqlClass()) {}

const VSRecordClass& MDKSeverity::sqlClass()
{
    static const VSRecordClass c("SEVERITY", VSRecordClass::Kind::Ordered);
    return c;
}
MDKSeverity::MDKSeverity() : MDKOrderedRecord(sqlClass()) {}

const VSRecordClass& MDKStatType::sqlClass()
{
    static const VSRecordClass recordClass = [] {
        VSRecordClass c("STATISTIC_TYPE", VSRecordClass::Kind::Ordered);
        searchTermsStringIndex = c.registerKey("searchTermsString", "SEARCH_TERMS", "CLOB");
        return c;
    }();
    return recordClass;
}
MDKStatType::MDKStatType() : MDKOrderedRecord(sqlClass()) {}

ValueDictionary MDKStatType::searchTerms() const
{
    auto value = MDKOpenStepPropertyList::read(searchTermsString(), nullptr);
    if (!value || !value->isDictionary())
        return {};
    return value->dictionaryValue();
}

void MDKStatType::setSearchTerms(const ValueDictionary& terms)
{
    setSearchTermsString(MDKOpenStepPropertyList::write(Value(terms)));
}

const VSRecordClass& MDKStat::sqlClass()
{
    static const VSRecordClass recordClass = [] {
        VSRecordClass c("STATISTIC", VSRecordClass::Kind::Plain);
        dateRecordAddedIndex = c.registerKey("dateRecordAdded", "DATE_RECORD_ADDED", "TIMESTAMP");
        referenceOidIndex = c.registerKey("referenceOid", "OID_REFERENCE", "OID");
        statTypeOidIndex = c.registerKey("statTypeOid", "OID_STATISTIC_TYPE", "OID");
        valueIndex = c.registerKey("value", "VALUE", "INT");
        return c;
    }();
    return recordClass;
}
MDKStat::MDKStat() : VSDatabaseObject(sqlClass()) {}

void MDKStat::willSave()
{
    VSDatabaseObject::willSave();
    if (firstSave())
        setValueAt(dateRecordAddedIndex, Value(VSServerNowDate::date()));
}

} // namespace zk
