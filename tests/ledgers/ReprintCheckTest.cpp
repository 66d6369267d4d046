// Reprinting a posted check of the sample company from the Pay History tab:
// it is printed on the form the person picks and nothing is posted; the
// program's quit flag, the check number, the totals and the current check
// form stay as they were. And the gross and net pay of the check on screen.
#include <gtest/gtest.h>

#include "tests/support/Screens.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <string>

#include "app/MainMenus.h"
#include "company/NewTypes.h"
#include "ledgers/NewEditYTD.h"
#include "platform/MacText.h"
#include "platform/Printing.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Packed.h"

namespace {

namespace fs = std::filesystem;

std::string ScreensFolder() { return testsupport::ScreensFolder("posted-checks"); }

constexpr const char* kLopez = "Lopez, Maria";

class ReprintCheck : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        // One posted check, its lines still the check on screen, shown as
        // the Pay History tab shows it: Date 1 in TODAYSDATE2.
        open(kLopez);
        PMPrintSettings settings = nullptr;
        ASSERT_TRUE(SETPRINTUNIT_STUFFTEMPREC(false, false, settings));
        if (settings) PMRelease(settings);
        ASSERT_EQ(history(kLopez).size(), 1u);
        GLOBALVARIABLES_TODAYSDATE2 = history(kLopez)[0].index.postingDate;
        GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 - 4 * 86400;
        tab_ = NewHandleClear(sizeof(VOVudDLogRec));
        ASSERT_NE(tab_, nullptr);
        new (*tab_) VOVudDLogRec();
        GLOBALVARIABLES_EZDATAHANDLE = tab_;
        TheTabData().title = Str255(kLopez);
        // The check-form menu marks the current form.
        MenuRef forms = GLOBALVARIABLES_NEWP7MENUS[kCheckFormSlot];
        for (SmallInt item = 1; item <= CountMenuItems(forms); ++item) {
            Str255 text;
            GetMenuItemText(forms, item, text);
            if (EqualString(text, Str255(defaults().fileNames[kFileCheckForm]), false, false)) current_ = item;
        }
        ASSERT_GT(CountMenuItems(forms), 1);
        ASSERT_GT(current_, 0);
        CheckMenuItem(forms, current_, true);
        platform::ResetPrintingForTesting();
        }
    void TearDown() override {
        GLOBALVARIABLES_EZDATAHANDLE = nullptr;
        if (tab_) {
            reinterpret_cast<VOVudDLogRec*>(*tab_)->~VOVudDLogRec();
            DisposeHandle(tab_);
        }
        SampleCompany::TearDown();
    }

    // The company's files (the registers and the employees' files and pay histories).
    std::map<std::string, std::string> companyFiles() {
        std::map<std::string, std::string> out;
        for (int slot : {1, 2}) {
            for (const auto& e : fs::recursive_directory_iterator(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[slot]))) {
                if (!e.is_regular_file()) continue;
                std::ifstream in(e.path(), std::ios::binary);
                out[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
            }
        }
        return out;
    }
    SmallInt otherForm() const { return current_ == 1 ? 2 : 1; }

    Handle tab_ = nullptr;
    SmallInt current_ = 0;
};

