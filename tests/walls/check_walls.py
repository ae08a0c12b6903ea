#!/usr/bin/env python3
"""Fails when a file includes a header of a room its target does not name.

Also fails on a source file of the tree that no target builds: with explicit source lists, a
file added to a folder is built only once its target lists it.

A room is a folder of sources; the targets that compile sources in a folder own it. A file may
include headers of its own folder and of the folders owned by the targets its target's links
reach: a target names the rooms it may use by linking them, and what it links brings what that
uses. Headers outside the source tree (Qt, ICU, the standard library) are not rooms.

Usage: check_walls.py SOURCE_ROOT WALLS_MANIFEST [KNOWN_BREACHES]
"""
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
GENEX = re.compile(r"\$<[^,>]*:(?:[^,>]*,)?([^>]*)>")
HEADER_SUFFIXES = (".h", ".hpp")
# Folders whose sources a separate project builds (the fuzz targets) or no build uses.
NOT_BUILT_HERE = ("fuzz", "build", ".git")


def read_manifest(path):
    targets = {}
    with open(path, encoding="utf-8") as manifest:
        for line in manifest:
            name, kind, files, links = line.rstrip("\n").split("\t")
            plain_links = []
            for link in filter(None, links.split("|")):
                link = GENEX.sub(r"\1", link)
                plain_links.extend(part for part in link.split(",") if part)
            targets[name] = {
                "kind": kind,
                "files": [os.path.realpath(f) for f in files.split("|") if f],
                "links": plain_links,
            }
    return targets


def allowed_targets(name, targets):
    """The target itself and every target its links reach."""
    allowed = {name}
    pending = [name]
    while pending:
        for link in targets[pending.pop()]["links"]:
            if link in targets and link not in allowed:
                allowed.add(link)
                pending.append(link)
    return allowed


def included_headers(path, root):
    with open(path, encoding="utf-8", errors="surrogateescape") as source:
        text = source.read()
    for line_number, match in enumerate_includes(text):
        name = match
        for base in (root, os.path.dirname(path)):
            candidate = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(candidate) and candidate.startswith(root + os.sep):
                yield line_number, name, candidate
                break


def enumerate_includes(text):
    for match in INCLUDE.finditer(text):
        yield text.count("\n", 0, match.start()) + 1, match.group(1)


def read_known_breaches(path):
    known = set()
    if path:
        with open(path, encoding="utf-8") as listing:
            for line in listing:
                line = line.strip()
                if line and not line.startswith("#"):
                    source, header = (part.strip() for part in line.split(":", 1))
                    known.add((source, header))
    return known


def main():
    root = os.path.realpath(sys.argv[1])
    targets = read_manifest(sys.argv[2])
    known = read_known_breaches(sys.argv[3] if len(sys.argv) > 3 else None)
    tolerated = set()
    owners = defaultdict(set)
    compiled_by = defaultdict(set)
    for name, target in targets.items():
        for path in target["files"]:
            if path.startswith(root + os.sep):
                owners[os.path.dirname(path)].add(name)
                compiled_by[path].add(name)
    # Headers are checked against every owner of their folder.
    for folder, names in owners.items():
        for entry in sorted(os.listdir(folder)):
            if entry.endswith(HEADER_SUFFIXES):
                compiled_by[os.path.join(folder, entry)] |= names

    breaches = []
    for folder, subfolders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        if relative.split(os.sep)[0].startswith(NOT_BUILT_HERE):
            subfolders[:] = []
            continue
        for entry in sorted(files):
            path = os.path.join(folder, entry)
            if entry.endswith(".cpp") and path not in compiled_by:
                breaches.append(f"{os.path.relpath(path, root)}: built by no target")
    for path, names in sorted(compiled_by.items()):
        allowed = set()
        for name in names:
            allowed |= allowed_targets(name, targets)
        folder = os.path.dirname(path)
        for line_number, name, header in included_headers(path, root):
            header_folder = os.path.dirname(header)
            if header_folder == folder:
                continue
            room = owners.get(header_folder)
            if room is None:
                breaches.append(f"{os.path.relpath(path, root)}:{line_number}: {name} lies in "
                                f"no target's folder")
            elif not room & allowed:
                if (os.path.relpath(path, root), name) in known:
                    tolerated.add((os.path.relpath(path, root), name))
                    continue
                breaches.append(f"{os.path.relpath(path, root)}:{line_number}: {name} belongs to "
                                f"{', '.join(sorted(room))}, which {', '.join(sorted(names))} "
                                f"does not name")
    for source, header in sorted(tolerated):
        print(f"known breach, being mended: {source}: {header}")
    for source, header in sorted(known - tolerated):
        print(f"known breach no longer occurs, delete its line: {source}: {header}")
    for breach in breaches:
        print(breach)
    if breaches:
        print(f"{len(breaches)} breach(es) of the walls", file=sys.stderr)
        return 1
    print(f"{len(compiled_by)} files keep to their rooms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
