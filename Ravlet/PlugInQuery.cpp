#include "Ravlet/PlugInQuery.h"

#include "Ravlet/ScriptingSwitch.h"

#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace zk::Ravlet {

namespace fs = std::filesystem;

// --- Folder sources

DirectoryPlugInSource::DirectoryPlugInSource(fs::path directory, Ref<PlugInPredicate> predicate)
    : directory_(std::move(directory)),
      predicate_(predicate ? std::move(predicate)
                           : Ref<PlugInPredicate>(make<PlugInUTIPredicate>(PlugInUTIPredicate::loadablePlugInFileTypes())))
{
    ScanResult result = scan(directory_, *predicate_);
    plugIns_ = std::move(result.plugIns);
    loadingIssues_ = std::move(result.loadingIssues);
    scanDelivered_ = ++scansStarted_;
}

// The watcher's thread is stopped before the lists go.
DirectoryPlugInSource::~DirectoryPlugInSource() { watcher_.reset(); }

DirectoryPlugInSource::ScanResult DirectoryPlugInSource::scan(const fs::path& directory,
                                                              const PlugInPredicate& predicate)
{
    std::vector<fs::path> entries;
    std::error_code ec;
    const PlugInPredicate::PackageFilter isPackage = predicate.makePathExtensionToIsPackageFilter();
    for (fs::recursive_directory_iterator it(directory, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        // A package is one item: what it holds is its own.
        std::error_code typeError;
        std::string extension = it->path().extension().string();
        if (it->is_directory(typeError) && !extension.empty() && isPackage(std::string_view(extension).substr(1)))
            it.disable_recursion_pending();
        if (!predicate.isPlugInURL(it->path()))
            continue;
        entries.push_back(it->path());
        it.disable_recursion_pending();
    }
    std::sort(entries.begin(), entries.end());

    ScanResult result;
    for (const fs::path& entry : entries) {
        LoadingIssues issues{entry, PlugIn::contentDate(entry), {}};
        Error error;
        Ref<PlugIn> plugIn = PlugIn::load(
            entry,
            [&](const std::string& warning) {
                issues.issues.push_back({LoadingIssue::Kind::warning, warning, {}});
            },
            &error);
        if (plugIn)
            result.plugIns.push_back(plugIn);
        else
            issues.issues.push_back({LoadingIssue::Kind::error, {}, error});
        if (!issues.issues.empty())
            result.loadingIssues.push_back(std::move(issues));
    }
    return result;
}

void DirectoryPlugInSource::deliver(ScanResult result)
{
    plugIns_ = std::move(result.plugIns);
    loadingIssues_ = std::move(result.loadingIssues);
    std::vector<std::weak_ptr<PlugInSourceObserver>> observers = observers_;
    for (const auto& weak : observers)
        if (auto observer = weak.lock())
            observer->plugInSourcePlugInsChanged(*this);
}

void DirectoryPlugInSource::rescan()
{
    uint64_t number = ++scansStarted_;
    ScanResult result = scan(directory_, *predicate_);
    scanDelivered_ = number;
    deliver(std::move(result));
}

void DirectoryPlugInSource::startWatching()
{
    if (watcher_)
        return;
    Weak<DirectoryPlugInSource> weakSource(this);
    std::atomic<uint64_t>* started = &scansStarted_;
    fs::path directory = directory_;
    // The callback runs on the watcher's thread, which the source stops
    // before it goes, so the counter it reads is still there.
    Ref<PlugInPredicate> predicate = predicate_;
    watcher_ = std::make_unique<FolderWatcher>(directory, [weakSource, started, directory, predicate] {
        uint64_t number = ++*started;
        auto result = std::make_shared<ScanResult>(scan(directory, *predicate));
        RunLoop::main().post([weakSource, number, result] {
            Ref<DirectoryPlugInSource> source = weakSource.lock();
            if (!source || number < source->scanDelivered_)
                return;
            source->scanDelivered_ = number;
            source->deliver(std::move(*result));
        });
    });
}

bool DirectoryPlugInSource::isWatching() const { return watcher_ && watcher_->isWatching(); }

void DirectoryPlugInSource::addObserver(const std::shared_ptr<PlugInSourceObserver>& observer)
{
    observers_.push_back(observer);
}

void DirectoryPlugInSource::removeObserver(const PlugInSourceObserver* observer)
{
    std::erase_if(observers_, [&](const auto& weak) {
        auto held = weak.lock();
        return !held || held.get() == observer;
    });
}

// --- The query

class PlugInQuery::SourceObserver : public PlugInSourceObserver {
public:
    explicit SourceObserver(PlugInQuery& query) : query_(&query) {}
    void plugInSourcePlugInsChanged(DirectoryPlugInSource&) override
    {
        if (query_)
            query_->merge();
    }
    void detach() { query_ = nullptr; }

private:
    PlugInQuery* query_;
};

std::optional<fs::path> PlugInQuery::userPlugInDirectory()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome == '/')
        return fs::path(dataHome) / "zarvik" / "Plug-Ins";
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return fs::path(home) / ".local" / "share" / "zarvik" / "Plug-Ins";
    return std::nullopt;
}

