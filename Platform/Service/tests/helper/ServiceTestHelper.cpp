// A service for the connection tests. Each request is a dictionary whose
// "do" says what to do: "echo" answers the request, "write" writes "text"
// to standard error ("count" times) and answers, "crash" aborts, "hang"
// sleeps, "silent" answers nothing.

#include "Platform/Service/ServiceListener.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace zk;

int main()
{
    ServiceListener listener([](const Value& request) -> std::optional<Value> {
        const std::string& action = request["do"].stringValue();
        if (action == "write") {
            int64_t count = request["count"].isInteger() ? request["count"].integerValue() : 1;
            for (int64_t i = 0; i < count; ++i)
                std::fputs(request["text"].stringValue().c_str(), stderr);
            std::fputs("out", stdout);
        } else if (action == "crash") {
            std::fputs("about to crash\n", stderr);
            std::fflush(stderr);
            std::abort();
        } else if (action == "hang") {
            for (;;)
                ::pause();
        } else if (action == "silent") {
            return std::nullopt;
        }
        return request;
    });
    return listener.resume();
}
