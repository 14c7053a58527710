#pragma once
// Helpers of the sync tests: running a request to its end on the main loop,
// and accounts pointing at the test server.

#include "Platform/Foundation/RunLoop.h"
#include "Sync/Accounts/ZKServerAccount.h"
#include "Sync/Http/URLSession.h"
#include "TestServers.h"

#include <gtest/gtest.h>

namespace zk::testing {

inline Data dataOf(std::string_view text)
{
    return Data(text.begin(), text.end());
}

struct FetchResult {
    Data body;
    std::optional<HTTPURLResponse> response;
    std::optional<Error> error;
    bool done = false;
    long status() const { return response ? response->statusCode : 0; }
    std::string text() const { return std::string(body.begin(), body.end()); }
};

inline URLRequest makeRequest(std::string url, std::string method = "GET", std::string body = {})
{
    URLRequest request;
    request.url = std::move(url);
    request.httpMethod = std::move(method);
    request.body.assign(body.begin(), body.end());
    return request;
}

// Sends the request and runs the main loop until it completes.
inline FetchResult fetch(URLSession& session, URLRequest request, double timeout = 30)
{
    auto result = std::make_shared<FetchResult>();
    session.dataTask(std::move(request), {[result](const Data& body, const std::optional<HTTPURLResponse>& response,
                                                   const std::optional<Error>& error) {
                                              result->body = body;
                                              result->response = response;
                                              result->error = error;
                                              result->done = true;
                                          },
                                          nullptr, nullptr});
    RunLoop::main().runUntil([&] { return result->done; }, timeout);
    return *result;
}

inline URLSessionConfiguration credentials(std::string user, std::string password)
{
    URLSessionConfiguration configuration;
    configuration.credentialProvider = [user, password]() -> std::optional<URLCredential> {
        return URLCredential{user, password};
    };
    return configuration;
}

// A WebDAV account for the server's "/dav/<folder>/" over plain HTTP.
inline Ref<ZKServerAccount> webDAVAccount(const ApacheServer& apache, const std::string& path, bool otherUser = false)
{
    auto account = make<ZKServerAccount>();
    account->setAccountType(ZKServerAccountType::accountTypeNamed("WebDAV"));
    account->suppressValidation();
    account->setServerAddress(apache.httpURL(path));
    account->setUsername(otherUser ? apache.otherUser : apache.user);
    account->setPassword(otherUser ? apache.otherPassword : apache.password);
    return account;
}

} // namespace zk::testing
