new PlugIn.Action(function () {});
