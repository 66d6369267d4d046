// The program's own check forms, as a new installation gets them from the
// starting data, and the sample company that prints on "Voucher Check".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoSwitch.h"
#include "layout/TemplateFiles.h"
#include "platform/Fonts.h"
#include "platform/ScriptedUser.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Packed.h"

namespace {

// A new installation's first start (the starting data installed, the forms
// program missing), with its defaults loaded.
class ShippedForms : public payruntest::StartingData {
protected:
    static std::vector<TemplateRec> loaded() {
        std::vector<TemplateRec> fields;
        for (TemplateHndl h = GLOBALVARIABLES_FIRSTTEMPLATE; h; h = (**h).next) fields.push_back((**h).rec);
        return fields;
    }
    static int count(const std::vector<TemplateRec>& fields, SmallInt group, LongInt item) {
        int n = 0;
        for (const TemplateRec& f : fields)
            if (f.kind < kTemplateFixedText && f.group == group && f.itemNumber == item) ++n;
        return n;
    }
};

TEST_F(ShippedForms, SampleCompanyPrintsOnTheVoucherCheck) {
    INITUTILS_LOADSTARTUPCOMPANY(Str255("Sample Company"), false);
    EXPECT_EQ(TheDefaults().fileNames[kFileCheckForm].utf8(), "Voucher Check");
    EXPECT_EQ(TheDefaults().fileDirIDs[kFileCheckForm], GLOBALVARIABLES_ALTVREFS[4]);
    // The company switch takes the name from the company's record.
    CompanyRec rec{};
    ASSERT_TRUE(editcompinfo::ReadCompanyRec(Str255("Sample Company"), rec));
    EXPECT_EQ(rec.pairs[5].name.utf8(), "Voucher Check");
    EXPECT_EQ(rec.name.utf8(), "Sample Company");
    // Its bank, for the MICR line.
    const MICRBankInfoRec& bank = editcompinfo::MICRBankInfo();
    EXPECT_EQ(bank.text358.utf8(), "123456780");
    EXPECT_EQ(bank.text374.utf8(), "1234-5678");
    EXPECT_EQ(Packed(bank.flags), LongInt(1 << 0 | 1 << 1 | 1 << 10 | 1 << 20));
    EXPECT_NE(bank.text102.utf8().find('\r'), std::string::npos);

    const std::size_t alerts = platform::ShownAlerts().size();
    ReadTemplateFile(Str255(TheDefaults().fileNames[kFileCheckForm]), GLOBALVARIABLES_ALTVREFS[4]);
    EXPECT_EQ(platform::ShownAlerts().size(), alerts);
    const std::vector<TemplateRec> fields = loaded();
    EXPECT_EQ(fields.size(), 60u);
    EXPECT_DOUBLE_EQ(GLOBALVARIABLES_PAGEHT, 11.0);
    EXPECT_DOUBLE_EQ(GLOBALVARIABLES_PAGEWD, 8.5);
    // The check, and on each of the two stubs the employee, the dates, the
    // check number, both detail columns and the net pay.
    EXPECT_EQ(count(fields, 8, 1), 1);
    EXPECT_EQ(count(fields, 4, 8), 1);
    EXPECT_EQ(count(fields, 20, 13), 1);
    EXPECT_EQ(count(fields, 3, 18), 2);
    EXPECT_EQ(count(fields, 4, 10), 2);
    EXPECT_EQ(count(fields, 4, 14), 2);
    EXPECT_EQ(count(fields, 4, 16), 2);
    EXPECT_EQ(count(fields, 4, 7), 3);
    EXPECT_EQ(count(fields, 4, 5), 3);
}

TEST_F(ShippedForms, EveryFormLoadsOnThePrintablePage) {
    INITUTILS_LOADSTARTUPCOMPANY(Str255("Sample Company"), false);
    const struct {
        const char* name;
        std::size_t fields;
        double height;
    } forms[] = {{"Voucher Check", 60, 11.0}, {"Three Checks per Page", 30, 3.5}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.name);
        ReadTemplateFile(Str255(f.name), GLOBALVARIABLES_ALTVREFS[4]);
        const std::vector<TemplateRec> fields = loaded();
        EXPECT_EQ(fields.size(), f.fields);
        EXPECT_DOUBLE_EQ(GLOBALVARIABLES_PAGEHT, f.height);
        int micr = 0;
        for (const TemplateRec& r : fields) {
            // Inside 7.5 by 10 inches of the printable page, and a check's
            // fields inside the check's 3.5 inches.
            EXPECT_GE(r.top, 0);
            EXPECT_LT(r.top, 720);
            EXPECT_GE(r.left, 0);
            EXPECT_LT(r.left, 540);
            if (f.height < 4.0) {
                EXPECT_LT(r.top, 234);
            }
            SmallInt font = 0;
            GetFNum(Str255(r.fontName), &font);
            EXPECT_TRUE(RealFont(font, r.fontSize)) << r.fontName.utf8();
            if (r.group == 20 && r.itemNumber <= 3) {
                ++micr;
                EXPECT_EQ(r.fontName.utf8(), "E-13B");
                EXPECT_EQ(r.fontSize, 12);
            }
        }
        EXPECT_EQ(micr, 3);
    }
}

}  // namespace
