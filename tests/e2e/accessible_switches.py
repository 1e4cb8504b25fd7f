#!/usr/bin/python3
# Prints what a screen reader learns over AT-SPI about the checkable controls and buttons an
# application shows: one line per control, "role<TAB>name<TAB>checked", checked being 1 or 0.
# The application is the one whose AT-SPI name is the first argument.
import sys

import pyatspi

WANTED = {pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_PUSH_BUTTON}


def walk(node, out, depth=0):
    if node is None or depth > 60:
        return
    try:
        states = node.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            return
        if node.getRole() in WANTED and node.name:
            checked = 1 if states.contains(pyatspi.STATE_CHECKED) else 0
            out.append("%s\t%s\t%d" % (node.getRoleName(), node.name, checked))
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), out, depth + 1)
    except Exception:  # a control gone while being read
        return


def main():
    wanted = sys.argv[1]
    desktop = pyatspi.Registry.getDesktop(0)
    out = []
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != wanted:
            continue
        for j in range(app.childCount):
            walk(app.getChildAtIndex(j), out)
    print("\n".join(out))


main()
