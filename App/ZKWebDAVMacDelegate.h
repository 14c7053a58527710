#pragma once
// The application's side of the WebDAV repository: a plan becomes the zip
// form of its native package, and such zip data a new plan document.
// Installed as the change-sync action's sync delegate at start-up.

#include "Sync/WebDAV/ZKWebDAVSyncDelegate.h"

namespace zk {

class ZKWebDAVMacDelegate : public ZKWebDAVSyncDelegate {
public:
    static ZKWebDAVMacDelegate& sharedInstance();
    // Registers the change-sync action type and makes the shared instance
    // its sync delegate.
    static void install();

    std::optional<Data> zipDataForProject(ZKProject& project, Error* error) override;
    ZKSyncDocument documentFromZipData(const Data& zip, Error* error) override;
    void markDocumentChanged(ZKProject& project) override;
};

} // namespace zk
