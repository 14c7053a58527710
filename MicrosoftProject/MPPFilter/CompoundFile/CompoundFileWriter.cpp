// The compound-file engine's writing half: a new file is built in memory and
// on disk, stream data goes to provisional sectors as it is written, and the
// file is completed when its root is closed. Every file has 512-byte
// sectors, 64-byte mini sectors and a mini stream cutoff of 4096 bytes.

#include "MicrosoftProject/MPPFilter/CompoundFile/CompoundFilePrivate.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace zk::cfb {

void AllocationTable::set(uint32_t index, uint32_t value)
{
    if (index >= entries.size())
        entries.resize(size_t(index) + 1, FREESECT);
    entries[index] = value;
}

uint32_t AllocationTable::allocate()
{
    uint32_t number;
    if (!freeList.empty()) {
        number = *freeList.begin();
        freeList.erase(freeList.begin());
    } else {
        number = length();
    }
    set(number, ENDOFCHAIN);
    return number;
}

void AllocationTable::release(uint32_t index)
{
    if (index < length()) {
        entries[index] = FREESECT;
        freeList.insert(index);
    }
}

void AllocationTable::trim()
{
    while (!freeList.empty() && *freeList.rbegin() + 1 == length()) {
        freeList.erase(std::prev(freeList.end()));
        entries.pop_back();
    }
}

void AllocationTable::clearFreeList()
{
    for (uint32_t index : freeList)
        entries[index] = FREESECT;
    freeList.clear();
}

