// A collection as a sidebar entry: bug lists, its property list, links to
// it, its image and badge, and the default order of bugs.
#include "Mendrick/Model/MDKBug.h"
#include "Mendrick/Model/MDKCollection.h"
#include "Mendrick/Model/MDKKeyedArchive.h"
#include "Mendrick/Model/MDKPerson.h"
#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/UserDefaults.h"

#include <algorithm>
#include <cctype>

namespace zk {

const char* const MDKCollectionDidBeginFetchingNotification = "MDKCollectionDidBeginFetchingNotification";
const char* const MDKCollectionDidEndFetchingNotification = "MDKCollectionDidEndFetchingNotification";

namespace {

UserDefaults& defaults() { return MDKServer::sharedServerIfAny() ? MDKServer::sharedServerIfAny()->defaults() : UserDefaults::standardUserDefaults(); }

constexpr const char* kBadgeHiddenPrefix = "MDKCollectionBadgeHidden:";

// Terms over dates: a search of only these is a calendar search.
constexpr std::string_view kDatedSearchKeys[] = {"dateEdited",           "editedBeforeDate",    "reportedBeforeDate",
                                                 "reportedAfterDate",    "editedByMeBeforeDate", "editedByMeAfterDate",
                                                 "dueBeforeDate",        "dueAfterDate"};

std::string lowerHex(const Value& oid)
{
    std::string hex = oid.isData() ? VSHexString(oid.dataValue()) : std::string();
    std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return hex;
}

std::vector<std::string_view> pathComponents(std::string_view url)
{
    // After "scheme:" and an optional "//authority", up to a query or fragment.
    const size_t colon = url.find(':');
    std::string_view rest = colon == std::string_view::npos ? url : url.substr(colon + 1);
    rest = rest.substr(0, std::min(rest.find('?'), rest.find('#')));
    if (rest.substr(0, 2) == "//") {
        const size_t slash = rest.find('/', 2);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    std::vector<std::string_view> components;
    if (!rest.empty() && rest.front() == '/')
        components.push_back("/");
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string_view::npos)
            end = rest.size();
        if (end > start)
            components.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

ValueArray archivedDescriptors(const std::vector<MDKSortDescriptor>& descriptors)
{
    ValueArray array;
    for (const auto& d : descriptors)
        array.push_back(Value(ValueDictionary{{"NSKey", Value(d.key)}, {"NSAscending", Value(d.ascending)}}));
    return array;
}

} // namespace

Ref<MDKCollection> MDKCollection::withBugNumbers(const std::vector<int64_t>& numbers)
{
    ValueArray list;
    for (int64_t number : numbers)
        list.push_back(Value(number));
    return make<MDKCollection>(ValueDictionary{{MDKBugListKey, Value(std::move(list))}});
}

Ref<MDKCollection> MDKCollection::fromPropertyList(const ValueDictionary& propertyList)
{
    auto entry = [&](const char* key) -> const Value* {
        auto found = propertyList.find(key);
        return found == propertyList.end() ? nullptr : &found->second;
    };
    if (const Value* oid = entry("oid"); oid && oid->isData() && MDKServer::sharedServerIfAny())
        if (Ref<MDKCollection> held = MDKServer::sharedServerIfAny()->collectionForOid(*oid, false))
            return held;
    auto collection = make<MDKCollection>();
    if (const Value* name = entry("name"); name && name->isString())
        collection->setEditableName(name->stringValue());
    if (const Value* archive = entry("archiveData"); archive && archive->isData()) {
        Error error;
        if (!collection->setArchiveData(archive->dataValue(), &error))
            logWarning("Sidebar entry with an unreadable archive: " + error.localizedDescription);
    }
    if (const Value* hide = entry("shouldHideBadge"); hide && hide->boolValue())
        collection->setShouldHideBadge(true);
    return collection;
}

ValueDictionary MDKCollection::propertyList() const
{
    ValueDictionary list{{"_className", Value("MDKCollection")},
                         {"name", Value(editableName())},
                         {"archiveData", Value(archiveData())}};
    if (!VSIsEmptyOid(oid()))
        list["oid"] = oid();
    if (shouldHideBadge())
        list["shouldHideBadge"] = Value(true);
    return list;
}

std::vector<MDKSortDescriptor> MDKCollection::defaultSortDescriptors()
{
    const Value stored = defaults().objectForKey("BrowserSortDescriptors");
    if (stored.isData() && !stored.dataValue().empty()) {
        Error error;
        if (auto root = MDKKeyedArchive::unarchiveRootDictionary(stored.dataValue(), &error)) {
            std::vector<MDKSortDescriptor> descriptors;
            for (const Value& d : (*root)["sortDescriptors"].arrayValue()) {
                if (!d.isDictionary())
                    continue;
                const ValueDictionary& entry = d.dictionaryValue();
                auto key = entry.find("NSKey");
                auto ascending = entry.find("NSAscending");
                if (key != entry.end() && key->second.isString())
                    descriptors.push_back({key->second.stringValue(), ascending == entry.end() || ascending->second.boolValue()});
            }
            if (!descriptors.empty())
                return descriptors;
        }
    }
    return {{"caseInteger", true}};
}

void MDKCollection::setDefaultSortDescriptors(const std::vector<MDKSortDescriptor>& descriptors)
{
    if (descriptors == defaultSortDescriptors())
        return;
    defaults().setObject(
        Value(MDKKeyedArchive::archivedDataWithRootDictionary({{"sortDescriptors", Value(archivedDescriptors(descriptors))}})),
        "BrowserSortDescriptors");
}

std::string MDKCollection::collectionURL() const
{
    auto* s = MDKServer::sharedServerIfAny();
    Ref<MDKPerson> owner = s ? s->personForOid(ownerOid()) : nullptr;
    return "bug:///collection/" + (owner ? owner->login() : std::string()) + "/" + lowerHex(oid());
}

std::string MDKCollection::longCitation() const { return "<" + collectionURL() + "> (" + editableName() + ")"; }

std::optional<Value> MDKCollection::oidForCollectionURL(std::string_view url)
{
    const std::vector<std::string_view> components = pathComponents(url);
    if (components.size() != 4 || components[1] != "collection")
        return std::nullopt;
    std::optional<Data> identity = VSDataFromHexString(components[3]);
    if (!identity || identity->empty())
        return std::nullopt;
    return Value(std::move(*identity));
}

bool MDKCollection::isCollectionURL(std::string_view url) { return oidForCollectionURL(url).has_value(); }

Ref<MDKCollection> MDKCollection::collectionFromURL(std::string_view url)
{
    std::optional<Value> identity = oidForCollectionURL(url);
    auto* s = MDKServer::sharedServerIfAny();
    if (!identity || !s)
        return nullptr;
    Ref<MDKCollection> collection = s->collectionForOid(*identity, true, true);
    if (collection)
        collection->loadServerStateUsingBlock([&] { collection->setOid(*identity); });
    return collection;
}

bool MDKCollection::isCalendarSearch() const
{
    if (searchTerms_.empty())
        return false;
    return std::all_of(searchTerms_.begin(), searchTerms_.end(), [](const auto& term) {
        return std::any_of(std::begin(kDatedSearchKeys), std::end(kDatedSearchKeys),
                           [&](std::string_view key) { return term.first == key; });
    });
}

std::string MDKCollection::imageName() const
{
    if (!isSmart())
        return "SidebarBucketTemplate";
    auto* s = MDKServer::sharedServerIfAny();
    if (s && s->loggedInPerson() && searchTerms_ == searchTermsForPerson(*s->loggedInPerson()))
        return "SidebarAssignedToMeTemplate";
    return isCalendarSearch() ? "SidebarCalendarTemplate" : "SidebarSavedSearchTemplate";
}

void MDKCollection::setDisplayName(std::string name)
{
    setEditableName(std::move(name));
    // A failed save keeps the name here; the next save writes it.
    if (auto* s = MDKServer::sharedServerIfAny())
        s->synchronouslySaveObjects({Ref<VSDatabaseObject>(this)}, [](const Error&) {});
}

void MDKCollection::addBug(const Ref<MDKBug>& bug) { addBugs({bug}); }

void MDKCollection::addBugToSearch(const Ref<MDKBug>& bug) { addBugsToSearch({bug}); }

void MDKCollection::addBugsToSearch(const std::vector<Ref<MDKBug>>& bugs)
{
    addBugs(bugs);
    ValueDictionary terms = searchTerms_;
    ValueArray list = terms.count(MDKBugListKey) ? terms[MDKBugListKey].arrayValue() : ValueArray{};
    for (const auto& bug : bugs)
        if (bug)
            list.push_back(Value(bug->caseInteger()));
    terms[MDKBugListKey] = Value(std::move(list));
    setSearchTerms(std::move(terms));
}

bool MDKCollection::shouldHideBadge() const
{
    return defaults().boolForKey(kBadgeHiddenPrefix + lowerHex(oid()));
}

void MDKCollection::setShouldHideBadge(bool hide)
{
    const std::string key = kBadgeHiddenPrefix + lowerHex(oid());
    if (hide)
        defaults().setObject(Value(true), key);
    else
        defaults().removeObjectForKey(key);
    announceChange("sidebarDisplay");
}

void MDKCollection::setOid(Value newOid)
{
    // The badge setting follows the collection to its identity.
    const bool hidden = shouldHideBadge();
    if (hidden)
        defaults().removeObjectForKey(kBadgeHiddenPrefix + lowerHex(oid()));
    VSDatabaseObject::setOid(std::move(newOid));
    if (hidden)
        setShouldHideBadge(true);
}

} // namespace zk
