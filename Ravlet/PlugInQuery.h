#pragma once
// Where plug-ins are found: folder sources that scan one plug-in folder
// each, and the query that merges its sources' plug-ins (sorted by display
// name) and loading issues and tells its observers what was added, updated
// or removed.
//
// Scans run on the calling thread when a source is made and when it is
// asked to rescan. A source that watches its folder also rescans on the
// watcher's thread after each burst of changes and hands the result to the
// main loop, which replaces its plug-ins and tells its observers. The query
// and its observers are used on the main thread.

#include "Ravlet/FolderWatcher.h"
#include "Ravlet/LoadingIssues.h"
#include "Ravlet/PlugIn.h"
#include "Ravlet/PlugInPredicate.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zk::Ravlet {

class DirectoryPlugInSource;

class PlugInSourceObserver {
public:
    virtual ~PlugInSourceObserver() = default;
    virtual void plugInSourcePlugInsChanged(DirectoryPlugInSource& source) = 0;
};

// One folder of plug-ins: every entry of the folder and its subfolders
// that the predicate takes for a plug-in is loaded, in path order; the
// others are left alone. Packages are not looked into for further plug-ins,
// and links to folders are not followed.
class DirectoryPlugInSource : public zk::Object {
public:
    // Scans the folder at once; a folder that does not exist holds nothing.
    // Without a predicate, every file type the loader reads is a plug-in.
    explicit DirectoryPlugInSource(std::filesystem::path directory, Ref<PlugInPredicate> predicate = nullptr);
    ~DirectoryPlugInSource() override;

    const std::filesystem::path& directory() const { return directory_; }
    const Ref<PlugInPredicate>& predicate() const { return predicate_; }
    const std::vector<Ref<PlugIn>>& plugIns() const { return plugIns_; }
    const std::vector<LoadingIssues>& loadingIssues() const { return loadingIssues_; }
    // Loads the folder again and tells the observers.
    void rescan();
    // Rescans whenever the folder changes from now on (see above). Nothing
    // happens for a folder that does not exist now.
    void startWatching();
    bool isWatching() const;
    void addObserver(const std::shared_ptr<PlugInSourceObserver>& observer);
    void removeObserver(const PlugInSourceObserver* observer);

private:
    struct ScanResult {
        std::vector<Ref<PlugIn>> plugIns;
        std::vector<LoadingIssues> loadingIssues;
    };
    static ScanResult scan(const std::filesystem::path& directory, const PlugInPredicate& predicate);
    void deliver(ScanResult result);

    std::filesystem::path directory_;
    Ref<PlugInPredicate> predicate_;
    std::vector<Ref<PlugIn>> plugIns_;
    std::vector<LoadingIssues> loadingIssues_;
    std::vector<std::weak_ptr<PlugInSourceObserver>> observers_;
    // Every scan takes the next number; a watcher's result that reaches the
    // main loop after a newer scan was delivered is dropped.
    std::atomic<uint64_t> scansStarted_{0};
    uint64_t scanDelivered_ = 0;
    std::unique_ptr<FolderWatcher> watcher_;
};

class PlugInQuery;

class PlugInQueryObserver {
public:
    virtual ~PlugInQueryObserver() = default;
    // The identifiers concerned, and the complete new list of issues.
    virtual void plugInQueryChanged(PlugInQuery& query, const std::vector<std::string>& added,
                                    const std::vector<std::string>& updated, const std::vector<std::string>& removed,
                                    const std::vector<LoadingIssues>& loadingIssues) = 0;
};

class PlugInQuery : public zk::Object {
public:
    struct State {
        std::vector<Ref<PlugIn>> plugIns;
        std::vector<LoadingIssues> loadingIssues;
    };

    // The built-in folder (beside the program, "../share/zarvik/Plug-Ins")
    // and the user's ("$XDG_DATA_HOME/zarvik/Plug-Ins", by default under
    // "~/.local/share"), in that order.
    static std::vector<std::filesystem::path> defaultPlugInDirectories();
    // The user's folder, where plug-ins are installed.
    static std::optional<std::filesystem::path> userPlugInDirectory();
    // A query over the default folders, whose plug-ins are what the
    // application's predicate accepts; scripting must be switched on.
    static Ref<PlugInQuery> makeDefault();

    // Scripting must be switched on (a programming error otherwise).
    PlugInQuery();

    const State& currentState() const { return state_; }
    const std::vector<Ref<PlugIn>>& allPlugIns() const { return state_.plugIns; }
    const std::vector<LoadingIssues>& loadingIssues() const { return state_.loadingIssues; }
    const std::vector<Ref<DirectoryPlugInSource>>& sources() const { return sources_; }

    // A source for a folder already held is not added again.
    void addSource(const Ref<DirectoryPlugInSource>& source);
    void removeSource(const Ref<DirectoryPlugInSource>& source);
    // Rescans every source and merges.
    void rescan();
    // Every source watches its folder from now on.
    void startWatching();
    void addObserver(const std::shared_ptr<PlugInQueryObserver>& observer);
    void removeObserver(const PlugInQueryObserver* observer);
    void merge();

    // The handlers of a plug-in that apply to a script class, given the
    // class's name and its ancestors' names (nearest first).
    static std::vector<const PlugIn::Handler*> applicableHandlers(const PlugIn& plugIn,
                                                                  const std::vector<std::string>& classNames);

private:
    class SourceObserver;
    std::shared_ptr<SourceObserver> sourceObserver_;
    std::vector<Ref<DirectoryPlugInSource>> sources_;
    State state_;
    std::vector<std::weak_ptr<PlugInQueryObserver>> observers_;
};

} // namespace zk::Ravlet
