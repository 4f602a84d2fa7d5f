#!/usr/bin/env python3
"""Checks the layers of the tree (docs/architecture.md) on the sources' #include lines and on
the target_link_libraries of the CMake files.

Each row of LAYERS is one folder, in the order of docs/architecture.md: a folder uses (includes,
links) only its own row and the rows above it. A program's folder uses no other program's.
A row may also name folders above it that it still may not use, and says which Qt modules its
sources may include and its targets may link (directly or through what they link). Outside
protocol/ no source names a wire field (FIELD_...).

usage: layering_check.py SOURCE_DIR QT_HEADERS_DIR
"""
import os
import re
import sys

# folder               kind     CMake targets                 Qt it may use          folders above that it may not use
LAYERS = """
version/               layer    build_info                    -                      -
engine/                layer    engine                        -                      -
platform/core/         layer    platform_types,platform_core  -                      -
platform/bus/          layer    platform                      Core,DBus              -
platform/gui/          layer    platform_gui                  Core,DBus,Gui,Widgets  -
protocol/              layer    protocol,protocol_codec       -                      platform/bus/,platform/gui/
store/                 layer    store                         -                      platform/bus/,platform/gui/
typing/recognition/    layer    typing_recognition            -                      platform/bus/,platform/gui/,protocol/,store/
typing/                layer    typing_core                   -                      platform/bus/,platform/gui/
typing/bus/            layer    typing_bus                    Core,DBus              platform/gui/
typing/gui/            layer    typing                        Core,DBus,Gui,Widgets  -
server/                program  server_lib,cogitron           Core,DBus              platform/gui/,typing/gui/
cli/                   program  cli_lib,cogitron-cli          Core,DBus              platform/gui/,typing/gui/
trainer/               program  trainer_lib,clavito           Core,DBus,Gui,Widgets  -
editor/                program  editor_lib,scribio            Core,DBus,Gui,Widgets  -
"""
# version/ is no layer of docs/architecture.md: its generated version header is for any folder.

# Folders whose <...> includes are the standard library's only.
STANDARD_LIBRARY_ONLY = ["engine/"]
# D-Bus, extended attributes and X11 are reached only through platform/.
PLATFORM_ONLY = "platform/"
PLATFORM_ONLY_HEADER = re.compile(r"^(QtDBus\b|QDBus\w*$|sys/xattr\.h$|attr/xattr\.h$|X11/|xcb/)")
PLATFORM_ONLY_CALL = re.compile(r"(?<![_a-zA-Z])[lf]?(get|set|list|remove)xattr\s*\(")
PLATFORM_ONLY_RULE = "D-Bus, extended attributes and X11 only in platform/"
# The wire's field names (protocol::FIELD_...) are named only in the codec's folder: every other
# folder reads and writes requests and answers through the codec.
WIRE_FIELD_OWNER = "protocol/"
WIRE_FIELD = re.compile(r"(?<![A-Za-z0-9_])FIELD_[A-Z0-9_]+")
WIRE_FIELD_RULE = "wire fields are named only in protocol/ (read them through the codec)"
# Folders that stand above every layer and may use any: their CMake files are not checked.
UNCHECKED = ["tests/", "bench/"]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


class Layer:
    def __init__(self, rank, line):
        folder, kind, targets, qt, forbidden = line.split()
        self.rank, self.folder, self.program = rank, folder, kind == "program"
        self.targets = targets.split(",")
        self.qt = [] if qt == "-" else qt.split(",")
        self.forbidden = [] if forbidden == "-" else forbidden.split(",")

    def may_use(self, other):
        """The rule `self` breaks by using `other`, or None."""
        if other is self:
            return None
        if other.rank > self.rank:
            return f"{other.folder} is not above {self.folder}"
        if self.program and other.program:
            return f"no program uses another program's folder ({other.folder})"
        if other.folder in self.forbidden:
            return f"{self.folder} may not use {other.folder}"
        return None

    def may_use_qt(self, module):
        if module in self.qt:
            return None
        if not self.qt:
            return f"{self.folder} has no Qt"
        return f"{self.folder} uses Qt {' '.join(self.qt)} only"


LAYER_LIST = [Layer(rank, line) for rank, line in enumerate(LAYERS.strip().splitlines())]
BY_FOLDER = {layer.folder: layer for layer in LAYER_LIST}
BY_TARGET = {target: layer for layer in LAYER_LIST for target in layer.targets}
TOP_FOLDERS = sorted({layer.folder.split("/")[0] + "/" for layer in LAYER_LIST})


def folder_of(path):
    return os.path.dirname(path) + "/"


