#include "Platform/AddressBook/VCardDirectoryAddressBook.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk {

namespace fs = std::filesystem;

namespace {

// The most card files one folder may hold; more are listed as load errors.
constexpr size_t maximumCardFiles = 100000;

struct DiskStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const DiskStamp& o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

DiskStamp stampOf(const fs::path& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

std::string systemMessage(int code) { return std::strerror(code); }

bool endsWithVcf(const std::string& name)
{
    if (name.size() < 5 || name[0] == '.')
        return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".vcf";
}

// A file name from a card's UID: letters, digits, "-" and "_" only, so it
// is one path component inside the folder whatever the UID holds.
std::string fileStemForUID(std::string uid)
{
    if (uid.size() >= 9 && std::equal(uid.begin(), uid.begin() + 9, "urn:uuid:",
                                      [](char a, char b) { return std::tolower((unsigned char)a) == b; }))
        uid.erase(0, 9);
    std::string stem;
    for (char c : uid)
        if (std::isalnum((unsigned char)c) || c == '-' || c == '_')
            stem += c;
    if (stem.size() > 64)
        stem.resize(64);
    return stem.empty() ? std::string("card") : stem;
}

std::string mediaTypeOf(const Data& d)
{
    auto starts = [&](std::initializer_list<uint8_t> sig) {
        return d.size() >= sig.size() && std::equal(sig.begin(), sig.end(), d.begin());
    };
    if (starts({0x89, 'P', 'N', 'G'}))
        return "image/png";
    if (starts({0xFF, 0xD8, 0xFF}))
        return "image/jpeg";
    if (starts({'G', 'I', 'F', '8'}))
        return "image/gif";
    return "";
}

// The MEMBER text of a card: a URI as it is, a plain UUID as "urn:uuid:".
std::string memberReference(const std::string& uid)
{
    return uid.find(':') != std::string::npos ? uid : "urn:uuid:" + uid;
}

std::string stripURN(const std::string& s)
{
    if (s.size() > 9 && std::equal(s.begin(), s.begin() + 9, "urn:uuid:",
                                   [](char a, char b) { return std::tolower((unsigned char)a) == b; }))
        return s.substr(9);
    return s;
}

bool readFile(const fs::path& path, std::string* text, Error* error)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fail(error, AddressBookErrorDomain, AddressBookFileError, systemMessage(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(error, AddressBookErrorDomain, AddressBookFileError, "not a regular file");
    }
    if (uint64_t(st.st_size) > vCardMaximumSize) {
        ::close(fd);
        return fail(error, AddressBookErrorDomain, AddressBookCardTooLargeError,
                    "larger than " + std::to_string(vCardMaximumSize) + " bytes");
    }
    text->clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            return fail(error, AddressBookErrorDomain, AddressBookFileError, systemMessage(e));
        }
        if (n == 0)
            break;
        // The file may grow after fstat; the bound holds on what is read.
        if (text->size() + size_t(n) > vCardMaximumSize) {
            ::close(fd);
            return fail(error, AddressBookErrorDomain, AddressBookCardTooLargeError,
                        "larger than " + std::to_string(vCardMaximumSize) + " bytes");
        }
        text->append(buffer, size_t(n));
    }
    ::close(fd);
    return true;
}

// Writes the text to a new temporary file in the folder, synced; answers its
// path, or "" with an error.
fs::path writeTemporary(const fs::path& folder, const std::string& text, Error* error)
{
    std::string pattern = (folder / ".zk-card-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(error, AddressBookErrorDomain, AddressBookFileError, "cannot make a file in the folder: " + systemMessage(errno));
        return {};
    }
    fs::path path(name.data());
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int e = errno;
            ::close(fd);
            ::unlink(path.c_str());
            fail(error, AddressBookErrorDomain, AddressBookFileError, "cannot write a card: " + systemMessage(e));
            return {};
        }
        written += size_t(n);
    }
    if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) {
        int e = errno;
        ::close(fd);
        ::unlink(path.c_str());
        fail(error, AddressBookErrorDomain, AddressBookFileError, "cannot write a card: " + systemMessage(e));
        return {};
    }
    ::close(fd);
    return path;
}

} // namespace

