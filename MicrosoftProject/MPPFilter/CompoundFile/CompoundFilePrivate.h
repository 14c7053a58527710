#pragma once
// Records of the compound-file engine, shared by its reading and writing
// halves. Not for use outside the engine.

#include "MicrosoftProject/MPPFilter/CompoundFile/CompoundFile.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace zk::cfb {

constexpr uint32_t FREESECT = 0xFFFFFFFF;
constexpr uint32_t ENDOFCHAIN = 0xFFFFFFFE;
constexpr uint32_t FATSECT = 0xFFFFFFFD;
constexpr uint32_t DIFSECT = 0xFFFFFFFC;
constexpr int32_t NOSTREAM = -1;

constexpr uint32_t kHeaderBlockSize = 76;
constexpr uint32_t kHeaderDIFATSlots = 109;
constexpr uint32_t kDirectoryEntrySize = 128;
constexpr uint32_t kMaxTableEntries = 0x3FFFFFFF;
constexpr uint32_t kMaxDataSector = 0xFF000000;
constexpr uint64_t kVersion4Offset = 0x7FFF0001;
constexpr uint32_t kMaxNameCharacters = 31;

enum : uint8_t { kTypeUnused = 0, kTypeStorage = 1, kTypeStream = 2, kTypeRoot = 5 };

// The first 76 bytes of the header, decoded.
struct Header {
    uint8_t signature[8] = {};
    SSL_GUID classID;
    uint16_t minorVersion = 0x003E;
    uint16_t majorVersion = 3;
    uint16_t byteOrder = 0xFFFE;
    uint16_t sectorShift = 9;
    uint16_t miniSectorShift = 6;
    uint8_t reserved[6] = {};
    uint32_t directorySectorCount = 0;
    uint32_t fatSectorCount = 0;
    uint32_t firstDirectorySector = FREESECT;
    uint32_t transactionSignature = 1;
    uint32_t miniStreamCutoff = 4096;
    uint32_t firstMiniFATSector = FREESECT;
    uint32_t miniFATSectorCount = 0;
    uint32_t firstDIFATSector = FREESECT;
    uint32_t difatSectorCount = 0;
};

// A FAT or mini FAT. `entries.size()` is the table's length. Tables read from
// a file hold FREESECT in their free entries and end with a used entry;
// tables being written keep their free entries in `freeList` (ascending).
struct AllocationTable {
    std::vector<uint32_t> sectors;  // the sectors that hold the table
    std::vector<uint32_t> entries;
    uint32_t unitSize = 0;
    std::set<uint32_t> freeList;

    uint32_t length() const { return uint32_t(entries.size()); }
    // Sets entry `index`, growing the table with FREESECT entries.
    void set(uint32_t index, uint32_t value);
    // The lowest free number, or the table's length; the entry is reserved
    // as ENDOFCHAIN so that the next allocation answers another number.
    uint32_t allocate();
    void release(uint32_t index);
    // Cuts the run of free entries that reaches the end of the table.
    void trim();
    // Writes FREESECT into every free entry and empties the list.
    void clearFreeList();
};

// Shared by every opening of one entry as a stream.
struct StreamState {
    uint64_t size = 0;
    std::vector<uint32_t> chain;  // sectors, or mini sectors for a small stream
    bool small = false;
    int openings = 0;
    // Read mode: the whole stream, decoded from its sectors at its first
    // read, so that every later read of any opening is a copy from memory.
    std::vector<uint8_t> contents;
    bool contentsLoaded = false;
    bool contentsRefused = false;  // too large for the file's budget, or damaged
};

struct DirectoryEntry {
    int32_t index = 0;
    std::u32string name;          // at most 32 units, no NUL
    uint16_t nameLength = 0;      // bytes, NUL included
    uint8_t type = kTypeUnused;
    uint8_t colour = 0;
    int32_t left = NOSTREAM;
    int32_t right = NOSTREAM;
    int32_t child = NOSTREAM;
    int32_t treeParent = NOSTREAM;
    SSL_GUID classID;
    uint32_t stateBits = 0;
    int64_t creationTime = 0;     // seconds since 1970
    int64_t modificationTime = 0;
    uint32_t startSector = FREESECT;
    uint64_t size = 0;
    std::unique_ptr<StreamState> state;

    void reset(int32_t newIndex);
};

