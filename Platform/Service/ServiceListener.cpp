#include "Platform/Service/ServiceListener.h"

#include "Platform/Service/ServiceMessage.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace zk {

int ServiceListener::resume()
{
    ServiceMessageReader reader;
    char buffer[65536];
    while (true) {
        ssize_t got = ::read(socket_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            return 0;
        if (got < 0 || !reader.append(buffer, size_t(got))) {
            std::fprintf(stderr, "The connection to the application failed.\n");
            return 1;
        }
        while (true) {
            Error error;
            std::optional<Value> request = reader.next(&error);
            if (error.isSet()) {
                std::fprintf(stderr, "%s\n", error.localizedDescription.c_str());
                return 1;
            }
            if (!request)
                break;
            std::optional<Value> reply = handler_(*request);
            // The last lines of the request's output go into the pipes before
            // the reply.
            std::fflush(stderr);
            std::fflush(stdout);
            if (reply && !writeServiceMessage(socket_, *reply, &error)) {
                std::fprintf(stderr, "%s\n", error.localizedDescription.c_str());
                return 1;
            }
        }
    }
}

} // namespace zk