struct VCardDirectoryAddressBook::FileState {
    std::string fileName;
    VCardCard card;          // as last read or written
    DiskStamp stamp;         // of the file then
    // MEMBER references that name no card of this book (a card that could
    // not be read, or one elsewhere); written back unchanged.
    std::vector<std::string> unresolvedMembers;
    // Custom values the record refused (another card registered the name
    // with another type first); written back unchanged.
    std::map<std::string, Value, std::less<>> untakenCustomValues;
    // The names as read, to keep the card's own FN while they stay.
    std::string readFirstName, readLastName, readNickname, readGroupName;
};

VCardDirectoryAddressBook::VCardDirectoryAddressBook(fs::path folder, VCardVersion writeVersion)
    : folder_(std::move(folder)), writeVersion_(writeVersion)
{
}

VCardDirectoryAddressBook::~VCardDirectoryAddressBook() = default;

Ref<VCardDirectoryAddressBook> VCardDirectoryAddressBook::open(const fs::path& folder, Error* error,
                                                               VCardVersion writeVersion)
{
    auto book = make<VCardDirectoryAddressBook>(folder, writeVersion);
    if (!book->load(error))
        return nullptr;
    return book;
}

bool VCardDirectoryAddressBook::load(Error* error)
{
    std::error_code ec;
    if (!fs::is_directory(folder_, ec))
        return fail(error, AddressBookErrorDomain, AddressBookFileError,
                    "the address-book folder " + folder_.string() + " does not exist or is not a folder");
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (endsWithVcf(name))
            names.push_back(std::move(name));
    }
    if (ec)
        return fail(error, AddressBookErrorDomain, AddressBookFileError,
                    "cannot list the address-book folder " + folder_.string() + ": " + ec.message());
    std::sort(names.begin(), names.end());

    auto noteError = [&](const std::string& name, const Error& e) {
        loadErrors_.emplace_back(AddressBookErrorDomain, e.code, name + ": " + e.localizedDescription);
    };

    struct Loaded {
        Ref<AddressBookRecord> record;
        std::unique_ptr<FileState> state;
    };
    std::vector<Loaded> loaded;
    std::unordered_map<std::string, AddressBookRecord*> byUID;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (i >= maximumCardFiles) {
            noteError(name, Error(AddressBookErrorDomain, AddressBookFileError, "more card files than the address book reads"));
            continue;
        }
        fs::path path = folder_ / name;
        DiskStamp stamp = stampOf(path);
        std::string text;
        Error e;
        if (!readFile(path, &text, &e)) {
            noteError(name, e);
            continue;
        }
        std::optional<VCardCard> card = parseVCard(text, &e);
        if (!card) {
            noteError(name, e);
            continue;
        }
        // A card without UID gets one; it is written into the file only
        // when the card is saved.
        std::string uid = card->uid.empty() ? AddressBookRecord::newUniqueId() : card->uid;
        if (byUID.count(uid)) {
            noteError(name, Error(AddressBookErrorDomain, AddressBookMalformedCardError,
                                  "another card file has the UID " + uid));
            continue;
        }
        auto state = std::make_unique<FileState>();
        state->fileName = name;
        state->stamp = stamp;
        Ref<AddressBookRecord> record;
        if (card->isGroup) {
            auto group = make<AddressBookGroup>(uid);
            group->setValue(card->formattedName, AddressBookGroupNameProperty);
            state->readGroupName = card->formattedName;
            record = group;
        } else {
            auto person = make<AddressBookPerson>(uid);
            const auto& n = card->nameComponents;
            if (n.size() > 1 && !n[1].empty())
                person->setValue(n[1], AddressBookFirstNameProperty);
            if (!n.empty() && !n[0].empty())
                person->setValue(n[0], AddressBookLastNameProperty);
            if (!card->nickname.empty())
                person->setValue(card->nickname, AddressBookNicknameProperty);
            if (card->personFlags)
                person->setValue(*card->personFlags, AddressBookPersonFlagsProperty);
            person->setEmailAddresses(card->emails);
            person->setImageData(card->photo);
            state->readFirstName = person->firstName();
            state->readLastName = person->lastName();
            state->readNickname = person->nickname();
            record = person;
        }
        state->card = std::move(*card);
        byUID[uid] = record.get();
        loaded.push_back({record, std::move(state)});
    }

    // Members by UID, now that every card is known.
    for (auto& l : loaded) {
        if (!l.record->isGroup())
            continue;
        auto* group = static_cast<AddressBookGroup*>(l.record.get());
        for (const std::string& member : l.state->card.members) {
            auto it = byUID.find(member);
            if (it == byUID.end())
                it = byUID.find(stripURN(member));
            bool taken = false;
            if (it != byUID.end() && it->second->isGroup())
                taken = group->addSubgroup(Ref<AddressBookGroup>(static_cast<AddressBookGroup*>(it->second)));
            else if (it != byUID.end())
                taken = group->addMember(Ref<AddressBookPerson>(static_cast<AddressBookPerson*>(it->second)));
            if (!taken)
                l.state->unresolvedMembers.push_back(member);
        }
    }

    for (auto& l : loaded) {
        addRecord(l.record);
        std::map<std::string, AddressBookPropertyType> types;
        for (const auto& [key, value] : l.state->card.customValues) {
            AddressBookPropertyType type = value.isInteger() ? AddressBookPropertyType::Integer
                : value.isReal() ? AddressBookPropertyType::Real
                : value.isData() ? AddressBookPropertyType::Data
                : AddressBookPropertyType::String;
            types[key] = type;
        }
        addPropertiesAndTypes(types);
        for (const auto& [key, value] : l.state->card.customValues)
            if (!l.record->setValue(value, key))
                l.state->untakenCustomValues[key] = value;
        files_[l.record->uniqueId()] = std::move(l.state);
    }
    markSaved();
    return true;
}

