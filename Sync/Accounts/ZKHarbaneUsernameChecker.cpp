#include "Sync/Accounts/ZKHarbaneUsernameChecker.h"

#include "Model/Plan/ModelStrings.h"
#include "Platform/Foundation/RunLoop.h"
#include "Sync/Accounts/ZKServerAccount.h"
#include "Sync/Http/URLSession.h"

#include <curl/curl.h>

namespace zk {

namespace {

std::string trimmedUsername(std::string_view text)
{
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(start, end - start + 1));
}

// The user name as a URL query value: what a query allows stays ("@"
// included), everything else is percent-encoded.
std::string encodeQueryValue(std::string_view value)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || std::string_view("-._~!$'()*,;:@/?").find(char(c)) != std::string_view::npos)
            out += char(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

ZKHarbaneUsernameChecker::ZKHarbaneUsernameChecker(Ref<ZKServerAccount> account) : account_(std::move(account))
{
    account_->setConnectionIsActive(true);
    account_->setConnectionErrorEncountered(false);
    account_->setConnectionStatus(localizedModelText("Checking username..."));
}

ZKHarbaneUsernameChecker::~ZKHarbaneUsernameChecker()
{
    if (dataTask_)
        dataTask_->cancel();
}

void ZKHarbaneUsernameChecker::beginTesting()
{
    URLSessionConfiguration configuration;
    ZKServerAccount* account = account_.get();
    configuration.trustedCertificate = [account] { return account->trustedCertificate(); };
    session_ = std::make_unique<URLSession>(std::move(configuration));
    URLRequest request;
    request.url = "https://" + account_->serverAddress().value_or("") + "/*api/1/match?username=" +
                  encodeQueryValue(account_->username());
    request.timeoutInterval = 60;
    Weak<ZKHarbaneUsernameChecker> weakSelf(this);
    dataTask_ = session_->dataTask(request, {[weakSelf](const Data& body, const std::optional<HTTPURLResponse>&,
                                                        const std::optional<Error>& error) {
                                                 if (auto self = weakSelf.lock())
                                                     self->completed(body, error);
                                             },
                                             nullptr, nullptr});
}

void ZKHarbaneUsernameChecker::cancel()
{
    if (dataTask_)
        dataTask_->cancel();
    dataTask_.reset();
}

void ZKHarbaneUsernameChecker::completed(const Data& body, const std::optional<Error>& error)
{
    Ref<ZKHarbaneUsernameChecker> keepAlive(this);
    dataTask_.reset();
    account_->setConnectionIsActive(false);
    account_->setConnectionStatus(error ? std::optional<std::string>(error->localizedDescription) : std::nullopt);
    if (account_->activeConnection().get() == this)
        account_->setActiveConnection({});
    account_->setConnectionErrorEncountered(true);
    if (!error) {
        std::string answer(body.begin(), body.end());
        if (!answer.starts_with("exact ") && answer.starts_with("email ")) {
            std::string text = trimmedUsername(answer);
            if (text.find('\n') == std::string::npos)
                account_->replaceUsernameViaCheck(trimmedUsername(std::string_view(text).substr(5)));
        }
        auto credential = account_->password();
        if (credential && !credential->empty())
            account_->checkURL();
    }
    if (completion_) {
        auto completion = std::move(completion_);
        completion(*this, error);
    }
}

} // namespace zk