namespace {

int32_t noteWrite(RootStorage* root, int32_t code)
{
    if (code != kSSLNoError && root->firstWriteError == kSSLNoError)
        root->firstWriteError = code;
    return code;
}

int64_t now() { return int64_t(std::time(nullptr)); }

int32_t allocateDataSector(RootStorage* root, uint32_t* sector)
{
    uint32_t next = root->fat.freeList.empty() ? root->fat.length() : *root->fat.freeList.begin();
    if (next > kMaxDataSector)
        return noteWrite(root, kSSLErrorNameInUse);
    *sector = root->fat.allocate();
    return kSSLNoError;
}

// Appends a freshly allocated sector to a stream's chain in the FAT.
void linkSector(RootStorage* root, DirectoryEntry& entry, std::vector<uint32_t>& chain, uint32_t sector)
{
    if (chain.empty())
        entry.startSector = sector;
    else
        root->fat.set(chain.back(), sector);
    root->fat.set(sector, ENDOFCHAIN);
    chain.push_back(sector);
}

void freeChain(RootStorage* root, const std::vector<uint32_t>& chain, size_t from)
{
    for (size_t i = from; i < chain.size(); ++i)
        root->fat.release(chain[i]);
}

int32_t resizeStream(Stream* stream, uint64_t n)
{
    RootStorage* root = stream->root;
    if (int32_t code = flushStreamBuffer(stream))
        return code;
    StreamState* state = stream->state;
    if (n == state->size)
        return kSSLNoError;
    DirectoryEntry& entry = root->directory[size_t(stream->entry)];
    uint32_t S = root->sectorSize;
    uint64_t k = (n + S - 1) / S;
    std::vector<uint32_t>& chain = state->chain;
    size_t oldLength = chain.size();
    if (k > oldLength) {
        std::vector<uint8_t> zeros(S, 0);
        for (uint64_t place = oldLength; place < k; ++place) {
            uint32_t sector;
            int32_t code = allocateDataSector(root, &sector);
            if (code == kSSLNoError)
                code = writeSector(root, sector, zeros.data());
            if (code != kSSLNoError) {
                if (code == kSSLErrorIO)
                    root->fat.release(sector);
                freeChain(root, chain, oldLength);
                chain.resize(oldLength);
                if (oldLength == 0)
                    entry.startSector = FREESECT;
                else
                    root->fat.set(chain.back(), ENDOFCHAIN);
                return code;
            }
            linkSector(root, entry, chain, sector);
        }
    } else if (k < oldLength) {
        if (k == 0)
            entry.startSector = FREESECT;
        else
            root->fat.set(chain[size_t(k - 1)], ENDOFCHAIN);
        freeChain(root, chain, size_t(k));
        chain.resize(size_t(k));
    }
    state->size = n;
    return kSSLNoError;
}

// Writes one mini sector of the mini stream (the root entry's stream).
int32_t writeMiniSector(RootStorage* root, const uint8_t* bytes, uint32_t* number)
{
    uint32_t S = root->sectorSize, M = root->miniSectorSize, K = S / M;
    DirectoryEntry& top = root->directory[0];
    bool reused = !root->miniFAT.freeList.empty();
    uint32_t m = root->miniFAT.allocate();
    uint64_t rounded = (top.size + S - 1) / S * S;
    uint32_t sector;
    if (uint64_t(m) * M >= rounded) {
        if (int32_t code = allocateDataSector(root, &sector))
            return code;
        linkSector(root, top, root->miniStreamChain, sector);
        root->miniStreamTail = sector;
        top.size = uint64_t(m / K) * S + M;
    } else if (reused) {
        sector = root->miniStreamChain[m / K];
    } else {
        sector = root->miniStreamTail;
        top.size = uint64_t(m / K) * S + uint64_t(M) * (m % K + 1);
    }
    *number = m;
    return writeBytesAt(root, (uint64_t(sector) + 1) * S + uint64_t(m % K) * M, bytes, M);
}

// Moves a small stream from its ordinary sectors into the mini stream.
int32_t moveIntoMiniStream(Stream* stream)
{
    RootStorage* root = stream->root;
    StreamState* state = stream->state;
    DirectoryEntry& entry = root->directory[size_t(stream->entry)];
    uint32_t S = root->sectorSize, M = root->miniSectorSize;
    std::vector<uint8_t> sectorBytes(S);
    uint64_t left = state->size;
    uint32_t previous = FREESECT;
    for (uint32_t sector : state->chain) {
        int32_t code;
        const uint8_t* bytes = readSector(root, sector, &code);
        if (!bytes)
            return code;
        std::memcpy(sectorBytes.data(), bytes, S);
        for (uint32_t offset = 0; offset < S && left > 0; offset += M) {
            uint32_t m;
            if (int32_t failed = writeMiniSector(root, sectorBytes.data() + offset, &m))
                return failed;
            root->miniFAT.set(m, ENDOFCHAIN);
            if (previous == FREESECT)
                entry.startSector = m;
            else
                root->miniFAT.set(previous, m);
            previous = m;
            left -= std::min<uint64_t>(left, M);
        }
    }
    freeChain(root, state->chain, 0);
    state->chain.clear();
    return kSSLNoError;
}

void serialiseEntry(const DirectoryEntry& e, uint8_t* p)
{
    std::memset(p, 0, kDirectoryEntrySize);
    size_t units = std::min<size_t>(e.name.size(), 31);
    for (size_t u = 0; u < units; ++u)
        put16(p + 2 * u, uint16_t(e.name[u]));
    put16(p + 64, e.nameLength);
    p[66] = e.type;
    p[67] = e.colour;
    put32(p + 68, uint32_t(e.left));
    put32(p + 72, uint32_t(e.right));
    put32(p + 76, uint32_t(e.child));
    put32(p + 80, e.classID.data1);
    put16(p + 84, e.classID.data2);
    put16(p + 86, e.classID.data3);
    std::memcpy(p + 88, e.classID.data4, 8);
    put32(p + 96, e.stateBits);
    put64(p + 100, FILETIMEFromTime(e.creationTime));
    put64(p + 108, FILETIMEFromTime(e.modificationTime));
    // An empty stream owns no sector: its chain is written as ended at once,
    // as other readers expect, not as a free sector.
    const bool emptyStream = e.type == 2 && e.size == 0 && e.startSector == FREESECT;
    put32(p + 116, emptyStream ? ENDOFCHAIN : e.startSector);
    put64(p + 120, e.size);
}

void serialiseHeader(const RootStorage* root, uint8_t* p)
{
    const Header& h = root->header;
    std::memcpy(p, h.signature, 8);
    put32(p + 8, h.classID.data1);
    put16(p + 12, h.classID.data2);
    put16(p + 14, h.classID.data3);
    std::memcpy(p + 16, h.classID.data4, 8);
    put16(p + 24, h.minorVersion);
    put16(p + 26, h.majorVersion);
    put16(p + 28, h.byteOrder);
    put16(p + 30, h.sectorShift);
    put16(p + 32, h.miniSectorShift);
    std::memcpy(p + 34, h.reserved, 6);
    put32(p + 40, h.directorySectorCount);
    put32(p + 44, h.fatSectorCount);
    put32(p + 48, h.firstDirectorySector);
    put32(p + 52, h.transactionSignature);
    put32(p + 56, h.miniStreamCutoff);
    put32(p + 60, h.firstMiniFATSector);
    put32(p + 64, h.miniFATSectorCount);
    put32(p + 68, h.firstDIFATSector);
    put32(p + 72, h.difatSectorCount);
}

int32_t writeHeader(RootStorage* root)
{
    uint8_t bytes[512];
    serialiseHeader(root, bytes);
    for (uint32_t i = 0; i < kHeaderDIFATSlots; ++i)
        put32(bytes + kHeaderBlockSize + 4 * i, root->headerSlots[i]);
    return writeAt(root->fd, bytes, sizeof bytes, 0) ? kSSLNoError : noteWrite(root, kSSLErrorIO);
}

int32_t writeDirectory(RootStorage* root)
{
    uint32_t S = root->sectorSize, perSector = S / kDirectoryEntrySize;
    size_t count = root->directory.size();
    size_t sectors = (count + perSector - 1) / perSector;
    root->header.directorySectorCount = S == 512 ? 0 : uint32_t(sectors);
    std::vector<uint8_t> bytes(S);
    DirectoryEntry blank;
    uint32_t previous = FREESECT;
    for (size_t s = 0; s < sectors; ++s) {
        for (uint32_t k = 0; k < perSector; ++k) {
            size_t index = s * perSector + k;
            serialiseEntry(index < count ? root->directory[index] : blank, bytes.data() + k * kDirectoryEntrySize);
        }
        uint32_t sector = root->fat.allocate();
        if (int32_t code = writeSector(root, sector, bytes.data()))
            return code;
        if (previous == FREESECT)
            root->header.firstDirectorySector = sector;
        else
            root->fat.set(previous, sector);
        previous = sector;
    }
    return kSSLNoError;
}

// Writes a table's entries into consecutive sectors from `first` on, the
// last sector filled up with FREESECT.
int32_t writeTableSectors(RootStorage* root, const std::vector<uint32_t>& entries, uint32_t first, uint32_t count)
{
    uint32_t S = root->sectorSize, perSector = S / 4;
    std::vector<uint8_t> bytes(S);
    for (uint32_t s = 0; s < count; ++s) {
        for (uint32_t i = 0; i < perSector; ++i) {
            size_t index = size_t(s) * perSector + i;
            put32(bytes.data() + 4 * i, index < entries.size() ? entries[index] : FREESECT);
        }
        if (int32_t code = writeSector(root, first + s, bytes.data()))
            return code;
    }
    return kSSLNoError;
}

int32_t writeMiniFAT(RootStorage* root)
{
    AllocationTable& mini = root->miniFAT;
    if (mini.length() == 0)
        return kSSLNoError;
    mini.clearFreeList();
    uint32_t perSector = root->sectorSize / 4;
    uint32_t count = (mini.length() + perSector - 1) / perSector;
    uint32_t first = root->fat.length();
    for (uint32_t s = 0; s < count; ++s)
        root->fat.set(first + s, s + 1 == count ? ENDOFCHAIN : first + s + 1);
    root->header.firstMiniFATSector = first;
    root->header.miniFATSectorCount = count;
    return writeTableSectors(root, mini.entries, first, count);
}

// Lays the FAT and the DIFAT out at the end of the file, so that the FAT
// covers its own sectors and the DIFAT's.
int32_t writeFATAndDIFAT(RootStorage* root)
{
    uint64_t S = root->sectorSize;
    uint64_t L = root->fat.length(), f = 0, d = 0;
    uint64_t newF = (4 * L + S - 1) / S, newD = 0;
    while (newF != 0 || newD != 0) {
        f += newF;
        d += newD;
        L += newF + newD;
        newF = (4 * L + S - 1) / S - f;
        uint64_t beyond = f > kHeaderDIFATSlots ? f - kHeaderDIFATSlots : 0;
        newD = (4 * beyond + S - 5) / (S - 4) - d;
    }
    uint32_t firstFAT = uint32_t(L - d - f), firstDIFAT = uint32_t(L - d);
    for (uint32_t i = 0; i < f; ++i)
        root->fat.set(firstFAT + i, FATSECT);
    for (uint32_t i = 0; i < d; ++i)
        root->fat.set(firstDIFAT + i, DIFSECT);
    if (int32_t code = writeTableSectors(root, root->fat.entries, firstFAT, uint32_t(f)))
        return code;
    uint32_t perDIFAT = uint32_t(S / 4 - 1);
    std::vector<uint8_t> bytes(S);
    for (uint32_t k = 0; k < d; ++k) {
        for (uint32_t i = 0; i < perDIFAT; ++i) {
            uint64_t fatIndex = kHeaderDIFATSlots + uint64_t(k) * perDIFAT + i;
            put32(bytes.data() + 4 * i, fatIndex < f ? firstFAT + uint32_t(fatIndex) : FREESECT);
        }
        put32(bytes.data() + 4 * perDIFAT, k + 1 == d ? ENDOFCHAIN : firstDIFAT + k + 1);
        if (int32_t code = writeSector(root, firstDIFAT + k, bytes.data()))
            return code;
    }
    root->header.fatSectorCount = uint32_t(f);
    root->header.difatSectorCount = uint32_t(d);
    root->header.firstDIFATSector = d == 0 ? FREESECT : firstDIFAT;
    for (uint32_t i = 0; i < kHeaderDIFATSlots; ++i)
        root->headerSlots[i] = i < f ? firstFAT + i : FREESECT;
    return kSSLNoError;
}

} // namespace

