#!/usr/bin/env python3
"""Prints, as one JSON document, what a screen reader finds in the window of process <pid>
through AT-SPI: every node's role, name and text (trimmed), and its showing, focused and
pressed states.

  atspi_tree.py <pid>
"""
import json
import sys

import pyatspi

MAX_TEXT = 400


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return ''
    return text.getText(0, min(text.characterCount, MAX_TEXT))


def walk(node, out, depth=0):
    if node is None or depth > 60:
        return
    try:
        states = node.getState()
        out.append({
            'role': node.getRoleName(),
            'name': node.name or '',
            'text': text_of(node),
            'showing': states.contains(pyatspi.STATE_SHOWING),
            'focused': states.contains(pyatspi.STATE_FOCUSED),
            'pressed': states.contains(pyatspi.STATE_PRESSED),
            'depth': depth,
        })
        children = list(node)
    except Exception:  # a node that went away while it was read
        return
    for child in children:
        walk(child, out, depth + 1)


def main():
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    nodes = []
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            walk(app, nodes)
    json.dump(nodes, sys.stdout, ensure_ascii=False)


if __name__ == '__main__':
    main()