class Checker:
    def __init__(self, root, qt_headers):
        self.root, self.qt_headers, self.failures = root, qt_headers, []
        self.qt_modules = sorted(d for d in os.listdir(qt_headers) if d.startswith("Qt"))

    def fail(self, where, what, rule):
        self.failures.append(f"{where}: {what}: {rule}")

    def qt_module(self, header):
        """The Qt module of <header> ("Core", "Widgets"...), or None when Qt has no such header."""
        if "/" in header:
            first = header.split("/")[0]
            return first[2:] if first in self.qt_modules else None
        for module in self.qt_modules:
            if os.path.isfile(os.path.join(self.qt_headers, module, header)):
                return module[2:]
        return None

    # --- #include lines -------------------------------------------------------------------
    def check_sources(self):
        for top in TOP_FOLDERS:
            for dirpath, _, files in os.walk(os.path.join(self.root, top)):
                for name in sorted(files):
                    if name.endswith((".h", ".cpp")):
                        path = os.path.relpath(os.path.join(dirpath, name), self.root)
                        self.check_source(path)

    def check_source(self, path):
        layer = BY_FOLDER.get(folder_of(path))
        if layer is None:
            self.fail(path, f"folder {folder_of(path)}", "in no row of the layering table")
            return
        with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                where = f"{path}:{number}"
                if PLATFORM_ONLY_CALL.search(line) and not layer.folder.startswith(PLATFORM_ONLY):
                    self.fail(where, "calls an xattr function", PLATFORM_ONLY_RULE)
                field = WIRE_FIELD.search(line)
                if field and not layer.folder.startswith(WIRE_FIELD_OWNER):
                    self.fail(where, f"names {field.group(0)}", WIRE_FIELD_RULE)
                found = INCLUDE.match(line)
                if found and found.group(1) == "<":
                    self.check_system_include(where, layer, found.group(2))
                elif found and "/" in found.group(2):
                    self.check_project_include(where, layer, found.group(2))
                # A quoted include without a folder is its own folder's or a generated header,
                # which the link check governs.

    def check_system_include(self, where, layer, header):
        what = f"includes <{header}>"
        if PLATFORM_ONLY_HEADER.search(header) and not layer.folder.startswith(PLATFORM_ONLY):
            self.fail(where, what, PLATFORM_ONLY_RULE)
        elif layer.folder in STANDARD_LIBRARY_ONLY and not re.fullmatch(r"[a-z_]+", header):
            self.fail(where, what, f"{layer.folder} uses the standard library only")
        elif header.startswith("Q"):
            module = self.qt_module(header)
            rule = module and layer.may_use_qt(module)
            if rule:
                self.fail(where, what, rule)

    def check_project_include(self, where, layer, header):
        other = BY_FOLDER.get(folder_of(header))
        if other is None:
            if header.split("/")[0] + "/" in TOP_FOLDERS:
                self.fail(where, f'includes "{header}"', "its folder is in no row of the layering table")
            return
        rule = layer.may_use(other)
        if rule:
            self.fail(where, f'includes "{header}"', rule)

    # --- target_link_libraries ------------------------------------------------------------
    def read_cmake(self):
        """{target: CMake file defining it}, and [(file, target, [dependencies])]."""
        defined, links = {}, []
        for dirpath, dirs, files in os.walk(self.root):
            relative = os.path.relpath(dirpath, self.root)
            prefix = "" if relative == "." else relative + "/"
            dirs[:] = sorted(d for d in dirs if not d.startswith(".")
                             and not os.path.exists(os.path.join(dirpath, d, "CMakeCache.txt"))
                             and prefix + d + "/" not in UNCHECKED)
            if "CMakeLists.txt" not in files:
                continue
            cmake = os.path.relpath(os.path.join(dirpath, "CMakeLists.txt"), self.root)
            with open(os.path.join(dirpath, "CMakeLists.txt"), encoding="utf-8") as text:
                code = re.sub(r"#[^\n]*", "", text.read())
            for command, arguments in re.findall(r"\b(add_library|add_executable|target_link_libraries)\s*\(([^)]*)\)", code):
                words = arguments.split()
                if command == "target_link_libraries":
                    dependencies = [w for w in words[1:] if w not in ("PUBLIC", "PRIVATE", "INTERFACE")]
                    links.append((cmake, words[0], dependencies))
                else:
                    defined[words[0]] = cmake
        return defined, links

    def check_links(self):
        defined, links = self.read_cmake()
        for target, cmake in sorted(defined.items()):
            if target not in BY_TARGET:
                self.fail(cmake, f"target {target}", "in no row of the layering table")
        for target in sorted(set(BY_TARGET) - set(defined)):
            self.fail("tests/layering/layering_check.py", f"target {target}", "defined in no CMakeLists.txt")
        graph = {}
        for cmake, target, dependencies in links:
            graph.setdefault(target, []).extend((cmake, d) for d in dependencies)
        for cmake, target, dependencies in links:
            layer = BY_TARGET.get(target)
            for dependency in dependencies:
                if layer is None or dependency.startswith("Qt6::"):
                    continue  # an unranked target is reported above, Qt below
                other = BY_TARGET.get(dependency)
                rule = "in no row of the layering table" if other is None else layer.may_use(other)
                if rule:
                    self.fail(cmake, f"{target} links {dependency}", rule)
        for target in sorted(graph):
            if target in BY_TARGET:
                self.check_qt_links(target, graph)

    def check_qt_links(self, target, graph):
        """The Qt modules `target` links, directly or through the targets of other rows."""
        layer, seen = BY_TARGET[target], {target}
        waiting = [(cmake, dependency, []) for cmake, dependency in graph[target]]
        while waiting:
            cmake, dependency, through = waiting.pop(0)
            if dependency in seen:
                continue
            seen.add(dependency)
            if dependency.startswith("Qt6::"):
                rule = layer.may_use_qt(dependency[len("Qt6::"):])
                if rule:
                    via = f" (through {' -> '.join(through)})" if through else ""
                    self.fail(cmake, f"{target} links {dependency}{via}", rule)
            elif BY_TARGET.get(dependency) not in (None, layer):
                # A target of the same row is checked on its own.
                waiting += [(cmake, d, through + [dependency]) for _, d in graph.get(dependency, [])]


def main(arguments):
    if len(arguments) != 2 or not os.path.isdir(os.path.join(arguments[1], "QtCore")):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    checker = Checker(*arguments)
    checker.check_sources()
    checker.check_links()
    for failure in checker.failures:
        print(f"FAIL {failure}", file=sys.stderr)
    if checker.failures:
        print(f"{len(checker.failures)} layering rule(s) broken", file=sys.stderr)
        return 1
    print("every layering rule holds")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
