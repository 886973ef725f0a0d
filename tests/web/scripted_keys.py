#!/usr/bin/env python3
"""The key scripts of the terminal tests, for the browser ring to type into the page: the
sessions of the writer replay (tests/platform/writer/writer_replay_test.py, SESSIONS) and the
whole session of the session matrix (tests/platform/tmux/session_matrix.py, KEYS). They are
read from those files as they stand, each assignment's expression evaluated on its own (the
scripts are string literals, sums and repeats), so that a session changed there is typed here
too, and nothing else of those tests is run.

Prints one JSON object: session name -> keys, one character one key ("\\r" is Enter).
"""
import ast
import json
import os
import sys

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# (file, name assigned in it, how its value becomes sessions)
SCRIPTS = [
    ("tests/platform/writer/writer_replay_test.py", "SESSIONS", lambda value: dict(value)),
    ("tests/platform/tmux/session_matrix.py", "KEYS", lambda value: {"session matrix": value}),
]


def assigned(path, name):
    tree = ast.parse(open(os.path.join(SOURCE, path), encoding="utf-8").read(), path)
    for node in tree.body:
        if isinstance(node, ast.Assign) and any(isinstance(t, ast.Name) and t.id == name for t in node.targets):
            expression = ast.Expression(node.value)
            return eval(compile(expression, path, "eval"), {"__builtins__": {}})
    raise SystemExit(f"scripted_keys: {path} assigns no {name}")


def main():
    sessions = {}
    for path, name, shape in SCRIPTS:
        for session, keys in shape(assigned(path, name)).items():
            if keys:  # the writer replay's palette is made there, not typed
                sessions[session] = keys
    json.dump(sessions, sys.stdout)
    print()


if __name__ == "__main__":
    main()
