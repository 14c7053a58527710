#include "MicrosoftProject/MPPFilter/CompoundFile/SSLRoot.h"

#include "MicrosoftProject/MPPFilter/CompoundFile/CompoundFile.h"
#include "MicrosoftProject/MPPFilter/CompoundFile/SSLStorage.h"
#include "Platform/Foundation/Diagnostics.h"

#include <string>

namespace zk {

Ref<SSLRoot> SSLRoot::rootWithFilename(const char* path)
{
    return make<SSLRoot>(path);
}

SSLRoot::SSLRoot(const char* path)
{
    record(rootOpenFile(path, kSSLModeRead, &m_pRoot));
}

SSLRoot::SSLRoot()
{
    writing_ = record(rootCreate(kSSLModeWrite, &m_pRoot)) == kSSLNoError;
}

Ref<SSLRoot> SSLRoot::forWritingToFile(const char* path)
{
    Ref<SSLRoot> root = make<SSLRoot>();
    if (root->lastError() != kSSLNoError)
        return nullptr;
    root->startWritingToFile(path);
    return root;
}

SSLRoot::~SSLRoot()
{
    if (!m_pRoot)
        return;
    if (writing_ && !finished_) {
        if (!finishWriting())
            logError("ERROR: the compound file could not be completed (code " + std::to_string(lastError()) + ")");
        return;
    }
    rootClose(m_pRoot);
}

bool SSLRoot::startWritingToFile(const char* path)
{
    if (!m_pRoot || !writing_)
        return record(kSSLErrorInvalidArgument) == kSSLNoError;
    hasFile_ = record(rootCreateFile(m_pRoot, path)) == kSSLNoError;
    return hasFile_;
}

Ref<SSLStorage> SSLRoot::rootStorage()
{
    if (!m_pRoot) {
        record(kSSLErrorInvalidArgument);
        return nullptr;
    }
    Storage* storage = nullptr;
    if (record(rootGetStorage(m_pRoot, &storage)) != kSSLNoError)
        return nullptr;
    return make<SSLStorage>(Ref<SSLRoot>(this), storage);
}

uint32_t SSLRoot::sectorSize()
{
    uint32_t size = 0;
    if (m_pRoot)
        rootGetSectorSize(m_pRoot, &size);
    return size;
}

bool SSLRoot::finishWriting()
{
    if (!writing_)
        return true;
    if (finished_)
        return lastError() == kSSLNoError;
    finished_ = true;
    RootStorage* root = m_pRoot;
    m_pRoot = nullptr;
    int32_t code = rootClose(root);
    // A root whose file was never created has written nothing: that is no
    // complete file either.
    if (!hasFile_ && code == kSSLNoError)
        code = lastError() != kSSLNoError ? lastError() : kSSLErrorIO;
    return record(code) == kSSLNoError;
}

} // namespace zk
