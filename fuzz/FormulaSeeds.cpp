// Makes the seeds of the formula harness: every formula of the delivered
// tax-table file ('peFm', 'caFm' and 'ptFm' resources), one seed each.
//   FormulaSeeds <seed folder>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/ResourceFork.h"
#include "taxtables/engine/RBTypes.h"

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: FormulaSeeds <seed folder>");
    const std::string file = fuzz::ReadFile(PAYROLL_TAX_FILE);
    platform::rfork::Fork fork;
    if (platform::rfork::Parse(std::vector<uint8_t>(file.begin(), file.end()), fork) != noErr)
        fuzz::Fail("cannot read the delivered tax-table file");
    int n = 0;
    for (const auto& type : fork.types) {
        if (type.type != kRBPreFormulaType && type.type != kRBCalcFormulaType && type.type != kRBPostFormulaType)
            continue;
        for (const auto& r : type.resources) {
            const std::string path = std::string(argv[1]) + "/formula-" + std::to_string(++n);
            if (!fuzz::WriteFile(path, std::string(r.data.begin(), r.data.end()))) fuzz::Fail("cannot write a seed");
        }
    }
    if (n == 0) fuzz::Fail("the delivered tax-table file has no formulas");
    return 0;
}