std::string VCardDirectoryAddressBook::fileNameForRecord(const AddressBookRecord& record) const
{
    auto it = files_.find(record.uniqueId());
    return it == files_.end() ? std::string() : it->second->fileName;
}

VCardCard VCardDirectoryAddressBook::cardForRecord(const AddressBookRecord& record) const
{
    auto it = files_.find(record.uniqueId());
    const FileState* state = it == files_.end() ? nullptr : it->second.get();
    VCardCard card;
    if (state) {
        card = state->card;
    } else {
        card.version = writeVersion_;
    }
    if (card.uid.empty())
        card.uid = record.uniqueId();
    card.isGroup = record.isGroup();
    // Custom values of the card are replaced by the record's.
    card.customValues = state ? state->untakenCustomValues : std::map<std::string, Value, std::less<>>();
    for (const auto& [key, value] : record.customValues())
        card.customValues[key] = value;

    if (record.isGroup()) {
        const auto& group = static_cast<const AddressBookGroup&>(record);
        if (!state || group.name() != state->readGroupName)
            card.formattedName = group.name();
        card.members.clear();
        for (const auto& m : group.members())
            card.members.push_back(memberReference(m->uniqueId()));
        for (const auto& g : group.subgroups())
            card.members.push_back(memberReference(g->uniqueId()));
        if (state)
            card.members.insert(card.members.end(), state->unresolvedMembers.begin(), state->unresolvedMembers.end());
        return card;
    }

    const auto& person = static_cast<const AddressBookPerson&>(record);
    card.nameComponents.resize(5);
    card.nameComponents[0] = person.lastName();
    card.nameComponents[1] = person.firstName();
    card.nickname = person.nickname();
    Value flags = person.valueForProperty(AddressBookPersonFlagsProperty);
    card.personFlags = flags.isNull() ? std::nullopt : std::optional<int64_t>(flags.integerValue());
    card.emails = person.emailAddresses();
    if (person.imageData() != card.photo) {
        card.photo = person.imageData();
        card.photoMediaType = mediaTypeOf(card.photo);
    }
    bool namesKept = state && person.firstName() == state->readFirstName && person.lastName() == state->readLastName
        && person.nickname() == state->readNickname;
    if (!namesKept) {
        std::string first = person.firstName(), last = person.lastName();
        if (!first.empty() && !last.empty()) {
            int64_t ordering = person.flags() & AddressBookNameOrderingMask;
            if (ordering == AddressBookDefaultNameOrdering)
                ordering = defaultNameOrdering();
            card.formattedName = ordering == AddressBookLastNameFirst ? last + " " + first : first + " " + last;
        } else if (!first.empty() || !last.empty()) {
            card.formattedName = first.empty() ? last : first;
        } else if (!person.nickname().empty()) {
            card.formattedName = person.nickname();
        } else {
            card.formattedName = person.emailAddresses().primaryValue();
        }
    }
    return card;
}

