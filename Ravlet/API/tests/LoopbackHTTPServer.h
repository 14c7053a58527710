#pragma once
// A small HTTP/1.0 server on 127.0.0.1 for the download tests. Each path
// answers as its table says; "/auth" echoes the request's Authorization
// header ("none" without one). One connection at a time, on its own thread.

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace zk::Ravlet::test {

class LoopbackHTTPServer {
public:
    struct Response {
        int status = 200;
        std::string body;
        std::string location; // a redirect's target
    };

    LoopbackHTTPServer();
    ~LoopbackHTTPServer();

    int port() const { return port_; }
    // http://127.0.0.1:<port><path>
    std::string url(const std::string& path) const;
    void answer(const std::string& path, Response response) { responses_[path] = std::move(response); }

private:
    void serve();
    std::string respond(const std::string& request);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::map<std::string, Response> responses_;
    std::thread thread_;
};

} // namespace zk::Ravlet::test
