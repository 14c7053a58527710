#pragma once
// Asks the sync service which of its account names the entered user name
// stands for ("exact <name>" or "email <name>"), puts the answer in place,
// and then checks the connection when a credential is at hand.
//
// Main thread only.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>

namespace zk {

class URLSession;
class URLSessionTask;
class ZKServerAccount;

class ZKHarbaneUsernameChecker : public Object {
public:
    explicit ZKHarbaneUsernameChecker(Ref<ZKServerAccount> account);
    ~ZKHarbaneUsernameChecker() override;

    void setCompletion(std::function<void(ZKHarbaneUsernameChecker&, const std::optional<Error>&)> completion)
    {
        completion_ = std::move(completion);
    }
    void beginTesting();
    void cancel();

private:
    void completed(const Data& body, const std::optional<Error>& error);

    Ref<ZKServerAccount> account_;
    std::function<void(ZKHarbaneUsernameChecker&, const std::optional<Error>&)> completion_;
    std::unique_ptr<URLSession> session_;
    std::shared_ptr<URLSessionTask> dataTask_;
};

} // namespace zk
