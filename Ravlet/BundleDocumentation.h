#pragma once
// The documentation pages that bundles declare for their script interfaces.
// A bundle lists its entries under the information key "RVLDocumentation"
// (one entry dictionary or a list of them); an entry names a Markdown page
// of the bundle, refers to another bundle's entries, or holds child
// entries. The index of every loaded bundle's entries is read once, at the
// first request.

#include "Platform/Foundation/Bundle.h"

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zk::Ravlet {

class BundleDocumentation : public zk::Object {
public:
    // A Markdown page, another bundle's entries, or child entries (never
    // empty), in that order.
    using Content = std::variant<std::filesystem::path, Ref<Bundle>, std::vector<Ref<BundleDocumentation>>>;

    BundleDocumentation(std::string name, Content content) : name_(std::move(name)), content_(std::move(content)) {}

    // Already localized.
    const std::string& name() const { return name_; }
    const Content& content() const { return content_; }

    // The entries of a bundle in the process-wide index; none when it
    // declares none that can be read.
    static std::vector<Ref<BundleDocumentation>> entries(const Ref<Bundle>& bundle);

    // One entry dictionary ("name", then "resource", "bundle" or
    // "children"), read against its bundle; none when it cannot be read.
    static Ref<BundleDocumentation> read(const zk::Value& value, const Bundle& bundle);
    // The entries of a list that can be read, in order; none when none can.
    static std::optional<std::vector<Ref<BundleDocumentation>>> readList(const ValueArray& values, const Bundle& bundle);
    // A declaration: a list of entries, or one entry as a list of one.
    static std::optional<std::vector<Ref<BundleDocumentation>>> readDeclaration(const zk::Value& value, const Bundle& bundle);

    // Builds an index of the bundles, in order: each bundle's declaration,
    // then entries that refer to a bundle of exactly one entry are shown as
    // "NAME: ITS NAME" and open that entry's content directly.
    using Index = std::vector<std::pair<Ref<Bundle>, std::vector<Ref<BundleDocumentation>>>>;
    static Index makeIndex(const std::vector<Ref<Bundle>>& bundles);

private:
    std::string name_;
    Content content_;
};

} // namespace zk::Ravlet
