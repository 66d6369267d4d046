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
#include "platform/MacTypes.h"
#include "storage/PayrollVariables.h"
#include "tests/payrun/SampleCompanyFixture.h"

namespace linkstest {

inline constexpr const char* kPaidEmployees[] = {"Lopez, Maria", "Carter, James", "Shah, Priya"};

// Names with marks given to the paid employees, and as the exports that take
// plain ASCII spell them (as the bank file does: the letters without marks).
struct NameAsTyped {
    const char* file;
    const char* typed;
    const char* ascii;
};
inline constexpr NameAsTyped kNamesWithMarks[] = {
    {"Lopez, Maria", "José Núñez", "Jose Nunez"},
    {"Carter, James", "María López-Fernández Peña", "Maria Lopez-Fernandez Pena"},
    {"Shah, Priya", "Zoë Ærøe-Straße", "Zoe AEroe-Strasse"},
};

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
    // Gives a paid employee the name (UTF-8) in the record of the employee
    // file, as the exports read it.
    static void rename(const char* file, const std::string& utf8Name) {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(file), fsRdWrPerm, &ref), noErr) << file;
        NewRecord employee{};
        LongInt count = LongInt(sizeof employee);
        EXPECT_EQ(PAYROLLVARIABLES_ADJREAD(ref, &count, &employee, Str255("NewRecord")), noErr);
        employee.name = decltype(employee.name)(utf8Name);
        count = LongInt(sizeof employee);
        EXPECT_EQ(SetFPos(ref, fsFromStart, 0), noErr);
        EXPECT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &employee, Str255("NewRecord")), noErr);
        FSClose(ref);
    }
    // The bytes of a Linux file ("" when it cannot be read).
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

}  // namespace linkstest
