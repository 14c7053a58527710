#pragma once
// Installing a plug-in file the user offers: the file is copied into a
// private folder first and loaded from there, the user is asked with the
// texts of the offer (install, upgrade, replace or downgrade), and only that
// private copy, checked unchanged since it was loaded, is copied into the
// plug-in folder. What the user agreed to is what gets installed, even when
// the offered file changes meanwhile. Nothing is written without consent.

#include "Ravlet/PlugIn.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zk::Ravlet {

class PlugInInstaller {
public:
    struct Offer {
        Ref<PlugIn> plugIn;    // as loaded from the private copy
        Ref<PlugIn> installed; // the installed plug-in with its identifier, if any
        std::string message;
        std::string informativeText;
        std::string buttonTitle;
    };

    // Copies and loads the offered file; fails with the copy's or the
    // loader's error.
    static std::unique_ptr<PlugInInstaller> prepare(const std::filesystem::path& offered,
                                                    const std::vector<Ref<PlugIn>>& installedPlugIns, Error* error);
    // Removes the private copy.
    ~PlugInInstaller();

    const Offer& offer() const { return offer_; }
    // After the user agreed: copies the private copy into the folder under
    // the offered file's name, replacing a file of that name. Refuses when
    // the private copy changed since it was loaded.
    bool install(const std::filesystem::path& directory, Error* error);

private:
    PlugInInstaller() = default;

    std::filesystem::path offeredName_;
    std::filesystem::path privateFolder_;
    std::filesystem::path privateCopy_;
    std::string fingerprint_;
    Offer offer_;
};

} // namespace zk::Ravlet
