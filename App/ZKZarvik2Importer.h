#pragma once
// Reads the native package (a folder, or the bytes of a zip archive) into an
// empty document: the table of contents with the saved windows and the
// project, the scenarios, the change log, cached publishing data and the
// page attachments.

#include "App/ZKImporter.h"

#include <string>

namespace zk {

class ZKZarvik2Importer : public ZKImporter {
public:
    static void registerClass();

    ZKZarvik2Importer() = default;

    // A native plan is read into an empty document.
    bool shouldLoadDefaultTemplate() const override { return false; }
    // A folder package, or a zip archive in a regular file.
    bool loadIntoDocument(ZKDocument& document, const VFFileWrapper& fromFileWrapper, Error* error) override;
    bool loadIntoDocument(ZKDocument& document, const Data& fromZipData, Error* error);

    // Always false: the error says the file holds no valid plan (code 0),
    // and why when a reason is given.
    static bool populateError(Error* error, const VFFileWrapper& forFileWrapper, const std::string& reason = {});
};

} // namespace zk
