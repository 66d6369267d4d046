#!/usr/bin/env python3
"""Puts the sources of a target into groups that are compiled as one (CMake's
unity build), only where that cannot change what any of them means.

A group compiles its sources one after the other in a single translation
unit, so each source sees everything the sources before it declared. Of that,
the file-local names are what a source does not expect to see: the names of
its unnamed namespaces (one namespace for the whole group), its static
functions and variables, its macros, its using-declarations and namespace
aliases. Such a name of one source can be taken silently by another source
that spells the same name (an overload that fits better, a using-directive
that now finds two). And a using-directive at namespace scope reaches every
source after it.

So two sources share a group only when neither spells a file-local name of
the other, and a source with a using-directive at namespace scope comes last
in its group (its directive then reaches only itself). A source with a
file-local operator or a function that the compiler or GoogleTest finds by
its arguments' types (PrintTo, swap, ...) is compiled alone, as is a source
whose file-local names this reading cannot tell for certain.

Usage: unity_groups.py OUT.cmake SIZE TARGET:SOURCE... (one argument a source)
writes set_source_files_properties() calls that give each grouped source its
UNITY_GROUP and each source compiled alone SKIP_UNITY_BUILD_INCLUSION, and
lists the sources in the order each group must include them
(PAYROLL_UNITY_ORDER_<target>).
"""
import os
import re
import sys

