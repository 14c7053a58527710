#include "Ravlet/API/tests/LoopbackHTTPServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace zk::Ravlet::test {

LoopbackHTTPServer::LoopbackHTTPServer()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0)
        throw std::runtime_error("cannot listen on loopback");
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

LoopbackHTTPServer::~LoopbackHTTPServer()
{
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::string LoopbackHTTPServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHTTPServer::serve()
{
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0)
            continue;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, size_t(n));
        }
        std::string reply = respond(request);
        ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::close(connection);
    }
}

std::string LoopbackHTTPServer::respond(const std::string& request)
{
    size_t start = request.find(' ') + 1;
    std::string path = request.substr(start, request.find(' ', start) - start);
    Response response{404, "no such path", ""};
    if (path == "/auth") {
        response = {200, "none", ""};
        std::string key = "\r\nAuthorization: ";
        if (size_t a = request.find(key); a != std::string::npos) {
            size_t from = a + key.size();
            response.body = request.substr(from, request.find("\r\n", from) - from);
        }
    } else if (auto it = responses_.find(path); it != responses_.end()) {
        response = it->second;
    }
    std::string head = "HTTP/1.0 " + std::to_string(response.status) + " Answer\r\nContent-Length: " +
                       std::to_string(response.body.size()) + "\r\nConnection: close\r\n";
    if (!response.location.empty())
        head += "Location: " + response.location + "\r\n";
    return head + "\r\n" + response.body;
}

} // namespace zk::Ravlet::test
