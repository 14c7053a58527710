new PlugIn.Action(function (project) { console.log("Hello from " + this.plugIn.displayName); });
