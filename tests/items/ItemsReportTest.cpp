// The payroll items report: rows that do not fit go on further pages (on the
// screen, printed and as a text file), and the amount of a per-hour method
// carries no "%".
#include <gtest/gtest.h>

#include <string>

#include "items/BitChecker.h"
#include "items/V11VEAssign.h"
#include "items/V11VEAssistant.h"
#include "items/V11VEAssistantTab.h"
#include "platform/Folders.h"
#include "platform/Memory.h"
#include "platform/Pictures.h"
#include "platform/Printing.h"
#include "platform/ScriptedUser.h"
#include "reports/framework/ReportGlobals.h"
#include "reports/framework/ReportUtils.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Screens.h"

namespace {

using namespace employeetest;

std::string PictureText(const std::string& bytes) {
    std::string text;
    PicHandle pic = platform::PictureFromBytes(bytes);
    for (const auto& op : platform::ListPictureOps(pic)) text += op.text + "|";
    KillPicture(pic);
    return text;
}

class ItemsReport : public EmployeeFixture {
protected:
    void TearDown() override {
        V11VEASSISTANT_KILLEDITVARIABLES();
        V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = false;
        GLOBALVARIABLES_BYPASSPRINTDLOG = false;
        EmployeeFixture::TearDown();
    }
    // count assigned deductions, the first one per hour at 1.25.
    void AssignedDeductions(int count) {
        VERecInMemHndl* link = &GLOBALVARIABLES_EDITVARIABLEFIRSTWITH;
        for (int i = 0; i < count; ++i) {
            auto e = reinterpret_cast<VERecInMemHndl>(NewHandleClear(sizeof(VERecInMemRec)));
            (**e).title = PStr<50>("Deduction " + std::to_string(i));
            (**e).kind = kItemDeduction;
            (**e).index = SmallInt(i);
            (**e).assigned = true;
            (**e).amount = i == 0 ? 1.25 : 2.5;
            (**e).methodWord = i == 0 ? Bit(16) : Bit(11);
            (**e).typeWord = Bit(dtMisc);
            *link = e;
            link = &(**e).next;
        }
        V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES = true;
    }
};

TEST_F(ItemsReport, EightyItemsMakeTwoPagesOnScreenAndPrinted) {
    AssignedDeductions(80);
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.key("cmd-w");
    V11VEASSISTANT_GENERATEVEREPORT();
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(reportutils::ScreenPreviews().size(), 1u);
    const auto& pages = reportutils::ScreenPreviews()[0];
    ASSERT_EQ(pages.size(), 2u);
    const std::string first = PictureText(pages[0]), second = PictureText(pages[1]);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        PicHandle pic = platform::PictureFromBytes(pages[i]);
        EXPECT_EQ(platform::WritePicturePNG(pic, testsupport::ScreensFolder("items") + "/items-report-" +
                                                     std::to_string(i + 1) + ".png"),
                  noErr);
        KillPicture(pic);
    }
    EXPECT_NE(first.find("Employee List Settings|"), std::string::npos);
    // The second page repeats the header and the section's titles and goes on with the rows.
    EXPECT_NE(second.find("Payroll Items Report|"), std::string::npos);
    EXPECT_NE(second.find("Deductions|"), std::string::npos);
    EXPECT_NE(second.find("Deduction 79|"), std::string::npos);
    // A per-hour amount has no "%"; a percentage has.
    EXPECT_NE(first.find("1.25|"), std::string::npos) << first;
    EXPECT_NE(first.find("2.50%|"), std::string::npos) << first;

    GLOBALVARIABLES_BYPASSPRINTDLOG = true;
    V11VEASSISTANT_GENERATEVEREPORT(Printer);
    const std::optional<pdfprobe::PdfInfo> info = pdfprobe::Probe(platform::LastPrintedPDF());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->pages, 2);
}

TEST_F(ItemsReport, TheTextFileHasEveryRow) {
    AssignedDeductions(80);
    SmallInt vRefNum = 0;
    LongInt documents = 0;
    ASSERT_EQ(FindFolder(kUserDomain, kDocumentsFolderType, kCreateFolder, &vRefNum, &documents), noErr);
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.answerSave(home() + "/Documents/items.txt").key("return");
    V11VEASSISTANT_GENERATEVEREPORT(TextFile);
    EXPECT_TRUE(user.finished());
    const std::string text = readFile("Documents/items.txt");
    EXPECT_NE(text.find("Payroll Items Report\r"), std::string::npos);
    EXPECT_NE(text.find("Deduction 0\t"), std::string::npos);
    EXPECT_NE(text.find("Deduction 79\t"), std::string::npos);
    EXPECT_NE(text.find("1.25\t"), std::string::npos);
}

}  // namespace
