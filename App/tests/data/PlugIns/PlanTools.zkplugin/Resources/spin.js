// Never finishes.
new PlugIn.Action(function (project) {
    project.taskNamed("Kick-off meeting").title = "Renamed before spinning";
    for (;;) {}
});