// On another form and on the current one, with the employee loaded or not:
// printed, nothing posted, and every setting as it was.
TEST_F(ReprintCheck, PrintsOnTheChosenFormAndPostsNothing) {
    struct Case {
        const char* what;
        bool otherForm;
        bool employeeLoaded;
        const char* screen;  // "": no picture
    } cases[] = {
        {"another form, employee loaded", true, true, "reprint-681.png"},
        {"the current form, employee not loaded", false, false, ""},
    };
    std::string texts[2];
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        YTDRecInMemHndl lines = GLOBALVARIABLES_FIRSTYTD;
        if (!c.employeeLoaded) {
            GLOBALVARIABLES_FIRSTYTD = nullptr;
            DISKUTILS_NEWCLOSEFILE();
            GLOBALVARIABLES_FIRSTYTD = lines;
            ASSERT_FALSE(GLOBALVARIABLES_ISOPEN);
        }
        const auto before = companyFiles();
        const PStr<33> formBefore = defaults().fileNames[kFileCheckForm];
        const TemplateHndl layoutBefore = GLOBALVARIABLES_FIRSTTEMPLATE;
        const LongInt number = GLOBALVARIABLES_CHECKNUMBER, net = SETPRINTUNIT_NETPAY;
        const LongInt ytdGross = NEWTYPES_YTDGROSS, ytdNet = NEWTYPES_YTDNET;
        const LongWord date1 = GLOBALVARIABLES_TODAYSDATE2, date2 = GLOBALVARIABLES_TODAYSDATE;
        GLOBALVARIABLES_DONEFLAG = false;
        platform::ResetPrintingForTesting();
        // What the printing sees while it runs.
        bool quitFlagSeen = false, reprintSeen = false;
        platform::SetPrintDialogAnswerer([&](platform::PrintDialogKind) {
            quitFlagSeen = quitFlagSeen || GLOBALVARIABLES_DONEFLAG;
            reprintSeen = reprintSeen || GLOBALVARIABLES_IMREPRINTINGACHECK;
            return true;
        });

        user.expectDialog(681);
        if (c.otherForm) user.popup(4, otherForm());
        if (*c.screen) user.screenshot(ScreensFolder() + "/" + c.screen);
        user.clickItem(1);
        NEWEDITYTD_HANDLEREPRINT();
        EXPECT_TRUE(user.finished());

        // Printed to the platform's print output.
        const std::string pdf = platform::LastPrintedPDF();
        ASSERT_FALSE(pdf.empty());
        const auto text = pdfprobe::Text(pdf);
        ASSERT_TRUE(text.has_value());
        EXPECT_NE(text->find("Maria Lopez"), std::string::npos) << *text;
        texts[i] = *text;
        // Nothing posted: no pay history, register or liability entry; the number stays.
        EXPECT_EQ(companyFiles(), before);
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, number);
        // The program's quit flag is never set; the printing knows it reprints.
        EXPECT_FALSE(quitFlagSeen);
        EXPECT_TRUE(reprintSeen);
        // Every setting of the printing is put back.
        EXPECT_FALSE(GLOBALVARIABLES_DONEFLAG);
        EXPECT_FALSE(GLOBALVARIABLES_IMREPRINTINGACHECK);
        EXPECT_EQ(GLOBALVARIABLES_ISOPEN, c.employeeLoaded);
        EXPECT_EQ(GLOBALVARIABLES_FIRSTYTD, lines);
        EXPECT_EQ(SETPRINTUNIT_NETPAY, net);
        EXPECT_EQ(GLOBALVARIABLES_TODAYSDATE2, date1);
        EXPECT_EQ(GLOBALVARIABLES_TODAYSDATE, date2);
        if (c.employeeLoaded) {
            EXPECT_EQ(NEWTYPES_YTDGROSS, ytdGross);
            EXPECT_EQ(NEWTYPES_YTDNET, ytdNet);
        }
        // The current form stays the current one: named, loaded and marked.
        EXPECT_EQ(Str255(defaults().fileNames[kFileCheckForm]), Str255(formBefore));
        EXPECT_NE(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);
        if (!c.otherForm) {
            EXPECT_EQ(GLOBALVARIABLES_FIRSTTEMPLATE, layoutBefore) << "the form was not read again";
        }
        MenuRef forms = GLOBALVARIABLES_NEWP7MENUS[kCheckFormSlot];
        for (SmallInt item = 1; item <= CountMenuItems(forms); ++item) {
            SmallInt mark = 0;
            GetItemMark(forms, item, &mark);
            EXPECT_EQ(mark != 0, item == current_) << "item " << item;
        }
    }
    // The two forms print differently.
    EXPECT_NE(texts[0], texts[1]);
}

