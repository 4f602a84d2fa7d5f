#!/usr/bin/env python3
"""Plants one broken rule at a time in a copy of the tree and expects layering_check.py to fail
on it with a line naming the file and the rule; the unplanted copy must pass.

usage: layering_selftest.py SOURCE_DIR QT_HEADERS_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layering_check.py")

# file planted (created, or appended to when it exists), its line, what one failure line says
CASES = [
    ("typing/gui/planted.cpp", '#include "trainer/clav_app.h"',
     ["typing/gui/planted.cpp:1", "trainer/ is not above typing/gui/"]),
    ("typing/gui/planted.cpp", '#include "editor/login_attempt.h"',
     ["typing/gui/planted.cpp:1", "editor/ is not above typing/gui/"]),
    ("protocol/planted.cpp", '#include "store/network_store.h"',
     ["protocol/planted.cpp:1", "store/ is not above protocol/"]),
    ("typing/recognition/planted.cpp", '#include "typing/features.h"',
     ["typing/recognition/planted.cpp:1", "typing/ is not above typing/recognition/"]),
    ("server/planted.cpp", '#include "platform/gui/window.h"',
     ["server/planted.cpp:1", "server/ may not use platform/gui/"]),
    ("server/CMakeLists.txt", "target_link_libraries(server_lib PUBLIC platform_gui)",
     ["server/CMakeLists.txt", "server_lib links platform_gui", "server/ may not use platform/gui/"]),
    ("server/CMakeLists.txt", "target_link_libraries(server_lib PUBLIC platform_gui)",
     ["server/CMakeLists.txt", "server_lib links Qt6::Widgets (through platform_gui)", "server/ uses Qt Core DBus only"]),
    ("server/CMakeLists.txt", "target_link_libraries(server_lib PUBLIC typing)",
     ["server/CMakeLists.txt", "server_lib links typing", "server/ may not use typing/gui/"]),
    ("cli/CMakeLists.txt", "target_link_libraries(cli_lib PUBLIC typing)",
     ["cli/CMakeLists.txt", "cli_lib links Qt6::Widgets (through typing)", "cli/ uses Qt Core DBus only"]),
    ("editor/CMakeLists.txt", "target_link_libraries(editor_lib PUBLIC trainer_lib)",
     ["editor/CMakeLists.txt", "editor_lib links trainer_lib", "no program uses another program's folder (trainer/)"]),
    ("typing/recognition/CMakeLists.txt", "target_link_libraries(typing_recognition PUBLIC Qt6::Core)",
     ["typing/recognition/CMakeLists.txt", "typing_recognition links Qt6::Core", "typing/recognition/ has no Qt"]),
    ("typing/CMakeLists.txt", "add_library(typing_net STATIC net/conversation.cpp)",
     ["typing/CMakeLists.txt", "target typing_net", "in no row of the layering table"]),
    ("typing/CMakeLists.txt", "target_link_libraries(typing_bus PUBLIC platform_gui)",
     ["typing/CMakeLists.txt", "typing_bus links platform_gui", "typing/bus/ may not use platform/gui/"]),
    ("engine/planted.cpp", "#include <QString>",
     ["engine/planted.cpp:1", "engine/ uses the standard library only"]),
    ("engine/planted.cpp", "#include <sys/stat.h>",
     ["engine/planted.cpp:1", "engine/ uses the standard library only"]),
    ("platform/core/planted.cpp", "#include <QObject>",
     ["platform/core/planted.cpp:1", "platform/core/ has no Qt"]),
    ("platform/bus/planted.cpp", "#include <QWidget>",
     ["platform/bus/planted.cpp:1", "platform/bus/ uses Qt Core DBus only"]),
    ("store/planted.cpp", "#include <QString>",
     ["store/planted.cpp:1", "store/ has no Qt"]),
    ("cli/planted.cpp", "#include <QLabel>",
     ["cli/planted.cpp:1", "cli/ uses Qt Core DBus only"]),
    ("typing/recognition/planted.cpp", '#include "protocol/codes.h"',
     ["typing/recognition/planted.cpp:1", "typing/recognition/ may not use protocol/"]),
    ("typing/recognition/planted.cpp", '#include "store/schema.h"',
     ["typing/recognition/planted.cpp:1", "typing/recognition/ may not use store/"]),
    ("typing/recognition/CMakeLists.txt", "target_link_libraries(typing_recognition PUBLIC store)",
     ["typing/recognition/CMakeLists.txt", "typing_recognition links store",
      "typing/recognition/ may not use store/"]),
    ("editor/planted.cpp", '#include "trainer/clav_app.h"',
     ["editor/planted.cpp:1", "no program uses another program's folder (trainer/)"]),
    ("trainer/planted.cpp", '#include "editor/login_attempt.h"',
     ["trainer/planted.cpp:1", "editor/ is not above trainer/"]),
    ("server/planted.cpp", "#include <QDBusMessage>",
     ["server/planted.cpp:1", "D-Bus, extended attributes and X11 only in platform/"]),
    ("cli/planted.cpp", "#include <QtDBus>",
     ["cli/planted.cpp:1", "D-Bus, extended attributes and X11 only in platform/"]),
    ("store/planted.cpp", "#include <sys/xattr.h>",
     ["store/planted.cpp:1", "D-Bus, extended attributes and X11 only in platform/"]),
    ("trainer/planted.cpp", "#include <X11/Xlib.h>",
     ["trainer/planted.cpp:1", "D-Bus, extended attributes and X11 only in platform/"]),
    ("server/planted.cpp", "  long size = lgetxattr(path, name, nullptr, 0);",
     ["server/planted.cpp:1", "calls an xattr function", "D-Bus, extended attributes and X11 only in platform/"]),
    ("server/planted.cpp", "  request.FindString(protocol::FIELD_SIGNATURE_APP, &owner);",
     ["server/planted.cpp:1", "names FIELD_SIGNATURE_APP", "wire fields are named only in protocol/"]),
    ("platform/core/planted.cpp", "constexpr const char* kName = FIELD_GET_IT;",
     ["platform/core/planted.cpp:1", "names FIELD_GET_IT", "wire fields are named only in protocol/"]),
    ("typing/net/planted.h", "#pragma once",
     ["typing/net/planted.h", "folder typing/net/", "in no row of the layering table"]),
    ("server/planted.cpp", '#include "typing/net/conversation.h"',
     ["server/planted.cpp:1", "its folder is in no row of the layering table"]),
    ("typing/bus/planted.cpp", '#include "typing/gui/ierror.h"',
     ["typing/bus/planted.cpp:1", "typing/gui/ is not above typing/bus/"]),
    ("typing/bus/planted.cpp", "#include <QWidget>",
     ["typing/bus/planted.cpp:1", "typing/bus/ uses Qt Core DBus only"]),
]


def copy_tree(source, target):
    """The sources and CMake files, without git, build folders, tests and benchmarks."""
    def skipped(folder, names):
        top = os.path.samefile(folder, source)
        return [n for n in names if n.startswith(".") or (top and n in ("tests", "bench"))
                or os.path.exists(os.path.join(folder, n, "CMakeCache.txt"))]
    shutil.copytree(source, target, ignore=skipped, symlinks=True)


def run_checker(tree, qt_headers):
    done = subprocess.run([sys.executable, CHECKER, tree, qt_headers], capture_output=True, text=True)
    return done.returncode, done.stderr


def main(arguments):
    if len(arguments) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    source, qt_headers = arguments
    broken = 0
    with tempfile.TemporaryDirectory() as temp:
        tree = os.path.join(temp, "tree")
        copy_tree(source, tree)
        code, output = run_checker(tree, qt_headers)
        if code != 0:
            print(f"FAIL the unplanted copy does not pass (exit {code}):\n{output}", file=sys.stderr)
            return 1
        for planted, line, expected in CASES:
            path = os.path.join(tree, planted)
            original = open(path, encoding="utf-8").read() if os.path.exists(path) else None
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "a", encoding="utf-8") as text:
                text.write(line + "\n")
            code, output = run_checker(tree, qt_headers)
            if original is None:
                os.remove(path)
            else:
                with open(path, "w", encoding="utf-8") as text:
                    text.write(original)
            named = any(all(part in failure for part in expected) for failure in output.splitlines())
            if code != 1 or not named:
                broken += 1
                print(f"FAIL {planted} <- {line}: expected exit 1 and a line with {expected},"
                      f" got exit {code}:\n{output}", file=sys.stderr)
    if broken:
        print(f"{broken} planted case(s) not caught", file=sys.stderr)
        return 1
    print(f"every planted case caught")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
