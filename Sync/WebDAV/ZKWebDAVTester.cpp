#include "Sync/WebDAV/ZKWebDAVTester.h"

#include "Model/Plan/ModelStrings.h"
#include "Model/Plan/ZKObject.h"
#include "Model/Tracking/ZKPublishSubscribeAction.h"
#include "Platform/Foundation/VFXMLDocument.h"
#include "Sync/Accounts/ZKServerAccount.h"
#include "Sync/WebDAV/DAVMultistatus.h"
#include "Sync/WebDAV/ZKWebDAVSessionManager.h"

#include <vector>

namespace zk {

namespace {

constexpr int kStepCancelled = 6;
constexpr const char* kTestFile = "ZarvikTest";
constexpr const char* kTestFolder = "ZarvikTestDirectory";

std::string serverErrorText(long status, const std::string& reason)
{
    return formatLocalized(localizedModelText("Server error %d: %@"), {std::to_string(status), reason});
}

Data propfindBody()
{
    VFXMLDocument document("propfind", "DAV:");
    document.pushElement("prop");
    document.appendElement("getetag");
    document.appendElement("current-user-privilege-set");
    return document.xmlData();
}

} // namespace

struct ZKWebDAVTester::RedirectNote {
    std::mutex mutex;
    std::vector<std::pair<long, std::string>> redirects;  // status, new URL
    bool hitTemporaryRedirect = false;
};

ZKWebDAVTester::ZKWebDAVTester(const Ref<ZKServerAccount>& account)
    : account_(account), redirects_(std::make_shared<RedirectNote>())
{
    account->setVerified(false);
    account->setConnectionIsActive(true);
    account->setConnectionErrorEncountered(false);
    account->setConnectionStatus(localizedModelText("Checking account..."));
    resultURL_ = account->connectURL();
}

ZKWebDAVTester::~ZKWebDAVTester()
{
    if (sessionTask_)
        sessionTask_->cancel();
}

std::optional<std::string> ZKWebDAVTester::errorStringForHTTPStatusCode(long status)
{
    switch (status) {
    case 401:
        return localizedModelText(
            "The server denied access. Please check that your account details are correct and up-to-date.");
    case 402: return serverErrorText(402, localizedModelText("MobileMe account may not exist."));
    case 405:
        return serverErrorText(
            405, localizedModelText("The server does not recognize WebDAV commands. This may be an invalid address."));
    default: return std::nullopt;
    }
}

std::string ZKWebDAVTester::errorStringForHTTPURLResponse(const HTTPURLResponse& response)
{
    if (auto text = errorStringForHTTPStatusCode(response.statusCode); text && !text->empty())
        return *text;
    if (response.statusCode >= 300 && response.statusCode <= 399)
        return formatLocalized(localizedModelText("Unexpected redirect to %@"),
                               {response.valueForHeader("Location").value_or("")});
    return serverErrorText(response.statusCode, localizedStringForStatusCode(response.statusCode));
}

void ZKWebDAVTester::beginTesting()
{
    send(0);
}

void ZKWebDAVTester::cancel()
{
    requestType_ = kStepCancelled;
    if (sessionTask_)
        sessionTask_->cancel();
    sessionTask_.reset();
}

void ZKWebDAVTester::send(int step)
{
    auto account = account_.lock();
    if (!account || !resultURL_) {
        if (account) {
            account->setConnectionStatus(localizedModelText("Account not configured correctly"));
            account->setConnectionErrorEncountered(true);
        }
        end(std::nullopt);
        return;
    }
    requestType_ = step;
    URLRequest request;
    request.timeoutInterval = 60;
    std::string base = *resultURL_;
    switch (step) {
    case 0:
        request.url = base;
        request.httpMethod = "PROPFIND";
        request.setValue("text/xml; charset=\"utf-8\"", "Content-Type");
        request.setValue("text/xml", "Accept");
        request.setValue("0", "Depth");
        request.body = propfindBody();
        break;
    case 1:
        request.url = base + kTestFile;
        request.httpMethod = "PUT";
        request.body = Data{'T', 'e', 's', 't', 'i', 'n', 'g', ' ', '1', ',', ' ', '2', ',', ' ', '3', '.', '.', '.'};
        break;
    case 2:
        request.url = base + kTestFile;
        request.httpMethod = "HEAD";
        break;
    case 3:
        request.url = base + kTestFile;
        request.httpMethod = "DELETE";
        break;
    case 4:
        request.url = base + kTestFolder;
        request.httpMethod = "MKCOL";
        break;
    case 5:
        request.url = base + std::string(kTestFolder) + "/";
        request.httpMethod = "DELETE";
        break;
    default: return;
    }
    Weak<ZKWebDAVTester> weakSelf(this);
    auto note = redirects_;
    std::function<void(const HTTPURLResponse&, const URLRequest&)> onRedirect;
    if (step == 0)
        onRedirect = [note](const HTTPURLResponse& redirect, const URLRequest& next) {
            std::lock_guard lock(note->mutex);
            note->redirects.emplace_back(redirect.statusCode, next.url);
        };
    auto manager = ZKWebDAVSessionManager::webDAVSessionManagerForServerAccount(account);
    sessionTask_ = manager->fetchData(
        std::move(request),
        [weakSelf, step](const Data& body, const std::optional<HTTPURLResponse>& response,
                         const std::optional<Error>& error) {
            if (auto self = weakSelf.lock())
                self->requestCompleted(step, response, body, error);
        },
        nullptr, onRedirect);
}

void ZKWebDAVTester::applyRedirects()
{
    auto account = account_.lock();
    std::lock_guard lock(redirects_->mutex);
    for (const auto& [status, url] : redirects_->redirects) {
        if (status != 301) {
            redirects_->hitTemporaryRedirect = true;
            continue;
        }
        if (redirects_->hitTemporaryRedirect || !account)
            continue;
        auto origin = originOfURL(url);
        auto path = pathOfURL(url);
        if (!origin)
            continue;
        account->setServerUsesSSL(origin->scheme == "https");
        account->setServerAddress(origin->host);
        account->setServerPath(path);
        account->setServerPort(origin->port);
    }
    redirects_->redirects.clear();
}

void ZKWebDAVTester::requestCompleted(int step, const std::optional<HTTPURLResponse>& response, const Data& body,
                                      const std::optional<Error>& error)
{
    if (requestType_ == kStepCancelled)
        return;
    sessionTask_.reset();
    auto account = account_.lock();
    if (!account)
        return;
    if (step == 0)
        applyRedirects();
    // The judgement of the response.
    if (response) {
        requestSuccess_ = response->isSuccess();
        if (step == 2)
            headContainsETag_ = requestSuccess_ && !response->valueForHeader("Etag").value_or("").empty();
        if (!requestSuccess_) {
            if (step == 0 && response->statusCode == 404)
                account->setConnectionStatus(serverErrorText(
                    404, localizedModelText("The server path appears to be invalid and does not exist on the server.")));
            else
                account->setConnectionStatus(errorStringForHTTPURLResponse(*response));
            account->setConnectionErrorEncountered(true);
        }
    } else
        requestSuccess_ = false;

    if (!error && requestSuccess_) {
        switch (step) {
        case 0:
            if (readPropfindAnswer(body))
                end(std::nullopt);
            else
                send(1);
            return;
        case 1:
        case 2:
        case 3:
        case 4: send(step + 1); return;
        case 5:
            if (headContainsETag_) {
                account->setConnectionStatus(localizedModelText("Account verified."));
                account->setVerified(true);
                account->setConnectionErrorEncountered(false);
            } else {
                account->setConnectionStatus(localizedModelText("Server does not support required feature: ETags."));
                account->setConnectionErrorEncountered(true);
            }
            end(std::nullopt);
            return;
        default: end(std::nullopt); return;
        }
    }
    if (error) {
        long code = error->code;
        bool certificateProblem = code == -1202 || code == -1201 || code == -1204;
        if (certificateProblem && account->trustPanelHandler())
            account->trustPanelHandler()(*error);
        if (code != -999) {
            account->setConnectionStatus(error->localizedDescription);
            account->setConnectionErrorEncountered(true);
        }
    }
    end(error);
}

bool ZKWebDAVTester::readPropfindAnswer(const Data& body)
{
    auto account = account_.lock();
    std::string eTag;
    bool writable = false;
    if (auto responses = parseMultistatus(body, nullptr)) {
        for (const auto& response : *responses) {
            for (const auto& propstat : response.propstats) {
                if (!propstat.isSuccess() || !propstat.prop)
                    continue;
                if (auto tag = textOfChild(propstat.prop, "getetag"))
                    eTag = *tag;
                if (auto privileges = propstat.prop->firstChildNamed("current-user-privilege-set")) {
                    for (const auto& privilege : privileges->children()) {
                        if (!privilege.isElement() || privilege.element()->name() != "privilege")
                            continue;
                        if (privilege.element()->firstChildNamed("write") ||
                            privilege.element()->firstChildNamed("write-internal"))
                            writable = true;
                    }
                }
                break;
            }
        }
    }
    if (!shouldTestWritability_ || (writable && !eTag.empty())) {
        account->setConnectionStatus(localizedModelText("Account verified."));
        account->setVerified(true);
        account->setConnectionErrorEncountered(false);
        account->saveAccount();
        return true;
    }
    return false;
}

void ZKWebDAVTester::end(const std::optional<Error>& error)
{
    Ref<ZKWebDAVTester> keepAlive(this);
    if (auto account = account_.lock()) {
        if (account->activeConnection().get() == this)
            account->setActiveConnection({});
        account->setConnectionIsActive(false);
    }
    if (delegate_)
        delegate_->webDavTesterCompleted(*this, error);
    if (completion_) {
        auto completion = std::move(completion_);
        completion(*this, error);
    }
}

} // namespace zk
