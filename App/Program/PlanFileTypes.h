#pragma once
// The program's plan file types as scripts see them: declared in the script
// framework's type table (name, extension, parents) and handed to the
// FileType class as the document types the program reads and writes.

namespace zk {

// Called once at start-up, before any script runs.
void registerPlanFileTypesForScripts();

} // namespace zk