// The printing routine itself never posts a check marked a reprint, even one
// it is told to number anew or to record.
TEST_F(ReprintCheck, TheCheckPrinterNeverPostsAReprint) {
    for (bool record : {false, true}) {
        SCOPED_TRACE(record ? "recorded" : "printed");
        const auto before = companyFiles();
        const LongInt number = GLOBALVARIABLES_CHECKNUMBER;
        GLOBALVARIABLES_IMREPRINTINGACHECK = true;
        SETPRINTUNIT_JUSTENTER = record;
        PMPrintSettings settings = nullptr;
        EXPECT_TRUE(SETPRINTUNIT_STUFFTEMPREC(false, false, settings));
        if (settings) PMRelease(settings);
        GLOBALVARIABLES_IMREPRINTINGACHECK = false;
        SETPRINTUNIT_JUSTENTER = false;
        EXPECT_EQ(companyFiles(), before);
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, number);
    }
}

// A posted direct deposit (the tab shows its number, -111) is reprinted as
// its advice on the company's direct-deposit form, whether the employee is
// still paid by direct deposit or by check now: not negotiable, without a
// number, a MICR line or an amount in words; nothing is posted.
TEST_F(ReprintCheck, ADirectDepositIsReprintedAsItsAdviceHoweverTheEmployeeIsPaidNow) {
    GLOBALVARIABLES_G_MICRCHECKPRINTENABLED = true;  // blank stock: the MICR line is printed on checks
    GLOBALVARIABLES_G_DDCHECKFORM = PStr<32>(Str255(defaults().fileNames[kFileCheckForm]));
    for (const bool paidByDepositNow : {true, false}) {
        SCOPED_TRACE(paidByDepositNow ? "paid by direct deposit now" : "paid by check now");
        if (paidByDepositNow) {
            employee().flags |= LongInt(1) << efDirectDeposit;
            if (!GLOBALVARIABLES_G_EMPLOYEEACHDATA)
                GLOBALVARIABLES_G_EMPLOYEEACHDATA = NewHandleClear(sizeof(ACHEmployeeRec));
            ACHEmployeeRec& account = **TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
            account.routing = PStr<15>("021000021");
            account.account = PStr<20>("1234-5678");
            account.flags = LongInt(1) << achEmpPrenoted;
        } else {
            employee().flags &= ~(LongInt(1) << efDirectDeposit);
        }
        GLOBALVARIABLES_CHECKNUMBER = kDirectDepositCheckNumber;  // as the tab shows a posted deposit
        const auto before = companyFiles();
        platform::ResetPrintingForTesting();
        user.expectDialog(681).clickItem(1);
        NEWEDITYTD_HANDLEREPRINT();
        EXPECT_TRUE(user.finished());

        const auto text = pdfprobe::Text(platform::LastPrintedPDF());
        ASSERT_TRUE(text.has_value());
        EXPECT_NE(text->find("Maria Lopez"), std::string::npos) << *text;
        EXPECT_NE(text->find("NON-NEGOTIABLE"), std::string::npos) << *text;
        EXPECT_EQ(text->find("-111"), std::string::npos) << *text;
        EXPECT_EQ(text->find("/100"), std::string::npos) << "no amount in words: " << *text;
        EXPECT_EQ(text->find("123456780"), std::string::npos) << "no MICR line: " << *text;
        EXPECT_EQ(companyFiles(), before);
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, kDirectDepositCheckNumber);
        EXPECT_FALSE(GLOBALVARIABLES_DIRECTDEPOSIT);
    }
}

TEST_F(ReprintCheck, CancelPrintsNothingAndChangesNothing) {
    const auto before = companyFiles();
    user.expectDialog(681).popup(4, otherForm()).clickItem(2);
    NEWEDITYTD_HANDLEREPRINT();
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(platform::LastPrintedPDF().empty());
    EXPECT_EQ(companyFiles(), before);
    EXPECT_EQ(Str255(defaults().fileNames[kFileCheckForm]).empty(), false);
}

