#include "Mendrick/Model/VSPostgresConnection.h"

#include "Mendrick/Model/VSSQL.h"
#include "Platform/Foundation/Diagnostics.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>

namespace zk {

const char* const VSPostgresErrorDomain = "VSPostgresErrorDomain";
const char* const VSDatabaseServerHadCommunicationErrorNotificationName =
    "VSDatabaseServerHadCommunicationErrorNotificationName";

namespace {

// Type identifiers of the server's built-in types that results carry.
enum : Oid {
    BoolType = 16, ByteaType = 17, Int8Type = 20, Int2Type = 21, Int4Type = 23, OidType = 26,
    Float4Type = 700, Float8Type = 701, DateType = 1082, TimestampType = 1114, TimestampTzType = 1184,
    NumericType = 1700,
};

std::string trimmedMessage(const char* message)
{
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

Value valueFromText(Oid type, const char* text, int length)
{
    std::string_view s(text, size_t(length));
    switch (type) {
    case BoolType:
        return Value(s == "t");
    case Int2Type:
    case Int4Type:
    case Int8Type:
    case OidType: {
        int64_t n = 0;
        std::from_chars(s.data(), s.data() + s.size(), n);
        return Value((long long)n);
    }
    case Float4Type:
    case Float8Type:
    case NumericType:
        return Value(std::strtod(std::string(s).c_str(), nullptr));
    case DateType:
    case TimestampType:
    case TimestampTzType: {
        auto date = VSDateFromTimestampText(s);
        return date ? Value(*date) : Value();
    }
    case ByteaType: {
        if (s.size() >= 2 && s[0] == '\\' && s[1] == 'x') {
            auto data = VSDataFromHexString(s.substr(2));
            return data ? Value(std::move(*data)) : Value();
        }
        return Value(Data(s.begin(), s.end()));
    }
    default:
        return Value(std::string(s));
    }
}

bool isValidUTF8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        auto c = uint8_t(s[i]);
        size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
        if (n == 4 || (n == 1 && c < 0xC2) || i + n >= s.size() + (n ? 0 : 1))
            return false;
        uint32_t cp = n == 0 ? c : n == 1 ? c & 0x1F : n == 2 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; k <= n; ++k) {
            auto cc = uint8_t(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += n + 1;
    }
    return true;
}

// One bound parameter in the form libpq sends.
struct BoundParameter {
    std::string text;
    Data bytes;
    Oid type = 0;
    int format = 0;
    bool null = false;
};

bool bind(const Value& value, size_t index, BoundParameter& out, Error* error)
{
    switch (value.type()) {
    case Value::Type::Null:
        out.null = true;
        return true;
    case Value::Type::Bool:
        out.text = value.boolValue() ? "t" : "f";
        out.type = BoolType;
        return true;
    case Value::Type::Integer:
        out.text = std::to_string(value.integerValue());
        return true;
    case Value::Type::Real: {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.17g", value.doubleValue());
        out.text = buffer;
        return true;
    }
    case Value::Type::String:
        if (value.stringValue().find('\0') != std::string::npos)
            return fail(error, VSPostgresErrorDomain, VSPostgresParameterError,
                        "Parameter $" + std::to_string(index + 1) + " holds a NUL character, which the database cannot store.");
        if (!isValidUTF8(value.stringValue()))
            return fail(error, VSPostgresErrorDomain, VSPostgresParameterError,
                        "Parameter $" + std::to_string(index + 1) + " is not valid UTF-8 text.");
        out.text = value.stringValue();
        return true;
    case Value::Type::Date:
        out.text = VSTimestampText(value.dateValue());
        out.type = TimestampTzType;
        return true;
    case Value::Type::Data:
        out.bytes = value.dataValue();
        out.type = ByteaType;
        out.format = 1;
        return true;
    default:
        return fail(error, VSPostgresErrorDomain, VSPostgresParameterError,
                    "Parameter $" + std::to_string(index + 1) + " is not a value the database can store.");
    }
}

} // namespace

VSPostgresConnection::VSPostgresConnection(std::string hostname, std::string databaseName, std::string sessionName,
                                           std::string user, std::string password, bool readOnly, int port)
    : hostname_(std::move(hostname)), databaseName_(std::move(databaseName)), sessionName_(std::move(sessionName)),
      user_(std::move(user)), password_(std::move(password)), readOnly_(readOnly), port_(port)
{
}

VSPostgresConnection::~VSPostgresConnection()
{
    if (connection_)
        PQfinish(connection_);
}

bool VSPostgresConnection::connect(Error* error)
{
    std::lock_guard lock(mutex_);
    if (connection_) {
        PQfinish(connection_);
        connection_ = nullptr;
    }
    // The session always speaks UTC and ISO dates, which the value reader
    // expects; a read connection cannot write even by mistake.
    std::string options = "-c TimeZone=UTC -c DateStyle=ISO,YMD -c client_encoding=UTF8 -c client_min_messages=warning";
    if (readOnly_)
        options += " -c default_transaction_read_only=on";
    std::string port = port_ > 0 ? std::to_string(port_) : std::string();
    const char* keys[] = {"host", "dbname", "user", "password", "application_name", "options",
                          "connect_timeout", port.empty() ? nullptr : "port", nullptr};
    const char* values[] = {hostname_.c_str(), databaseName_.c_str(), user_.c_str(), password_.c_str(),
                            sessionName_.c_str(), options.c_str(), "10", port.c_str(), nullptr};
    connection_ = PQconnectdbParams(keys, values, 0);
    if (!connection_ || PQstatus(connection_) != CONNECTION_OK) {
        std::string message = connection_ ? trimmedMessage(PQerrorMessage(connection_)) : "out of memory";
        if (connection_)
            PQfinish(connection_);
        connection_ = nullptr;
        return fail(error, VSPostgresErrorDomain, VSPostgresConnectError,
                    "Could not connect to the database \"" + databaseName_ + "\" on \"" + hostname_ + "\" as \"" +
                        user_ + "\": " + message);
    }
    lost_ = false;
    return true;
}

bool VSPostgresConnection::reconnect(Error* error) { return connect(error); }

bool VSPostgresConnection::isConnected() const
{
    return connection_ && PQstatus(connection_) == CONNECTION_OK && !lost_;
}

bool VSPostgresConnection::ensureConnectedLocked(Error* error)
{
    if (connection_ && PQstatus(connection_) == CONNECTION_OK && !lost_)
        return true;
    return connect(error);
}

void VSPostgresConnection::reportLostConnection()
{
    lost_ = true;
    logWarning(sessionName_ + ": lost the connection to the database server");
    NotificationCenter::defaultCenter().post(VSDatabaseServerHadCommunicationErrorNotificationName, this);
}

Ref<VSPostgresResult> VSPostgresConnection::executeLocked(const std::string& sql, const ValueArray& parameters,
                                                          Error* error)
{
    if (!ensureConnectedLocked(error))
        return nullptr;
    std::vector<BoundParameter> bound(parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (!bind(parameters[i], i, bound[i], error))
            return nullptr;
    }
    std::vector<const char*> values(bound.size());
    std::vector<int> lengths(bound.size()), formats(bound.size());
    std::vector<Oid> types(bound.size());
    for (size_t i = 0; i < bound.size(); ++i) {
        const auto& p = bound[i];
        types[i] = p.type;
        formats[i] = p.format;
        if (p.null)
            values[i] = nullptr;
        else if (p.format == 1) {
            values[i] = reinterpret_cast<const char*>(p.bytes.data());
            lengths[i] = int(p.bytes.size());
        } else
            values[i] = p.text.c_str();
    }
    PGresult* result = PQexecParams(connection_, sql.c_str(), int(bound.size()), types.data(), values.data(),
                                    lengths.data(), formats.data(), 0);
    ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        std::string message = trimmedMessage(result ? PQresultErrorMessage(result) : PQerrorMessage(connection_));
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        std::string sqlState = state ? state : "";
        if (result)
            PQclear(result);
        if (PQstatus(connection_) != CONNECTION_OK) {
            reportLostConnection();
            fail(error, VSPostgresErrorDomain, VSPostgresConnectionLostError,
                 "The connection to the database server was lost: " + message);
            return nullptr;
        }
        if (error) {
            *error = Error(VSPostgresErrorDomain, VSPostgresStatementError, message);
            error->userInfo["SQLSTATE"] = sqlState;
        }
        return nullptr;
    }
    int rows = PQntuples(result), columns = PQnfields(result);
    std::vector<std::string> names(static_cast<size_t>(columns));
    std::vector<Oid> columnTypes(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        names[size_t(c)] = PQfname(result, c);
        columnTypes[size_t(c)] = PQftype(result, c);
    }
    std::vector<Value> cells;
    cells.reserve(size_t(rows) * size_t(columns));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(result, r, c))
                cells.emplace_back();
            else
                cells.push_back(valueFromText(columnTypes[size_t(c)], PQgetvalue(result, r, c), PQgetlength(result, r, c)));
        }
    }
    const char* tuples = PQcmdTuples(result);
    long affected = tuples && *tuples ? std::strtol(tuples, nullptr, 10) : 0;
    PQclear(result);
    return make<VSPostgresResult>(std::move(names), std::move(cells), affected);
}

