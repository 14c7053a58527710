#include "App/ZKWebDAVMacDelegate.h"

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"
#include "App/ZKZarvik2Exporter.h"
#include "App/ZKZarvik2Importer.h"
#include "Model/Plan/ZKProject.h"
#include "Sync/CalDAV/ZKCalDavSyncEventsAction.h"
#include "Sync/CalDAV/ZKFreeBusyCalDavSubscription.h"
#include "Sync/CalDAV/ZKLocalCalendarSubscriptionAction.h"
#include "Sync/CalDAV/ZKLocalCalendarSyncAction.h"
#include "Sync/CalDAV/ZKVacationCalendarSubscriptionAction.h"
#include "Sync/WebDAV/ZKWebDAVChangeSyncAction.h"

namespace zk {

ZKWebDAVMacDelegate& ZKWebDAVMacDelegate::sharedInstance()
{
    static ZKWebDAVMacDelegate instance;
    return instance;
}

void ZKWebDAVMacDelegate::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    ZKWebDAVChangeSyncAction::registerActionType();
    ZKURLCalendarSubscriptionAction::registerActionType();
    ZKCalDavSyncEventsAction::registerActionType();
    ZKFreeBusyCalDavSubscription::registerActionType();
    ZKLocalCalendarSubscriptionAction::registerActionType();
    ZKLocalCalendarSyncAction::registerActionType();
    ZKWebDAVChangeSyncAction::setSyncDelegate(&sharedInstance());
}

std::optional<Data> ZKWebDAVMacDelegate::zipDataForProject(ZKProject& project, Error* error)
{
    auto* document = dynamic_cast<ZKDocument*>(project.document());
    if (!document) {
        fail(error, ZKErrorDomain, 5, "The plan has no document to write.");
        return std::nullopt;
    }
    ZKZarvik2Exporter exporter;
    exporter.setExportType(ZKZarvik2DocumentType);
    return exporter.zipDataForDocument(*document, error);
}

ZKSyncDocument ZKWebDAVMacDelegate::documentFromZipData(const Data& zip, Error* error)
{
    Ref<ZKDocument> document = make<ZKDocument>(ZKDocument::Unfilled{});
    ZKZarvik2Importer importer;
    if (!importer.loadIntoDocument(*document, zip, error))
        return {};
    ZKProject* project = document->project();
    Ref<ZKPublishSubscribeAction> last;
    for (const auto& action : project->publishingActions())
        if (dynamic_cast<ZKWebDAVChangeSyncAction*>(action.get()))
            last = action;
    if (last)
        project->setActions({last}, project->publishOnSave(), project->subscribeRefreshMinutes());
    return {document, project};
}

void ZKWebDAVMacDelegate::markDocumentChanged(ZKProject& project)
{
    if (auto* document = dynamic_cast<ZKDocument*>(project.document()))
        document->updateChangeCountDone();
}

} // namespace zk