int32_t writeBytesAt(RootStorage* root, uint64_t offset, const uint8_t* bytes, uint32_t length)
{
    if (root->fd < 0)
        return noteWrite(root, kSSLErrorIO);
    if (!writeAt(root->fd, bytes, length, offset))
        return noteWrite(root, kSSLErrorIO);
    if (offset >= kVersion4Offset)
        root->header.majorVersion = 4;
    return kSSLNoError;
}

int32_t writeSector(RootStorage* root, uint32_t sector, const uint8_t* bytes)
{
    if (root->cachedSector == int64_t(sector))
        root->cachedSector = -1;
    return writeBytesAt(root, (uint64_t(sector) + 1) * root->sectorSize, bytes, root->sectorSize);
}

int32_t flushStreamBuffer(Stream* stream)
{
    if (!stream->bufferDirty) {
        stream->bufferPlace = -1;
        stream->bufferFill = 0;
        return kSSLNoError;
    }
    RootStorage* root = stream->root;
    StreamState* state = stream->state;
    size_t place = size_t(stream->bufferPlace);
    if (place < state->chain.size()) {
        if (int32_t code = writeSector(root, state->chain[place], stream->buffer.data()))
            return code;
    } else {
        uint32_t sector;
        if (int32_t code = allocateDataSector(root, &sector))
            return code;
        if (int32_t code = writeSector(root, sector, stream->buffer.data())) {
            root->fat.release(sector);
            return code;
        }
        linkSector(root, root->directory[size_t(stream->entry)], state->chain, sector);
    }
    stream->bufferPlace = -1;
    stream->bufferDirty = false;
    stream->bufferFill = 0;
    return kSSLNoError;
}

