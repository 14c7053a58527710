// Moves every task of the group "Planning" two days later, with the date
// library of another plug-in.
(function () {
    var action = new PlugIn.Action(function (project) {
        var dates = PlugIn.find("com.example.datetools").library("dates");
        var group = project.taskNamed("Planning");
        // Every start is read before any is moved: the engine places the
        // tasks again as soon as one of them changes.
        var starts = group.children.map(function (task) { return task.startDate; });
        group.children.forEach(function (task, index) {
            task.startNoEarlierThan = dates.addDays(starts[index], 2);
        });
        console.log("Shifted " + group.children.length + " tasks");
    });
    action.validate = function (project) { return project.taskNamed("Planning") !== null; };
    return action;
})();
