// Makes the seeds of the accounting-import harness: charts of accounts in
// the accounting programs' forms and an employee list of the employee import.
//   AccountingImportSeeds <seed folder>
#include <string>

#include "fuzz/FuzzSupport.h"

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: AccountingImportSeeds <seed folder>");
    const std::string folder = argv[1];
    const std::string texts[] = {
        "!HDR\tPROD\r\nHDR\tAccounting\r\n!ACCNT\tNAME\tACCNTTYPE\r\nACCNT\tChecking\tBANK\r\n"
        "ACCNT\tPayroll Expenses\tEXP\r\n",
        "!Type:Cat\r\nNPayroll Expenses\r\nDWages\r\nE\r\n^\r\nNTaxes\r\n^\r\n",
        "A\t1000\tChecking\rE\t6000\tWages\rL\t2100\tFederal Payable\r",
        "1000\tChecking\n5000\tWages\n",
        "!EMP\tNAME\tINIT\tADDR1\tADDR2\r\nEMP\tJones, Ann\t\t1 Elm St\tSpringfield, IL 62701\t"
        "555-1212\t000-00-0001\tBIWEEKLY\t260\t\t\t\t\t\t\tAnn\tB\tJones\r\n"
        "QBP EMPLOYEE\tJones, Ann\tSINGLE\t1\r\n",
        "EMP\t../a/b\t:\t\t\t\t\t\t\t\t\t\t\t\t\t..\t/\t..\x03",
        "\xEF\xBB\xBF!HDR\tPROD\r\nHDR\tAccounting\r\n!ACCNT\tNAME\tREFNUM\tTIMESTAMP\tACCNTTYPE\r\n"
        "ACCNT\tCaf\xC3\xA9\t1\t0\tBANK\r\nACCNT\tcaf\xC3\xA9\t2\t0\tEXP\r\nACCNT\tWidgets\t3\t0\tFOO\r\n"
        "ACCNT\tNo type\t4\t0\t\r\nACCNT\tBad\x01\t5\t0\tEXP\r\n",
        "NBefore\n!Option:AutoSwitch\n!Account\nNChecking\nTBank\n^\n!Clear:AutoSwitch\n!Type:Bank\nN1001\n^\n"
        "!Type:Cat\nNWages\n^\nNwages\n^\n!Type:Class\nNEast\n^\n",
    };
    int n = 0;
    for (const std::string& t : texts)
        if (!fuzz::WriteFile(folder + "/accounting-" + std::to_string(++n), t)) fuzz::Fail("cannot write a seed");
    return 0;
}
