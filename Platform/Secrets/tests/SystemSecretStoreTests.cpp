// The system store against a real secret service: a private session bus
// and a keyring daemon with its own folders, started once per test program.

#include "Platform/Secrets/SystemSecretStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zk {
namespace {

namespace fs = std::filesystem;

// Runs a program with `input` on its standard input and answers the first
// `lines` lines it printed, or nullopt when it could not run or failed. Only
// so many lines are read because daemons that fork keep the output open.
std::optional<std::string> run(const std::vector<std::string>& arguments, size_t lines, const std::string& input = {})
{
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Daemons that fork keep what they inherit open: never the test's own
    // error output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (spawned == 0 && !input.empty())
        (void)!::write(in[1], input.data(), input.size());
    ::close(in[1]);
    std::string printed;
    char buffer[512];
    while (size_t(std::count(printed.begin(), printed.end(), '\n')) < lines) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        printed.append(buffer, size_t(n));
    }
    ::close(out[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return printed;
}

class SecretServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The new process of the test without a service starts none.
        if (inChildProcess())
            return;
        char pattern[] = "/tmp/zarvik-secrets.XXXXXX";
        folder_ = ::mkdtemp(pattern);
        fs::create_directories(folder_ / "run");
        fs::permissions(folder_ / "run", fs::perms::owner_all);
        ::setenv("HOME", folder_.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (folder_ / "run").c_str(), 1);
        // The bus prints its address and its process number, then runs on.
        auto bus = run({"dbus-daemon", "--session", "--fork", "--nopidfile", "--print-address=1", "--print-pid=1"}, 2);
        if (!bus)
            return;
        const size_t lineEnd = bus->find('\n');
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->substr(0, lineEnd).c_str(), 1);
        busProcess_ = std::atoi(bus->c_str() + lineEnd + 1);
        // The keyring daemon creates and unlocks its login keyring with the
        // password on its input, and leaves the session when the bus goes.
        started_ = run({"gnome-keyring-daemon", "--unlock", "--components=secrets"}, 0, "keyring password").has_value();
    }

    static void TearDownTestSuite()
    {
        if (busProcess_ > 0)
            ::kill(busProcess_, SIGTERM);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    static bool inChildProcess() { return std::getenv("ZK_SECRETS_TEST_CHILD") != nullptr; }

    void SetUp() override
    {
        if (!started_ && !inChildProcess())
            GTEST_SKIP() << "dbus-daemon or gnome-keyring-daemon could not be started";
        file_ = folder_ / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".plist");
    }

    static inline fs::path folder_;
    static inline pid_t busProcess_ = 0;
    static inline bool started_ = false;
    fs::path file_;
};

TEST_F(SecretServiceTest, SecretsGoToTheServiceAndNeverIntoTheFile)
{
    FileSecretStore file(file_);
    SystemSecretStore store(file);
    Error error;
    ASSERT_TRUE(SystemSecretStore::serviceAnswers(&error)) << error.localizedDescription;
    ASSERT_TRUE(store.setSecret("Zarvik", "ann", "p\u00e4ss w0rd", &error)) << error.localizedDescription;
    EXPECT_EQ(store.secret("Zarvik", "ann", nullptr), "p\u00e4ss w0rd");
    EXPECT_FALSE(store.secret("Zarvik", "bo", nullptr));
    EXPECT_FALSE(store.secret("Other", "ann", nullptr));
    EXPECT_FALSE(fs::exists(file_));

    // Another store over the same service sees it; a removal takes it away.
    FileSecretStore otherFile(folder_ / "other.plist");
    SystemSecretStore other(otherFile);
    EXPECT_EQ(other.secret("Zarvik", "ann", nullptr), "p\u00e4ss w0rd");
    ASSERT_TRUE(store.setSecret("Zarvik", "ann", "changed", nullptr));
    EXPECT_EQ(other.secret("Zarvik", "ann", nullptr), "changed");
    EXPECT_TRUE(store.removeSecret("Zarvik", "ann", nullptr));
    EXPECT_FALSE(other.secret("Zarvik", "ann", nullptr));
}

TEST_F(SecretServiceTest, SecretsOfTheFileStoreMoveIntoTheService)
{
    FileSecretStore file(file_);
    ASSERT_TRUE(file.setSecret("Zarvik", "carl", "from before", nullptr));
    SystemSecretStore store(file);
    EXPECT_EQ(store.secret("Zarvik", "carl", nullptr), "from before");
    // Moved: gone from the file, still found through the service.
    EXPECT_FALSE(file.secret("Zarvik", "carl", nullptr));
    EXPECT_EQ(store.secret("Zarvik", "carl", nullptr), "from before");
    EXPECT_TRUE(store.removeSecret("Zarvik", "carl", nullptr));
    EXPECT_FALSE(store.secret("Zarvik", "carl", nullptr));
}

TEST_F(SecretServiceTest, TheDefaultStoreIsTheServiceWhereOneAnswers)
{
    useSystemSecretStoreWhenAnswering();
    EXPECT_NE(dynamic_cast<SystemSecretStore*>(&SecretStore::defaultStore()), nullptr);
    SecretStore::setDefaultStore(nullptr);
    EXPECT_NE(dynamic_cast<FileSecretStore*>(&SecretStore::defaultStore()), nullptr);
}

TEST_F(SecretServiceTest, WithoutAServiceTheFileStoreStays)
{
    // The bus connection is made once per process, so this runs in a new
    // one, which re-runs the test up to here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::setenv("ZK_SECRETS_TEST_CHILD", "1", 1);
    EXPECT_EXIT(
        {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (folder_ / "no-bus").string()).c_str(), 1);
            useSystemSecretStoreWhenAnswering();
            std::exit(dynamic_cast<FileSecretStore*>(&SecretStore::defaultStore()) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ::unsetenv("ZK_SECRETS_TEST_CHILD");
}

} // namespace
} // namespace zk
