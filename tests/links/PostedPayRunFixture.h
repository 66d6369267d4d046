// The sample company after one pay run: every employee's check of the pay
// day posted to the pay histories and the registers, as the exports of the
// accounting links read them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "company/DiskUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "tests/payrun/SampleCompanyFixture.h"

namespace linkstest {

inline constexpr const char* kPaidEmployees[] = {"Lopez, Maria", "Carter, James", "Shah, Priya"};

class PostedPayRun : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        for (const char* file : kPaidEmployees) {
            open(file);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(SETPRINTUNIT_POSTCHECK()) << file;
        }
        DISKUTILS_NEWCLOSEFILE();
        user.clear();
    }

    // "Master List" of the employee files folder.
    static FSSpec masterList() {
        FSSpec list{};
        list.vRefNum = kVolumeRefNum;
        list.parID = GLOBALVARIABLES_ALTVREFS[1];
        list.name = Str63("Master List");
        return list;
    }
    // The pay day of the sample company's checks.
    static LongWord payDay() { return LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1)); }
    // The bytes of a Linux file ("" when it cannot be read).
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

}  // namespace linkstest
