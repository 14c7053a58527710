#pragma once
// Which files are plug-ins. A predicate answers whether a file type names a
// plug-in and gives the test by which a folder scan tells packages (folders
// that count as one file) from plain folders; whether a file is a plug-in
// follows from the type of its extension alone.
//
// The application's predicate takes its types from the main bundle's
// information key "RVLPlugInFileTypes" (a list of type identifiers).
// Predicates never change, so any thread may ask them.

#include "Ravlet/API/UniformType.h"

#include "Platform/Foundation/Object.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::Ravlet {

class PlugInPredicate : public zk::Object {
public:
    using PackageFilter = std::function<bool(std::string_view pathExtension)>;

    virtual bool isPlugInFileType(const std::string& fileType) const = 0;
    // A new test of path extensions (without the dot): true for packages.
    virtual PackageFilter makePathExtensionToIsPackageFilter() const = 0;

    // Whether the item at the URL is a plug-in, judged by the file type of
    // its path extension.
    bool isPlugInURL(const std::filesystem::path& url) const;
};

class PlugInUTIPredicate : public PlugInPredicate {
public:
    explicit PlugInUTIPredicate(std::vector<UTI> fileTypes) : fileTypes_(std::move(fileTypes)) {}

    // A new predicate of the main bundle's "RVLPlugInFileTypes", read again
    // at every call. No types (a missing key, or anything but a list of
    // strings) accept no file.
    static Ref<PlugInUTIPredicate> applicationDefaultPluginPredicate();
    // The types the plug-in loader reads: single files, compressed single
    // files, package folders and zipped packages.
    static std::vector<UTI> loadablePlugInFileTypes();

    const std::vector<UTI>& fileTypes() const { return fileTypes_; }
    // True when the type is one of the predicate's types or descends from
    // one of them.
    bool isPlugInFileType(const std::string& fileType) const override;
    // The known package extensions; the same for every predicate.
    PackageFilter makePathExtensionToIsPackageFilter() const override;
    // "<UTI in [TYPE, TYPE]>".
    std::string description() const;

private:
    std::vector<UTI> fileTypes_;
};

} // namespace zk::Ravlet
