// Makes the seeds of the automation-script harness: scripts as a person
// writes them, with every command, and some that must be refused.
//   AutoScriptSeeds <seed folder>
#include <string>

#include "fuzz/FuzzSupport.h"

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: AutoScriptSeeds <seed folder>");
    const std::string folder = argv[1];
    const char* const scripts[] = {
        ("logstate on\ropen company \"Acme Tools\"\rclear records 12/31/24\rset payroll date 01/02/26\r"
         "set payroll overwrite mode true\rset payroll print mode false\rrun payroll\rdelete script\rquit\r"),
        "set report period range\r\nset report range 01/01/26 03/31/26\r\nprint report \"Payroll Summary\"\r\n",
        "set report period quarter\nset report year 26\nset report Quarter 2\nprint bundle Quarterly\n",
        "set report month 7\rset report Date 07/04/26\rprint forms.txt all\rlogstate off\rquit now",
        "clear records 13/45/99\rset report Quarter 7\ropen company \"::x\"\r\x03\t\"unterminated",
    };
    int n = 0;
    for (const char* s : scripts)
        if (!fuzz::WriteFile(folder + "/script-" + std::to_string(++n), s)) fuzz::Fail("cannot write a seed");
    return 0;
}
