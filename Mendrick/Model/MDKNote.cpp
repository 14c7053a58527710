#include "Mendrick/Model/MDKNote.h"

#include "Mendrick/Model/MDKAttachment.h"
#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/MDKServer.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/Diagnostics.h"

#include <regex>

namespace zk {

int MDKNote::reporterEmailIndex, MDKNote::textIndex, MDKNote::personOidIndex, MDKNote::bugOidIndex,
    MDKNote::isStickyIndex, MDKNote::isDraftIndex, MDKNote::isObsoleteIndex, MDKNote::isMarkdownIndex;

const VSRecordClass& MDKNote::sqlClass()
{
    static const VSRecordClass recordClass = [] {
        VSRecordClass c("REPORT", VSRecordClass::Kind::Dated);
        reporterEmailIndex = c.registerKey("reporterEmail", "REPORTER", "CHARACTER(255)");
        textIndex = c.registerKey("text", "CONTENT", "CLOB");
        personOidIndex = c.registerKey("personOid", "OID_AUTHOR", "OID");
        bugOidIndex = c.registerKey("bugOid", "OID_BUG", "OID");
        isStickyIndex = c.registerKey("isSticky", "IS_STICKY", "BOOL");
        isDraftIndex = c.registerKey("isDraft", "IS_DRAFT", "BOOL");
        isObsoleteIndex = c.registerKey("isObsolete", "IS_OBSOLETE", "BOOL");
        isMarkdownIndex = c.registerKey("isMarkdown", "IS_MARKDOWN", "BOOL");
        return c;
    }();
    return recordClass;
}

MDKNote::MDKNote() : VSDatabaseObject(sqlClass())
{
    for (int i : {isStickyIndex, isDraftIndex, isObsoleteIndex, isMarkdownIndex})
        setServerValueAt(i, Value(false));
}

bool MDKNote::VSIsEmptyOidValue(const Value& v) { return VSIsEmptyOid(v); }

static std::string trimmed(std::string_view s)
{
    size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

std::string MDKNote::reporterAddressInText(std::string_view text)
{
    static const std::regex from(R"(^[\t ]*From:([^\n]*)$)", std::regex::ECMAScript | std::regex::multiline);
    static const std::regex crash(R"(^<varocrashsorter:///ticket/[0-9]+> \(Crash in .* reported by ([^\n]+)\)$)",
                                  std::regex::ECMAScript | std::regex::multiline);
    std::string s(text);
    std::smatch match;
    if (std::regex_search(s, match, from))
        return trimmed(match[1].str());
    if (std::regex_search(s, match, crash))
        return "Crash: " + trimmed(match[1].str());
    return {};
}

void MDKNote::setText(std::string text)
{
    // Line breaks at either end are dropped; those inside stay.
    size_t b = text.find_first_not_of("\r\n"), e = text.find_last_not_of("\r\n");
    text = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
    setReporterEmail(reporterAddressInText(text));
    setValueAt(textIndex, Value(std::move(text)));
}

Value MDKNote::personOid() const
{
    if (firstSave()) {
        auto* server = MDKServer::sharedServerIfAny();
        if (server && server->loggedInPerson())
            return server->loggedInPerson()->oid();
    }
    return valueAt(personOidIndex);
}

std::string MDKNote::person() const
{
    auto* server = MDKServer::sharedServerIfAny();
    auto p = server ? server->personForOid(personOid()) : nullptr;
    return p ? p->name() : std::string();
}

Value MDKNote::bugOid() const
{
    const Value& stored = valueAt(bugOidIndex);
    if (!VSIsEmptyOid(stored))
        return stored;
    if (auto bug = unsavedBug_.lock())
        return bug->oid();
    return stored;
}

void MDKNote::setBugOid(Value oid)
{
    if (VSOidsEqual(oid, valueAt(bugOidIndex)))
        return;
    setValueAt(bugOidIndex, std::move(oid));
    unsavedBug_.reset();
}

Ref<MDKBug> MDKNote::bug() const
{
    if (auto bug = unsavedBug_.lock())
        return bug;
    auto* server = MDKServer::sharedServerIfAny();
    if (!server || VSIsEmptyOid(valueAt(bugOidIndex)) || !server->hasKnownBugForOid(valueAt(bugOidIndex)))
        return nullptr;
    return server->knownBugForOid(valueAt(bugOidIndex));
}

void MDKNote::setBug(const Ref<MDKBug>& bug)
{
    setBugOid(bug ? bug->oid() : Value());
    unsavedBug_ = bug ? Weak<MDKBug>(bug) : Weak<MDKBug>();
}

void MDKNote::setAttachments(std::vector<Ref<MDKAttachment>> attachments)
{
    attachments_ = std::move(attachments);
    if (isLoading())
        savedAttachments_ = attachments_;
    else
        attachmentsEdited_ = true;
}

Ref<MDKAttachment> MDKNote::cachedAttachmentWithOid(const Value& oid) const
{
    for (const auto& a : attachments_)
        if (VSOidsEqual(a->oid(), oid))
            return a;
    return nullptr;
}

bool MDKNote::isEmail() const
{
    std::string reporter = reporterEmail();
    if (reporter.empty())
        return false;
    auto* server = MDKServer::sharedServerIfAny();
    std::string domain = server ? std::string("@").append(server->internalMailDomain()) : std::string();
    if (domain.size() > 1 && reporter.size() >= domain.size() &&
        reporter.compare(reporter.size() - domain.size(), domain.size(), domain) == 0)
        return false;
    return true;
}

std::string MDKNote::baseAuthorEmail() const
{
    if (isEmail())
        return reporterEmail();
    auto* server = MDKServer::sharedServerIfAny();
    auto p = server ? server->personForOid(personOid()) : nullptr;
    return p ? p->email() : std::string();
}

std::string MDKNote::effectiveAuthorEmail() const
{
    if (isEmail())
        return reporterEmail();
    auto* server = MDKServer::sharedServerIfAny();
    auto p = server ? server->personForOid(personOid()) : nullptr;
    return p ? p->name() + " <" + p->email() + ">" : std::string(" <>");
}

bool MDKNote::shouldTextBeEditable() const
{
    if (VSIsEmptyOid(bugOid()))
        return true;
    auto b = bug();
    if ((b && !b->areBugFieldsEditable()) || isMarkdown())
        return false;
    return firstSave() || isDraft() || enableOverrideEdit_;
}

std::string MDKNote::dateStringForDate(SystemDate date)
{
    double age = SystemDate::now().timeIntervalSinceDate(date);
    // Within the last 12 hours the time alone; otherwise date and time.
    DateFormatter formatter(age > 0 && age < 43200 ? "HH:mm" : "yyyy-MM-dd HH:mm");
    return formatter.stringFromDate(date);
}

bool MDKNote::isEdited() const
{
    if (firstSave() && text().empty() && attachments_.empty())
        return false;
    if (attachmentsEdited_)
        return true;
    for (const auto& a : attachments_)
        if (a->isEdited() || a->firstSave())
            return true;
    return VSDatabaseObject::isEdited() || firstSave();
}

void MDKNote::willSave()
{
    VSDatabaseObject::willSave();
    enableOverrideEdit_ = false;
    if (firstSave()) {
        auto* server = MDKServer::sharedServerIfAny();
        ZK_ASSERT(server && server->loggedInPerson(), "a new note needs its author");
        setPersonOid(server->loggedInPerson()->oid());
    }
    if (VSIsEmptyOid(valueAt(bugOidIndex)))
        if (auto b = unsavedBug_.lock())
            setValueAt(bugOidIndex, b->oid());
    for (size_t i = 0; i < attachments_.size(); ++i) {
        if (attachments_[i]->ordinal() != i)
            attachments_[i]->setOrdinal(unsigned(i));
        attachments_[i]->willSave();
    }
}

void MDKNote::addUpdateOperationsToTransaction(VSPostgresTransaction& transaction)
{
    bool stored = !firstSave();
    VSDatabaseObject::addUpdateOperationsToTransaction(transaction);
    ZK_ASSERT(!VSIsEmptyOid(oid()), "a saved note has its identifier");
    ValueArray parameters{oid()};
    for (const auto& a : attachments_) {
        a->setNoteOid(oid());
        a->addUpdateOperationsToTransaction(transaction);
        parameters.push_back(a->oid());
    }
    if (!stored)
        return;
    std::string sql = "DELETE FROM ATTACHMENT WHERE OID_NOTE = $1";
    if (parameters.size() > 1)
        sql += " AND OID NOT IN (" + VSListOfPlaceholders(2, unsigned(parameters.size() - 1)) + ")";
    transaction.enqueueOperation(make<VSPostgresOperation>(sql, std::move(parameters)));
}

void MDKNote::didSave()
{
    for (const auto& a : attachments_)
        a->didSave();
    VSDatabaseObject::didSave();
    savedAttachments_ = attachments_;
    attachmentsEdited_ = false;
    unsavedBug_.reset();
    if (auto* server = MDKServer::sharedServerIfAny())
        server->registerNote(Ref<MDKNote>(this));
}

void MDKNote::saveFailed(const Error& error)
{
    for (const auto& a : attachments_)
        a->saveFailed(error);
    VSDatabaseObject::saveFailed(error);
}

void MDKNote::discardChanges()
{
    if (!isEdited())
        return;
    for (const auto& a : savedAttachments_)
        a->discardChanges();
    attachments_ = savedAttachments_;
    attachmentsEdited_ = false;
    unsavedBug_.reset();
    VSDatabaseObject::discardChanges();
}

} // namespace zk
