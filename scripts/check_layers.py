#!/usr/bin/env python3
"""Checks the layering of the source tree; exits 1 with one line per fault.

Layers point one way: app -> game -> framework -> engine (tools, the authoring
code, sits beside game: it may use framework and engine; only tool programs and
tests use it). Inside each layer the include graph of its folders
(engine/scene, framework/core, ...) has no cycle.

Usage: scripts/check_layers.py [source-root]
"""
import os
import re
import sys

ALLOWED = {
    "engine": {"engine"},
    "framework": {"engine", "framework"},
    "game": {"engine", "framework", "game"},
    "tools": {"engine", "framework", "tools"},
    "app": {"engine", "framework", "game", "tools", "app"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    parts = path.split("/")
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    faults = []
    edges = {}
    for layer in ALLOWED:
        for folder, _, files in os.walk(os.path.join(root, layer)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                with open(os.path.join(root, path), encoding="utf-8") as f:
                    text = f.read()
                for included in INCLUDE.findall(text):
                    target = included.split("/")[0]
                    if target not in ALLOWED:
                        continue
                    if target not in ALLOWED[layer]:
                        faults.append(f"{path}: includes {included}: {layer} must not use {target}")
                    source_folder, target_folder = folder_of(path), folder_of(included)
                    if target == layer and source_folder != target_folder:
                        edges.setdefault(source_folder, {}).setdefault(target_folder, path)
    # Cycles between folders of one layer (depth-first search for a back edge).
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt, example in sorted(edges.get(node, {}).items()):
            if state.get(nxt) == "open":
                cycle = trail[trail.index(nxt):] + [nxt] if nxt in trail else [node, nxt]
                faults.append("folder cycle: " + " -> ".join(cycle) + f" (e.g. {example})")
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node, [node])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
