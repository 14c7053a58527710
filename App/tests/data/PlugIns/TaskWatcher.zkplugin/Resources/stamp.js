// Counts the changes it sees in its state and stamps each changed task.
(function () {
    var handler = new PlugIn.Handler(function (project, task, state) {
        state.count = (state.count || 0) + 1;
        task.setCustomValue("seen", "change " + state.count);
    });
    handler.willAttach = function (project) { return { count: 0 }; };
    return handler;
})();
