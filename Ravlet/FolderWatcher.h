#pragma once
// Watches a folder and every folder below it for changes (inotify), on a
// thread of its own. A burst of changes (copying a plug-in in makes many)
// is told once, after the folder has been quiet for a moment, on the
// watcher's thread. Folders made later are watched from the next change on.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

namespace zk::Ravlet {

class FolderWatcher {
public:
    // Starts watching at once; a folder that does not exist, or a system
    // that refuses another watch, leaves the watcher idle (isWatching false).
    FolderWatcher(std::filesystem::path folder, std::function<void()> changed,
                  std::chrono::milliseconds quiet = std::chrono::milliseconds(100));
    // Stops the thread and waits for it, also while `changed` runs.
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    bool isWatching() const { return thread_.joinable(); }

private:
    void run();
    void watchTree();

    std::filesystem::path folder_;
    std::function<void()> changed_;
    std::chrono::milliseconds quiet_;
    int inotify_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::map<int, std::filesystem::path> watches_;
    std::thread thread_;
};

} // namespace zk::Ravlet
