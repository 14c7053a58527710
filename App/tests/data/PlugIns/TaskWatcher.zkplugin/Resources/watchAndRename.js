// Attaches both handlers to the plan, then renames a task.
new PlugIn.Action(function (project) {
    project.onTaskChanged(this.plugIn.handler("broken"));
    project.onTaskChanged(this.plugIn.handler("stamp"));
    project.taskNamed("Kick-off meeting").title = "Kick-off";
});
