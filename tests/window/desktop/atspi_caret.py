#!/usr/bin/env python3
"""Moves the text caret as a screen reader's browse mode does, through AT-SPI: into the
first paragraph of the window of process <pid> whose text contains <text>, at <offset>.
Prints "moved" once the call has returned true.

  atspi_caret.py <pid> <text> <offset>
"""
import sys

import pyatspi


def find(node, text, depth=0):
    if node is None or depth > 60:
        return None
    try:
        if node.getRoleName() == 'paragraph':
            content = node.queryText()
            if text in content.getText(0, content.characterCount):
                return node
        children = list(node)
    except Exception:  # a node that went away while it was read
        return None
    for child in children:
        found = find(child, text, depth + 1)
        if found is not None:
            return found
    return None


def main():
    pid, text, offset = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            paragraph = find(app, text)
            if paragraph is not None and paragraph.queryText().setCaretOffset(offset):
                print('moved')
                return 0
    print('no such paragraph', file=sys.stderr)
    return 1


if __name__ == '__main__':
    sys.exit(main())
