#pragma once
// The one entry point of the MPP writer: copies a template MPP file entry by
// entry into a new file and lets the object writers rewrite the entries that
// carry the project.

#include <string>

namespace zk {

class HNMPPProject;

class HNMPP15ProjectWriter {
public:
    // Runs the object writers' preprocessing (tasks, resources, assignments,
    // calendars), then writes. True only when every entry was written and
    // the compound file was completed and closed on disk.
    static bool writeProject(HNMPPProject& project, const std::string& outputPath, const std::string& templatePath);
    static void preprocessProject(HNMPPProject& project);
};

} // namespace zk
