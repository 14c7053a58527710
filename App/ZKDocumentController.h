#pragma once
// Opens, creates and keeps track of the plan documents of the running
// program: a file goes to the importer registered for its type (the native
// package's reader among them) or, for the legacy plan, to the document's
// own reader; a new untitled plan starts from the default template.

#include "App/ZKDocument.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zk {

class ZKDocumentController {
public:
    static ZKDocumentController& sharedDocumentController();

    // The document read from the file, added to the open documents; none
    // with the reason. A plan-named file that cannot be read is reported as
    // not holding plan data.
    Ref<ZKDocument> makeDocumentWithContentsOfURL(const std::filesystem::path& url, const std::string& ofType,
                                                  Error* error);
    // A new untitled plan made from the default template (the factory
    // "Empty Plan" unless the user chose another), added to the open
    // documents.
    Ref<ZKDocument> openUntitledDocument(Error* error);

    const std::vector<Ref<ZKDocument>>& documents() const { return documents_; }
    void addDocument(const Ref<ZKDocument>& document);
    // Sent by a closing document.
    void forgetDocument(ZKDocument& document);

    // Whether to show an error: an importer that gave up without saying why
    // (the user cancelled) leaves the next error unshown.
    bool shouldPresentError(const Error& error);

private:
    std::vector<Ref<ZKDocument>> documents_;
    bool suppressNextError_ = false;
};

} // namespace zk