KEYWORDS = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t char32_t class
compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype
default delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline
int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected public register
reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch template
this thread_local throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t
while xor xor_eq final override
""".split())
# Functions found through their arguments' types, or by name by a library.
ADL_NAMES = {"PrintTo", "swap", "begin", "end", "size", "data", "get", "hash", "to_string",
             "AbslStringify", "AbslHashValue", "operator"}

TOKEN = re.compile(r"""
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<rawstr>R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)")
  | (?P<str>"(?:\\.|[^"\\\n])*")
  | (?P<chr>'(?:\\.|[^'\\\n])*')
  | (?P<pp>^[ \t]*\#(?:\\\n|[^\n])*)
  | (?P<num>\.?\d(?:[\w.']|[eEpP][+-])*)
  | (?P<id>[A-Za-z_]\w*)
  | (?P<punct>::|->|\S)
""", re.S | re.M | re.X)


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Headers outside the project that any source may include: the standard
# library's, the system's and the test libraries'. A source that includes
# any other (a window system's, a drawing library's) is compiled alone: such
# headers declare names and macros of their own that the sources after it
# would see.
PLAIN_HEADER = re.compile(r"<(\w+|c\w+|(sys|arpa|netinet|linux)/\w+\.h|(unistd|fcntl|signal|dirent|errno|"
                          r"pwd|grp|poll|spawn|termios|utime|fnmatch|glob|dlfcn|pthread|sched|time|"
                          r"stdio|stdlib|string|strings|ctype|wctype|locale|langinfo|iconv|math|"
                          r"setjmp|stdint|inttypes|limits|assert|stddef|stdarg|netdb|ftw|wordexp)"
                          r"\.h|(gtest|gmock|benchmark)/[\w/]+\.h)>")
HEADERS = {}  # a project header's path -> (the names it spells, the headers it includes)


def header(path):
    """The names a project header and the project headers it includes spell."""
    if path in HEADERS:
        return HEADERS[path]
    HEADERS[path] = (set(), set())  # a header that includes itself ends here
    names, included = set(), {path}
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return HEADERS[path]
    names |= set(re.findall(r"[A-Za-z_]\w*", re.sub(r"//[^\n]*|/\*.*?\*/", " ", text, flags=re.S)))
    for inc in re.findall(r'^\s*#\s*include\s*"([^"]+)"', text, re.M):
        found = project_header(inc, os.path.dirname(path))
        if found:
            n, i = header(found)
            names |= n
            included |= i
    HEADERS[path] = (names, included)
    return HEADERS[path]


def project_header(name, folder):
    for base in (folder, ROOT):
        path = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(path):
            return path
    return None


class Source:
    def __init__(self, path):
        self.path = path
        self.local = set()      # its file-local names
        self.used = {}          # its using-declarations and namespace aliases: name -> what it names
        self.tokens = set()     # every name it spells
        self.directive = False  # a using-directive at namespace scope
        self.alone = None       # why it is compiled alone, if it is
        self.packs = 0          # #pragma pack pushes not popped
        self.headers = set()    # the project headers it includes, directly or not
        self.read()
        if self.packs:
            self.alone = "its #pragma pack pushes and pops do not match"

    def read(self):
        with open(self.path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        toks = []
        for m in TOKEN.finditer(text):
            kind = m.lastgroup
            if kind in ("comment", "str", "rawstr", "chr", "num"):
                if kind in ("str", "rawstr", "chr"):
                    toks.append(("lit", '""'))
                continue
            if kind == "pp":
                self.preprocessor(m.group(0))
                continue
            toks.append((kind, m.group(0)))
        # A name after '.' or '->' is a member's, which no name of a
        # namespace can take; every other spelling counts.
        self.tokens |= {t for j, (k, t) in enumerate(toks)
                        if k == "id" and not (j and toks[j - 1][1] in (".", "->"))}
        self.scan(toks)

    def preprocessor(self, line):
        m = re.match(r"\s*#\s*(define|undef)\s+([A-Za-z_]\w*)", line)
        if m:
            self.local.add(m.group(2))
        m = re.match(r'\s*#\s*include\s*(<[^>]*>|"[^"]*")', line)
        if m:
            name = m.group(1)
            if name.startswith("<"):
                if not PLAIN_HEADER.fullmatch(name):
                    self.alone = "it includes " + name
            else:
                found = project_header(name[1:-1], os.path.dirname(self.path))
                if found:
                    self.headers |= header(found)[1]
        # A pragma reaches the sources after it too: packing must be pushed
        # and popped within the source, and only what changes warnings may
        # be left set.
        m = re.match(r"\s*#\s*pragma\s+(.*)", line)
        if m:
            words = re.sub(r"\s+", "", m.group(1))
            if words.startswith("pack(push"):
                self.packs += 1
            elif words == "pack(pop)":
                self.packs -= 1
            elif not re.match(r"(GCC|clang)diagnostic", words) and words != "once":
                self.alone = "it sets #pragma " + m.group(1).strip()
        for name in re.findall(r"[A-Za-z_]\w*", line):
            self.tokens.add(name)

    def scan(self, toks):
        # The kind of each open brace: 'ns' (a named namespace or extern "C"),
        # 'anon' (an unnamed namespace), or what the declaration it belongs
        # to does after it: 'goes-on' (a class or an initializer, up to its
        # ';') or 'ends' (a function body).
        stack = []
        decl = []  # tokens of the declaration under way at namespace scope
        for i, (kind, t) in enumerate(toks):
            at_ns = all(s in ("ns", "anon") for s in stack)
            in_anon = "anon" in stack
            if t == "{":
                if not at_ns:
                    stack.append("inner")
                    continue
                words = [w for k, w in decl]
                if words.count("(") > words.count(")"):
                    stack.append("inner")  # a lambda or a braced value inside an argument list
                    continue
                if "namespace" in words and "=" not in words and "(" not in words:
                    stack.append("anon" if words[-1] == "namespace" else "ns")
                    decl = []
                    continue
                if words[:1] == ["extern"] and len(words) == 2:  # extern "C" {
                    stack.append("ns")
                    decl = []
                    continue
                self.declaration(decl + [(kind, t)], in_anon)
                goes_on = "=" in Source.outside_parens(words) or (any(w in ("struct", "class", "union", "enum") for w in words)
                                           and "(" not in words)
                if "enum" in words and "(" not in words:
                    self.enumerators(toks, i, in_anon or "static" in words)
                stack.append("goes-on" if goes_on else "ends")
                if not goes_on:
                    decl = []
            elif t == "}":
                if not stack:
                    self.alone = "its braces do not match"
                    return
                if stack.pop() in ("ns", "anon"):
                    decl = []
            elif t == ";" and at_ns:
                self.declaration(decl, in_anon)
                decl = []
            elif at_ns:
                decl.append((kind, t))
        if stack:
            self.alone = "its braces do not match"

    @staticmethod
    def outside_parens(words):
        depth = 0
        out = []
        for w in words:
            if w == "(":
                depth += 1
            elif w == ")":
                depth -= 1
            elif depth == 0:
                out.append(w)
        return out

    def enumerators(self, toks, i, local):
        # Unscoped enumerators are names of the enclosing namespace.
        j = i - 1
        scoped = False
        while j >= 0 and toks[j][1] not in (";", "{", "}"):
            if toks[j][1] in ("class", "struct") and j > 0 and toks[j - 1][1] == "enum":
                scoped = True
            j -= 1
        if scoped or not local:
            return
        depth = 0
        expect = True
        for kind, t in toks[i:]:
            if t == "{":
                depth += 1
                continue
            if t == "}":
                depth -= 1
                if depth == 0:
                    break
                continue
            if depth == 1:
                if expect and kind == "id":
                    self.local.add(t)
                    expect = False
                elif t == ",":
                    expect = True

    def declaration(self, decl, in_anon):
        words = [t for k, t in decl]
        if not words:
            return
        # using namespace X;  (at namespace scope)
        if words[:2] == ["using", "namespace"]:
            target = "".join(words[2:])
            if not re.fullmatch(r"(::)?std::(\w+::)*(\w*literals)", target):
                self.directive = True
            return
        if words[0] == "namespace" and "=" in words:  # namespace alias
            target = "".join(words[3:]).lstrip(":")
            if self.used.get(words[1], target) != target:
                self.alone = "it declares " + words[1] + " twice"
            self.used[words[1]] = target
            return
        if words[0] == "using" and "=" not in words:  # using-declaration
            last = [w for w in words if re.fullmatch(r"[A-Za-z_]\w*", w)]
            if last:
                target = "".join(words[1:]).lstrip(":")
                if self.used.get(last[-1], target) != target:
                    self.alone = "it declares " + last[-1] + " twice"
                self.used[last[-1]] = target
            return
        if re.fullmatch(r"[A-Z][A-Z0-9_]*", words[0]) and words[1:2] == ["("]:
            return  # a macro such as TEST(...) or INSTANTIATE_TEST_SUITE_P(...)
        local = in_anon or "static" in words[:3]
        if not local:
            return
        # Drop attributes and template headers.
        clean = []
        depth = 0
        k = 0
        while k < len(words):
            w = words[k]
            if w == "[" and k + 1 < len(words) and words[k + 1] == "[":
                end = k + 2
                while end + 1 < len(words) and not (words[end] == "]" and words[end + 1] == "]"):
                    end += 1
                k = end + 2
                continue
            clean.append(w)
            k += 1
        words = clean
        if words[:1] == ["template"]:
            depth = 0
            for k, w in enumerate(words):
                if w == "<":
                    depth += 1
                elif w == ">":
                    depth -= 1
                    if depth == 0:
                        words = words[k + 1:]
                        break
        if "operator" in words:
            self.alone = "it declares a file-local operator"
            return
        # The declared name: the last plain name before the first of ( = ; { [ :
        # (a ':' after the name starts a class's bases or a bit-field).
        # Every further declarator of a comma list is taken as well.
        names = []
        if "(" in words:
            k = words.index("(")
            if words[k + 1:k + 2] in (["*"], ["&"], ["&&"]):
                # A pointer to a function, or an array of them: the name is
                # the first plain name inside the parentheses.
                for w in words[k + 1:]:
                    if re.fullmatch(r"[A-Za-z_]\w*", w) and w not in KEYWORDS:
                        self.local.add(w)
                        return
        depth = 0
        prev = None
        took = False
        for k, w in enumerate(words):
            if w in ("(", "["):
                if not took and prev:
                    names.append(prev)
                    took = True
                depth += 1
            elif w in (")", "]"):
                depth -= 1
            elif w == "<":
                depth += 1
            elif w == ">":
                depth -= 1
            elif depth == 0 and w in ("=", "{", ";", ":"):
                if not took and prev:
                    names.append(prev)
                    took = True
            elif depth == 0 and w == ",":
                if not took and prev:
                    names.append(prev)
                took = False
            elif depth == 0 and re.fullmatch(r"[A-Za-z_]\w*", w) and w not in KEYWORDS:
                if not (k > 0 and words[k - 1] == "::") and not took:
                    prev = w
        if not took and prev:
            names.append(prev)
        if not names:
            if words[0] in ("static_assert",) or words == ["static"]:
                return
            if any(w in ("struct", "class", "union", "enum") for w in words):
                return  # an unnamed class or enum: its names come after its body
            self.alone = "a file-local declaration was not understood: " + " ".join(words[:12])
            return
        for name in names:
            if name in ADL_NAMES:
                self.alone = "it declares a file-local " + name
            self.local.add(name)


def clashes(a, b):
    """Whether a file-local name of a can be seen by b (or b's by a)."""
    for x, y in ((a, b), (b, a)):
        if x.local & y.tokens:
            return True
        # The headers y brings that x does not include itself: their names
        # must not meet x's file-local ones, nor, where x has a
        # using-directive, any name x spells (the directive can make one
        # of them ambiguous or add overloads to it).
        for h in y.headers - x.headers:
            if x.local & HEADERS[h][0] or (x.directive and x.tokens & HEADERS[h][0]):
                return True
        # The same using-declaration in both names the same thing in both.
        if any(name in y.tokens and y.used.get(name) != target for name, target in x.used.items()):
            return True
    return False


def compatible(group, s):
    return not any(clashes(g, s) for g in group)


def plan(sources, size):
    groups = []
    alone = []
    for s in sources:
        if s.alone:
            alone.append(s)
            continue
        placed = False
        for g in groups:
            if len(g) >= size:
                continue
            if s.directive and any(x.directive for x in g):
                continue
            if compatible(g, s):
                g.append(s)
                placed = True
                break
        if not placed:
            groups.append([s])
    # A source with a using-directive goes last in its group.
    for g in groups:
        g.sort(key=lambda x: x.directive)
    return groups, alone


def write(out, targets, size):
    lines = ["# Written by scripts/unity_groups.py."]
    for target, paths in targets.items():
        groups, alone = plan([Source(p) for p in paths], size)
        order = []
        number = 0
        for g in groups:
            if len(g) == 1:
                alone.append(g[0])
                continue
            for s in g:
                lines.append(f'set_source_files_properties("{s.path}" TARGET_DIRECTORY {target} '
                             f'PROPERTIES UNITY_GROUP "{target}_{number}")')
                order.append(s.path)
            number += 1
        for s in alone:
            why = f"  # {s.alone}" if s.alone else ""
            lines.append(f'set_source_files_properties("{s.path}" TARGET_DIRECTORY {target} '
                         f'PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON){why}')
            order.append(s.path)
        lines.append(f'set(PAYROLL_UNITY_ORDER_{target} ' + " ".join(f'"{p}"' for p in order) + ")")
    text = "\n".join(lines) + "\n"
    try:
        with open(out) as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(out + ".new", "w") as f:
        f.write(text)
    os.replace(out + ".new", out)


def unsafe(out):
    """What makes a group of OUT unsafe now, if anything does."""
    groups = {}
    with open(out) as f:
        for line in f:
            m = re.match(r'set_source_files_properties\("(.*)" TARGET_DIRECTORY \S+ PROPERTIES UNITY_GROUP "(.*)"\)',
                         line)
            if m:
                groups.setdefault(m.group(2), []).append(m.group(1))
    for name, paths in groups.items():
        try:
            sources = [Source(p) for p in paths]
        except OSError as e:
            return f"{e.filename} cannot be read"
        for i, a in enumerate(sources):
            if a.alone:
                return f"{a.path}: {a.alone}"
            if a.directive and i != len(sources) - 1:
                return f"{a.path} has a using-directive and is not last in its group"
            for b in sources[i + 1:]:
                if clashes(a, b):
                    names = sorted((a.local & b.tokens) | (b.local & a.tokens)
                                   | {n for n in a.used if n in b.tokens} | {n for n in b.used if n in a.tokens})
                    return f"{a.path} and {b.path} share {', '.join(names[:5])}"
    return None


def main():
    args = sys.argv[1:]
    stamp = None
    if args[0] == "--check":
        stamp = args[1]
        args = args[2:]
    out, size = args[0], int(args[1])
    targets = {}
    for arg in args[2:]:
        target, path = arg.split(":", 1)
        targets.setdefault(target, []).append(path)
    if stamp is None:
        write(out, targets, size)
        return 0
    # At build time: the groups chosen at configure time must still be safe
    # with the sources as they are now. If they are not, choose them again
    # (which makes the next build configure again) and stop this build.
    why = unsafe(out)
    if why:
        write(out, targets, size)
        print(f"unity_groups.py: a group of sources compiled as one is no longer safe ({why}); "
              f"the groups were chosen again: run the build again.", file=sys.stderr)
        return 1
    with open(stamp, "w"):
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
