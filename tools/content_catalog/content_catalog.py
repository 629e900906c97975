#!/usr/bin/env python3
"""Keeps a content folder's catalogue true to its files.

The catalogue (<folder>/catalog.json) lists each entry's key, type, file, labels and dependencies;
this tool fills in "size" and "sha256" from the files. With --check it changes nothing and exits
with status 1 when the catalogue does not match the files.

    tools/content_catalog/content_catalog.py [--check] [folder]   (default: assets/content)
"""
import hashlib
import json
import os
import sys


def refresh(folder, check):
    path = os.path.join(folder, "catalog.json")
    with open(path, encoding="utf-8") as f:
        catalog = json.load(f)
    problems = []
    root = os.path.realpath(folder)
    for entry in catalog.get("entries", []):
        rel = entry.get("file", "")
        full = os.path.realpath(os.path.join(folder, rel))
        if os.path.isabs(rel) or not full.startswith(root + os.sep):
            problems.append(f"{entry.get('key')}: file '{rel}' is outside the folder")
            continue
        if not os.path.isfile(full):
            problems.append(f"{entry.get('key')}: missing file '{rel}'")
            continue
        with open(full, "rb") as f:
            data = f.read()
        size, digest = len(data), hashlib.sha256(data).hexdigest()
        if entry.get("size") != size or entry.get("sha256") != digest:
            problems.append(f"{entry.get('key')}: size/hash out of date")
            entry["size"], entry["sha256"] = size, digest
    if check:
        for p in problems:
            print(p, file=sys.stderr)
        return 1 if problems else 0
    hard = [p for p in problems if "out of date" not in p]
    for p in hard:
        print(p, file=sys.stderr)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(catalog, f, indent=2, ensure_ascii=False)
        f.write("\n")
    return 1 if hard else 0


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv if a != "--check"]
    folder = rest[0] if rest else os.path.join(os.path.dirname(__file__), "..", "..", "assets", "content")
    return refresh(folder, check)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