int32_t closeWrittenStream(Stream* stream)
{
    RootStorage* root = stream->root;
    if (root->fd < 0)
        return kSSLNoError;
    int32_t code = flushStreamBuffer(stream);
    if (code == kSSLNoError)
        code = resizeStream(stream, stream->position);
    DirectoryEntry& entry = root->directory[size_t(stream->entry)];
    StreamState* state = stream->state;
    entry.size = state->size;
    entry.creationTime = now();
    bool small = state->size < root->header.miniStreamCutoff && stream->entry != 0;
    if (code == kSSLNoError && small && state->size != 0 && state->openings == 1)
        code = moveIntoMiniStream(stream);
    return code;
}

int32_t completeFile(RootStorage* root)
{
    int32_t code = closeStorage(root->rootStorage.get());
    if (code == kSSLNoError)
        code = root->firstWriteError;
    if (code == kSSLNoError)
        code = writeDirectory(root);
    if (code == kSSLNoError) {
        root->fat.trim();
        root->fat.clearFreeList();
        code = writeMiniFAT(root);
    }
    if (code == kSSLNoError)
        code = writeFATAndDIFAT(root);
    if (code == kSSLNoError)
        code = writeHeader(root);
    // The file is complete only once it is on the disk and closed.
    if (code == kSSLNoError && ::fsync(root->fd) != 0)
        code = kSSLErrorIO;
    int fd = root->fd;
    root->fd = -1;
    if (::close(fd) != 0 && code == kSSLNoError)
        code = kSSLErrorIO;
    return code;
}

