#pragma once
// The one error that crosses the bridge: a thrown script value.
//
// Native code that calls into script catches script exceptions as
// ErrorResultValue; native code that fails on behalf of a script throws one
// made by Runtime::error(), and the gate that returns to the engine hands its
// value to the script as the exception.

#include "Platform/Foundation/Error.h"
#include "Ravlet/Runtime/Value.h"

#include <exception>
#include <optional>
#include <string>

namespace zk::Ravlet {

struct SourceLocation {
    std::string url;  // as the engine reports it
    int64_t line = 0; // 1-based

    // The URL's path, ":", the line.
    std::string description() const;
};

class ErrorResultValue : public std::exception {
public:
    explicit ErrorResultValue(Ref<ResultValue> value);
    // Wraps the exception that an engine call left in its slot; none (or a
    // failing wrap) gives the runtime's null value.
    ErrorResultValue(JSContextRef context, JSValueRef exception);

    const Ref<ResultValue>& value() const { return value_; }
    // The thrown value's description, plus " path:line" for an error object
    // that carries its source location.
    std::string description() const;
    std::string errorDescription() const { return description(); }
    std::optional<SourceLocation> sourceLocation() const;
    // The script value for the engine (the held value when it is a Value).
    Ref<Value> scriptValue() const { return dynamicRefCast<Value>(value_); }

    // The description, computed on first use.
    const char* what() const noexcept override;

private:
    Ref<ResultValue> value_;
    mutable std::string what_;
};

// The message of a script error, or the description of another thrown
// value.
std::string errorMessage(const ErrorResultValue& e);

// A native failure that a body throws; the gate turns it into a script Error
// through Runtime::error(from:). Its user info may hold "failureReason" and
// "recoverySuggestion".
class NativeError : public std::exception {
public:
    explicit NativeError(zk::Error error) : error_(std::move(error)) {}
    const zk::Error& error() const { return error_; }
    const char* what() const noexcept override { return error_.localizedDescription.c_str(); }

private:
    zk::Error error_;
};

// Failures of ResultValue::toArray().
class ResultValueError : public std::exception {
public:
    enum class Kind { notAnObject, wrongType };
    ResultValueError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    Kind kind_;
    std::string message_;
};

} // namespace zk::Ravlet
