#!/usr/bin/env python3
"""Runs clang-tidy over every C++ source of ours, each in one translation unit, and fails on any finding.

Usage: tidy_units.py BUILD FUZZ_BUILD PATH_REGEX JOBS CLANG_TIDY

The units are those the two builds compile (BUILD's compile database for everything but the fuzz
targets, FUZZ_BUILD's for them): a library's sources in the batches its build compiles
(vantrel_unity_build), each source once. The test programs' sources are checked a few at a time
too: each in a namespace of its own, after the headers they include, so the headers (the standard
library's, GoogleTest's, Qt's) are parsed and checked once per batch instead of once per file while
each file's own names stay apart. A batch that does not compile that way is checked file by file.

clang-tidy takes a unit's settings from the .clang-tidy found upward from the unit's file, which
lives in a build folder: outside the source tree it would find none. So each unit is given the
settings of its sources' folder explicitly (--config-file), as clang-tidy resolves them there, less
the naming options, and set to inherit: a name is judged by the .clang-tidy of the file declaring it
(readability-identifier-naming's GetConfigPerFile), which clang-tidy finds itself beside that file,
and an explicit naming option would override it. The verdict is then the same wherever the build is.
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

BATCH_SIZE = 8
HEADER_FOLDERS = "bench|bw64|chunk_walk|fuzz|legacy_conversion|norvelle|output_commit|sample_shuffle|talvorn|tests|vantrel"
PRECOMPILED = re.compile(r"-Winvalid-pch|-Xclang -include-pch -Xclang \S+|-Xclang -include -Xclang \S+cmake_pch\.hxx")
UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)
# A source's own includes, at the start of a line: hoisted in front of the batch's namespaces.
SOURCE_INCLUDE = re.compile(r'^#include [<"][^>"]+[>"]', re.M)
DEFINE_OR_INCLUDE = re.compile(r" (-D\S+|-I\S+|-isystem \S+)")
# What cannot move into a namespace of its own: a named namespace the source opens (its code would
# land in another one) and specialisations of other namespaces' templates. Such a source is checked
# on its own.
ALONE = re.compile(r"^(namespace [A-Za-z_:]+ \{|Q_DECLARE_METATYPE|template <>)", re.M)


def main():
    build, fuzz_build, pattern, jobs, tidy = sys.argv[1:6]
    root = os.getcwd() + "/"
    pattern = re.compile(pattern)
    build_paths = [os.path.abspath(b) + "/" for b in (build, fuzz_build)]

    def ours(path):
        rel = path[len(root):] if path.startswith(root) else None
        return (rel is not None and not any(path.startswith(b) for b in build_paths) and not rel.startswith("build")
                and "_autogen" not in rel)

    def units(database, keep):
        chosen, seen = [], set()
        for entry in json.load(open(database)):
            path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
            sources = [path]
            if "/Unity/unity_" in path:
                sources = [os.path.normpath(s) for s in UNITY_INCLUDE.findall(open(path).read())]
            sources = [s for s in sources if ours(s) and keep(s[len(root):])]
            if not sources or all(s in seen for s in sources):
                continue
            seen.update(sources)
            command = entry["command"] if "command" in entry else shlex.join(entry["arguments"])
            chosen.append({"directory": entry["directory"], "file": path, "command": PRECOMPILED.sub("", command),
                           "sources": sources})
        return chosen

    chosen = units(build + "/compile_commands.json", lambda rel: not rel.startswith("fuzz/") and pattern.search(rel))
    chosen += units(fuzz_build + "/compile_commands.json", lambda rel: rel.startswith("fuzz/") and pattern.search(rel))
    work = batch_tests(chosen, root, build)
    database = build + "/tidy-db"
    os.makedirs(database, exist_ok=True)
    json.dump([{k: u[k] for k in ("directory", "file", "command")} for u in chosen + [w for w in work if "members" in w]],
              open(database + "/compile_commands.json", "w"), indent=1)
    print(f"clang-tidy over {sum(len(u['sources']) for u in chosen)} sources in {len(work)} translation units",
          flush=True)

    # Each unit with its sources' settings (see the note at the top); a batch's sources share a folder.
    configs = UnitConfigs(tidy, root, build + "/tidy-config")
    for unit in work:
        unit["config"] = configs.for_sources(unit["sources"])
        for member in unit.get("members", []):
            member["config"] = unit["config"]
    root_pattern = re.escape(root.rstrip("/"))
    # The compilers' own warnings come with the build flags; libstdc++ 12 calls a function it
    # deprecated itself (std::stable_sort's temporary buffer), which clang-tidy 22 reports from inside
    # that header. Our own uses of deprecated functions fail the build itself.
    arguments = [tidy, "-p", database, "-quiet", f"-header-filter=^{root_pattern}/({HEADER_FOLDERS})/.*\\.(h|cpp)$",
                 "-extra-arg=-Wno-deprecated-declarations"]

    def check(unit):
        result = subprocess.run(arguments + [f"--config-file={unit['config']}", unit["file"]], capture_output=True,
                                text=True)
        output = result.stdout + result.stderr
        if "members" in unit and "[clang-diagnostic-error]" in output:
            errors = [line for line in output.splitlines() if "[clang-diagnostic-error]" in line]
            first = next((line for line in errors if "too many errors" not in line), errors[0])
            print(f"checked file by file, as together they do not compile: {unit['file']}\n  {first}", flush=True)
            return "".join(check(member) for member in unit["members"])
        return output

    findings = re.compile(r": (warning|error): ")
    failed = False
    with open(build + "/tidy.log", "w") as log, concurrent.futures.ThreadPoolExecutor(int(jobs)) as pool:
        for output in pool.map(check, work):
            log.write(output)
            if findings.search(output):
                failed = True
                print(re.sub(r"\x1b\[[0-9;]*m", "", output), end="")
    if failed:
        print(f"clang-tidy: findings above (full log: {build}/tidy.log)")
        return 1
    print("clang-tidy: no findings")
    return 0


class UnitConfigs:
    """The settings file each unit is checked with: its sources' folder's, see the module's note."""

    def __init__(self, tidy, root, folder):
        self.tidy, self.root, self.folder = tidy, root, folder
        self.by_file = {}
        os.makedirs(folder, exist_ok=True)

    def for_sources(self, sources):
        paths = {self.config_of(os.path.dirname(source)) for source in sources}
        if len(paths) != 1:
            raise SystemExit(f"clang-tidy: one translation unit, sources under different settings: {sorted(paths)}")
        return paths.pop()

    def config_of(self, folder):
        while not os.path.exists(folder + "/.clang-tidy"):
            if folder + "/" == self.root or folder == "/":
                raise SystemExit(f"clang-tidy: no .clang-tidy above {folder}")
            folder = os.path.dirname(folder)
        found = folder + "/.clang-tidy"
        if found not in self.by_file:
            self.by_file[found] = self.write(folder)
        return self.by_file[found]

    def write(self, folder):
        # What clang-tidy makes of that folder's .clang-tidy and the ones it inherits, one option a line.
        dump = subprocess.run([self.tidy, "--dump-config", folder + "/tidy_units.cpp", "--"], capture_output=True,
                              text=True, check=True).stdout
        lines = [line for line in dump.splitlines()
                 if not line.startswith(("  readability-identifier-naming.", "InheritParentConfig:"))]
        if (not lines or lines[0] != "---" or not any(line.startswith("Checks:") for line in lines)
                or any("readability-identifier-naming." in line for line in lines)):
            raise SystemExit(f"clang-tidy: unexpected settings dump for {folder}:\n{dump}")
        lines.insert(1, "InheritParentConfig: true")
        relative = os.path.relpath(folder, self.root)
        name = "top" if relative == "." else relative.replace("/", "_")
        path = f"{self.folder}/{name}.yaml"
        text = "\n".join(lines) + "\n"
        if not os.path.exists(path) or open(path).read() != text:
            open(path, "w").write(text)
        return path


