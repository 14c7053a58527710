#include "Mendrick/Model/VSPostgresResult.h"

#include <strings.h>

namespace zk {

VSPostgresResult::VSPostgresResult(std::vector<std::string> columnNames, std::vector<Value> cells, long affectedRows)
    : columns_(std::move(columnNames)), cells_(std::move(cells)), affectedRows_(affectedRows)
{
}

int VSPostgresResult::indexOfColumnNamed(std::string_view name) const
{
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].size() == name.size() && strncasecmp(columns_[i].data(), name.data(), name.size()) == 0)
            return int(i);
    }
    return -1;
}

const Value& VSPostgresResult::value(int row, int column) const
{
    static const Value null;
    if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount())
        return null;
    return cells_[size_t(row) * columns_.size() + size_t(column)];
}

} // namespace zk
