// The compound-file engine: shared records, opening a file for reading,
// walking storages and reading streams.

#include "MicrosoftProject/MPPFilter/CompoundFile/CompoundFilePrivate.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace zk::cfb {

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t le64(const uint8_t* p) { return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32; }
void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v)
{
    put16(p, uint16_t(v));
    put16(p + 2, uint16_t(v >> 16));
}
void put64(uint8_t* p, uint64_t v)
{
    put32(p, uint32_t(v));
    put32(p + 4, uint32_t(v >> 32));
}

namespace {
constexpr uint64_t kFILETIMEOf1970 = 116444736000000000ULL;
constexpr uint64_t kTicksPerSecond = 10000000ULL;
} // namespace

int64_t timeFromFILETIME(uint64_t filetime)
{
    if (filetime == 0)
        return 0;
    if (filetime >= kFILETIMEOf1970)
        return int64_t((filetime - kFILETIMEOf1970) / kTicksPerSecond);
    return -int64_t((kFILETIMEOf1970 - filetime) / kTicksPerSecond);
}

uint64_t FILETIMEFromTime(int64_t seconds)
{
    // The time is taken as an unsigned 32-bit number, so 0 is 1 January 1970.
    return uint64_t(uint32_t(seconds)) * kTicksPerSecond + kFILETIMEOf1970;
}

std::u32string_view nameOf(std::u32string_view name)
{
    size_t nul = name.find(U'\0');
    return nul == std::u32string_view::npos ? name : name.substr(0, nul);
}

