#!/usr/bin/env python3
"""Writes the collection of damaged and hostile plan files that the tests
run through the program. Most are the bundled example plan with one thing
broken; the legacy ones are small plans written out here.

    python3 make_bad_plans.py        (from this folder)
"""
import gzip
import os
import plistlib
import shutil
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "..", "..", "..", "examples", "OfficeMove.zklx")
SCENARIO = "jrtx5tc3zc2opj.xml"


def example_members():
    members = {}
    for name in sorted(os.listdir(EXAMPLE)):
        with open(os.path.join(EXAMPLE, name), "rb") as f:
            members[name] = f.read()
    return members


def replace_once(data, old, new):
    assert old in data, old
    return data.replace(old, new, 1)


def write_folder(name, members):
    path = os.path.join(HERE, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    for member, data in members.items():
        with open(os.path.join(path, member), "wb") as f:
            f.write(data)


def write_zip(name, members, compresslevel=6):
    path = os.path.join(HERE, name)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=compresslevel) as z:
        for member, data in members.items():
            info = zipfile.ZipInfo(member, date_time=(2027, 1, 4, 8, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data, compresslevel=compresslevel)


def with_scenario(old, new):
    members = example_members()
    members[SCENARIO] = replace_once(members[SCENARIO], old, new)
    return members


def folder_cases():
    write_folder("time-span-out-of-day.zklx", with_scenario(
        b'<time-span start-time="28800" end-time="43200"/>', b'<time-span start-time="90000" end-time="-5"/>'))
    for year in (b"9999", b"99999", b"0000"):
        write_folder("start-year-%s.zklx" % year.decode(), with_scenario(
            b"<start-date>2027-01-04T08:00:00Z</start-date>", b"<start-date>" + year + b"-01-04T08:00:00Z</start-date>"))
    members = example_members()
    scenario = members[SCENARIO]
    scenario = replace_once(scenario, b"<effort>14400</effort>", b"<effort>nan</effort>")
    scenario = replace_once(scenario, b"<effort>43200</effort>", b"<effort>lots</effort>")
    scenario = replace_once(scenario, b"<effort>", b"<effort>-5")
    members[SCENARIO] = scenario
    write_folder("effort-not-work.zklx", members)
    write_folder("lead-beyond-range.zklx", with_scenario(
        b'<lead-time is-percentage="false">144000</lead-time>', b'<lead-time is-percentage="false">1e300</lead-time>'))
    members = example_members()
    members[SCENARIO] = replace_once(replace_once(members[SCENARIO], b'units="0.5"', b'units="-1e9"'),
                                     b'units="0.5"', b'units="0"')
    write_folder("units-not-positive.zklx", members)
    write_folder("element-out-of-place.zklx", with_scenario(b'<top-task idref="t-1"/>',
                                                           b'<surprise/>\n  <top-task idref="t-1"/>'))
    members = example_members()
    members["__changelog.xml"] = b"\x00\x01 this is no change log"
    write_folder("changelog-garbage.zklx", members)
    members = example_members()
    members["__changelog.xml"] = b'<?xml version="1.0"?>\n<changelog>&oops;</changelog>\n'
    write_folder("changelog-entity.zklx", members)
    members = example_members()
    members["__TOC.xml"] = replace_once(members["__TOC.xml"], b"?>\n", b"?>\n<!DOCTYPE zarvik>\n")
    write_folder("toc-doctype.zklx", members)
    members = example_members()
    members["__TOC.xml"] = members["__TOC.xml"][:400]
    write_folder("toc-cut-short.zklx", members)
    members = example_members()
    members[SCENARIO] = replace_once(members[SCENARIO], b"?>\n", b'?>\n<!DOCTYPE scenario [<!ENTITY e "x">]>\n')
    write_folder("scenario-doctype.zklx", members)


def zip_cases():
    members = example_members()
    del members["__changelog.xml"]
    write_zip("zip-without-changelog.zklx", members)
    members = example_members()
    members["__changelog.xml"] = b"<changelog><task-change-set"
    write_zip("zip-changelog-garbage.zklx", members)
    # The scenario inflates to more than the XML reader takes.
    members = example_members()
    members[SCENARIO] = members[SCENARIO] + b" " * (300 << 20)
    write_zip("zip-bomb.zklx", members, compresslevel=9)


def legacy_task(identifier, title, **more):
    task = {"objectId": identifier, "task": title}
    task.update(more)
    return task


def legacy_plan(tasks, top=1, **more):
    plan = {"version": 2, "startDate": "20270104 08:00", "tasks": tasks, "topTasks": [top]}
    plan.update(more)
    return plan


def write_legacy(name, plan, compress=False):
    data = plistlib.dumps(plan, fmt=plistlib.FMT_XML)
    if compress:
        data = gzip.compress(data, mtime=0)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def legacy_cases():
    flat = [legacy_task(1, "Plan", children=[2, 3, 4])] + [
        legacy_task(i, "Task %d" % i, effort=3600.0) for i in (2, 3, 4)]
    write_legacy("legacy-start-whenever.zarvik", legacy_plan(flat, startDate="whenever"))
    write_legacy("legacy-start-year-9999.zarvik", legacy_plan(flat, startDate="99990104 08:00"))
    odd = [legacy_task(1, "Plan", children=[2, 3, 4]), legacy_task(2, "Text effort", effort="lots"),
           legacy_task(3, "Negative effort", effort=-5.0), legacy_task(4, "Fine", effort=3600.0)]
    write_legacy("legacy-effort-not-work.zarvik", legacy_plan(odd))
    write_legacy("legacy-tasks-not-a-list.zarvik", legacy_plan("oops"))
    write_legacy("legacy-empty.zarvik", {})
    # A chain nested deeper than the outline holds.
    depth = 300
    chain = [legacy_task(i, "Level %d" % i, children=[i + 1]) for i in range(1, depth)]
    chain.append(legacy_task(depth, "Bottom", effort=3600.0))
    write_legacy("legacy-deep.zarvik", legacy_plan(chain))
    big = legacy_plan(flat, padding="x" * (300 << 20))
    write_legacy("legacy-gzip-bomb.zarvik", big, compress=True)
    # A package folder whose contents are a link to a plan beside it.
    path = os.path.join(HERE, "legacy-linked-contents.zarvik")
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    os.symlink("../legacy-start-whenever.zarvik", os.path.join(path, "contents.xml"))


if __name__ == "__main__":
    folder_cases()
    zip_cases()
    legacy_cases()
