#pragma once
// One statement for a connection: its text with numbered placeholders, the
// values bound to them, and what to do with the answer. A null operation
// runs only a block, in its place in the connection's order.

#include "Mendrick/Model/VSPostgresResult.h"
#include "Platform/Foundation/Error.h"

#include <functional>
#include <optional>
#include <string>

namespace zk {

class VSPostgresOperation : public RefCounted {
public:
    using ResultHandler = std::function<void(const VSPostgresResult&)>;
    using CompletionHandler = std::function<void()>;

    VSPostgresOperation(std::string sql, ValueArray parameters);
    static Ref<VSPostgresOperation> opWithCommand(std::string sql);
    static Ref<VSPostgresOperation> nullOperationWithBlock(std::function<void()> block);

    const std::string& sql() const { return sql_; }
    const ValueArray& parameters() const { return parameters_; }
    bool isNullOperation() const { return bool(block_); }

    const std::string& description() const { return description_; }
    void setDescription(std::string description) { description_ = std::move(description); }

    void setResultHandler(ResultHandler handler) { resultHandler_ = std::move(handler); }
    void setCompletionHandler(CompletionHandler handler) { completionHandler_ = std::move(handler); }
    // Inside a transaction: the statement must touch exactly this many rows,
    // else the transaction fails with a conflict (used to notice a row that
    // another client changed or removed since it was read).
    void setRequiredAffectedRows(long rows) { requiredAffectedRows_ = rows; }
    std::optional<long> requiredAffectedRows() const { return requiredAffectedRows_; }

    const Error& error() const { return error_; }
    bool failed() const { return error_.isSet(); }

    // Called by the connection.
    void runBlock() const { if (block_) block_(); }
    void deliver(const VSPostgresResult& result) const { if (resultHandler_) resultHandler_(result); }
    void complete() const { if (completionHandler_) completionHandler_(); }
    void setError(Error error) { error_ = std::move(error); }

private:
    std::string sql_;
    ValueArray parameters_;
    std::string description_;
    ResultHandler resultHandler_;
    CompletionHandler completionHandler_;
    std::function<void()> block_;
    std::optional<long> requiredAffectedRows_;
    Error error_;
};

// Operations that commit together or not at all.
class VSPostgresTransaction : public RefCounted {
public:
    void enqueueOperation(Ref<VSPostgresOperation> operation) { operations_.push_back(std::move(operation)); }
    // Called after the transaction ended, with its error (none on commit).
    void addCompletionHandler(std::function<void(const Error*)> handler) { handlers_.push_back(std::move(handler)); }

    const std::vector<Ref<VSPostgresOperation>>& operations() const { return operations_; }
    const Error& error() const { return error_; }
    bool failed() const { return error_.isSet(); }

    // Called by the connection.
    void finish(Error error);

private:
    std::vector<Ref<VSPostgresOperation>> operations_;
    std::vector<std::function<void(const Error*)>> handlers_;
    Error error_;
};

} // namespace zk
