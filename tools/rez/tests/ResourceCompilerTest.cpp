// The resource compiler: sources compile into the standard stored layouts
// (checked against bytes built here by hand), the compiled file opens as the
// program's resource file, faults name their file and line, and the program's
// own resources hold what its code reads.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Memory.h"
#include "platform/Resources.h"
#include "tests/support/ScratchHome.h"
#include "tools/rez/RezCompiler.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Hand-built big-endian bytes.
struct B {
    Bytes b;
    // Keeps the low eight bits only, so callers may pass a wider or negative value: u16(1008)
    // shifts out 0x03, then stores 0xF0.
    B& u8(int v) {
        b.push_back(uint8_t(v));
        return *this;
    }
    B& u16(int v) { return u8(v >> 8).u8(v); }
    // Splits into two halves, high half first: 0x12345678 goes in as 0x1234, then 0x5678. The
    // value is unsigned, so 0xFFFFFFFF can stand for a refCon of -1.
    B& u32(uint32_t v) { return u16(int(v >> 16)).u16(int(v & 0xFFFF)); }
    B& raw(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // The length counts bytes, so non-ASCII text must be given already in MacRoman, as in
    // "\xC4older\xC9". No pad byte is added; layouts that need an even length add u8(0)
    // themselves.
    B& p(const std::string& s) { return u8(int(s.size())).raw(s); }  // length byte + MacRoman bytes
    B& rect(int t, int l, int bo, int r) { return u16(t).u16(l).u16(bo).u16(r); }
    B& zeros(int n) {
        b.insert(b.end(), std::size_t(n), 0);
        return *this;
    }
    // Lets a whole chain of calls be handed to Hex without naming the byte vector.
    operator Bytes() const { return b; }
};

Bytes ResourceBytes(ResType type, ResID id) {
    Handle h = GetResource(type, id);
    // A resource that is not found gives an empty vector, so a comparison fails with a readable
    // difference instead of reading through a null handle.
    if (!h) return {};
    return Bytes(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
}

// Writes bytes in groups of two, so a failed comparison can be read as 16-bit words: 00 0C 10
// becomes "000C 10".
std::string Hex(const Bytes& b) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i && i % 2 == 0) s += ' ';
        s += d[b[i] >> 4];
        s += d[b[i] & 15];
    }
    return s;
}