namespace {

int32_t createChild(Storage* storage, std::u32string_view name, uint8_t type, int32_t* index)
{
    RootStorage* root = storage->root;
    if (root->mode != kSSLModeWrite)
        return kSSLErrorInvalidArgument;
    name = nameOf(name);
    if (name.empty() || name.size() > kMaxNameCharacters)
        return kSSLErrorInvalidArgument;
    DirectoryEntry& parent = root->directory[size_t(storage->entry)];
    if (parent.type != kTypeStorage && parent.type != kTypeRoot)
        return kSSLErrorInvalidArgument;
    // Refuse a name in use before anything changes.
    int32_t existing;
    if (findChild(storage, name, &existing) == kSSLNoError)
        return kSSLErrorNameInUse;
    int32_t at = -1;
    for (size_t i = 1; i < root->directory.size(); ++i)
        if (root->directory[i].type == kTypeUnused) {
            at = int32_t(i);
            break;
        }
    if (at < 0) {
        at = int32_t(root->directory.size());
        root->directory.emplace_back();
    }
    DirectoryEntry& e = root->directory[size_t(at)];
    e.reset(at);
    e.name = std::u32string(name);
    e.nameLength = uint16_t(2 * name.size() + 2);
    e.type = type;
    if (type == kTypeStorage)
        e.creationTime = now();
    // Hang the entry into the parent's sibling tree; the tree is never
    // rebalanced or recoloured.
    DirectoryEntry& p = root->directory[size_t(storage->entry)];
    if (p.child == NOSTREAM) {
        p.child = at;
        e.colour = 1;
    } else {
        int32_t walk = p.child;
        while (true) {
            DirectoryEntry& w = root->directory[size_t(walk)];
            int32_t& link = compareNames(name, w.name) < 0 ? w.left : w.right;
            if (link == NOSTREAM) {
                link = at;
                e.treeParent = walk;
                break;
            }
            walk = link;
        }
        e.colour = 0;
    }
    *index = at;
    return kSSLNoError;
}

} // namespace

} // namespace zk::cfb