// An opened child of a storage object: exactly one of the two is set.
struct OpenChild {
    std::unique_ptr<Storage> storage;
    std::unique_ptr<Stream> stream;
};

} // namespace zk::cfb

namespace zk {

struct Storage {
    RootStorage* root = nullptr;
    int32_t entry = 0;
    Storage* parent = nullptr;
    std::vector<cfb::OpenChild> children;  // in the order of opening
};

struct Stream {
    RootStorage* root = nullptr;
    int32_t entry = 0;
    Storage* parent = nullptr;
    uint64_t position = 0;
    cfb::StreamState* state = nullptr;
    // Write mode: the sector being filled, its place in the stream (−1 for
    // none), whether it holds bytes not yet in the file, and the fill offset.
    std::vector<uint8_t> buffer;
    int64_t bufferPlace = -1;
    bool bufferDirty = false;
    uint32_t bufferFill = 0;
};

struct RootStorage {
    int fd = -1;
    int32_t mode = kSSLModeRead;
    uint64_t fileSize = 0;       // read mode
    cfb::Header header;
    uint32_t sectorSize = 512;
    uint32_t miniSectorSize = 64;
    uint32_t headerSlots[cfb::kHeaderDIFATSlots] = {};
    std::vector<uint8_t> cache;
    int64_t cachedSector = -1;
    cfb::AllocationTable fat;
    cfb::AllocationTable miniFAT;
    std::vector<cfb::DirectoryEntry> directory;
    std::vector<uint32_t> directoryChain;
    std::vector<uint32_t> difatSectors;
    std::unique_ptr<Storage> rootStorage;
    // The mini stream: the root entry's chain and its last sector.
    std::vector<uint32_t> miniStreamChain;
    uint32_t miniStreamTail = cfb::FREESECT;
    bool miniStreamChainLoaded = false;
    int32_t lastSectorRead = 0;
    // Read mode: the bytes held by the streams' decoded contents. Streams
    // of a damaged file may share sectors, so the total is kept within a
    // budget taken from the file's size; past it streams are read directly.
    uint64_t decodedBytes = 0;
    // Write mode: set once any write to the file failed, so that closing
    // cannot report a complete file.
    int32_t firstWriteError = 0;
};

} // namespace zk

namespace zk::cfb {

uint16_t le16(const uint8_t* p);
uint32_t le32(const uint8_t* p);
uint64_t le64(const uint8_t* p);
void put16(uint8_t* p, uint16_t v);
void put32(uint8_t* p, uint32_t v);
void put64(uint8_t* p, uint64_t v);

int64_t timeFromFILETIME(uint64_t filetime);
uint64_t FILETIMEFromTime(int64_t seconds);

// −1, 0 or 1 by the name order: fewer characters first, then a–z folded.
int compareNames(std::u32string_view a, std::u32string_view b);
// The name up to its first NUL.
std::u32string_view nameOf(std::u32string_view name);

// Positioned whole reads and writes that retry after interruptions; reads
// answer the bytes read (short at the end of the file), −1 on failure.
int64_t readAt(int fd, void* buffer, uint64_t length, uint64_t offset);
bool writeAt(int fd, const void* bytes, uint64_t length, uint64_t offset);

// The sector through the root's one-sector cache; null with code 4 when the
// file cannot be read there. Bytes beyond the end of the file read as zeros.
const uint8_t* readSector(RootStorage* root, uint32_t sector, int32_t* code);
// Write mode: writes S bytes at sector n, noting version 4 offsets.
int32_t writeSector(RootStorage* root, uint32_t sector, const uint8_t* bytes);
int32_t writeBytesAt(RootStorage* root, uint64_t offset, const uint8_t* bytes, uint32_t length);

int32_t describeEntry(RootStorage* root, const DirectoryEntry& entry, StgInfo* info);
int32_t findChild(Storage* storage, std::u32string_view name, int32_t* index);
int32_t makeStream(Storage* parent, int32_t entry, Stream** stream);

// Closes a storage object's open children, newest first (streams being
// written are completed as they close); answers the first failure.
int32_t closeStorage(Storage* storage);

// Write-mode parts used by the shared code.
int32_t flushStreamBuffer(Stream* stream);
int32_t closeWrittenStream(Stream* stream);
int32_t completeFile(RootStorage* root);
void freeRoot(RootStorage* root);

} // namespace zk::cfb
