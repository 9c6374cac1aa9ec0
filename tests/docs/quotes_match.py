#!/usr/bin/python3
"""quotes_match.py ROOT FILE.md...

A fenced block right after a line "<!-- from PATH -->" quotes PATH (from
ROOT): its lines must stand in that file, consecutively and verbatim. In a
guide under docs/, every C++ block must be such a quote, so no example there
can drift from code that is built and run. Prints each fault as
FILE:LINE: what is wrong, and exits 1 if there was any.
"""
import re
import sys

MARK = re.compile(r"^<!-- from (\S+) -->$")


def blocks(lines):
    """(line number of the fence, its language, the block's lines, the quoted path or None)"""
    i = 0
    while i < len(lines):
        fence = re.match(r"^(\s*)```(\w*)$", lines[i])
        if not fence:
            i += 1
            continue
        indent, language = fence.group(1), fence.group(2)
        start = i
        i += 1
        body = []
        while i < len(lines) and lines[i].strip() != "```":
            body.append(lines[i][len(indent):] if lines[i].startswith(indent) else lines[i])
            i += 1
        mark = MARK.match(lines[start - 1].strip()) if start > 0 else None
        yield start + 1, language, body, mark.group(1) if mark else None
        i += 1


def main():
    root, documents = sys.argv[1], sys.argv[2:]
    faults = []
    for document in documents:
        with open(f"{root}/{document}", encoding="utf-8") as f:
            lines = f.read().split("\n")
        for line, language, body, path in blocks(lines):
            if path is None:
                if document.startswith("docs/") and language == "cpp":
                    faults.append(f"{document}:{line}: a C++ block that quotes no file (put <!-- from PATH --> above it)")
                continue
            try:
                with open(f"{root}/{path}", encoding="utf-8") as f:
                    source = f.read().split("\n")
            except OSError as error:
                faults.append(f"{document}:{line}: {path}: {error.strerror}")
                continue
            n = len(body)
            if n == 0 or not any(source[k:k + n] == body for k in range(len(source) - n + 1)):
                faults.append(f"{document}:{line}: the block is not in {path} as it stands there")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
