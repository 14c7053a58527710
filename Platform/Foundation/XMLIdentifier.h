#pragma once
// Fresh identifiers for elements of the plan's XML and for names derived
// from them (scenario UUIDs, filter ids, repository folder names).

#include <string>

namespace zk {

// A new identifier: a lower-case letter followed by 13 lower-case letters and
// digits. It is a valid XML name (and id), a safe single file-name
// component, and never repeats within a process; across processes the
// random seed makes a clash improbable (64 random bits). Thread-safe.
std::string VFXMLCreateID();

} // namespace zk
