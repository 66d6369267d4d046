#!/usr/bin/env python3
"""Checks scripts/unity_groups.py: which sources it lets share a group, and
that its build-time check stops a build whose groups a change made unsafe."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import unity_groups  # noqa: E402

# (what the case shows, source a, source b, may they share a group)
PAIRS = [
    ("no shared names", "namespace { int Twice(int x) { return 2 * x; } }\nint A() { return Twice(1); }\n",
     "int B() { return 3; }\n", True),
    ("a file-local function the other spells",
     "namespace { int Helper(int x) { return x; } }\nint A() { return Helper(1); }\n",
     "namespace helpers { long Helper(long); }\nint B() { return int(helpers::Helper(2L)); }\n", False),
    ("a static function the other spells", "static int Count() { return 1; }\n",
     "int B(int Count) { return Count; }\n", False),
    ("an enumerator of an unnamed enum", "namespace { enum : int { kFirst = 1 }; }\n",
     "int B() { return kFirst; }\n", False),
    ("a macro", "#define LIMIT 10\nint A() { return LIMIT; }\n", "int LIMIT_B() { return LIMIT; }\n", False),
    ("a file-local struct", "namespace { struct Row { int a; }; }\n", "struct Row;\nint B(Row*);\n", False),
    ("a variable of a comma list", "namespace { int kOne = 1, kTwo = 2; }\n", "int B() { return kTwo; }\n", False),
    ("an array of function pointers", "static bool (*const kTests[])(int) = {nullptr};\n",
     "bool B() { return kTests; }\n", False),
    ("the same using-declaration in both", "namespace n { struct T {}; }\nusing n::T;\nT a;\n",
     "namespace n { struct T {}; }\nusing n::T;\nT b;\n", True),
    ("a using-declaration of another thing", "namespace n { struct T {}; }\nusing n::T;\nT a;\n",
     "namespace m { struct T {}; }\nm::T b;\n", False),
    ("the same namespace alias in both", "namespace fs = std::filesystem;\n",
     "namespace fs = std::filesystem;\nfs::path p;\n", True),
    ("a member of the same spelling", "namespace { int size2() { return 1; } }\n",
     "template <class S> int B(S s, S* p) { return s.size2 + p->size2; }\n", True),
    ("a name in a comment or a string only", "namespace { int Hidden() { return 1; } }\n",
     "// Hidden\nconst char* B() { return \"Hidden\"; }\n", True),
    ("a name inside a function body is no file-local name",
     "int A() { int local = 1; return local; }\n", "int local() { return 2; }\n", True),
]

# (what the case shows, source, why it is compiled alone or None)
ALONE = [
    ("a file-local operator", "namespace { bool operator==(const struct P&, const struct P&); }\n", "operator"),
    ("a file-local PrintTo", "namespace { void PrintTo(int, void*) {} }\n", "PrintTo"),
    ("unmatched braces", "namespace {\nint A() { return 1; }\n", "braces"),
    ("packing pushed and popped", "#pragma pack(push, 2)\nstruct P { char a; int b; };\n#pragma pack(pop)\n", None),
    ("packing left set", "#pragma pack(2)\nstruct P { char a; int b; };\n", "pragma pack"),
    ("packing pushed and never popped", "#pragma pack(push, 1)\nstruct P { char a; int b; };\n", "pushes"),
    ("a test inside an unnamed namespace", "namespace {\nTEST(Suite, Name) { }\n}\n", None),
]


def source(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(text)
    return unity_groups.Source(path)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for what, a, b, together in PAIRS:
            sa, sb = source(folder, "a.cpp", a), source(folder, "b.cpp", b)
            if sa.alone or sb.alone:
                failures.append(f"{what}: read as compiled alone ({sa.alone or sb.alone})")
            elif unity_groups.clashes(sa, sb) == together:
                failures.append(f"{what}: expected {'one group' if together else 'two groups'}")
        for what, text, why in ALONE:
            s = source(folder, "c.cpp", text)
            if (s.alone is None) != (why is None) or (why and why not in s.alone):
                failures.append(f"{what}: compiled alone for {s.alone!r}, expected {why!r}")

        # A header that one source includes brings its names to the other.
        with open(os.path.join(folder, "Menus.h"), "w") as f:
            f.write("#pragma once\nconstexpr int kOtherSizeItem = 7;\n")
        sa = source(folder, "a.cpp", "namespace { constexpr int kOtherSizeItem = 7; }\n"
                                     "int A(int v) { return v == kOtherSizeItem; }\n")
        sb = source(folder, "b.cpp", '#include "Menus.h"\nint B() { return 1; }\n')
        sc = source(folder, "c.cpp", '#include "Menus.h"\nint C() { return 2; }\n')
        if not unity_groups.clashes(sa, sb):
            failures.append("a file-local name that a header of the other declares was allowed")
        if unity_groups.clashes(sb, sc):
            failures.append("two sources that include the same header were kept apart")
        # ... and a source with a using-directive that spells one of them
        # could find it twice.
        with open(os.path.join(folder, "Days.h"), "w") as f:
            f.write("#pragma once\nconstexpr long kSecondsPerDay = 86400;\n")
        sd = source(folder, "d.cpp", "namespace ach { constexpr long kSecondsPerDay = 86400; }\n"
                                     "using namespace ach;\nlong D(long t) { return t + kSecondsPerDay; }\n")
        se = source(folder, "e.cpp", '#include "Days.h"\nint E() { return 1; }\n')
        if not unity_groups.clashes(sd, se):
            failures.append("a using-directive's source was grouped with a header that declares a name it spells")
        # Headers of outside libraries other than the standard and test ones
        # declare names and macros of their own: such a source is compiled alone.
        for text, alone in [("#include <X11/Xlib.h>\n", True), ("#include <cairo.h>\n", True),
                            ("#include <vector>\n#include <sys/stat.h>\n#include <unistd.h>\n"
                             "#include <gtest/gtest.h>\n", False)]:
            s = source(folder, "d.cpp", text)
            if bool(s.alone) != alone:
                failures.append(f"{text!r}: compiled alone {s.alone!r}, expected {alone}")

        # A using-directive at namespace scope goes last in its group, and
        # two of them never share one.
        srcs = [source(folder, f"{n}.cpp", t) for n, t in
                [("d1", "using namespace helpers;\nint D1();\n"), ("e", "int E();\n"),
                 ("d2", "using namespace more;\nint D2();\n"), ("f", "int F();\n")]]
        groups, _ = unity_groups.plan(srcs, 4)
        for g in groups:
            if any(s.directive for s in g[:-1]):
                failures.append("a using-directive is not last in its group: "
                                + " ".join(os.path.basename(s.path) for s in g))

        # At build time: safe groups pass; a change that lets one source see
        # another's file-local name stops the build and chooses the groups again.
        a = os.path.join(folder, "x.cpp")
        b = os.path.join(folder, "y.cpp")
        with open(a, "w") as f:
            f.write("namespace { int Local() { return 1; } }\nint X() { return Local(); }\n")
        with open(b, "w") as f:
            f.write("int Y() { return 2; }\n")
        out = os.path.join(folder, "groups.cmake")
        stamp = os.path.join(folder, "checked")
        script = os.path.join(HERE, "unity_groups.py")
        args = ["t:" + a, "t:" + b]
        subprocess.run([sys.executable, script, out, "4"] + args, check=True)
        if open(out).read().count("UNITY_GROUP") != 2:
            failures.append("two sources without shared names were not grouped")
        run = subprocess.run([sys.executable, script, "--check", stamp, out, "4"] + args,
                             capture_output=True, text=True)
        if run.returncode != 0 or not os.path.exists(stamp):
            failures.append("the check refused safe groups: " + run.stderr)
        os.remove(stamp)
        with open(b, "a") as f:
            f.write("int Z() { return Local(); }\n")
        run = subprocess.run([sys.executable, script, "--check", stamp, out, "4"] + args,
                             capture_output=True, text=True)
        if run.returncode == 0 or os.path.exists(stamp) or "share Local" not in run.stderr:
            failures.append("the check let a source see another's file-local name: " + run.stderr)
        if "UNITY_GROUP" in open(out).read():
            failures.append("the groups were not chosen again after an unsafe change")

    for f in failures:
        print("FAILED:", f)
    print(f"{len(PAIRS) + len(ALONE) + 8} cases, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
