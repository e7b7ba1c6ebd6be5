#!/usr/bin/python3
"""What a screen reader finds of a running program, asked over AT-SPI.

    accessible_tree.py tree PID    every accessible of the program's windows
    accessible_tree.py focus PID   the accessible that has the focus

Prints a JSON list of {"role", "name", "description", "showing", "focused",
"checked", "selected", "depth", "children"}, depth first; an empty list while
the program has not registered.
"""
import json
import sys

import pyatspi


def program(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that left meanwhile
            continue
    return None


def describe(node, depth):
    states = node.getState()
    return {
        "role": node.getRoleName(),
        "name": node.name or "",
        "description": node.description or "",
        "showing": states.contains(pyatspi.STATE_SHOWING),
        "focused": states.contains(pyatspi.STATE_FOCUSED),
        "checked": states.contains(pyatspi.STATE_CHECKED),
        "selected": states.contains(pyatspi.STATE_SELECTED),
        "depth": depth,
        "children": node.childCount,
    }


def walk(node, found, depth=0):
    if node is None or depth > 40:
        return
    found.append(describe(node, depth))
    for index in range(node.childCount):
        walk(node.getChildAtIndex(index), found, depth + 1)


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    app = program(pid)
    found = []
    if app is not None:
        walk(app, found)
    if command == "focus":
        found = [node for node in found if node["focused"]]
    print(json.dumps(found, ensure_ascii=False))


if __name__ == "__main__":
    main()