bool VCardDirectoryAddressBook::writeRecord(const AddressBookRecord& record, Error* error)
{
    VCardCard card = cardForRecord(record);
    std::string text = writeVCard(card);
    if (text.size() > vCardMaximumSize)
        return fail(error, AddressBookErrorDomain, AddressBookCardTooLargeError,
                    "the card " + record.uniqueId() + " is larger than " + std::to_string(vCardMaximumSize) + " bytes");
    auto it = files_.find(record.uniqueId());
    if (it != files_.end()) {
        FileState& state = *it->second;
        fs::path path = folder_ / state.fileName;
        if (!(stampOf(path) == state.stamp))
            return fail(error, AddressBookErrorDomain, AddressBookChangedOnDiskError,
                        state.fileName + " changed on disk since it was read; the card was not written");
        fs::path temporary = writeTemporary(folder_, text, error);
        if (temporary.empty())
            return false;
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            int e = errno;
            ::unlink(temporary.c_str());
            return fail(error, AddressBookErrorDomain, AddressBookFileError,
                        "cannot replace " + state.fileName + ": " + systemMessage(e));
        }
        state.card = std::move(card);
        state.stamp = stampOf(path);
        return true;
    }

    fs::path temporary = writeTemporary(folder_, text, error);
    if (temporary.empty())
        return false;
    // link() never replaces an existing file, so a new card cannot take the
    // place of a card file of the user's.
    std::string stem = fileStemForUID(record.uniqueId());
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name = stem + (attempt ? "-" + std::to_string(attempt) : std::string()) + ".vcf";
        fs::path path = folder_ / name;
        if (::link(temporary.c_str(), path.c_str()) == 0) {
            ::unlink(temporary.c_str());
            auto state = std::make_unique<FileState>();
            state->fileName = name;
            state->stamp = stampOf(path);
            if (record.isGroup()) {
                state->readGroupName = static_cast<const AddressBookGroup&>(record).name();
            } else {
                const auto& person = static_cast<const AddressBookPerson&>(record);
                state->readFirstName = person.firstName();
                state->readLastName = person.lastName();
                state->readNickname = person.nickname();
            }
            state->card = std::move(card);
            files_[record.uniqueId()] = std::move(state);
            return true;
        }
        if (errno != EEXIST) {
            int e = errno;
            ::unlink(temporary.c_str());
            return fail(error, AddressBookErrorDomain, AddressBookFileError, "cannot write " + name + ": " + systemMessage(e));
        }
    }
    ::unlink(temporary.c_str());
    return fail(error, AddressBookErrorDomain, AddressBookFileError, "no free file name for the card " + record.uniqueId());
}

bool VCardDirectoryAddressBook::deleteRecordFile(const AddressBookRecord& record, Error* error)
{
    auto it = files_.find(record.uniqueId());
    if (it == files_.end())
        return true;
    const FileState& state = *it->second;
    fs::path path = folder_ / state.fileName;
    DiskStamp now = stampOf(path);
    if (now.exists && !(now == state.stamp))
        return fail(error, AddressBookErrorDomain, AddressBookChangedOnDiskError,
                    state.fileName + " changed on disk since it was read; it was not deleted");
    if (now.exists && ::unlink(path.c_str()) != 0 && errno != ENOENT)
        return fail(error, AddressBookErrorDomain, AddressBookFileError,
                    "cannot delete " + state.fileName + ": " + systemMessage(errno));
    files_.erase(it);
    return true;
}

bool VCardDirectoryAddressBook::save(Error* error)
{
    Error first;
    auto note = [&](const Error& e) {
        if (!first.isSet())
            first = e;
    };
    // Removals first: a card removed and a new one with a file name freed by
    // it may both be in this save.
    std::vector<Ref<AddressBookRecord>> removed = removedRecords();
    for (const auto& r : removed) {
        Error e;
        if (deleteRecordFile(*r, &e))
            markRemovalSaved(*r);
        else
            note(e);
    }
    for (const auto& r : records()) {
        if (!recordIsUnsaved(*r))
            continue;
        Error e;
        if (writeRecord(*r, &e))
            markRecordSaved(*r);
        else
            note(e);
    }
    if (first.isSet()) {
        if (error)
            *error = first;
        return false;
    }
    return true;
}

} // namespace zk