def batch_tests(chosen, root, build):
    """The units to check: the test programs' single sources in batches, the rest as they are."""
    work, groups = [], {}
    for unit in chosen:
        rel = unit["sources"][0][len(root):]
        if len(unit["sources"]) != 1 or not rel.startswith("tests/") or ALONE.search(open(unit["file"]).read()):
            work.append(unit)
            continue
        rest = DEFINE_OR_INCLUDE.sub("", re.sub(r" -o \S+| -c \S+$", "", unit["command"]))
        groups.setdefault((os.path.dirname(rel), rest), []).append(unit)
    folder = build + "/tidy-batches"
    os.makedirs(folder, exist_ok=True)
    count = 0
    for (_, rest), members in sorted(groups.items()):
        members.sort(key=lambda u: u["file"])
        for first in range(0, len(members), BATCH_SIZE):
            batch = members[first:first + BATCH_SIZE]
            if len(batch) == 1:
                work.append(batch[0])
                continue
            path = f"{folder}/batch_{count}.cpp"
            count += 1
            write_batch(path, [u["file"] for u in batch])
            # A source's quoted includes are found beside it first; the batch lives elsewhere.
            flags = [f"-I{os.path.dirname(u['file'])}" for u in batch]
            flags = list(dict.fromkeys(flags))
            for unit in batch:
                for flag in DEFINE_OR_INCLUDE.findall(unit["command"]):
                    if flag not in flags:
                        flags.append(flag)
            command = rest.replace(" -c ", " ") if " -c " in rest else rest
            command = f"{command} {' '.join(flags)} -o {path}.o -c {path}"
            work.append({"directory": batch[0]["directory"], "file": path, "command": command,
                         "sources": [u["file"] for u in batch], "members": batch})
    return work


def write_batch(path, sources):
    headers = []
    for source in sources:
        for line in SOURCE_INCLUDE.findall(open(source).read()):
            if not line.endswith('.moc"') and line not in headers:
                headers.append(line)
    text = ["// Generated by scripts/tidy_units.py: test sources checked together, each in its own namespace."]
    text += headers
    # Each Qt test program's main() is Qt's, not ours, and a batch has room for none.
    text += ["#undef QTEST_MAIN", "#define QTEST_MAIN(TestObject)", "#undef QTEST_GUILESS_MAIN",
             "#define QTEST_GUILESS_MAIN(TestObject)"]
    for index, source in enumerate(sources):
        text += [f"namespace tidy_batch_{index} {{", "// NOLINTNEXTLINE(bugprone-suspicious-include)",
                 f'#include "{source}"', "}"]
    new = "\n".join(text) + "\n"
    if not os.path.exists(path) or open(path).read() != new:
        open(path, "w").write(new)


if __name__ == "__main__":
    sys.exit(main())