std::vector<fs::path> PlugInQuery::defaultPlugInDirectories()
{
    std::vector<fs::path> out;
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        out.push_back(program.parent_path().parent_path() / "share" / "zarvik" / "Plug-Ins");
    if (std::optional<fs::path> user = userPlugInDirectory())
        out.push_back(*user);
    return out;
}

Ref<PlugInQuery> PlugInQuery::makeDefault()
{
    Ref<PlugInQuery> query = make<PlugInQuery>();
    Ref<PlugInPredicate> predicate = PlugInUTIPredicate::applicationDefaultPluginPredicate();
    for (const fs::path& directory : defaultPlugInDirectories())
        query->addSource(make<DirectoryPlugInSource>(directory, predicate));
    return query;
}

PlugInQuery::PlugInQuery() : sourceObserver_(std::make_shared<SourceObserver>(*this))
{
    if (!scriptingEnabled()) {
        std::fprintf(stderr, "A plug-in query was made while scripting is off.\n");
        std::abort();
    }
}

void PlugInQuery::addSource(const Ref<DirectoryPlugInSource>& source)
{
    for (const Ref<DirectoryPlugInSource>& held : sources_)
        if (held == source || held->directory() == source->directory())
            return;
    sources_.push_back(source);
    source->addObserver(sourceObserver_);
    if (!source->plugIns().empty() || !source->loadingIssues().empty())
        merge();
}

void PlugInQuery::removeSource(const Ref<DirectoryPlugInSource>& source)
{
    auto found = std::find(sources_.begin(), sources_.end(), source);
    if (found == sources_.end())
        return;
    sources_.erase(found);
    source->removeObserver(sourceObserver_.get());
    merge();
}

void PlugInQuery::rescan()
{
    for (const Ref<DirectoryPlugInSource>& source : std::vector<Ref<DirectoryPlugInSource>>(sources_))
        source->rescan();
}

void PlugInQuery::startWatching()
{
    for (const Ref<DirectoryPlugInSource>& source : sources_)
        source->startWatching();
}

void PlugInQuery::addObserver(const std::shared_ptr<PlugInQueryObserver>& observer) { observers_.push_back(observer); }

void PlugInQuery::removeObserver(const PlugInQueryObserver* observer)
{
    auto found = std::find_if(observers_.begin(), observers_.end(), [&](const auto& weak) {
        auto held = weak.lock();
        return held && held.get() == observer;
    });
    if (found != observers_.end())
        observers_.erase(found);
}

void PlugInQuery::merge()
{
    State next;
    for (const Ref<DirectoryPlugInSource>& source : sources_) {
        next.plugIns.insert(next.plugIns.end(), source->plugIns().begin(), source->plugIns().end());
        next.loadingIssues.insert(next.loadingIssues.end(), source->loadingIssues().begin(),
                                  source->loadingIssues().end());
    }
    // Case-sensitive, by code points; equal names keep their source order.
    std::stable_sort(next.plugIns.begin(), next.plugIns.end(),
                     [](const Ref<PlugIn>& a, const Ref<PlugIn>& b) { return a->displayName() < b->displayName(); });
    auto index = [](const std::vector<Ref<PlugIn>>& plugIns) {
        std::map<std::string, Ref<PlugIn>> byIdentifier;
        for (const Ref<PlugIn>& plugIn : plugIns)
            byIdentifier[plugIn->identifier()] = plugIn;
        return byIdentifier;
    };
    std::map<std::string, Ref<PlugIn>> before = index(state_.plugIns), after = index(next.plugIns);
    std::vector<std::string> added, updated, removed;
    for (const auto& [identifier, plugIn] : after) {
        auto old = before.find(identifier);
        if (old == before.end())
            added.push_back(identifier);
        else if (old->second != plugIn)
            updated.push_back(identifier);
    }
    for (const auto& entry : before)
        if (!after.contains(entry.first))
            removed.push_back(entry.first);
    state_ = std::move(next);

    std::vector<std::weak_ptr<PlugInQueryObserver>> observers = observers_;
    for (const auto& weak : observers)
        if (auto observer = weak.lock())
            observer->plugInQueryChanged(*this, added, updated, removed, state_.loadingIssues);
}

std::vector<const PlugIn::Handler*> PlugInQuery::applicableHandlers(const PlugIn& plugIn,
                                                                    const std::vector<std::string>& classNames)
{
    std::vector<const PlugIn::Handler*> out;
    for (const PlugIn::Handler& handler : plugIn.handlers()) {
        bool applies = !handler.classes || handler.classes->empty();
        for (const std::string& name : classNames)
            applies = applies || std::find(handler.classes->begin(), handler.classes->end(), name) !=
                                     handler.classes->end();
        if (applies)
            out.push_back(&handler);
    }
    return out;
}

} // namespace zk::Ravlet
