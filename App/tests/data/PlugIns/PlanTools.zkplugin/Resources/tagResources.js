// Writes each task's resources into its custom value "team".
new PlugIn.Action(function (project) {
    project.tasks.forEach(function (task) {
        var names = task.resources.map(function (resource) { return resource.name; });
        if (names.length > 0)
            task.setCustomValue("team", names.join(", "));
    });
});
