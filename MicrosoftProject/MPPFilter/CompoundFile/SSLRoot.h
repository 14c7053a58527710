#pragma once
// An open or new compound file. The root owns the engine's file: for reading,
// releasing the last reference (the root's and its storages' and streams')
// closes it; for writing, finishWriting() completes the file and answers
// whether every write, the flush and the close succeeded. A written root that
// is released without finishWriting() is completed then, and a failure is
// only logged.

#include "MicrosoftProject/MPPFilter/CompoundFile/SSLObject.h"

#include <cstdint>

namespace zk {

struct RootStorage;
class SSLStorage;

class SSLRoot : public SSLObject {
public:
    static Ref<SSLRoot> rootWithFilename(const char* path);
    // Opens a file for reading; lastError() holds the engine's code, and a
    // root that failed holds no file (every later request fails with 6).
    explicit SSLRoot(const char* path);
    // An empty compound file in memory, without a file yet (startWritingToFile).
    SSLRoot();
    // An empty compound file written to `path`; null only when the in-memory
    // file cannot be made. lastError() is 4 when the file cannot be created.
    static Ref<SSLRoot> forWritingToFile(const char* path);
    ~SSLRoot() override;

    bool startWritingToFile(const char* path);
    // A new wrapper on the root storage at every call; null on failure.
    Ref<SSLStorage> rootStorage();
    uint32_t sectorSize();
    // Completes a root in write mode: the file is complete and on the disk
    // when this answers true. lastError() holds the code; a second call
    // answers the first outcome. Does nothing (true) for a root in read mode.
    bool finishWriting();

    // The engine root, null once closed or when opening failed.
    RootStorage* engineRoot() const { return m_pRoot; }

private:
    RootStorage* m_pRoot = nullptr;
    bool writing_ = false;
    bool finished_ = false;
    bool hasFile_ = false;
};

} // namespace zk
