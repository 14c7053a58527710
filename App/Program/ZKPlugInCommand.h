#pragma once
// The program's plug-in commands, until the Automation menu exists:
//
//   zarvik --list-plugins
//       lists the plug-ins found in the plug-in folders with their actions,
//       handlers and libraries, then their loading issues;
//   zarvik PLAN --run-action PLUGIN/ACTION [--save OUT] [--time-limit SECONDS]
//       runs the action against the plan (its argument is the plan's
//       project), delivers the "onTaskChanged" events of the tasks it
//       changed to the handlers attached to the project, prints the console
//       and the schedule, and saves the plan when asked; a failing action
//       leaves the plan unchanged and unsaved (exit status 1);
//   zarvik --install-plugin FILE [--yes]
//       installs a plug-in into the user's plug-in folder after asking (or
//       with --yes).

namespace zk {

// The exit status when the arguments name a plug-in command, else -1.
int runPlugInCommand(int argc, char** argv);

} // namespace zk