// Runs the built rezc with an argument vector; its standard error goes to errPath.
int RunRezc(const std::vector<std::string>& args, const std::string& errPath) {
    std::vector<std::string> all{REZC_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, so all must not grow or change between here and
    // execv.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // Only the child redirects its standard error, so the test's own output stays where it
        // was. O_TRUNC empties what an earlier run left in the same file.
        int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 2);
        execv(REZC_PATH, argv.data());
        // Reached only if execv fails. _exit ends the child without running exit handlers or
        // flushing the stream buffers it shares in copy with the test process.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A compiler ended by a signal gives -1, so a crash cannot pass for the exit code 1 of a
    // reported fault.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Adds nothing of its own: home(), writeFile and readFile come from ScratchHome. The names given
// to writeFile and readFile are relative to the folder that home() returns.
class ResourceCompilerTest : public ScratchHome {};

// One resource of each kind, compiled by rezc from a file with an include and
// a data file, opened as the program's resource file.
TEST_F(ResourceCompilerTest, EveryKindCompilesToItsStandardLayout) {
    // 256 hex digits are 128 bytes, one 32 by 32 icon at one bit per pixel.
    std::string icnHex = "$\"" + std::string(256, '0') + "\"";
    std::string icl8Rows;
    for (int r = 0; r < 32; ++r)
        icl8Rows += r == 5 ? "        \"r#" + std::string(30, '.') + "\"\n" : "        \"" + std::string(32, '.') + "\"\n";
    std::string icsRows;
    for (int r = 0; r < 16; ++r) {
        std::string row(16, '.');
        // Rows 3 and 10 are solid from column 3 to column 10; the rows between them have only
        // those two columns set, which leaves the inside of the square open.
        if (r == 3 || r == 10) row.replace(3, 8, "########");
        else if (r > 3 && r < 10) row[3] = row[10] = '#';
        icsRows += "        \"" + row + "\"\n";
    }
    // The length 12 is given because the data holds zero bytes; without it the string would end
    // before its first byte.
    writeFile("src/pict.bin", std::string("\x00\x0C\x00\x00\x00\x00\x00\x10\x00\x20\x00\xFF", 12));
    writeFile("src/more.rez", "resource 'STR ' 128 { \"Hello ^0\" }  // a comment\n");
    writeFile("src/main.rez", R"(# one of each kind
include "more.rez"

resource 'DLOG' 128 "Dlg" purgeable preload {
    bounds  (40, 50, 240, 450)
    proc    movableDBoxProc
    visible false
    goAway  true
    refCon  0x12345678
    items   128
    title   "Hi"
}
resource 'DITL' 128 {
    item 1 button     (10, 20, 30, 80)           "OK"
    item 2 staticText (40, 20, 60, 200) disabled "Name: “^0” ƒ…"
    item 3 control    (70, 20, 90, 200)          id 129
}
resource 'ALRT' 129 {
    bounds (40, 40, 150, 350)
    items  129
    stage 1 ok visible sound 1
    stage 2 ok visible sound 2
    stage 3 cancel visible sound 3
    stage 4 cancel invisible sound 0
    position alertPositionMainScreen
}
resource 'MENU' 130 {
    title "File"
    item "New" key "N"
    item "Open…" key "O"
    item "-" disabled
    item "Recent" submenu 131
    item "Bold" mark check style bold italic disabled
}
resource 'MBAR' 128 {
    menu 130
    menu 131
}
resource 'CNTL' 129 {
    bounds (70, 20, 90, 200)
    value 0; visible true; max 60; min 130
    proc popupMenuProc
    refCon -1
    title "Pick:"
}
resource 'STR#' 128 {
    "A"
    2 "“Quoted”"
    "\"plain\""
    "ƒolder…"
    ""
}
resource 'ICN#' 128 {
    icon )" + icnHex + R"(
    mask solid
}
resource 'ics#' 128 {
    icon {
)" + icsRows + R"(    }
}
resource 'icl8' 128 {
    palette "r" 0xD8
    icon {
)" + icl8Rows + R"(    }
}
resource 'PICT' 128 { file "pict.bin" }
resource 'PICT' 129 { data $"000A 0000 0000 0010 0010" }
resource 'RCnf' 128 {
    I2 2
    rect (1, 2, 3, 4) (5, 6, 7, 8)
    pstring 7 "ab"
    I1 -1
    I4 0x01020304
    ostype 'TEXT'
    bool true
    align 8
    text "x"
}
)");
    const std::string out = home() + "/Out.rsrc";
    // The exit code is asserted first, with the compiler's messages as the explanation, since no
    // later check means anything without the output file.
    ASSERT_EQ(RunRezc({"-o", out, "--depfile", home() + "/out.d", home() + "/src/main.rez"}, home() + "/err.txt"), 0)
        << readFile("err.txt");
    EXPECT_EQ(readFile("err.txt"), "");
    std::string dep = readFile("out.d");
    // The main source, the included source and the data file must all be listed, or a build using
    // the depfile would miss a change to one of them.
    EXPECT_NE(dep.find("src/main.rez"), std::string::npos) << dep;
    EXPECT_NE(dep.find("src/more.rez"), std::string::npos) << dep;
    EXPECT_NE(dep.find("src/pict.bin"), std::string::npos) << dep;

    // GetResource is given a type and an ID but no file, so the resource state is reset before the
    // compiled file is opened and read.
    platform::ResetResourcesForTesting();
    ASSERT_GT(platform::OpenApplicationResFile(out), 0);

    // "Hi" takes three bytes after the 20 fixed ones, so a zero byte brings the length from 23 to
    // 24.
    EXPECT_EQ(Hex(ResourceBytes(FourCC("DLOG"), 128)),
              Hex(B().rect(40, 50, 240, 450).u16(5).u8(0).u8(0).u8(1).u8(0).u32(0x12345678).u16(128).p("Hi").u8(0)));
    // The count is stored less one, so three items give 2. Each item is four zero bytes, the
    // rectangle, a kind, a length and the data, padded to an even size: the 13-byte text gets a
    // pad, "OK" does not. Disabled adds 0x80 to the kind, and the control's data is its resource
    // ID.
    EXPECT_EQ(Hex(ResourceBytes(FourCC("DITL"), 128)),
              Hex(B().u16(2)
                      .u32(0).rect(10, 20, 30, 80).u8(4).p("OK")
                      .u32(0).rect(40, 20, 60, 200).u8(8 | 0x80).p("Name: \xD2^0\xD3 \xC4\xC9").u8(0)
                      .u32(0).rect(70, 20, 90, 200).u8(7).u8(2).u16(129)));
    // Each stage takes four bits, with stage 4 highest: 8 for cancel as default, 4 for visible,
    // and the sound in the low two. Stage 4 gives 8, stage 3 gives 8+4+3 = F, stage 2 gives 4+2 =
    // 6 and stage 1 gives 4+1 = 5, hence 0x8F65.
    EXPECT_EQ(Hex(ResourceBytes(FourCC("ALRT"), 129)), Hex(B().rect(40, 40, 150, 350).u16(129).u16(0x8F65).u16(0x300A)));
    // In the enable flags bit 0 is the menu and bit n is item n: items 3 and 5 are disabled, which
    // leaves binary 10111, or 0x17. After its text each item has icon, key, mark and style bytes.
    // A submenu puts 0x1B in the key and the menu's ID in the mark; bold (1) and italic (2) add to
    // 3. A zero byte ends the list.
    EXPECT_EQ(Hex(ResourceBytes(FourCC("MENU"), 130)),
              Hex(B().u16(130).u16(0).u16(0).u16(0).u16(0).u32(0x17).p("File")
                      .p("New").u8(0).u8('N').u8(0).u8(0)
                      .p("Open\xC9").u8(0).u8('O').u8(0).u8(0)
                      .p("-").u8(0).u8(0).u8(0).u8(0)
                      .p("Recent").u8(0).u8(0x1B).u8(131).u8(0)
                      .p("Bold").u8(0).u8(0).u8(0x12).u8(3)
                      .u8(0)));
    EXPECT_EQ(Hex(ResourceBytes(FourCC("MBAR"), 128)), Hex(B().u16(2).u16(130).u16(131)));
    // The stored order has max before min, whatever order the source gives them in.
    EXPECT_EQ(Hex(ResourceBytes(FourCC("CNTL"), 129)),
              Hex(B().rect(70, 20, 90, 200).u16(0).u8(1).u8(0).u16(60).u16(130).u16(1008).u32(0xFFFFFFFF).p("Pick:")));
    // The 2 before the second source string numbers it and is not stored. The strings follow one
    // another without padding, and the empty one is a single zero byte.
    EXPECT_EQ(Hex(ResourceBytes(FourCC("STR#"), 128)),
              Hex(B().u16(5).p("A").p("\xD2Quoted\xD3").p("\"plain\"").p("\xC4older\xC9").p("")));
    EXPECT_EQ(Hex(ResourceBytes(FourCC("STR "), 128)), Hex(B().p("Hello ^0")));
    EXPECT_EQ(Hex(ResourceBytes(FourCC("ICN#"), 128)), Hex(B().zeros(128).raw(std::string(128, '\xFF'))));

    B ics;  // a hollow square; its filled mask covers the inside too
    // Column 0 is the highest bit, so columns 3 to 10 are 0x1000 down to 0x0020, together 0x1FE0;
    // the two edges alone are 0x1020.
    for (int r = 0; r < 16; ++r) ics.u16(r == 3 || r == 10 ? 0x1FE0 : (r > 3 && r < 10 ? 0x1020 : 0));
    // The source gives no mask, so these rows are the ones the compiler must derive from the icon.
    for (int r = 0; r < 16; ++r) ics.u16(r >= 3 && r <= 10 ? 0x1FE0 : 0);
    EXPECT_EQ(Hex(ResourceBytes(FourCC("ics#"), 128)), Hex(ics));

    Bytes icl8(1024, 0);
    // One byte per pixel, so row 5 starts at byte 160. There 'r' takes its palette value 0xD8 and
    // '#' is 0xFF; '.' stays 0.
    icl8[5 * 32] = 0xD8;
    icl8[5 * 32 + 1] = 0xFF;
    EXPECT_EQ(Hex(ResourceBytes(FourCC("icl8"), 128)), Hex(icl8));

    EXPECT_EQ(Hex(ResourceBytes(FourCC("PICT"), 128)), Hex(B().raw(std::string("\x00\x0C\x00\x00\x00\x00\x00\x10\x00\x20\x00\xFF", 12))));
    EXPECT_EQ(Hex(ResourceBytes(FourCC("PICT"), 129)), Hex(B().u16(10).u16(0).u16(0).u16(16).u16(16)));
    // The 7-character pstring field takes eight bytes, so "ab" is followed by five zeros. The I4
    // after the single I1 byte starts at the odd offset 27, which shows that nothing is aligned
    // unasked. The bool ends at 36, and align 8 adds four zeros to reach 40.
    EXPECT_EQ(Hex(ResourceBytes(FourCC("RCnf"), 128)),
              Hex(B().u16(2).rect(1, 2, 3, 4).rect(5, 6, 7, 8).p("ab").zeros(5).u8(0xFF).u32(0x01020304).raw("TEXT").u8(1)
                      .zeros(4).raw("x")));

    // Name and attributes.
    Handle dlog = GetResource(FourCC("DLOG"), 128);
    ASSERT_NE(dlog, nullptr);
    ResID id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(dlog, &id, &type, name);
    EXPECT_EQ(name, "Dlg");
    // Compared as a whole, so an attribute that the source did not ask for fails too.
    EXPECT_EQ(GetResAttrs(dlog), resPurgeable | resPreload);
}

// Faults in a source: file and line, a plain message, and the compiler goes
// on to report the faults after it.
TEST_F(ResourceCompilerTest, FaultsNameFileAndLine) {
    struct Case {
        const char* source;
        int line;
        const char* says;
    };
    // One character more than a length byte can count.
    const std::string longText(256, 'x');
    const std::string tooLong = "resource 'STR#' 1 {\n  \"" + longText + "\"\n}\n";
    // A fault inside a block is expected at its own line. A missing field is reported at the line
    // of its resource (the ALRT case starts with an empty line, hence 2), and a block that never
    // closes at the line where it opens.
    const Case cases[] = {
        {"resource 'DLOG' 1 {\n  bounds (1, 2, 3, 4)\n  colour red\n  items 1\n}\n", 3, "unknown field 'colour'"},
        {"resource 'STR ' 1 {\n  \"abc\n}\n", 2, "not closed"},
        {"resource 'DITL' 1 {\n  item 1 button (0, 0, 1, 1) \"a\"\n  item 3 button (0, 0, 1, 1) \"b\"\n}\n", 3, "out of order"},
        {tooLong.c_str(), 2, "at most 255"},
        {"\nresource 'ALRT' 1 {\n  items 1\n}\n", 2, "needs 'bounds'"},
        {"resource 'STR ' 1 { \"a\" }\nresource 'STR ' 1 { \"b\" }\n", 2, "first at bad.rez:1"},
        {"resource 'STR ' 1 {\n  \"\xD0\xB6\"\n}\n", 2, "no MacRoman form"},
        {"resource 'DLOG' 1 {\n  bounds (1, 2, 3)\n  items 1\n}\n", 2, "expected ','"},
        {"resource 'MENU' 1 {\n  title \"x\"\n  item \"a\" key \"ab\"\n}\n", 3, "one character"},
        {"resource 'ICN#' 1 {\n  icon {\n    \"....\"\n  }\n}\n", 2, "the grid has 1 rows"},
        {"resource 'DLOG' 1 {\n  bounds (1, 2, 3, 4)\n", 1, "not closed"},
        {"resourc 'STR ' 1 { \"a\" }\n", 1, "expected 'resource' or 'include'"},
        {"resource 'STR ' 40000 { \"a\" }\n", 1, "out of range"},
        {"resource 'RCnf' 1 {\n  I2 70000\n}\n", 2, "out of range"},
        {"resource 'DLOG' 1 {\n  bounds (1, 2, 3, 4)\n  bounds (1, 2, 3, 4)\n  items 1\n}\n", 3, "given twice"},
        {"include \"missing.rez\"\n", 1, "cannot read the included file"},
        {"resource 'CNTL' 1 {\n  bounds (10, 20, 5, 40)\n}\n", 2, "bottom is above its top"},
        {"resource 'PICT' 1 { file \"nothing.pict\" }\n", 1, "cannot read the data file"},
    };
    for (const Case& c : cases) {
        rez::CompileResult r = rez::CompileText(c.source, home() + "/bad.rez");
        // Asserted, not just expected, because errors[0] is read next.
        ASSERT_FALSE(r.ok()) << c.source;
        std::string text = r.errors[0].text();
        std::string where = home() + "/bad.rez:" + std::to_string(c.line) + ": error: ";
        EXPECT_EQ(text.substr(0, where.size()), where) << text;
        // The message for a duplicate names the first resource by its full path, which the
        // constant table cannot know, so home() is put in front for that one case. Comparing with
        // a std::string compares the text, not the pointers.
        EXPECT_NE(text.find(c.says == std::string("first at bad.rez:1") ? home() + "/bad.rez:1" : c.says), std::string::npos)
            << text;
    }

    // After a fault the next resource is still read, and its faults reported.
    rez::CompileResult r = rez::CompileText(
        "resource 'STR ' 1 {\n  12\n}\nresource 'STR ' 2 { \"\xD0\xB6\" }\nresource 'STR ' 3 { \"fine\" }\n"
        "resource 'MBAR' 4 {\n  menu x\n}\n",
        "f.rez");
    // Resources 1, 2 and 4 have one fault each, and the good resource 3 between them adds none.
    // The exact count also shows that recovery from one fault does not cause further ones.
    ASSERT_EQ(r.errors.size(), 3u);
    EXPECT_EQ(r.errors[0].line, 2);
    EXPECT_EQ(r.errors[1].line, 4);
    EXPECT_EQ(r.errors[2].line, 7);
}

// Sources that would exhaust the compiler are refused with a fault: blocks
// nested without end (the stack), resources that together no resource file
// could hold (the memory), resources too large made again and again (the time).
TEST_F(ResourceCompilerTest, SourcesThatWouldExhaustTheCompilerAreRefused) {
    // The braces balance, so the fault can only be about depth and not about a block left open.
    const std::size_t depth = 200000;
    rez::CompileResult nested = rez::CompileText(
        "resource 'TEST' 1 " + std::string(depth, '{') + std::string(depth, '}') + "\n", home() + "/deep.rez");
    ASSERT_FALSE(nested.ok());
    EXPECT_EQ(nested.errors[0].line, 1);
    EXPECT_NE(nested.errors[0].message.find("nested more than 16 deep"), std::string::npos) << nested.errors[0].text();
    // The deepest nesting the language uses still compiles.
    rez::CompileResult two = rez::CompileText("resource 'TEST' 1 { I2 1 }\n", home() + "/two.rez");
    EXPECT_TRUE(two.ok());

    // Each resource fits (16 MB at most), but the second would start past
    // the last offset a resource file can give.
    rez::CompileResult big = rez::CompileText(
        "resource 'TEST' 1 { fill 16777215 }\nresource 'TEST' 2 { fill 16777215 }\nresource 'TEST' 3 { fill 1 }\n",
        home() + "/big.rez");
    // The third resource would lie past the limit as well, but the compile ends at the first such
    // fault, so exactly one is expected.
    ASSERT_EQ(big.errors.size(), 1u);
    EXPECT_EQ(big.errors[0].line, 2);
    EXPECT_NE(big.errors[0].message.find("too large for one resource file"), std::string::npos) << big.errors[0].text();
    // A resource too large ends the compile: no more are made, each as large.
    rez::CompileResult large = rez::CompileText(
        "resource 'TEST' 1 { fill 16777215; fill 1 }\nresource 'TEST' 2 { fill 16777215; fill 1 }\n", home() + "/large.rez");
    // Resource 2 repeats the same excess; a second error here would mean that the compiler had
    // gone on to build it.
    ASSERT_EQ(large.errors.size(), 1u);
    EXPECT_EQ(large.errors[0].line, 1);
    EXPECT_NE(large.errors[0].message.find("resource too large"), std::string::npos) << large.errors[0].text();
    // Up to that limit the resources are kept and can be written.
    rez::CompileResult most = rez::CompileText(
        "resource 'TEST' 1 { fill 16777211 }\nresource 'TEST' 2 { fill 16777215 }\n", home() + "/most.rez");
    // The exact limit: 16777211 bytes and a four-byte length put the second resource at 16777215,
    // the largest 24-bit offset. Four more bytes in the first, as in the case of three resources
    // above, move it past that.
    ASSERT_TRUE(most.ok());
    std::string error;
    EXPECT_TRUE(rez::WriteResourceFile(most.fork, home() + "/Most.rsrc", error)) << error;
}

// rezc reports a fault with a non-zero exit and leaves the old output alone.
TEST_F(ResourceCompilerTest, FailedCompileKeepsTheOldOutput) {
    writeFile("bad.rez", "resource 'STR ' 1 { \"ok\" }\n\nresource 'MENU' 2 {\n  item \"x\"\n}\n");
    writeFile("Out.rsrc", "old bytes");
    EXPECT_EQ(RunRezc({"-o", home() + "/Out.rsrc", home() + "/bad.rez"}, home() + "/err.txt"), 1);
    EXPECT_NE(readFile("err.txt").find(home() + "/bad.rez:3: error: 'MENU' needs 'title'"), std::string::npos)
        << readFile("err.txt");
    EXPECT_EQ(readFile("Out.rsrc"), "old bytes");
    // A source that cannot be read must leave the output alone as well; only a non-zero exit is
    // asked for here, not a particular code.
    EXPECT_NE(RunRezc({"-o", home() + "/Out.rsrc", home() + "/none.rez"}, home() + "/err.txt"), 0);
    EXPECT_EQ(readFile("Out.rsrc"), "old bytes");
}

// The program's own resource file (opened by the fixture) holds what the
// program's code reads.
TEST_F(ResourceCompilerTest, ProgramResourcesHoldWhatTheCodeReads) {
    const char* periods[] = {"Daily",   "Weekly",      "Biweekly",     "Semimonthly", "Monthly",
                             "Ten Monthly", "Quarterly", "Semiannually", "Annually"};
    // GetIndString counts from 1 and the array from 0, hence n - 1 in the comparison.
    for (int n = 1; n <= 9; ++n) {
        Str255 s;
        GetIndString(s, 129, SmallInt(n));
        EXPECT_EQ(s.utf8(), periods[n - 1]) << n;
    }
    Str255 none;
    // An index past the end gives an empty string, so this also shows that the list stops at nine.
    GetIndString(none, 129, 10);
    EXPECT_TRUE(none.empty());

    // Alert 1045: OK first, then the message as parameter text ^0.
    Bytes alrt = ResourceBytes(FourCC("ALRT"), 1045);
    // Twelve bytes are the rectangle (8), the item list ID (2) and the stages (2); the ID is
    // therefore at offset 8.
    ASSERT_GE(alrt.size(), 12u);
    EXPECT_EQ(alrt[8] << 8 | alrt[9], 1045);
    Bytes ditl = ResourceBytes(FourCC("DITL"), 1045);
    ASSERT_GE(ditl.size(), 2u);
    EXPECT_EQ(ditl[0] << 8 | ditl[1], 1);  // two items
    // The first item starts at 2, after the count; its kind comes after four zero bytes and an
    // eight-byte rectangle, at 14. The length is at 15 and the text at 16. "OK" needs no pad, so
    // the second item starts at 18, with its kind at 30 and its text at 32.
    EXPECT_EQ(ditl[14], 4);                // button
    EXPECT_EQ(std::string(ditl.begin() + 16, ditl.begin() + 18), "OK");
    EXPECT_EQ(ditl[18 + 12], 0x88);  // disabled static text
    EXPECT_EQ(std::string(ditl.begin() + 32, ditl.begin() + 34), "^0");

    // Dialog 30000 and its parts.
    Bytes dlog = ResourceBytes(FourCC("DLOG"), 30000);
    // The title's length byte is at offset 20, and the 11 letters of "Test Dialog" end at 32.
    ASSERT_GE(dlog.size(), 32u);
    EXPECT_EQ(dlog[18] << 8 | dlog[19], 30000);
    EXPECT_EQ(std::string(dlog.begin() + 21, dlog.begin() + 21 + dlog[20]), "Test Dialog");
    Bytes items = ResourceBytes(FourCC("DITL"), 30000);
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0] << 8 | items[1], 5);  // six items
    // Walk the items: kinds and texts in order.
    std::vector<std::pair<int, std::string>> seen;
    std::size_t at = 2;
    // Stops before an item whose 14-byte header would run past the end; a list cut short then
    // fails the count below.
    for (int i = 0; i < 6 && at + 14 <= items.size(); ++i) {
        int kind = items[at + 12], len = items[at + 13];
        seen.emplace_back(kind, std::string(items.begin() + long(at) + 14, items.begin() + long(at) + 14 + len));
        // Items start at even offsets, so an odd data length is followed by one pad byte that the
        // length does not count.
        at += 14 + len + (len & 1);
    }
    // Asserted because the entries are then read by index.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], std::make_pair(4, std::string("OK")));
    EXPECT_EQ(seen[1], std::make_pair(4, std::string("Cancel")));
    // Kind 16 is an editable text field and kind 5 a check box.
    EXPECT_EQ(seen[2].first, 16);
    EXPECT_EQ(seen[3].first, 5);
    // A control item holds a two-byte resource ID in place of text: 0x7530 is 30000.
    EXPECT_EQ(seen[4], std::make_pair(7, std::string("\x75\x30", 2)));  // control 30000
    EXPECT_EQ(seen[5], std::make_pair(8 | 0x80, std::string("^0")));
    Bytes cntl = ResourceBytes(FourCC("CNTL"), 30000);
    // The fixed part up to the title: rectangle 8, value 2, visible 2, max 2, min 2, proc 2 and
    // refCon 4. This puts min at 14 and proc at 16.
    ASSERT_GE(cntl.size(), 22u);
    EXPECT_EQ(cntl[14] << 8 | cntl[15], 30000);  // min: the menu
    EXPECT_EQ(cntl[16] << 8 | cntl[17], 1008);   // pop-up
    Bytes menu = ResourceBytes(FourCC("MENU"), 30000);
    // The title's length byte is at 14, after the ID, four words and the flags; skipping it and
    // the title leaves the items.
    std::string tail(menu.begin() + 14 + menu[14] + 1, menu.end());
    // The length is given because of the zero bytes: 8 for "One", 8 for "Two", 10 for "Three" and
    // 1 for the byte that ends the list make 27.
    EXPECT_EQ(tail, std::string("\x03One\0\0\0\0\x03Two\0\0\0\0\x05Three\0\0\0\0\0", 27));
}

}  // namespace
