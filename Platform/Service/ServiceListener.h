#pragma once
// The service's side of a connection: reads the requests the application
// sends on the socket it was started with, runs the handler for each on the
// calling thread, and sends the handler's reply. Serving ends when the
// application closes the connection.
//
// The service writes its log to its standard output and standard error as
// any program does; the application reads them from the pipes it gave the
// service, so the service never redirects its own streams.

#include "Platform/Foundation/Value.h"

#include <functional>
#include <optional>

namespace zk {

class ServiceListener {
public:
    // The reply to a request, or none for a request that wants no reply.
    using RequestHandler = std::function<std::optional<Value>(const Value& request)>;

    explicit ServiceListener(RequestHandler handler, int socket = 3) : handler_(std::move(handler)), socket_(socket) {}

    // Serves until the connection closes; answers the process's exit status
    // (0, or 1 when the socket failed or a request could not be read).
    int resume();

private:
    RequestHandler handler_;
    int socket_;
};

} // namespace zk