Ref<VSPostgresResult> VSPostgresConnection::execute(const std::string& sql, const ValueArray& parameters, Error* error)
{
    std::lock_guard lock(mutex_);
    return executeLocked(sql, parameters, error);
}

void VSPostgresConnection::enqueueOperation(const Ref<VSPostgresOperation>& operation)
{
    if (operation->isNullOperation()) {
        operation->runBlock();
        operation->complete();
        return;
    }
    Error error;
    Ref<VSPostgresResult> result;
    {
        std::lock_guard lock(mutex_);
        result = executeLocked(operation->sql(), operation->parameters(), &error);
    }
    if (result)
        operation->deliver(*result);
    else {
        if (!operation->description().empty())
            logWarning(operation->description() + " failed: " + error.localizedDescription);
        operation->setError(std::move(error));
    }
    operation->complete();
}

void VSPostgresConnection::enqueueOperations(const std::vector<Ref<VSPostgresOperation>>& operations)
{
    for (const auto& operation : operations)
        enqueueOperation(operation);
}

void VSPostgresConnection::enqueueTransaction(const Ref<VSPostgresTransaction>& transaction)
{
    std::unique_lock lock(mutex_);
    Error error;
    bool ok = bool(executeLocked(readOnly_ ? "BEGIN READ ONLY" : "BEGIN", {}, &error));
    std::vector<std::pair<Ref<VSPostgresOperation>, Ref<VSPostgresResult>>> done;
    if (ok) {
        for (const auto& operation : transaction->operations()) {
            if (operation->isNullOperation()) {
                done.emplace_back(operation, nullptr);
                continue;
            }
            auto result = executeLocked(operation->sql(), operation->parameters(), &error);
            if (!result) {
                operation->setError(error);
                ok = false;
                break;
            }
            auto required = operation->requiredAffectedRows();
            if (required && result->affectedRows() != *required) {
                error = Error(VSPostgresErrorDomain, VSPostgresConflictError,
                              "The record was changed or removed by someone else since it was read.");
                operation->setError(error);
                ok = false;
                break;
            }
            done.emplace_back(operation, result);
        }
    }
    if (ok)
        ok = bool(executeLocked("COMMIT", {}, &error));
    else if (connection_ && PQstatus(connection_) == CONNECTION_OK) {
        Error ignored;
        executeLocked("ROLLBACK", {}, &ignored);
    }
    lock.unlock();
    // Handlers learn of results only once the outcome is known, so that
    // nothing is taken as written from a transaction that rolled back.
    if (ok) {
        for (auto& [operation, result] : done) {
            if (result)
                operation->deliver(*result);
            else
                operation->runBlock();
            operation->complete();
        }
        transaction->finish(Error());
        return;
    }
    transaction->finish(error);
}

bool VSPostgresConnection::fetchWithSQL(const std::string& sql, const ValueArray& parameters,
                                        const std::function<void(const VSPostgresResult&, int)>& rowBlock,
                                        const std::function<void()>& completionBlock, Error* error)
{
    auto result = execute(sql, parameters, error);
    if (result && rowBlock) {
        for (int row = 0; row < result->rowCount(); ++row)
            rowBlock(*result, row);
    }
    if (completionBlock)
        completionBlock();
    return bool(result);
}

std::optional<int64_t> VSPostgresConnection::nextValueFromSequence(std::string_view sequenceName, Error* error)
{
    // The name is the constant of a caller, bound as text so that even so it
    // cannot change the statement.
    auto result = execute("SELECT nextval($1::regclass)", {Value(std::string(sequenceName))}, error);
    if (!result || result->rowCount() != 1 || !result->value(0, 0).isInteger()) {
        if (result)
            fail(error, VSPostgresErrorDomain, VSPostgresStatementError, "The sequence gave no value.");
        return std::nullopt;
    }
    return result->value(0, 0).integerValue();
}

} // namespace zk