TEST_F(ReprintCheck, WithoutCheckFormsThePersonIsTold) {
    MenuRef forms = GLOBALVARIABLES_NEWP7MENUS[kCheckFormSlot];
    while (CountMenuItems(forms) > 0) DeleteMenuItem(forms, 1);
    user.alertButton(1);
    NEWEDITYTD_HANDLEREPRINT();
    EXPECT_TRUE(user.finished());
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_NE(user.lastAlert()->texts[0].find("There are no check forms in the folder \"CheckForms ƒ\""),
              std::string::npos)
        << user.lastAlert()->texts[0];
    EXPECT_TRUE(platform::LastPrintedPDF().empty());
}

// The check's gross and net pay line by line: a reimbursement is paid but
// earns nothing, pay outside the check counts in neither, deductions come
// off the net, employer-paid items are not the employee's.
TEST(CheckOnScreen, GrossAndNetPayLineByLine) {
    constexpr LongInt kReimbursement = 1L << 11, kTips = 1L << 11, kOutside = 1L << 15;
    struct Case {
        const char* what;
        SmallInt kind;
        LongInt amount, amount2, typeWord, methodWord;
        LongInt gross, net;
    } cases[] = {
        {"regular pay with overtime", ytdGeneral, 100000, 15000, 0, 0, 115000, 115000},
        {"an income", ytdIncome, 20000, 0, 0, 0, 20000, 20000},
        {"a reimbursement of 25.00", ytdIncome, 2500, 0, kReimbursement, 0, 0, 2500},
        {"a reimbursement of the other kind", ytdGeneral, 2500, 0, 1L << 19, 0, 0, 2500},
        {"tips paid outside the check", ytdIncome, 5000, 0, 0, kTips, 0, 0},
        {"a reimbursement paid outside", ytdIncome, 5000, 0, kReimbursement, kOutside, 0, 0},
        {"a deduction", ytdDeduction, 7500, 0, 0, 0, 0, -7500},
        {"an employer-paid item", ytdEmployer, 3000, 0, 0, 0, 0, 0},
        {"an income that never adds to net pay", ytdIncomeNotPaid, 4000, 0, 0, 0, 0, 0},
    };
    LongInt wantGross = 0, wantNet = 0;
    YTDRecInMemHndl* link = &GLOBALVARIABLES_FIRSTYTD;
    for (const Case& c : cases) {
        YTDRecInMemHndl line = reinterpret_cast<YTDRecInMemHndl>(NewHandleClear(sizeof(YTDRecinMem)));
        ASSERT_NE(line, nullptr);
        (**line).rec.kind = c.kind;
        (**line).rec.amount = c.amount;
        (**line).rec.amount2 = c.amount2;
        (**line).rec.typeWord = c.typeWord;
        (**line).rec.empFlags = c.methodWord;
        *link = line;
        link = &(**line).next;
        // Each line alone.
        YTDRecInMemHndl all = GLOBALVARIABLES_FIRSTYTD;
        GLOBALVARIABLES_FIRSTYTD = line;
        LongInt gross = -1;
        EXPECT_EQ(NEWEDITYTD_LOCALRETURNNET(gross), c.net) << c.what;
        EXPECT_EQ(gross, c.gross) << c.what;
        GLOBALVARIABLES_FIRSTYTD = all;
        wantGross += c.gross;
        wantNet += c.net;
    }
    LongInt gross = 0;
    EXPECT_EQ(NEWEDITYTD_LOCALRETURNNET(gross), wantNet);
    EXPECT_EQ(gross, wantGross);
    while (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD) {
        GLOBALVARIABLES_FIRSTYTD = (**line).next;
        DisposeHandle(reinterpret_cast<Handle>(line));
    }
}

}  // namespace
