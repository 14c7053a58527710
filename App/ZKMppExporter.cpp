#include "App/ZKMppExporter.h"

#include "App/ZKDocument.h"
#include "App/ZKDocumentTypes.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zk {

namespace fs = std::filesystem;

namespace {

std::atomic<double> exportTimeLimit{600};

constexpr const char* kErrorDomain = "ZKMppExporterErrorDomain";

bool fail(Error* error, int code, const std::string& message)
{
    if (error)
        *error = Error(kErrorDomain, code, message);
    return false;
}

fs::path besideProgram(const std::string& name)
{
    std::error_code code;
    fs::path self = fs::read_symlink("/proc/self/exe", code);
    return code ? fs::path() : self.parent_path() / name;
}

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program with its output and errors in `log`; the exit status, or
// -1 when it could not start or outran the time limit (it is then killed).
int runWithTimeLimit(const std::vector<std::string>& arguments, const fs::path& log, bool* timedOut)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(exportTimeLimit.load());
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            *timedOut = true;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "zarvik-mpp-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

} // namespace

bool ZKMppExporter::isMppPath(const fs::path& path)
{
    std::string ext = path.extension().string();
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".mpp";
}

double ZKMppExporter::timeLimitSeconds() { return exportTimeLimit.load(); }

void ZKMppExporter::setTimeLimitSeconds(double seconds) { exportTimeLimit.store(seconds); }

fs::path ZKMppExporter::toolPath()
{
    fs::path beside = besideProgram("MppFilterTool");
    std::error_code code;
    if (!beside.empty() && fs::exists(beside, code))
        return beside;
    return fs::path(ZK_MPP_FILTER_TOOL_DIR) / "MppFilterTool";
}

fs::path ZKMppExporter::templatePath()
{
    fs::path beside = besideProgram("Template15.mpp");
    std::error_code code;
    if (!beside.empty() && fs::exists(beside, code))
        return beside;
    return fs::path(ZK_MPP_TEMPLATE_FILE);
}

bool ZKMppExporter::exportDocument(ZKDocument& document, const fs::path& destination, Error* error)
{
    ScratchFolder scratch;
    if (scratch.path().empty())
        return fail(error, 1, "No scratch folder for the MPP export: " + std::string(std::strerror(errno)));
    const fs::path package = scratch.path() / "Plan.zklx";
    const fs::path written = scratch.path() / "Plan.mpp";
    const fs::path log = scratch.path() / "MppFilterTool.log";
    if (!document.writeToPath(package, ZKZarvik2DocumentType, error))
        return false;
    bool timedOut = false;
    const int status = runWithTimeLimit({toolPath().string(), "-export", "--template-path", templatePath().string(),
                                         package.string(), written.string()},
                                        log, &timedOut);
    std::error_code code;
    if (timedOut)
        return fail(error, 2, "The MPP export took longer than " + std::to_string(int(timeLimitSeconds()))
                                  + " seconds and was stopped.\n" + fileText(log));
    if (status != 0 || !fs::is_regular_file(written, code))
        return fail(error, 3, "The MPP export failed.\n" + fileText(log));
    // Copied beside the destination first, so the destination is replaced
    // whole or not at all.
    fs::path partial = destination;
    partial += ".part";
    if (!fs::copy_file(written, partial, fs::copy_options::overwrite_existing, code))
        return fail(error, 4, "Can not write '" + partial.string() + "': " + code.message());
    fs::rename(partial, destination, code);
    if (code) {
        fs::remove(partial, code);
        return fail(error, 4, "Can not write '" + destination.string() + "'");
    }
    return true;
}

} // namespace zk
