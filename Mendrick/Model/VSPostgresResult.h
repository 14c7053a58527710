#pragma once
// The rows a statement answered, converted once into values: booleans,
// integers, reals (NUMERIC too), texts, dates (timestamps, read in UTC) and
// data (bytea, which is also what object identifiers are). SQL NULL is the
// null value.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace zk {

class VSPostgresResult : public RefCounted {
public:
    VSPostgresResult(std::vector<std::string> columnNames, std::vector<Value> cells, long affectedRows);

    int rowCount() const { return columns_.empty() ? 0 : int(cells_.size() / columns_.size()); }
    int columnCount() const { return int(columns_.size()); }
    // Rows an INSERT, UPDATE or DELETE touched.
    long affectedRows() const { return affectedRows_; }
    // Column names are compared ignoring case; -1 when absent.
    int indexOfColumnNamed(std::string_view name) const;
    // A null value outside the result.
    const Value& value(int row, int column) const;
    Value copyValueFromRow(int row, int column) const { return value(row, column); }

private:
    std::vector<std::string> columns_;
    std::vector<Value> cells_;
    long affectedRows_ = 0;
};

// The value at (row, column) of a result.
inline const Value& VSGetRowValue(const VSPostgresResult& result, int row, int column)
{
    return result.value(row, column);
}

} // namespace zk
