#include "Mendrick/Model/VSPostgresOperation.h"

namespace zk {

VSPostgresOperation::VSPostgresOperation(std::string sql, ValueArray parameters)
    : sql_(std::move(sql)), parameters_(std::move(parameters))
{
}

Ref<VSPostgresOperation> VSPostgresOperation::opWithCommand(std::string sql)
{
    return make<VSPostgresOperation>(std::move(sql), ValueArray{});
}

Ref<VSPostgresOperation> VSPostgresOperation::nullOperationWithBlock(std::function<void()> block)
{
    auto op = make<VSPostgresOperation>(std::string{}, ValueArray{});
    op->block_ = std::move(block);
    return op;
}

void VSPostgresTransaction::finish(Error error)
{
    error_ = std::move(error);
    auto handlers = std::move(handlers_);
    for (auto& handler : handlers)
        handler(error_.isSet() ? &error_ : nullptr);
}

} // namespace zk
