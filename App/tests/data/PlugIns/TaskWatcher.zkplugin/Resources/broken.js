// Changes the task and throws: its change must be undone.
new PlugIn.Handler(function (project, task, state) {
    task.setCustomValue("broken", "yes");
    throw new Error("Handler failed on purpose");
});
