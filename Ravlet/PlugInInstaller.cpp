#include "Ravlet/PlugInInstaller.h"

#include "Ravlet/FrameworkBundle.h"

#include "Platform/Foundation/StringTable.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace zk::Ravlet {

namespace fs = std::filesystem;

namespace {

inline constexpr const char* PlugInInstallerErrorDomain = "com.varoworks.Ravlet.PlugInInstaller";

std::string text(const char* key) { return frameworkLocalizedString(key); }

std::string format(std::string pattern, const std::vector<std::string>& values)
{
    for (const std::string& value : values) {
        size_t at = pattern.find("%@");
        if (at == std::string::npos)
            break;
        pattern.replace(at, 2, value);
    }
    return pattern;
}

// A digest of every file below the path (names and bytes, in name order),
// to tell whether the private copy changed after it was loaded.
std::string fingerprint(const fs::path& root)
{
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(root, ec)) {
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) || it->is_symlink(ec))
                files.push_back(it->path());
    } else {
        files.push_back(root);
    }
    std::sort(files.begin(), files.end());
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&](const char* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            hash ^= static_cast<unsigned char>(data[i]);
            hash *= 1099511628211ull;
        }
    };
    uint64_t total = 0;
    for (const fs::path& file : files) {
        std::string name = file.lexically_relative(root).string();
        mix(name.data(), name.size() + 1);
        std::ifstream in(file, std::ios::binary);
        char buffer[65536];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            mix(buffer, size_t(in.gcount()));
            total += uint64_t(in.gcount());
        }
    }
    return std::to_string(hash) + ":" + std::to_string(total) + ":" + std::to_string(files.size());
}

} // namespace

std::unique_ptr<PlugInInstaller> PlugInInstaller::prepare(const fs::path& offered,
                                                          const std::vector<Ref<PlugIn>>& installedPlugIns,
                                                          Error* error)
{
    std::unique_ptr<PlugInInstaller> installer(new PlugInInstaller());
    installer->offeredName_ = offered.filename();
    if (installer->offeredName_.empty())
        installer->offeredName_ = offered.parent_path().filename();
    std::string pattern = (fs::temp_directory_path() / "zarvik-plugin-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        fail(error, PlugInInstallerErrorDomain, 1, "Cannot make a private folder for the plug-in.");
        return nullptr;
    }
    installer->privateFolder_ = pattern;
    installer->privateCopy_ = installer->privateFolder_ / installer->offeredName_;
    std::error_code ec;
    // Links are copied as links: the loader refuses those that lead out.
    fs::copy(offered, installer->privateCopy_, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        fail(error, PlugInInstallerErrorDomain, 2, "Cannot copy " + offered.string() + ": " + ec.message());
        return nullptr;
    }
    installer->fingerprint_ = fingerprint(installer->privateCopy_);
    Ref<PlugIn> plugIn = PlugIn::load(installer->privateCopy_, {}, error);
    if (!plugIn)
        return nullptr;

    Offer& offer = installer->offer_;
    offer.plugIn = plugIn;
    offer.installed = PlugIn::firstMatching(plugIn->identifier(), installedPlugIns);
    const std::string trust =
        text("Please ensure that you only install plug-ins from parties you trust with access to your data.");
    std::string details;
    if (!offer.installed) {
        offer.message = text("Install the \"%@\" plug-in?");
        offer.buttonTitle = text("Install Plug-in");
    } else {
        const std::string installed = offer.installed->version()->cleanVersionString();
        const std::string offeredVersion = plugIn->version()->cleanVersionString();
        int order = offer.installed->version()->compare(*plugIn->version());
        if (order < 0) {
            offer.message = text("Upgrade the \"%@\" plug-in?");
            details = format(text("You currently have version %@ installed. This will upgrade the plug-in to version %@."),
                             {installed, offeredVersion});
            offer.buttonTitle = text("Upgrade Plug-in");
        } else if (order == 0) {
            offer.message = text("Replace the \"%@\" plug-in?");
            details = format(text("You already have version %@ installed. This will replace your existing plug-in."),
                             {installed});
            offer.buttonTitle = text("Replace Plug-in");
        } else {
            offer.message = text("Downgrade the \"%@\" plug-in?");
            details =
                format(text("You currently have version %@ installed. This will downgrade the plug-in to version %@."),
                       {installed, offeredVersion});
            offer.buttonTitle = text("Downgrade Plug-in");
        }
    }
    offer.message = format(offer.message, {plugIn->displayName()});
    offer.informativeText = details.empty() ? trust : details + "\n\n" + trust;
    return installer;
}

PlugInInstaller::~PlugInInstaller()
{
    std::error_code ec;
    if (!privateFolder_.empty())
        fs::remove_all(privateFolder_, ec);
}

bool PlugInInstaller::install(const fs::path& directory, Error* error)
{
    if (fingerprint(privateCopy_) != fingerprint_)
        return fail(error, PlugInInstallerErrorDomain, 3,
                    "The plug-in changed after it was checked; it was not installed.");
    std::error_code ec;
    fs::create_directories(directory, ec);
    // Copied beside the destination first, then put in its place in one
    // step, so the folder never holds half a plug-in.
    const fs::path destination = directory / offeredName_;
    const fs::path scratch = directory / ("." + offeredName_.string() + ".installing");
    fs::remove_all(scratch, ec);
    fs::copy(privateCopy_, scratch, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        fs::remove_all(scratch, ec);
        return fail(error, PlugInInstallerErrorDomain, 4, "Cannot copy the plug-in into " + directory.string() + ".");
    }
    if (fs::is_directory(destination, ec) && !fs::is_symlink(destination, ec)) {
        const fs::path old = directory / ("." + offeredName_.string() + ".replaced");
        fs::remove_all(old, ec);
        fs::rename(destination, old, ec);
        fs::rename(scratch, destination, ec);
        std::error_code ignored;
        fs::remove_all(old, ignored);
    } else {
        fs::rename(scratch, destination, ec);
    }
    if (ec)
        return fail(error, PlugInInstallerErrorDomain, 4, "Cannot install the plug-in: " + ec.message());
    return true;
}

} // namespace zk::Ravlet
