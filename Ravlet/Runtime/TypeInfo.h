#pragma once
// The type of a declared value as messages and documentation name it.

#include <string>

namespace zk::Ravlet {

struct TypeInfo {
    std::string name;      // the plain name, e.g. "Number"
    bool optional = false; // whether null is accepted
};

} // namespace zk::Ravlet
