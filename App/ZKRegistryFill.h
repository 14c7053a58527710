#pragma once
// The writers and readers the two registries fill themselves with on their
// first lookup, in registration order (a later one replaces an earlier one
// of the same type name).

#include <vector>

namespace zk {

const std::vector<void (*)()>& exporterRegistrations();
const std::vector<void (*)()>& importerRegistrations();

} // namespace zk
