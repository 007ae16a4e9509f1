#!/usr/bin/python3
"""Prints, as JSON, what a screen reader reads of one program's windows over
AT-SPI: every accessible object in tree order with its role, name,
description, value and range, text, states and relations.

Usage: atspi_dump.py PID [--wait-for NAME] [--limit SECONDS]

With --wait-for it polls until the program shows a window of that name, and
fails after the limit. Runs on Debian's own
Python with python3-gi and gir1.2-atspi-2.0.
"""

import argparse
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def find_application(pid):
    desktop = Atspi.get_desktop(0)
    # Applications come and go while this waits: ask the registry afresh.
    desktop.clear_cache()
    for i in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(i)
        if application is not None and application.get_process_id() == pid:
            return application
    return None


def key_of(accessible):
    # An object's identity within its application: its path on the bus.
    return accessible.path


def walk(accessible, path, nodes, index_by_key):
    index_by_key[key_of(accessible)] = len(nodes)
    nodes.append((path, accessible))
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is not None:
            walk(child, path + [i], nodes, index_by_key)


def describe(path, accessible, index_by_key):
    node = {
        "path": path,
        "role": accessible.get_role_name(),
        "name": accessible.get_name(),
        "description": accessible.get_description(),
        "states": sorted(
            Atspi.StateType(s).value_nick for s in accessible.get_state_set().get_states()
        ),
        "relations": {},
    }
    interfaces = accessible.get_interfaces()
    if "Value" in interfaces:
        node["value"] = Atspi.Value.get_current_value(accessible)
        node["minimum"] = Atspi.Value.get_minimum_value(accessible)
        node["maximum"] = Atspi.Value.get_maximum_value(accessible)
    if "Text" in interfaces:
        node["text"] = Atspi.Text.get_text(
            accessible, 0, Atspi.Text.get_character_count(accessible))
    for relation in accessible.get_relation_set():
        kind = relation.get_relation_type().value_nick
        targets = []
        for i in range(relation.get_n_targets()):
            target = relation.get_target(i)
            targets.append(index_by_key.get(key_of(target), -1))
        node["relations"].setdefault(kind, []).extend(targets)
    return node


def dump(application):
    nodes = []
    index_by_key = {}
    walk(application, [], nodes, index_by_key)
    return [describe(path, accessible, index_by_key) for path, accessible in nodes]


def window_names(application):
    windows = (application.get_child_at_index(i) for i in range(application.get_child_count()))
    return [window.get_name() for window in windows if window is not None]


def seen():
    # What the registry holds, for the message of a wait that failed.
    desktop = Atspi.get_desktop(0)
    applications = (desktop.get_child_at_index(i) for i in range(desktop.get_child_count()))
    return "; ".join(
        f"{a.get_name()} (process {a.get_process_id()}): {window_names(a)}"
        for a in applications if a is not None
    ) or "no application"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pid", type=int)
    parser.add_argument("--wait-for", default="")
    parser.add_argument("--limit", type=float, default=120)
    arguments = parser.parse_args()

    deadline = time.monotonic() + arguments.limit
    while True:
        try:
            application = find_application(arguments.pid)
            if application is not None and (
                not arguments.wait_for or arguments.wait_for in window_names(application)
            ):
                json.dump(dump(application), sys.stdout, indent=1)
                print()
                return 0
        except gi.repository.GLib.Error as error:
            # The program may be half-way through making or closing a window.
            last_error = str(error)
        else:
            last_error = seen()
        if time.monotonic() > deadline:
            print(f"no {arguments.wait_for or 'application'} from process "
                  f"{arguments.pid}: {last_error}", file=sys.stderr)
            return 1
        time.sleep(0.2)


if __name__ == "__main__":
    sys.exit(main())
