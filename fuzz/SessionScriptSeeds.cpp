// Seeds of the SessionScript harness beside the program's own session scripts:
// the scripts the tests play, and one line of every kind of step.
#include <cstdio>
#include <string>

#include "fuzz/FuzzSupport.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED-FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const char* scripts[] = {
        "wait dialog 30000\ntype \"A\"\n",
        "wait dialog 30000\ntype \"Acme\"\nexpect item 3 \"Acme\"\nexpect dialog 30000\nkey return\n",
        "\nwait dialog 1216\n",
        "click item 9\n",
        "click at 20 20\n",
        "key cmd-c\nmenu 129 4\n",
        "menu \"Choice\" \"Two\"\nmenu 30000 3\n",
        "wait dialog 30000\npopup item 5 choose 2\npopup item 5 \"Three\"\nexpect value 4 0\nclick item 4\n",
        "wait alert\nalert button 1\n",
        "  # every kind of step\n"
        "click item 3 at 5 6\ndouble-click item 2\nclick control \"OK\" part 10 hold 2\ndrag control 1 to 5 60\n"
        "click at 10 30 with cmd-shift\nclick title\nclick close\nclick zoom\ndrag title by -5 7\ngrow by 10 20\n"
        "type \"say \\\"hi\\\"\"\nkey pagedown\nmenu 129 3\nmenu \"Edit\" \"Copy\"\npopup item 5 choose 2\n"
        "popup item 5 \"Two\"\nalert button 2\nopen \"~/a\"\nopen cancel\nsave \"/tmp/b\"\nsave cancel\n"
        "wait dialog 1216\nwait window \"Payroll\"\nwait alert\npause 30\nresume\nsuspend\nexpect dialog 1\n"
        "expect item 3 \"x\"\nexpect value 4 1\n",
        "pause 5\ntype \"\xC6\x92\"\nkey shift-tab\nkey option-x\nkey control-a\nkey cmd-shift-s\r\nclick item 1\r\n",
        ("drag at 10 20 with shift to 30 40 hold 3 stay 5 to 0 0 hold 0\nclick at 5 6 with option hold 4\n"
         "double-click at 7 8 with cmd\nmove to 9 10\nmenu 129 3 with option-shift\nmenu \"Edit\" \"Copy\" with cmd\n"),
    };
    int n = 0;
    for (const char* s : scripts)
        if (!fuzz::WriteFile(dir + "/test-" + std::to_string(++n) + ".script", s)) fuzz::Fail("a seed cannot be written");
    return 0;
}
