// Makes the seeds of the older tax calculator's formula harness: pay methods
// of each calculation kind with pre-, calculation and post-formulas in the
// forms the calculator reads (compound lists, IF statements, caps, marks).
//   TaxServerFormulaSeeds <seed folder>
#include <string>

#include "fuzz/FuzzSupport.h"

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: TaxServerFormulaSeeds <seed folder>");
    // kind, option byte, pay period byte, then pre \n calc \n post \n variables.
    const std::string seeds[] = {
        std::string("\x01\x00\x03", 3) + "\n\n\nPc=5.5;",
        std::string("\x01\x01\x03", 3) + "A-(C*4300)\n\nA+1\nC=2;Pc=10;",
        std::string("\x02\x00\x0a", 3) + "\n\n\nF=123.45;Fr=10;",
        std::string("\x03\x04\x05", 3) + "\n\n\nS=33.33;Sr=50;",
        std::string("\x04\x01\x02", 3) + "A-(C*4000)\n\n\nC=2;",
        std::string("\x04\x10\x02", 3) + "\n\n#A*2\n",
        std::string("\x05\x0c\x04", 3) + "\nX=A*2; IF (X>500) THEN Y=X ELSE Y=0;;A=Y+1;Q=7\n\nW=1;",
        std::string("\x05\x02\x09", 3) + "B=A/2;A=A-B;A=A+1\n30*10[200]+AB*C\nX=A*2;A=X+1;\nAB=7;C=2;",
        std::string("\x05\x00\x01", 3) + "\n((2+3)*4\n)\n",
        std::string("\x05\x00\x02", 3) + "\nIF (W<500.0) THEN X=1.5 ELSE X=Z\n\nW=499.99;Z=2;",
    };
    int n = 0;
    for (const std::string& seed : seeds) {
        const std::string path = std::string(argv[1]) + "/method-" + std::to_string(++n);
        if (!fuzz::WriteFile(path, seed)) fuzz::Fail("cannot write a seed");
    }
    return 0;
}
