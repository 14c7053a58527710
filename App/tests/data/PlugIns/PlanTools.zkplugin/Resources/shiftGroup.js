// Moves every task of the group "Planning" two days later, with the date
// library of another plug-in.
(function () {
    var action = new PlugIn.Action(function (project) {
        var dates = PlugIn.find("com.example.datetools").library("dates");
        var group = project.taskNamed("Planning");
        group.children.forEach(function (task) {
            task.startNoEarlierThan = dates.addDays(task.startDate, 2);
        });
        console.log("Shifted " + group.children.length + " tasks");
    });
    action.validate = function (project) { return project.taskNamed("Planning") !== null; };
    return action;
})();
