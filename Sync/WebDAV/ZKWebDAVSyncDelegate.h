#pragma once
// How the sync library turns a plan into the zip form of its package and
// back; the application provides the one implementation.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <optional>

namespace zk {

class ZKProject;

struct ZKSyncDocument {
    Ref<Object> document;  // keeps the project alive
    ZKProject* project = nullptr;
};

class ZKWebDAVSyncDelegate {
public:
    virtual ~ZKWebDAVSyncDelegate() = default;
    // The whole plan as zip data, or none with the error.
    virtual std::optional<Data> zipDataForProject(ZKProject& project, Error* error) = 0;
    // A new plan document read from zip data, or an empty one with the
    // error. A project with WebDAV change-sync actions keeps only the last.
    virtual ZKSyncDocument documentFromZipData(const Data& zip, Error* error) = 0;
    // Marks the plan's document as changed (an action changed what is
    // saved with the plan, such as its cache).
    virtual void markDocumentChanged(ZKProject&) {}
};

} // namespace zk
