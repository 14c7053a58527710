#pragma once
// The application's side of a service: a child process started for one
// connection, requests and replies over a socket pair, and the service's
// standard output and standard error read by the application from pipes it
// owns and hands to the child at start. The output arrives in chunks of at
// most kServiceOutputChunkSize bytes, as texts, while a request runs.
//
// A request waits for its reply within a time limit. A service that ends
// before it replies, or that does not reply in time (it is then killed),
// fails the request with an error; the application never hangs on it.
//
// One connection serves one thread; nothing here is shared between threads.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zk {

inline constexpr size_t kServiceOutputChunkSize = 4096;
// The descriptor of the socket in the service process.
inline constexpr int kServiceSocketDescriptor = 3;

enum class ServiceStream { StandardOutput, StandardError };

class ServiceConnection : public Object {
public:
    using OutputHandler = std::function<void(ServiceStream, const std::string& text)>;

    // The service program and the arguments it gets after its name.
    explicit ServiceConnection(std::filesystem::path program, std::vector<std::string> arguments = {});
    ~ServiceConnection() override;

    // Receives the service's output (the application's side of appendStdout
    // and appendStderr).
    void setOutputHandler(OutputHandler handler) { outputHandler_ = std::move(handler); }

    // Starts the service process.
    bool resume(Error* error);
    // Sends the request and answers the reply; none with an error when the
    // service ends, does not answer within `timeLimitSeconds` or answers
    // something unreadable.
    std::optional<Value> sendRequest(const Value& request, double timeLimitSeconds, Error* error);
    // Closes the connection: the service is told by the closed socket, its
    // last output is read, and it is waited for (killed when it does not end
    // within a few seconds).
    void invalidate();

    pid_t processIdentifier() const { return pid_; }

private:
    // Reads what is ready on the output pipes; false when nothing was.
    void readOutput(int fd, ServiceStream stream);
    void closeOutput(int& fd, ServiceStream stream);
    std::string describeEnd();

    std::filesystem::path program_;
    std::vector<std::string> arguments_;
    OutputHandler outputHandler_;
    pid_t pid_ = -1;
    int socket_ = -1;
    int stdout_ = -1;
    int stderr_ = -1;
    int exitStatus_ = 0;
    bool reaped_ = false;
    struct Decoders;
    std::unique_ptr<Decoders> decoders_;
};

} // namespace zk
