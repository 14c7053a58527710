#pragma once
// The compound-file engine: handle-based operations on structured-storage
// files (the OLE2 container of MPP files).
//
// A root opened for reading (mode 0) walks an existing file read-only; a root
// created for writing (mode 1) builds a brand-new file, which is completed
// when the root is closed. Storages and streams belong to their root and stay
// open until it is closed; callers never free them. Every operation answers
// 0 or one of the codes below and hands its results back through
// out-parameters; nothing is thrown.
//
// Names are strings of UTF-32 code points; a NUL inside ends the name. Only
// code points up to U+FFFF survive a round trip through a file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

struct RootStorage;
struct Storage;
struct Stream;

// The engine's codes, kept by the wrappers as `lastError`.
enum : int32_t {
    kSSLNoError = 0,
    kSSLErrorCannotOpen = 1,        // the file cannot be opened for reading
    kSSLErrorNameInUse = 2,         // name already used; or no sector number left
    kSSLErrorNotCompoundFile = 3,   // too short, wrong signature, byte order or sector sizes
    kSSLErrorIO = 4,                // reading, writing, positioning, creating or finishing the file
    kSSLErrorMemory = 5,            // out of memory; a child that cannot be described
    kSSLErrorInvalidArgument = 6,   // bad name, offset, origin or mode
    kSSLErrorDamagedTable = 8,      // damaged FAT, mini FAT, DIFAT or chain
    kSSLErrorNotStorage = 9,
    kSSLErrorNotStream = 10,
    kSSLErrorNotFound = 11,
    kSSLErrorEndOfStream = 15,
    kSSLErrorDamagedDirectory = 16,
    kSSLErrorEmptyFile = 17,
};

enum : int32_t { kSSLModeRead = 0, kSSLModeWrite = 1 };
enum : int32_t { kSSLSeekStart = 0, kSSLSeekCurrent = 1, kSSLSeekEnd = 2 };
enum : int32_t { kSSLInfoStorage = 0, kSSLInfoStream = 1 };

struct SSL_GUID {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    friend bool operator==(const SSL_GUID&, const SSL_GUID&) = default;
};

// The description of one directory entry.
struct StgInfo {
    std::u32string name;
    int32_t type = kSSLInfoStream;  // kSSLInfoStorage for a storage or the root
    uint32_t stateBits = 0;
    uint64_t size = 0;
    int64_t creationTime = 0;       // seconds since 1970-01-01 UTC, 0 when unset
    int64_t modificationTime = 0;
    int32_t mode = kSSLModeRead;    // the file's mode
    SSL_GUID classID;
};

// Opening and closing.
int32_t rootOpenFile(const char* path, int32_t mode, RootStorage** root);
int32_t rootCreate(int32_t mode, RootStorage** root);
int32_t rootCreateFile(RootStorage* root, const char* path);
// Read mode: frees everything and closes the file. Write mode: completes the
// file first (directory, tables, header), flushes it to the disk and closes
// it, answering the first failure. The root is freed whatever the answer.
int32_t rootClose(RootStorage* root);
int32_t rootGetStorage(RootStorage* root, Storage** storage);
int32_t rootGetSectorSize(RootStorage* root, uint32_t* sectorSize);

// Storages.
int32_t storageOpenStorage(Storage* storage, std::u32string_view name, Storage** child);
int32_t storageOpenStream(Storage* storage, std::u32string_view name, Stream** child);
int32_t storageCreateStorage(Storage* storage, std::u32string_view name, Storage** child);
int32_t storageCreateStream(Storage* storage, std::u32string_view name, Stream** child);
int32_t storageGetInfo(Storage* storage, StgInfo* info);
// The children in pre-order of the storage's sibling tree (its shape, not
// alphabetical); an empty list for a storage without children.
int32_t storageGetChildrenInfo(Storage* storage, std::vector<StgInfo>* children);

// Streams.
int32_t streamGetInfo(Stream* stream, StgInfo* info);
int32_t streamSeek(Stream* stream, int32_t offset, int32_t origin, uint64_t* position);
int32_t streamGetPosition(Stream* stream, uint32_t* position);
int32_t streamGetBytesAvailable(Stream* stream, uint32_t* available);
// *length: in, the bytes wanted; out, the bytes read.
int32_t streamRead(Stream* stream, void* buffer, uint32_t* length);
// *length: in, the bytes to write; out, the bytes written.
int32_t streamWrite(Stream* stream, const void* bytes, uint32_t* length);

} // namespace zk
