#pragma once
// A CalDAV principal: the signed-in user of a calendar server. Logging in
// finds the principal behind the account's address (RFC 5397
// current-user-principal), its calendar home, its calendar-user addresses,
// its scheduling outbox and the calendars in its home (with the kinds of
// item each holds) and the principals it may act for (read-write proxies).
// The principal then answers two questions about other people:
//
// - who owns an address: a principal-property-search REPORT (RFC 3744) on
//   the server's principal collection, matching calendar-user-address-set;
//   only principals that hold the very address asked about are answered
//   (a server matches substrings);
// - when someone is busy: a VFREEBUSY request POSTed to the scheduling
//   outbox (RFC 6638), whose schedule-response carries the busy periods.
//
// Each question answers its delegate exactly once, on the main thread;
// a failure answers with the error (domain "VCDDavConnection", code the
// HTTP status, or the transport's error). Requests go only to the
// principal's own server: addresses the server names on another origin are
// not followed. Answers are capped in size.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/SystemDate.h"
#include "Platform/Foundation/Value.h"
#include "Sync/Http/URLSession.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk {

class VCDDavPrincipal;

// A calendar collection of the principal.
class VCDDavConnection : public Object {
public:
    VCDDavConnection(std::string calendarName, std::string description, std::string url, VCDDavPrincipal* principal);
    const std::string& calendarName() const { return calendarName_; }
    const std::string& calendarDescription() const { return description_; }
    const std::string& URL() const { return url_; }
    bool canContainEvents() const { return canContainEvents_; }
    bool canContainTodos() const { return canContainTodos_; }
    void setComponents(bool events, bool todos)
    {
        canContainEvents_ = events;
        canContainTodos_ = todos;
    }

private:
    std::string calendarName_, description_, url_;
    Weak<VCDDavPrincipal> principal_;
    bool canContainEvents_ = true, canContainTodos_ = true;
};

struct VCDPrincipalInfo {
    std::optional<std::string> urn;    // the principal's "urn:" calendar-user address
    std::optional<std::string> email;  // the "mailto:" address without the scheme
};

struct VCDFreebusyPeriod {
    SystemDate start;
    SystemDate end;
};

class VCDDavPrincipalDelegate {
public:
    virtual void calDavPrincipalLoggedInWithError(VCDDavPrincipal& principal, const std::optional<Error>& error) = 0;
    virtual void calDavPrincipalFoundPrincipalInfo(VCDDavPrincipal&, const std::vector<VCDPrincipalInfo>& info,
                                                   const Ref<Object>& context) = 0;
    virtual void calDavPrincipalDidReceiveFreebusy(VCDDavPrincipal&, const std::vector<VCDFreebusyPeriod>& periods,
                                                   const Ref<Object>& context) = 0;
    // A free/busy question the server could not answer.
    virtual void calDavPrincipalFreebusyFailed(VCDDavPrincipal&, const Error& error, const Ref<Object>& context) = 0;
    // The answer to createCalendarAtPath: the calendar, or the error.
    virtual void calDavPrincipalCreatedCalendar(VCDDavPrincipal&, const Ref<VCDDavConnection>& calendar,
                                                const std::optional<Error>& error)
    {
    }

protected:
    ~VCDDavPrincipalDelegate() = default;
};

class VCDDavPrincipal : public Object {
public:
    // Largest answer read (principal lists and free/busy are small).
    static constexpr size_t maximumAnswerSize = 8u * 1024 * 1024;
    // Busy periods taken from one answer at most.
    static constexpr size_t maximumPeriods = 10000;

    VCDDavPrincipal(VCDDavPrincipalDelegate* delegate, std::string username, std::optional<std::string> password,
                    std::string serverURL);
    ~VCDDavPrincipal() override;

    void setDelegate(VCDDavPrincipalDelegate* delegate) { delegate_ = delegate; }
    // "Bearer <token>": sent instead of the password, to the server only.
    void setAuthorization(std::optional<std::string> authorization) { authorization_ = std::move(authorization); }
    const std::optional<std::string>& authorization() const { return authorization_; }
    const std::string& user() const { return user_; }
    const std::optional<std::string>& password() const { return password_; }
    const std::string& serverURL() const { return serverURL_; }

    void login();
    bool isLoggedIn() const { return loggedIn_; }
    const std::vector<Ref<VCDDavConnection>>& calendars() const { return calendars_; }
    const std::vector<std::string>& readWriteProxies() const { return readWriteProxies_; }
    const std::optional<std::string>& principalURL() const { return principalURL_; }
    const std::optional<std::string>& scheduleOutboxURL() const { return scheduleOutboxURL_; }
    const std::vector<std::string>& userAddresses() const { return userAddresses_; }

    // Makes a calendar collection in the principal's calendar home (MKCALENDAR)
    // and answers calDavPrincipalCreatedCalendar; the calendar joins
    // `calendars()` when the server made it. The path is one plain segment
    // of the home; null (and no request) for any other or before a login.
    Ref<VCDDavConnection> createCalendarAtPath(const std::string& path, const std::string& name,
                                               const std::string& description);
    void reportPrincipalInfoForUserAddress(const std::string& address, Ref<Object> context);
    void requestFreebusyForPrincipalURN(const std::string& urn, SystemDate fromDate, SystemDate toDate,
                                        Ref<Object> context);
    // Drops every outstanding question; no delegate call follows.
    void cancel();

    // --- Reading answers (exposed for the tests)
    // The principals of a principal-property-search answer that hold the
    // address (compared without case).
    static std::vector<VCDPrincipalInfo> principalInfoFromSearchAnswer(const Data& body, const std::string& address);
    // The busy periods of a schedule-response, or of a bare VFREEBUSY
    // calendar; none when it is neither.
    static std::optional<std::vector<VCDFreebusyPeriod>> freebusyFromAnswer(const Data& body);
    // The body of a free/busy request.
    static std::string freebusyRequestBody(const std::string& organizer, const std::string& attendee,
                                           SystemDate fromDate, SystemDate toDate, const std::string& uid);

private:
    using Completion = URLSessionHandlers::Completion;
    void send(URLRequest request, Completion completion);
    std::optional<std::string> sameOrigin(const std::string& href) const;
    void loginFoundPrincipal(const Data& body);
    void loginReadPrincipal(const Data& body);
    void loginReadCalendars(const Data& body);
    void loginFinished(const std::optional<Error>& error);
    URLRequest propfind(const std::string& url, const char* depth, const std::vector<std::pair<const char*, const char*>>& props) const;

    VCDDavPrincipalDelegate* delegate_;
    std::string user_;
    std::optional<std::string> password_;
    std::optional<std::string> authorization_;
    std::string serverURL_;
    bool loggedIn_ = false;
    std::optional<std::string> principalURL_, calendarHomeURL_, scheduleOutboxURL_, principalCollectionURL_;
    std::vector<std::string> userAddresses_;
    std::vector<Ref<VCDDavConnection>> calendars_;
    std::vector<std::string> readWriteProxies_;
    std::unique_ptr<URLSession> session_;
    std::map<uint64_t, Completion> completions_;
    std::vector<std::shared_ptr<URLSessionTask>> running_;
    uint64_t lastRequest_ = 0;
};

} // namespace zk
