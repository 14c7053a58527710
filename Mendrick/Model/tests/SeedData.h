#pragma once
// Generated contents of a bug database for tests and benchmarks: people,
// projects with milestones, releases and areas, the status, priority and
// severity tables, and bugs with notes, attachments and change history.
// Deterministic for a given seed.

#include "Mendrick/Model/VSPostgresConnection.h"

#include <string>

namespace zk::testing {

struct SeedOptions {
    int bugs = 2000;              // bugs of the project "Zarvik"
    int milestoneBugs = 600;      // of them, in the milestone "2.0"
    int notesPerBug = 2;
    int attachmentEvery = 40;     // every n-th bug's first note has an attachment
    int historyEvery = 5;         // every n-th bug has change-log entries
    unsigned seed = 42;
};

// The local user's login name in seeded databases.
inline constexpr const char* seedLogin = "tester";

// Fills an empty database (schema loaded) through the connection; false with
// the reason when a statement fails.
bool seedBugDatabase(VSPostgresConnection& connection, const SeedOptions& options, Error* error);

} // namespace zk::testing
