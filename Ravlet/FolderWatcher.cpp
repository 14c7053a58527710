#include "Ravlet/FolderWatcher.h"

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace zk::Ravlet {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Most folders watched below one folder; a deeper tree is watched in part.
constexpr size_t maximumWatches = 4096;

} // namespace

FolderWatcher::FolderWatcher(fs::path folder, std::function<void()> changed, std::chrono::milliseconds quiet)
    : folder_(std::move(folder)), changed_(std::move(changed)), quiet_(quiet)
{
    std::error_code ec;
    if (!fs::is_directory(folder_, ec))
        return;
    inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotify_ < 0) {
        std::perror("Cannot watch the plug-in folder");
        return;
    }
    if (pipe2(stopPipe_, O_CLOEXEC) != 0) {
        close(inotify_);
        inotify_ = -1;
        return;
    }
    watchTree();
    if (watches_.empty())
        return;
    thread_ = std::thread([this] { run(); });
}

FolderWatcher::~FolderWatcher()
{
    if (thread_.joinable()) {
        char stop = 1;
        if (write(stopPipe_[1], &stop, 1) != 1)
            std::perror("Cannot stop the plug-in folder watcher");
        thread_.join();
    }
    for (int fd : {inotify_, stopPipe_[0], stopPipe_[1]})
        if (fd >= 0)
            close(fd);
}

void FolderWatcher::watchTree()
{
    for (const auto& entry : watches_)
        inotify_rm_watch(inotify_, entry.first);
    watches_.clear();
    auto add = [&](const fs::path& path) {
        int watch = inotify_add_watch(inotify_, path.c_str(), watchedEvents);
        if (watch >= 0)
            watches_[watch] = path;
    };
    add(folder_);
    std::error_code ec;
    // Symbolic links are not followed, so a link cannot make the walk loop.
    for (fs::recursive_directory_iterator it(folder_, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end && watches_.size() < maximumWatches; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            add(it->path());
}

void FolderWatcher::run()
{
    alignas(inotify_event) char buffer[16 * 1024];
    bool pending = false;
    for (;;) {
        pollfd fds[2] = {{stopPipe_[0], POLLIN, 0}, {inotify_, POLLIN, 0}};
        // While changes are pending, wait only for the quiet time; when it
        // passes without another change, they are told.
        int ready = poll(fds, 2, pending ? int(quiet_.count()) : -1);
        if (ready < 0)
            continue;
        if (fds[0].revents)
            return;
        if (ready == 0) {
            pending = false;
            watchTree();
            changed_();
            continue;
        }
        while (read(inotify_, buffer, sizeof buffer) > 0)
            pending = true;
    }
}

} // namespace zk::Ravlet
