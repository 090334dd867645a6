#!/usr/bin/env python3
"""Fails when a library of src/ includes or links a library above it.

The order of the layers is the ZRDK_LAYERS list of src/CMakeLists.txt, bottom first.
Every quoted include in src/ must name its layer ("diag/KrvMessage.h"), and every
zrdk_subsystem(name deps...) may list only layers below name.
Usage: check-layers.py [source tree]   (default: the tree this script lives in)
"""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
src = os.path.join(root, "src")
cmake = open(os.path.join(src, "CMakeLists.txt"), encoding="utf-8").read()

m = re.search(r"set\(ZRDK_LAYERS\s+([^)]*)\)", cmake)
if not m:
    sys.exit("check-layers: no ZRDK_LAYERS list in src/CMakeLists.txt")
layers = m.group(1).split()
rank = {name: i for i, name in enumerate(layers)}
faults = []

dirs = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)))
for d in dirs:
    if d not in rank:
        faults.append(f"src/{d}: directory is not in ZRDK_LAYERS")

# Links: zrdk_subsystem(name dep...) may name only lower layers.
for call in re.finditer(r"zrdk_subsystem\(([^)]*)\)", cmake):
    words = call.group(1).split()
    if not words or words[0] == "name":
        continue  # the function's own definition
    name = words[0]
    for dep in words[1:]:
        dep = dep.removeprefix("zrdk_")
        if dep not in rank or name not in rank:
            faults.append(f"src/CMakeLists.txt: {name} links unknown library {dep}")
        elif rank[dep] >= rank[name]:
            faults.append(f"src/CMakeLists.txt: {name} links {dep}, which is not below it")
for call in re.finditer(r"target_link_libraries\(\s*zrdk_(\w+)", cmake):
    faults.append(f"src/CMakeLists.txt: zrdk_{call.group(1)} links outside zrdk_subsystem")

# Includes: every quoted include names a layer at or below the including file's.
include = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
for d in dirs:
    for name in sorted(os.listdir(os.path.join(src, d))):
        path = os.path.join(src, d, name)
        with open(path, encoding="utf-8", errors="replace") as f:
            for lineno, line in enumerate(f, 1):
                inc = include.match(line)
                if not inc:
                    continue
                target = inc.group(1)
                where = f"src/{d}/{name}:{lineno}"
                layer = target.split("/", 1)[0] if "/" in target else None
                if layer not in rank or not os.path.isfile(os.path.join(src, target)):
                    faults.append(f'{where}: "{target}" does not name a header as layer/file')
                elif d in rank and rank[layer] > rank[d]:
                    faults.append(f'{where}: {d} includes "{target}" from a layer above it')

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
