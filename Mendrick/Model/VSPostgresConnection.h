#pragma once
// A connection to the bug database over libpq. Operations run one at a
// time, in the order they are handed in, on the calling thread: each
// enqueue returns after the statement has run and its handlers have been
// called, so "after" in the model's terms is simply "later in the code".
//
// Values are always bound ($1, $2 ... in parameter order); a text holding a
// NUL byte, which libpq would silently cut, is refused. Results come back as
// values (see VSPostgresResult). A connection that the server dropped is
// reported once with the notice below and reopened before the next
// statement.
//
// The password is handed to libpq and kept for reconnecting; it is never
// logged and never part of an error.

#include "Mendrick/Model/VSPostgresOperation.h"
#include "Platform/Foundation/Error.h"

#include <mutex>
#include <optional>
#include <string>

struct pg_conn;

namespace zk {

extern const char* const VSPostgresErrorDomain;
enum VSPostgresErrorCode : long {
    VSPostgresConnectError = 1,     // could not connect or log in
    VSPostgresStatementError = 2,   // the server refused the statement
    VSPostgresParameterError = 3,   // a value that cannot be bound
    VSPostgresConflictError = 4,    // a row changed or vanished under a guarded write
    VSPostgresConnectionLostError = 5,
};

// Posted on the default centre (object: the connection) when a statement
// failed because the connection to the server was lost.
extern const char* const VSDatabaseServerHadCommunicationErrorNotificationName;

class VSPostgresConnection : public Object {
public:
    // `hostname` is a host name or an absolute folder holding the server's
    // socket. `sessionName` is shown by the server as the application name.
    VSPostgresConnection(std::string hostname, std::string databaseName, std::string sessionName, std::string user,
                         std::string password, bool readOnly, int port = 0);
    ~VSPostgresConnection() override;

    [[nodiscard]] bool connect(Error* error);
    [[nodiscard]] bool reconnect(Error* error);
    bool isConnected() const;
    bool isReadOnly() const { return readOnly_; }
    const std::string& sessionName() const { return sessionName_; }

    // Runs the statement; its result handler, then its completion handler.
    // A failed statement keeps its error and calls only the completion.
    void enqueueOperation(const Ref<VSPostgresOperation>& operation);
    void enqueueOperations(const std::vector<Ref<VSPostgresOperation>>& operations);
    // Runs the operations between BEGIN and COMMIT; the first failure (or a
    // guarded write touching the wrong number of rows) rolls everything
    // back. The completion handlers then learn the outcome.
    void enqueueTransaction(const Ref<VSPostgresTransaction>& transaction);

    // Runs one statement and answers its result, or null with the error.
    Ref<VSPostgresResult> execute(const std::string& sql, const ValueArray& parameters, Error* error);
    // Streams the rows of a query to the row block (row index within the
    // result), then calls the completion; false with the error on failure.
    bool fetchWithSQL(const std::string& sql, const ValueArray& parameters,
                      const std::function<void(const VSPostgresResult&, int)>& rowBlock,
                      const std::function<void()>& completionBlock, Error* error);
    // nextval of the sequence (its name must be a plain identifier).
    std::optional<int64_t> nextValueFromSequence(std::string_view sequenceName, Error* error);

private:
    Ref<VSPostgresResult> executeLocked(const std::string& sql, const ValueArray& parameters, Error* error);
    bool ensureConnectedLocked(Error* error);
    void reportLostConnection();

    std::string hostname_, databaseName_, sessionName_, user_, password_;
    bool readOnly_ = false;
    int port_ = 0;
    pg_conn* connection_ = nullptr;
    bool lost_ = false;
    std::recursive_mutex mutex_;
};

} // namespace zk