int compareNames(std::u32string_view a, std::u32string_view b)
{
    a = nameOf(a);
    b = nameOf(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    auto upper = [](char32_t c) { return c >= U'a' && c <= U'z' ? c - 32 : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        char32_t x = upper(a[i]), y = upper(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

int64_t readAt(int fd, void* buffer, uint64_t length, uint64_t offset)
{
    uint64_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(fd, static_cast<uint8_t*>(buffer) + done, length - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += uint64_t(n);
    }
    return int64_t(done);
}

bool writeAt(int fd, const void* bytes, uint64_t length, uint64_t offset)
{
    uint64_t done = 0;
    while (done < length) {
        ssize_t n = ::pwrite(fd, static_cast<const uint8_t*>(bytes) + done, length - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += uint64_t(n);
    }
    return true;
}

const uint8_t* readSector(RootStorage* root, uint32_t sector, int32_t* code)
{
    if (root->cachedSector == int64_t(sector)) {
        *code = root->lastSectorRead = kSSLNoError;
        return root->cache.data();
    }
    uint64_t offset = (uint64_t(sector) + 1) * root->sectorSize;
    int64_t n = readAt(root->fd, root->cache.data(), root->sectorSize, offset);
    if (n <= 0) {
        root->cachedSector = -1;
        *code = root->lastSectorRead = kSSLErrorIO;
        return nullptr;
    }
    if (uint64_t(n) == root->sectorSize) {
        root->cachedSector = sector;
    } else {
        // A last sector cut short by the end of the file: its missing part
        // reads as zeros, and the cache does not claim the sector.
        std::memset(root->cache.data() + n, 0, root->sectorSize - uint64_t(n));
        root->cachedSector = -1;
    }
    *code = root->lastSectorRead = kSSLNoError;
    return root->cache.data();
}

void DirectoryEntry::reset(int32_t newIndex)
{
    *this = DirectoryEntry();
    index = newIndex;
}

int32_t describeEntry(RootStorage* root, const DirectoryEntry& entry, StgInfo* info)
{
    int32_t type;
    switch (entry.type) {
    case kTypeStorage:
    case kTypeRoot: type = kSSLInfoStorage; break;
    case kTypeUnused:
    case kTypeStream: type = kSSLInfoStream; break;
    default: return kSSLErrorInvalidArgument;
    }
    info->name = std::u32string(nameOf(entry.name));
    info->type = type;
    info->stateBits = entry.stateBits;
    info->size = entry.state ? entry.state->size : entry.size;
    info->creationTime = entry.creationTime;
    info->modificationTime = entry.modificationTime;
    info->mode = root->mode;
    info->classID = entry.classID;
    return kSSLNoError;
}

// Unused entries are leaves: the directory walk at opening does not go below
// them, so their links are never followed.
static int32_t linkOf(const RootStorage* root, int32_t link)
{
    if (link < 0 || size_t(link) >= root->directory.size())
        return NOSTREAM;
    return link;
}

int32_t findChild(Storage* storage, std::u32string_view name, int32_t* index)
{
    RootStorage* root = storage->root;
    if (nameOf(name).empty())
        return kSSLErrorInvalidArgument;
    const DirectoryEntry& parent = root->directory[size_t(storage->entry)];
    if (parent.type != kTypeStorage && parent.type != kTypeRoot)
        return kSSLErrorInvalidArgument;
    int32_t at = linkOf(root, parent.child);
    if (at == NOSTREAM)
        return kSSLErrorNotFound;
    // The walk at opening proved every tree free of loops; the step bound
    // keeps a damaged tree from spinning all the same.
    for (size_t steps = 0; at != NOSTREAM && steps <= root->directory.size(); ++steps) {
        const DirectoryEntry& e = root->directory[size_t(at)];
        int order = compareNames(name, e.name);
        if (order == 0) {
            *index = at;
            return kSSLNoError;
        }
        if (e.type == kTypeUnused)
            break;
        at = linkOf(root, order < 0 ? e.left : e.right);
    }
    return kSSLErrorNotFound;
}

namespace {

bool fitsInFile(const RootStorage* root, uint64_t sectors)
{
    // Sector n lies at (n + 1) × S; only sectors that start inside the file
    // can hold anything.
    uint64_t inFile = root->fileSize > root->sectorSize ? (root->fileSize - 1) / root->sectorSize : 0;
    return sectors <= inFile;
}

// Follows a chain with an unknown length: every link must lie below the
// table's length or end the chain; a chain longer than the table loops.
int32_t walkUnknown(const AllocationTable& table, uint32_t start, std::vector<uint32_t>* chain)
{
    chain->clear();
    uint32_t length = table.length();
    if (start >= length)
        return kSSLErrorDamagedTable;
    std::vector<bool> seen(length);
    for (uint32_t at = start; at != ENDOFCHAIN; at = table.entries[at]) {
        if (at >= length || seen[at])
            return kSSLErrorDamagedTable;
        seen[at] = true;
        chain->push_back(at);
    }
    return kSSLNoError;
}

// Follows a chain for at most `count` units. The array never gets more
// places than the table has entries: a longer chain would have to loop.
int32_t walkKnown(const AllocationTable& table, uint32_t start, uint64_t count, std::vector<uint32_t>* chain)
{
    chain->clear();
    if (count == 0)
        return kSSLNoError;
    uint32_t length = table.length();
    if (start >= length)
        return kSSLErrorDamagedTable;
    chain->reserve(size_t(std::min<uint64_t>(count, length)));
    std::vector<bool> seen(length);
    uint32_t at = start;
    while (chain->size() < count) {
        if (at >= length || seen[at])
            return kSSLErrorDamagedTable;
        seen[at] = true;
        chain->push_back(at);
        at = table.entries[at];
        if (at == ENDOFCHAIN)
            break;
    }
    return kSSLNoError;
}

int32_t loadTable(RootStorage* root, AllocationTable* table, const std::vector<uint32_t>& sectors, uint32_t unit)
{
    table->unitSize = unit;
    table->sectors = sectors;
    uint64_t perSector = root->sectorSize / 4;
    uint64_t total = perSector * sectors.size();
    if (total > kMaxTableEntries)
        return kSSLErrorDamagedTable;
    table->entries.assign(size_t(total), FREESECT);
    uint64_t used = 0;
    for (size_t s = 0; s < sectors.size(); ++s) {
        int32_t code;
        const uint8_t* bytes = readSector(root, sectors[s], &code);
        if (!bytes) {
            for (uint64_t i = 0; i < used; ++i)
                if (table->entries[i] < 0xFFFFFFF0 && table->entries[i] >= used)
                    return kSSLErrorDamagedTable;
            return code;
        }
        for (uint64_t i = 0; i < perSector; ++i) {
            uint32_t value = le32(bytes + 4 * i);
            table->entries[size_t(s * perSector + i)] = value;
            if (value != FREESECT)
                used = s * perSector + i + 1;
        }
    }
    table->entries.resize(size_t(used));
    return kSSLNoError;
}

int32_t readHeader(RootStorage* root)
{
    uint8_t bytes[512] = {};
    int64_t n = readAt(root->fd, bytes, sizeof bytes, 0);
    if (n < 0)
        return kSSLErrorIO;
    if (n == 0)
        return kSSLErrorEmptyFile;
    static const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (n < int64_t(kHeaderBlockSize) || std::memcmp(bytes, signature, 8) != 0)
        return kSSLErrorNotCompoundFile;
    Header& h = root->header;
    std::memcpy(h.signature, bytes, 8);
    h.classID.data1 = le32(bytes + 8);
    h.classID.data2 = le16(bytes + 12);
    h.classID.data3 = le16(bytes + 14);
    std::memcpy(h.classID.data4, bytes + 16, 8);
    h.minorVersion = le16(bytes + 24);
    h.majorVersion = le16(bytes + 26);
    h.byteOrder = le16(bytes + 28);
    h.sectorShift = le16(bytes + 30);
    h.miniSectorShift = le16(bytes + 32);
    std::memcpy(h.reserved, bytes + 34, 6);
    h.directorySectorCount = le32(bytes + 40);
    h.fatSectorCount = le32(bytes + 44);
    h.firstDirectorySector = le32(bytes + 48);
    h.transactionSignature = le32(bytes + 52);
    h.miniStreamCutoff = le32(bytes + 56);
    h.firstMiniFATSector = le32(bytes + 60);
    h.miniFATSectorCount = le32(bytes + 64);
    h.firstDIFATSector = le32(bytes + 68);
    h.difatSectorCount = le32(bytes + 72);
    if (h.byteOrder < 0xFFFE)
        return kSSLErrorNotCompoundFile;
    // The arithmetic needs at least one directory entry per sector and mini
    // sectors no larger than sectors; sectors above 64 KiB are not made by
    // any writer and would only serve to make the cache huge.
    if (h.sectorShift < 7 || h.sectorShift > 16 || h.miniSectorShift < 2 || h.miniSectorShift > h.sectorShift)
        return kSSLErrorNotCompoundFile;
    root->sectorSize = 1u << h.sectorShift;
    root->miniSectorSize = 1u << h.miniSectorShift;
    for (uint32_t i = 0; i < kHeaderDIFATSlots; ++i)
        root->headerSlots[i] = le32(bytes + kHeaderBlockSize + 4 * i);
    return kSSLNoError;
}

int32_t findFATSectors(RootStorage* root, std::vector<uint32_t>* fatSectors)
{
    const Header& h = root->header;
    uint32_t count = h.fatSectorCount;
    // Every FAT sector lies in the file: the count bounds what is allocated.
    if (!fitsInFile(root, count))
        return kSSLErrorDamagedTable;
    uint32_t perDIFAT = root->sectorSize / 4 - 1;
    uint64_t needed = count > kHeaderDIFATSlots ? (uint64_t(count - kHeaderDIFATSlots) + perDIFAT - 1) / perDIFAT : 0;
    if (needed > h.difatSectorCount)
        return kSSLErrorDamagedTable;
    fatSectors->reserve(count);
    for (uint32_t i = 0; i < std::min(count, kHeaderDIFATSlots); ++i)
        fatSectors->push_back(root->headerSlots[i]);
    uint32_t next = h.firstDIFATSector;
    while (fatSectors->size() < count) {
        int32_t code;
        const uint8_t* bytes = readSector(root, next, &code);
        if (!bytes)
            return kSSLErrorIO;
        root->difatSectors.push_back(next);
        for (uint32_t i = 0; i < perDIFAT && fatSectors->size() < count; ++i)
            fatSectors->push_back(le32(bytes + 4 * i));
        next = le32(bytes + 4 * perDIFAT);
    }
    return kSSLNoError;
}

int32_t loadDirectory(RootStorage* root)
{
    uint32_t perSector = root->sectorSize / kDirectoryEntrySize;
    root->directory.resize(root->directoryChain.size() * perSector);
    bool wideSizes = root->header.majorVersion >= 4;
    for (size_t s = 0; s < root->directoryChain.size(); ++s) {
        int32_t code;
        const uint8_t* bytes = readSector(root, root->directoryChain[s], &code);
        if (!bytes)
            return code;
        for (uint32_t k = 0; k < perSector; ++k) {
            const uint8_t* p = bytes + k * kDirectoryEntrySize;
            DirectoryEntry& e = root->directory[s * perSector + k];
            e.index = int32_t(s * perSector + k);
            // A name without a NUL among its 32 units keeps all 32.
            for (int u = 0; u < 32; ++u) {
                char16_t unit = le16(p + 2 * u);
                if (unit == 0)
                    break;
                e.name.push_back(unit);
            }
            e.nameLength = le16(p + 64);
            e.type = p[66];
            e.colour = p[67];
            e.left = int32_t(le32(p + 68));
            e.right = int32_t(le32(p + 72));
            e.child = int32_t(le32(p + 76));
            e.classID.data1 = le32(p + 80);
            e.classID.data2 = le16(p + 84);
            e.classID.data3 = le16(p + 86);
            std::memcpy(e.classID.data4, p + 88, 8);
            e.stateBits = le32(p + 96);
            e.creationTime = timeFromFILETIME(le64(p + 100));
            e.modificationTime = timeFromFILETIME(le64(p + 108));
            e.startSector = le32(p + 116);
            e.size = wideSizes ? le64(p + 120) : le32(p + 120);
        }
    }
    auto valid = [&](int32_t link) { return link == NOSTREAM || (link >= 0 && size_t(link) < root->directory.size()); };
    for (const DirectoryEntry& e : root->directory)
        if (!valid(e.left) || !valid(e.right) || !valid(e.child))
            return kSSLErrorDamagedDirectory;
    if (root->directory.empty())
        return kSSLNoError;
    // Walk the trees from the root entry. Every entry has one place in the
    // trees: one met a second time (a loop, or two links to one entry, which
    // would make listings grow without bound) damages the directory.
    std::vector<bool> seen(root->directory.size());
    std::vector<int32_t> pending{0};
    seen[0] = true;
    while (!pending.empty()) {
        DirectoryEntry& e = root->directory[size_t(pending.back())];
        pending.pop_back();
        if (e.type == kTypeUnused)
            continue;
        for (int32_t link : {e.right, e.left, e.child}) {
            if (link == NOSTREAM)
                continue;
            if (seen[size_t(link)])
                return kSSLErrorDamagedDirectory;
            seen[size_t(link)] = true;
            root->directory[size_t(link)].treeParent = link == e.child ? NOSTREAM : e.index;
            pending.push_back(link);
        }
    }
    return kSSLNoError;
}

int32_t openForReading(RootStorage* root, const char* path)
{
    root->fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (root->fd < 0)
        return kSSLErrorCannotOpen;
    struct stat st;
    if (::fstat(root->fd, &st) != 0)
        return kSSLErrorIO;
    root->fileSize = uint64_t(st.st_size);
    if (int32_t code = readHeader(root))
        return code;
    root->cache.assign(root->sectorSize, 0);
    std::vector<uint32_t> fatSectors;
    if (int32_t code = findFATSectors(root, &fatSectors))
        return code;
    if (int32_t code = loadTable(root, &root->fat, fatSectors, root->sectorSize))
        return code;
    root->miniFAT.unitSize = root->miniSectorSize;
    if (root->header.miniFATSectorCount != 0) {
        std::vector<uint32_t> sectors;
        if (int32_t code = walkKnown(root->fat, root->header.firstMiniFATSector, root->header.miniFATSectorCount, &sectors))
            return code;
        if (int32_t code = loadTable(root, &root->miniFAT, sectors, root->miniSectorSize))
            return code;
    }
    if (int32_t code = walkUnknown(root->fat, root->header.firstDirectorySector, &root->directoryChain))
        return code;
    if (int32_t code = loadDirectory(root))
        return code;
    if (root->directory.empty())
        return kSSLErrorNotFound;
    const DirectoryEntry& top = root->directory[0];
    if (top.type != kTypeStorage && top.type != kTypeRoot)
        return kSSLErrorNotStorage;
    if (top.startSector != ENDOFCHAIN && top.startSector != FREESECT) {
        if (int32_t code = walkUnknown(root->fat, top.startSector, &root->miniStreamChain))
            return code;
        root->miniStreamTail = root->miniStreamChain.back();
    }
    root->miniStreamChainLoaded = true;
    root->rootStorage = std::make_unique<Storage>();
    root->rootStorage->root = root;
    return kSSLNoError;
}

// Reads from a small stream: each mini sector through the mini stream, whose
// chain was checked when the stream was opened.
int32_t readMini(Stream* stream, uint8_t* out, uint64_t n, uint64_t* done)
{
    RootStorage* root = stream->root;
    const std::vector<uint32_t>& chain = stream->state->chain;
    uint32_t M = root->miniSectorSize, S = root->sectorSize;
    while (*done < n) {
        uint64_t pos = stream->position;
        uint64_t index = pos / M;
        if (index >= chain.size())
            return kSSLErrorEndOfStream;
        uint64_t at = uint64_t(chain[size_t(index)]) * M + pos % M;
        uint64_t piece = std::min<uint64_t>(M - pos % M, n - *done);
        int32_t code;
        const uint8_t* bytes = readSector(root, root->miniStreamChain[size_t(at / S)], &code);
        if (!bytes)
            return code;
        std::memcpy(out + *done, bytes + at % S, size_t(piece));
        *done += piece;
        stream->position += piece;
    }
    return kSSLNoError;
}

int32_t readOrdinary(Stream* stream, uint8_t* out, uint64_t n, uint64_t* done)
{
    RootStorage* root = stream->root;
    const std::vector<uint32_t>& chain = stream->state->chain;
    uint32_t S = root->sectorSize;
    while (*done < n) {
        uint64_t pos = stream->position;
        uint64_t index = pos / S;
        if (index >= chain.size())
            return kSSLErrorEndOfStream;
        uint64_t offset = pos % S;
        uint64_t piece = std::min<uint64_t>(S - offset, n - *done);
        if (offset == 0 && piece == S) {
            // Whole sectors that follow each other in the file are read in
            // one call, straight into the caller's buffer.
            size_t run = 1;
            while (index + run < chain.size() && (run + 1) * S <= n - *done &&
                   chain[size_t(index + run)] == chain[size_t(index)] + run)
                ++run;
            int64_t got = readAt(root->fd, out + *done, run * S, (uint64_t(chain[size_t(index)]) + 1) * S);
            uint64_t whole = got > 0 ? uint64_t(got) / S : 0;
            if (whole > 0) {
                *done += whole * S;
                stream->position += whole * S;
                continue;
            }
        }
        int32_t code;
        const uint8_t* bytes = readSector(root, chain[size_t(index)], &code);
        if (!bytes)
            return code;
        std::memcpy(out + *done, bytes + offset, size_t(piece));
        *done += piece;
        stream->position += piece;
    }
    return kSSLNoError;
}

// The memory that decoded streams may take in all: twice the file and 1 MiB.
uint64_t decodedBudget(const RootStorage* root)
{
    return 2 * root->fileSize + (uint64_t(1) << 20);
}

// Reads a stream of a file open for reading whole into its shared state at
// the first read. False when it stays undecoded: a damaged chain, or the
// budget spent; reads then go to the sectors as before.
bool decodeContents(Stream* stream)
{
    StreamState* state = stream->state;
    if (state->contentsLoaded)
        return true;
    if (state->contentsRefused)
        return false;
    RootStorage* root = stream->root;
    uint64_t budget = decodedBudget(root);
    if (state->size > budget || root->decodedBytes > budget - state->size) {
        state->contentsRefused = true;
        return false;
    }
    std::vector<uint8_t> contents;
    try {
        contents.resize(size_t(state->size));
    } catch (const std::bad_alloc&) {
        state->contentsRefused = true;
        return false;
    }
    uint64_t position = stream->position;
    stream->position = 0;
    uint64_t done = 0;
    int32_t code = state->small ? readMini(stream, contents.data(), state->size, &done)
                                : readOrdinary(stream, contents.data(), state->size, &done);
    stream->position = position;
    if (code != kSSLNoError || done != state->size) {
        state->contentsRefused = true;
        return false;
    }
    state->contents = std::move(contents);
    state->contentsLoaded = true;
    root->decodedBytes += state->size;
    return true;
}

} // namespace

int32_t makeStream(Storage* parent, int32_t entry, Stream** out)
{
    RootStorage* root = parent->root;
    DirectoryEntry& e = root->directory[size_t(entry)];
    if (e.type != kTypeStream && e.type != kTypeRoot)
        return kSSLErrorNotStream;
    bool fresh = !e.state;
    if (fresh) {
        e.state = std::make_unique<StreamState>();
        e.state->size = e.size;
    }
    StreamState* state = e.state.get();
    if (root->mode == kSSLModeRead) {
        state->small = state->size < root->header.miniStreamCutoff && entry != 0;
        if (fresh) {
            const AllocationTable& table = state->small ? root->miniFAT : root->fat;
            uint64_t unit = state->small ? root->miniSectorSize : root->sectorSize;
            int32_t code = walkKnown(table, e.startSector, (state->size + unit - 1) / unit, &state->chain);
            // Mini sectors must lie inside the mini stream.
            if (code == kSSLNoError && state->small) {
                uint64_t capacity = uint64_t(root->miniStreamChain.size()) * root->sectorSize / root->miniSectorSize;
                for (uint32_t m : state->chain)
                    if (m >= capacity)
                        code = kSSLErrorDamagedTable;
            }
            if (code) {
                e.state.reset();
                return code;
            }
        }
    }
    auto stream = std::make_unique<Stream>();
    stream->root = root;
    stream->entry = entry;
    stream->parent = parent;
    stream->state = state;
    if (root->mode == kSSLModeWrite)
        stream->buffer.assign(root->sectorSize, 0);
    ++state->openings;
    *out = stream.get();
    parent->children.push_back(OpenChild{nullptr, std::move(stream)});
    return kSSLNoError;
}

int32_t closeStorage(Storage* storage)
{
    int32_t first = kSSLNoError;
    while (!storage->children.empty()) {
        OpenChild child = std::move(storage->children.back());
        storage->children.pop_back();
        int32_t code = kSSLNoError;
        if (child.storage) {
            code = closeStorage(child.storage.get());
        } else {
            Stream* stream = child.stream.get();
            if (stream->root->mode == kSSLModeWrite)
                code = closeWrittenStream(stream);
            DirectoryEntry& e = stream->root->directory[size_t(stream->entry)];
            if (e.state && --e.state->openings == 0)
                e.state.reset();
        }
        if (first == kSSLNoError)
            first = code;
    }
    return first;
}

void freeRoot(RootStorage* root)
{
    if (root->fd >= 0)
        ::close(root->fd);
    delete root;
}

} // namespace zk::cfb

namespace zk {

using namespace cfb;

int32_t rootOpenFile(const char* path, int32_t mode, RootStorage** out)
{
    *out = nullptr;
    if (!path || !*path || mode != kSSLModeRead)
        return kSSLErrorInvalidArgument;
    auto* root = new (std::nothrow) RootStorage;
    if (!root)
        return kSSLErrorMemory;
    int32_t code;
    try {
        code = openForReading(root, path);
    } catch (const std::bad_alloc&) {
        code = kSSLErrorMemory;
    }
    if (code) {
        freeRoot(root);
        return code;
    }
    *out = root;
    return kSSLNoError;
}

int32_t rootClose(RootStorage* root)
{
    if (!root)
        return kSSLErrorInvalidArgument;
    int32_t code = kSSLNoError;
    if (root->mode == kSSLModeWrite && root->fd >= 0) {
        code = completeFile(root);
    } else if (root->rootStorage) {
        closeStorage(root->rootStorage.get());
    }
    freeRoot(root);
    return code;
}

int32_t rootGetStorage(RootStorage* root, Storage** storage)
{
    *storage = nullptr;
    if (!root || !root->rootStorage)
        return kSSLErrorNotFound;
    *storage = root->rootStorage.get();
    return kSSLNoError;
}

int32_t rootGetSectorSize(RootStorage* root, uint32_t* sectorSize)
{
    if (!root)
        return kSSLErrorInvalidArgument;
    *sectorSize = root->sectorSize;
    return kSSLNoError;
}

int32_t storageOpenStorage(Storage* storage, std::u32string_view name, Storage** out)
{
    *out = nullptr;
    int32_t index;
    if (int32_t code = findChild(storage, name, &index))
        return code;
    uint8_t type = storage->root->directory[size_t(index)].type;
    if (type != kTypeStorage && type != kTypeRoot)
        return kSSLErrorNotStorage;
    auto child = std::make_unique<Storage>();
    child->root = storage->root;
    child->entry = index;
    child->parent = storage;
    *out = child.get();
    storage->children.push_back(OpenChild{std::move(child), nullptr});
    return kSSLNoError;
}

int32_t storageOpenStream(Storage* storage, std::u32string_view name, Stream** out)
{
    *out = nullptr;
    int32_t index;
    if (int32_t code = findChild(storage, name, &index))
        return code;
    try {
        return makeStream(storage, index, out);
    } catch (const std::bad_alloc&) {
        return kSSLErrorMemory;
    }
}

int32_t storageGetInfo(Storage* storage, StgInfo* info)
{
    return describeEntry(storage->root, storage->root->directory[size_t(storage->entry)], info);
}

int32_t storageGetChildrenInfo(Storage* storage, std::vector<StgInfo>* children)
{
    children->clear();
    RootStorage* root = storage->root;
    int32_t top = linkOf(root, root->directory[size_t(storage->entry)].child);
    // Pre-order: the top, then its whole left subtree, then its right one.
    std::vector<int32_t> pending;
    if (top != NOSTREAM)
        pending.push_back(top);
    while (!pending.empty()) {
        if (children->size() > root->directory.size()) {
            children->clear();
            return kSSLErrorDamagedDirectory;
        }
        const DirectoryEntry& e = root->directory[size_t(pending.back())];
        pending.pop_back();
        StgInfo info;
        if (describeEntry(root, e, &info) != kSSLNoError) {
            children->clear();
            return kSSLErrorMemory;
        }
        children->push_back(std::move(info));
        if (e.type == kTypeUnused)
            continue;
        if (int32_t right = linkOf(root, e.right); right != NOSTREAM)
            pending.push_back(right);
        if (int32_t left = linkOf(root, e.left); left != NOSTREAM)
            pending.push_back(left);
    }
    return kSSLNoError;
}

int32_t streamGetInfo(Stream* stream, StgInfo* info)
{
    return describeEntry(stream->root, stream->root->directory[size_t(stream->entry)], info);
}

int32_t streamSeek(Stream* stream, int32_t offset, int32_t origin, uint64_t* position)
{
    int64_t base;
    switch (origin) {
    case kSSLSeekStart: base = 0; break;
    case kSSLSeekCurrent: base = int64_t(stream->position); break;
    case kSSLSeekEnd: base = int64_t(stream->state->size); break;
    default: return kSSLErrorInvalidArgument;
    }
    int64_t target = base + offset;
    if (target < 0)
        return kSSLErrorInvalidArgument;
    stream->position = uint64_t(target);
    if (position)
        *position = stream->position;
    return kSSLNoError;
}

int32_t streamGetPosition(Stream* stream, uint32_t* position)
{
    *position = uint32_t(stream->position);
    return kSSLNoError;
}

int32_t streamGetBytesAvailable(Stream* stream, uint32_t* available)
{
    uint64_t size = stream->state->size;
    *available = stream->position < size ? uint32_t(size - stream->position) : 0;
    return kSSLNoError;
}

int32_t streamRead(Stream* stream, void* buffer, uint32_t* length)
{
    uint32_t wanted = *length;
    *length = 0;
    if (wanted == 0)
        return kSSLNoError;
    uint64_t size = stream->state->size;
    if (stream->position >= size)
        return kSSLErrorEndOfStream;
    RootStorage* root = stream->root;
    // A stream being written is read from its own sectors; its buffer goes
    // to the file first so that the read sees every byte written.
    bool mini = root->mode == kSSLModeRead && stream->state->small;
    if (root->mode == kSSLModeWrite) {
        if (root->fd < 0)
            return kSSLErrorIO;
        if (int32_t code = flushStreamBuffer(stream))
            return code;
    }
    uint64_t n = std::min<uint64_t>(wanted, size - stream->position);
    if (root->mode == kSSLModeRead && decodeContents(stream)) {
        std::memcpy(buffer, stream->state->contents.data() + stream->position, size_t(n));
        stream->position += n;
        *length = uint32_t(n);
        return kSSLNoError;
    }
    uint64_t done = 0;
    int32_t code = mini ? readMini(stream, static_cast<uint8_t*>(buffer), n, &done)
                        : readOrdinary(stream, static_cast<uint8_t*>(buffer), n, &done);
    *length = uint32_t(done);
    return code;
}

} // namespace zk
