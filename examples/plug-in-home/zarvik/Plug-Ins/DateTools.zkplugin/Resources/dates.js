(function () {
    var dates = new PlugIn.Library(new Version("1.2"));
    dates.addDays = function (date, days) {
        return new Date(date.getTime() + days * 24 * 60 * 60 * 1000);
    };
    return dates;
})();