namespace zk {

using namespace cfb;

int32_t rootCreate(int32_t mode, RootStorage** out)
{
    *out = nullptr;
    if (mode != kSSLModeWrite)
        return kSSLErrorInvalidArgument;
    auto* root = new (std::nothrow) RootStorage;
    if (!root)
        return kSSLErrorMemory;
    static const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(root->header.signature, signature, 8);
    root->mode = kSSLModeWrite;
    std::fill(std::begin(root->headerSlots), std::end(root->headerSlots), FREESECT);
    root->cache.assign(root->sectorSize, 0);
    root->fat.unitSize = root->sectorSize;
    root->miniFAT.unitSize = root->miniSectorSize;
    root->directory.emplace_back();
    DirectoryEntry& top = root->directory[0];
    top.reset(0);
    top.name = U"Root Entry";
    top.nameLength = uint16_t(2 * top.name.size() + 2);
    top.type = kTypeRoot;
    root->miniStreamChainLoaded = true;
    root->rootStorage = std::make_unique<Storage>();
    root->rootStorage->root = root;
    *out = root;
    return kSSLNoError;
}

int32_t rootCreateFile(RootStorage* root, const char* path)
{
    if (!root || !path || !*path || root->mode != kSSLModeWrite)
        return kSSLErrorInvalidArgument;
    if (root->fd >= 0)
        ::close(root->fd);
    root->fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (root->fd < 0)
        return kSSLErrorIO;
    root->firstWriteError = kSSLNoError;
    if (int32_t code = writeHeader(root)) {
        ::close(root->fd);
        root->fd = -1;
        return code;
    }
    return kSSLNoError;
}

int32_t storageCreateStorage(Storage* storage, std::u32string_view name, Storage** out)
{
    *out = nullptr;
    try {
        int32_t index;
        if (int32_t code = createChild(storage, name, kTypeStorage, &index))
            return code;
        auto child = std::make_unique<Storage>();
        child->root = storage->root;
        child->entry = index;
        child->parent = storage;
        *out = child.get();
        storage->children.push_back(OpenChild{std::move(child), nullptr});
        return kSSLNoError;
    } catch (const std::bad_alloc&) {
        return kSSLErrorMemory;
    }
}

int32_t storageCreateStream(Storage* storage, std::u32string_view name, Stream** out)
{
    *out = nullptr;
    try {
        int32_t index;
        if (int32_t code = createChild(storage, name, kTypeStream, &index))
            return code;
        return makeStream(storage, index, out);
    } catch (const std::bad_alloc&) {
        return kSSLErrorMemory;
    }
}

int32_t streamWrite(Stream* stream, const void* bytes, uint32_t* length)
{
    uint32_t wanted = *length;
    *length = 0;
    RootStorage* root = stream->root;
    if (root->mode != kSSLModeWrite)
        return kSSLErrorInvalidArgument;
    if (root->fd < 0)
        return kSSLErrorIO;
    StreamState* state = stream->state;
    if (stream->position > state->size)
        if (int32_t code = resizeStream(stream, stream->position))
            return code;
    uint32_t S = root->sectorSize;
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    uint32_t done = 0;
    while (done < wanted) {
        int64_t place = int64_t(stream->position / S);
        uint32_t offset = uint32_t(stream->position % S);
        uint32_t piece = std::min(S - offset, wanted - done);
        if (stream->bufferPlace != place) {
            if (int32_t code = flushStreamBuffer(stream)) {
                *length = done;
                return code;
            }
            if (size_t(place) < state->chain.size()) {
                int32_t code;
                const uint8_t* sector = readSector(root, state->chain[size_t(place)], &code);
                if (!sector) {
                    *length = done;
                    return code;
                }
                std::memcpy(stream->buffer.data(), sector, S);
            } else {
                std::fill(stream->buffer.begin(), stream->buffer.end(), 0);
            }
            stream->bufferPlace = place;
        }
        stream->bufferFill = offset;
        std::memcpy(stream->buffer.data() + offset, from + done, piece);
        stream->bufferFill += piece;
        stream->bufferDirty = true;
        stream->position += piece;
        state->size = std::max(state->size, stream->position);
        done += piece;
        if (stream->bufferFill == S) {
            if (int32_t code = flushStreamBuffer(stream)) {
                *length = done - piece;
                return code;
            }
        }
    }
    *length = done;
    return kSSLNoError;
}

} // namespace zk
