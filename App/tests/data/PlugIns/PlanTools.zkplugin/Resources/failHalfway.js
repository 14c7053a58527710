// Renames a task, then fails: the rename must not stay.
new PlugIn.Action(function (project) {
    project.taskNamed("Kick-off meeting").title = "Renamed before failing";
    throw new Error("Failed on purpose");
});
