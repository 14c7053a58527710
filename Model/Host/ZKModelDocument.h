#pragma once
// What the plan model needs of the plan document that holds it: where the
// document lives and where it is being written. The application's document
// implements it; tests use fakes.

#include <filesystem>
#include <optional>

namespace zk {

class ZKModelDocument {
public:
    virtual ~ZKModelDocument() = default;

    // The file the document is being written to; nullopt outside a save.
    virtual std::optional<std::filesystem::path> savingToURL() const = 0;
    // The document's file; nullopt for a document never saved.
    virtual std::optional<std::filesystem::path> fileURL() const = 0;
};

} // namespace zk
