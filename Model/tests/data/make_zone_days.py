#!/usr/bin/env python3
# Made zone_days.csv with:
#   python3 Model/tests/data/make_zone_days.py > Model/tests/data/zone_days.csv
#
# Reference table of day numbers around clock changes, computed only with
# Python's zoneinfo and datetime over the system time-zone database. Each row
# is one instant in one zone:
#   zone         IANA zone name
#   instant      whole seconds since 2001-01-01 00:00:00 UTC
#   day_number   civil days of the local date since 2001-01-01
#   weekday      of the local date, 0 = Sunday ... 6 = Saturday
#   time_of_day  local wall-clock hour*3600 + minute*60 + second
#   day_start    first instant (seconds since 2001 UTC) of the local date
#   day_length   seconds from day_start to the first instant of the next date
#                that exists
# Instants: around every UTC-offset change of the chosen years (one hour
# before, one second before, at, half an hour and an hour after), the first
# instant and local noon of each change day, plus a few fixed instants.
import sys
from datetime import date, datetime, timedelta, timezone
from zoneinfo import ZoneInfo

REFERENCE = datetime(2001, 1, 1, tzinfo=timezone.utc)
DAY_ZERO = date(2001, 1, 1)

ZONES = {
    "America/New_York": [2001, 2023],
    "Europe/Berlin": [2023, 2024],
    "America/Santiago": [2017, 2023],
    "Australia/Lord_Howe": [2023],
    "Asia/Kolkata": [],
    "Asia/Beirut": [2023],
    "America/Havana": [2023],
    "Africa/Casablanca": [2023],
    "Pacific/Apia": [2011],
}

FIXED = [
    ("UTC", datetime(2001, 1, 1, tzinfo=timezone.utc)),
    ("UTC", datetime(2000, 12, 31, 23, 59, 59, tzinfo=timezone.utc)),
    ("UTC", datetime(2, 5, 1, 12, tzinfo=timezone.utc)),
    ("UTC", datetime(3999, 9, 4, 12, tzinfo=timezone.utc)),
    ("Asia/Kolkata", datetime(2001, 1, 1, 0, 0, tzinfo=ZoneInfo("Asia/Kolkata"))),
    ("Asia/Kolkata", datetime(2024, 6, 30, 23, 59, 59, tzinfo=ZoneInfo("Asia/Kolkata"))),
    ("Asia/Kolkata", datetime(1942, 9, 1, 0, 30, tzinfo=ZoneInfo("Asia/Kolkata"))),
    ("America/New_York", datetime(2, 5, 1, 12, tzinfo=ZoneInfo("America/New_York"))),
]


def seconds(dt):
    return int((dt - REFERENCE).total_seconds())


def local(zone, s):
    return (REFERENCE + timedelta(seconds=s)).astimezone(zone)


def offset(zone, s):
    return local(zone, s).utcoffset()


def first_instant(zone, d):
    """First instant whose local date is d, or of the next date that exists."""
    s = seconds(datetime(d.year, d.month, d.day, tzinfo=timezone.utc)) - 16 * 3600
    while local(zone, s).date() < d:
        s += 60
    while local(zone, s - 1).date() >= d:
        s -= 1
    return s


def transitions(zone, year):
    """Every instant of the year at which the zone's UTC offset changes."""
    found = []
    s = seconds(datetime(year, 1, 1, tzinfo=timezone.utc))
    end = seconds(datetime(year + 1, 1, 1, tzinfo=timezone.utc))
    step = 6 * 3600
    while s < end:
        if offset(zone, s) != offset(zone, s + step):
            lo, hi = s, s + step
            while hi - lo > 1:
                mid = (lo + hi) // 2
                if offset(zone, mid) == offset(zone, s):
                    lo = mid
                else:
                    hi = mid
            found.append(hi)
        s += step
    return found


def row(name, zone, s):
    lt = local(zone, s)
    d = lt.date()
    start = first_instant(zone, d)
    next_start = first_instant(zone, d + timedelta(days=1))
    weekday = (d.weekday() + 1) % 7
    tod = lt.hour * 3600 + lt.minute * 60 + lt.second
    return (name, s, (d - DAY_ZERO).days, weekday, tod, start, next_start - start)


def main():
    rows = set()
    for name, years in ZONES.items():
        zone = ZoneInfo(name)
        for year in years:
            for t in transitions(zone, year):
                for delta in (-3600, -1, 0, 1800, 3600):
                    rows.add(row(name, zone, t + delta))
                d = local(zone, t).date()
                rows.add(row(name, zone, first_instant(zone, d)))
                noon = datetime(d.year, d.month, d.day, 12, tzinfo=zone)
                rows.add(row(name, zone, seconds(noon)))
    for name, dt in FIXED:
        zone = ZoneInfo(name)
        rows.add(row(name, zone, seconds(dt)))
    out = sys.stdout
    out.write("# python3 Model/tests/data/make_zone_days.py > Model/tests/data/zone_days.csv\n")
    out.write("zone,instant,day_number,weekday,time_of_day,day_start,day_length\n")
    for r in sorted(rows):
        out.write(",".join(str(x) for x in r) + "\n")


if __name__ == "__main__":
    main()
