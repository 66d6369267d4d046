// Printing or recording a paycheck of the sample company: what is printed,
// what is posted under which number, and what a cancelled or failed print, a
// preview, a reprint and a direct deposit leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "company/EditCompInfo.h"
#include "company/EditCompInfoScreen.h"
#include "company/EditCompInfoSwitch.h"
#include "company/NewTypes.h"
#include "layout/LayoutWriter.h"
#include "ledgers/ACHSupport.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dialogs.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Packed.h"

namespace {

// Maria Lopez's biweekly check: 2,100.00 less federal, social security,
// medicare and Illinois taxes.
constexpr LongInt kLopezNet = 210000 - 8615 - 13020 - 3045 - 9838;

class PrintPaycheck : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        open("Lopez, Maria");
        ASSERT_EQ(SETPRINTUNIT_NETPAY, kLopezNet);
    }

    static bool stuff(bool keepCheckNumber, bool drawOnly) {
        PMPrintSettings settings = nullptr;
        const bool result = SETPRINTUNIT_STUFFTEMPREC(keepCheckNumber, drawOnly, settings);
        if (settings) PMRelease(settings);
        return result;
    }

    // Maria Lopez is paid by direct deposit into a pre-noted account (or not).
    void makeDirectDepositEmployee(bool prenoted) {
        employee().flags |= LongInt(1) << efDirectDeposit;
        ACHEmployeeRec& account = **TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
        account.routing = PStr<15>("021000021");
        account.account = PStr<20>("1234-5678");
        account.flags = prenoted ? LongInt(1) << achEmpPrenoted : 0;
    }
    // The amounts of the entries (records of type 6) of the transmit file.
    static std::vector<long long> transmittedAmounts() {
        std::vector<long long> amounts;
        SmallInt ref = 0;
        if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], kACHTransmitFileName, fsRdPerm, &ref) != noErr) return amounts;
        LongInt size = 0;
        GetEOF(ref, &size);
        std::string bytes(std::size_t(size), '\0');
        FSRead(ref, &size, bytes.data());
        FSClose(ref);
        for (std::size_t at = 0; at + 94 <= bytes.size(); at += 96)
            if (bytes[at] == '6') amounts.push_back(std::stoll(bytes.substr(at + 29, 10)));
        return amounts;
    }
};

TEST_F(PrintPaycheck, APrintedCheckIsPostedUnderItsNumberAndTheNumberMovesOn) {
    const std::size_t entriesBefore = registerEntries().size();
    ASSERT_TRUE(stuff(false, false));
    EXPECT_TRUE(user.finished());

    // The printed check: one page with the payee and the net pay.
    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());
    if (const auto info = pdfprobe::Probe(pdf)) {
        EXPECT_EQ(info->pages, 1);
    }
    if (const auto text = pdfprobe::Text(pdf)) {
        EXPECT_NE(text->find("Maria Lopez"), std::string::npos) << *text;
        EXPECT_NE(text->find("1,754.82"), std::string::npos) << *text;
    }
    // Posted under the number it was printed with; the next check takes the next.
    const auto posted = history("Lopez, Maria");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(Packed(posted[0].index.checkNumber), 1001);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1002);
    const std::vector<V9Register> entries = registerEntries();
    ASSERT_EQ(entries.size(), entriesBefore + 1);
    EXPECT_EQ(Packed(entries.back().number), 1001);
    EXPECT_EQ(Packed(entries.back().amount), kLopezNet);
}

// The company's check form overwritten with zeros in place, whole or from
// its middle on (the stub of the voucher check): loaded as the program's
// start, the check-form menu and a reprint load it, it is refused naming the
// file, the field and why, and the check that every print path then stuffs
// is neither printed blank or without its stub nor posted; the number stays.
TEST_F(PrintPaycheck, ACheckFormOverwrittenWithZerosPrintsAndPostsNothing) {
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[4], Str255("Voucher Check"), &spec), noErr);
    const std::string path = platform::PathOfSpec(spec);
    const std::string whole = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    ASSERT_GT(whole.size(), std::size_t(kTemplateHeaderSize + 174));
    const std::size_t half = whole.size() / 2;
    const struct {
        std::size_t from;
        std::string field;
    } cases[] = {{0, "1"}, {half, std::to_string((half - kTemplateHeaderSize) / 174 + 2)}};
    const LongInt number = GLOBALVARIABLES_CHECKNUMBER;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        std::string zeroed = whole;
        std::fill(zeroed.begin() + std::ptrdiff_t(c.from), zeroed.end(), '\0');
        std::ofstream(path, std::ios::binary | std::ios::trunc) << zeroed;
        user.clear();
        user.alertButton(1);  // the form is refused, named
        user.alertButton(2);  // no form: none is chosen
        ReadTemplateFile(Str255("Voucher Check"), GLOBALVARIABLES_ALTVREFS[4]);
        EXPECT_EQ(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_EQ(user.lastAlert()->texts.at(0), "The check form \"Voucher Check\" is damaged or incomplete and cannot "
                                                 "be used: field " + c.field + " is blank (all of its 174 bytes are zero).");
        const std::string printedBefore = platform::LastPrintedPDF();
        EXPECT_FALSE(stuff(false, false));
        EXPECT_TRUE(user.finished());
        EXPECT_TRUE(SETPRINTUNIT_ABORTED);
        EXPECT_EQ(platform::LastPrintedPDF(), printedBefore);
        EXPECT_TRUE(history("Lopez, Maria").empty());
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, number);
    }
}

// Every way of calling: what is printed, what is posted, and the number after.
TEST_F(PrintPaycheck, OnlyANewCheckTakesANumber) {
    struct Case {
        const char* name;
        bool keepCheckNumber, drawOnly, justEnter, quitFlag, acceptPrint, jobFails;
        bool result, printed;
        LongInt postedNumber;  // 0: nothing posted
        LongInt nextNumber;
    };
    const Case cases[] = {
        {"printed", false, false, false, false, true, false, true, true, 1001, 1002},
        {"recorded without printing", false, false, true, false, true, false, true, false, 1001, 1002},
        {"print dialog cancelled", false, false, false, false, false, false, false, false, 0, 1001},
        {"print job failed", false, false, false, false, true, true, false, false, 0, 1001},
        {"reprinted with its number kept", true, false, false, false, true, false, true, true, 0, 1001},
        {"recorded with its number kept", true, false, true, false, true, false, true, false, 1001, 1002},
        {"previewed", false, true, false, false, true, false, true, false, 0, 1001},
        {"reprinted from the pay history", false, false, false, true, true, false, true, true, 0, 1001},
    };
    // A print folder that cannot be made: the printed document cannot be written.
    const std::string blocked = home() + "/blocked";
    writeFile("blocked", "not a folder");
    GrafPtr preview = platform::NewOffscreenPort(Rect{0, 0, 792, 612});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& check : history("Lopez, Maria")) SETPRINTUNIT_DELETEPAYPERIOD(check.id);
        open("Lopez, Maria");
        GLOBALVARIABLES_CHECKNUMBER = 1001;
        platform::ResetPrintingForTesting();
        acceptPrint = c.acceptPrint;
        platform::SetPrintDialogAnswerer([&](platform::PrintDialogKind) { return acceptPrint; });
        platform::SetPrintDiagnosticSink([](const std::string&) {});
        if (c.jobFails) platform::SetPrintFolder(blocked);
        SETPRINTUNIT_JUSTENTER = c.justEnter;
        GLOBALVARIABLES_DONEFLAG = c.quitFlag;
        SetPort(preview);
        const std::size_t entriesBefore = registerEntries().size();

        EXPECT_EQ(stuff(c.keepCheckNumber, c.drawOnly), c.result);
        GLOBALVARIABLES_DONEFLAG = false;

        EXPECT_EQ(!platform::LastPrintedPDF().empty(), c.printed);
        const auto posted = history("Lopez, Maria");
        EXPECT_EQ(posted.size(), c.postedNumber ? 1u : 0u);
        if (!posted.empty()) {
            EXPECT_EQ(Packed(posted[0].index.checkNumber), c.postedNumber);
        }
        EXPECT_EQ(registerEntries().size(), entriesBefore + (c.postedNumber ? 1 : 0));
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, c.nextNumber);
        EXPECT_EQ(SETPRINTUNIT_ABORTED, !c.acceptPrint || c.jobFails);
        // The run's flags are as the caller left them.
        EXPECT_EQ(SETPRINTUNIT_JUSTENTER, c.justEnter);
        EXPECT_FALSE(GLOBALVARIABLES_DIRECTDEPOSIT);
        EXPECT_TRUE(user.finished());
    }
    platform::DisposePort(preview);
}

// Only a check that is printed takes its place in the employee's totals: a
// cancelled print and a preview leave them.
TEST_F(PrintPaycheck, ACancelledPrintLeavesTheEmployeesTotals) {
    const LongInt gross = NEWTYPES_YTDGROSS, net = NEWTYPES_YTDNET;
    acceptPrint = false;
    EXPECT_FALSE(stuff(false, false));
    EXPECT_EQ(NEWTYPES_YTDGROSS, gross);
    EXPECT_EQ(NEWTYPES_YTDNET, net);
    GrafPtr preview = platform::NewOffscreenPort(Rect{0, 0, 792, 612});
    SetPort(preview);
    EXPECT_TRUE(stuff(false, true));
    EXPECT_EQ(NEWTYPES_YTDGROSS, gross);
    EXPECT_EQ(NEWTYPES_YTDNET, net);
    platform::DisposePort(preview);
    acceptPrint = true;
    EXPECT_TRUE(stuff(false, false));
    EXPECT_EQ(NEWTYPES_YTDGROSS, gross + 210000);
    EXPECT_EQ(NEWTYPES_YTDNET, net + kLopezNet);
}

TEST_F(PrintPaycheck, ADirectDepositIsPostedWithItsEntryAndTakesNoNumber) {
    writeDirectDepositSettings();
    GLOBALVARIABLES_G_SCRIPTINGON = true;  // the transmit file's dates are not asked
    ACHSUPPORT_ACHINITIALIZE();
    makeDirectDepositEmployee(true);
    const std::size_t entriesBefore = registerEntries().size();

    // The company has no direct-deposit form: the deposit is recorded, not printed.
    ASSERT_TRUE(stuff(false, false));
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(platform::LastPrintedPDF().empty());
    const auto posted = history("Lopez, Maria");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(Packed(posted[0].index.checkNumber), kDirectDepositCheckNumber);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
    EXPECT_EQ(transmittedAmounts(), std::vector<long long>{kLopezNet});
    const std::vector<V9Register> entries = registerEntries();
    ASSERT_EQ(entries.size(), entriesBefore + 1);
    EXPECT_EQ(Packed(entries.back().number), kDirectDepositCheckNumber);
    EXPECT_FALSE(GLOBALVARIABLES_DIRECTDEPOSIT);
    EXPECT_FALSE(SETPRINTUNIT_JUSTENTER);
}

TEST_F(PrintPaycheck, APrintOnlyPassPostsNoDirectDepositWithoutItsForm) {
    writeDirectDepositSettings();
    GLOBALVARIABLES_G_SCRIPTINGON = true;
    ACHSUPPORT_ACHINITIALIZE();
    makeDirectDepositEmployee(true);
    // The queue's print-only pass keeps the numbers; its record pass posts.
    EXPECT_TRUE(stuff(true, false));
    EXPECT_TRUE(history("Lopez, Maria").empty());
    EXPECT_TRUE(transmittedAmounts().empty());
    SETPRINTUNIT_JUSTENTER = true;
    EXPECT_TRUE(stuff(true, false));
    ASSERT_EQ(history("Lopez, Maria").size(), 1u);
    EXPECT_EQ(transmittedAmounts(), std::vector<long long>{kLopezNet});
}

// With the voucher check chosen as the company's direct-deposit form, Maria
// Lopez's deposit prints as its advice: no check number, no MICR line and no
// amount in words, and a statement that it is not negotiable where the
// amount in words would be. It takes no number: the next paper check (James
// Carter's) is 1001 and the only check that shows 1001.
TEST_F(PrintPaycheck, ADirectDepositPrintsAsANonNegotiableAdviceAndTakesNoNumber) {
    writeDirectDepositSettings();
    GLOBALVARIABLES_G_SCRIPTINGON = true;  // the transmit file's dates are not asked
    ACHSUPPORT_ACHINITIALIZE();
    makeDirectDepositEmployee(true);
    GLOBALVARIABLES_G_MICRCHECKPRINTENABLED = true;  // blank stock: the MICR line is printed on checks
    GLOBALVARIABLES_G_DDCHECKFORM = PStr<32>(Str255(defaults().fileNames[kFileCheckForm]));
    ASSERT_EQ(Str255(GLOBALVARIABLES_G_DDCHECKFORM).utf8(), "Voucher Check");

    // Drawn: the statement in the place of the amount in words (118, 12),
    // nothing in the MICR font, no number.
    GrafPtr port = platform::NewRecordingPort(Rect{-18, -18, 774, 594});
    SetPort(port);
    ASSERT_TRUE(stuff(false, true));
    bool statement = false;
    for (const platform::DrawOp& op : platform::DrawOps(port)) {
        if (op.op != "Text") continue;
        SCOPED_TRACE(op.text);
        EXPECT_NE(op.font, "E-13B");
        EXPECT_EQ(op.text.find("1001"), std::string::npos);
        EXPECT_EQ(op.text.find("One thousand"), std::string::npos);
        EXPECT_EQ(op.text.find("123456780"), std::string::npos);
        if (op.text == setprintunit::kNotNegotiableText && op.from.h == 12) {
            statement = true;
            const FontInfo info = platform::FontInfoIn(kFontIDHelvetica, 10, normal);
            EXPECT_EQ(op.from.v, 118 + info.ascent + info.leading);
        }
    }
    EXPECT_TRUE(statement);
    platform::DisposePort(port);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);

    // Printed and posted as the deposit, the number left for the next check.
    ASSERT_TRUE(stuff(false, false));
    EXPECT_TRUE(user.finished());
    const auto deposit = pdfprobe::Text(platform::LastPrintedPDF());
    ASSERT_TRUE(deposit.has_value());
    EXPECT_NE(deposit->find("Maria Lopez"), std::string::npos) << *deposit;
    EXPECT_NE(deposit->find("1,754.82"), std::string::npos) << *deposit;
    EXPECT_NE(deposit->find("NON-NEGOTIABLE"), std::string::npos) << *deposit;
    EXPECT_EQ(deposit->find("1001"), std::string::npos) << *deposit;
    EXPECT_EQ(deposit->find("One thousand"), std::string::npos) << *deposit;
    const auto posted = history("Lopez, Maria");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(Packed(posted[0].index.checkNumber), kDirectDepositCheckNumber);
    EXPECT_EQ(transmittedAmounts(), std::vector<long long>{kLopezNet});
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
    EXPECT_FALSE(setprintunit::DrawingDepositAdvice());

    // The next paper check is a check, numbered 1001.
    open("Carter, James");
    ASSERT_TRUE(stuff(false, false));
    const auto check = pdfprobe::Text(platform::LastPrintedPDF());
    ASSERT_TRUE(check.has_value());
    EXPECT_NE(check->find("James Carter"), std::string::npos) << *check;
    EXPECT_NE(check->find("1001"), std::string::npos) << *check;
    EXPECT_EQ(check->find("NON-NEGOTIABLE"), std::string::npos) << *check;
    ASSERT_EQ(history("Carter, James").size(), 1u);
    EXPECT_EQ(Packed(history("Carter, James")[0].index.checkNumber), 1001);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1002);
}

// A deposit form without an amount in words (the voucher check less that
// field) still says that it is not negotiable: at the top left of the form.
TEST_F(PrintPaycheck, AnAdviceFormWithoutAnAmountInWordsSaysItAtItsTop) {
    writeDirectDepositSettings();
    GLOBALVARIABLES_G_SCRIPTINGON = true;
    ACHSUPPORT_ACHINITIALIZE();
    makeDirectDepositEmployee(true);
    const LongInt forms = GLOBALVARIABLES_ALTVREFS[4];
    LayoutDocument doc;
    ASSERT_EQ(ReadLayoutFile(Str255("Voucher Check"), forms, doc), noErr);
    const auto words = [](const LayoutField& f) { return f.rec.group == 4 && f.rec.itemNumber == 8; };
    ASSERT_EQ(std::count_if(doc.fields.begin(), doc.fields.end(), words), 1);
    doc.fields.erase(std::remove_if(doc.fields.begin(), doc.fields.end(), words), doc.fields.end());
    ASSERT_EQ(WriteLayoutFile(Str255("Deposit Advice"), forms, kFormLayoutType, doc), noErr);
    GLOBALVARIABLES_G_DDCHECKFORM = PStr<32>("Deposit Advice");

    GrafPtr port = platform::NewRecordingPort(Rect{-18, -18, 774, 594});
    SetPort(port);
    ASSERT_TRUE(stuff(false, true));
    std::vector<platform::DrawOp> statements;
    for (const platform::DrawOp& op : platform::DrawOps(port))
        if (op.op == "Text" && op.text == setprintunit::kNotNegotiableText) statements.push_back(op);
    ASSERT_EQ(statements.size(), 1u);
    const FontInfo info = platform::FontInfoIn(kFontIDHelvetica, 9, bold);
    EXPECT_EQ(statements[0].from.h, 0);
    EXPECT_EQ(statements[0].from.v, info.ascent + info.leading);
    platform::DisposePort(port);
}

// A direct deposit that cannot reach the transmit file is not posted as paid.
TEST_F(PrintPaycheck, ADirectDepositWithoutItsEntryIsRefused) {
    struct Case {
        const char* name;
        bool settings, prenoted, runIsDirectDeposit;
        int alerts;
        const char* reason;
    };
    const Case cases[] = {
        {"the company has no direct-deposit settings", false, true, false, 2,
         "its Direct Deposit entry could not be written"},
        {"a run of direct deposits, the account not pre-noted", true, false, true, 1,
         "the employee's bank account is not set up and pre-noted for Direct Deposit"},
    };
    GLOBALVARIABLES_G_SCRIPTINGON = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HDelete(0, GLOBALVARIABLES_ALTVREFS[1], kACHPrefsFileName);
        if (c.settings) writeDirectDepositSettings();
        ACHSUPPORT_ACHINITIALIZE();
        open("Lopez, Maria");
        makeDirectDepositEmployee(c.prenoted);
        GLOBALVARIABLES_DIRECTDEPOSIT = c.runIsDirectDeposit;
        const std::size_t entriesBefore = registerEntries().size();
        user.clear();
        for (int i = 0; i < c.alerts; ++i) user.alertButton(1);

        EXPECT_FALSE(stuff(false, false));
        EXPECT_TRUE(user.finished());
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_EQ(user.lastAlert()->texts.front(), std::string("The direct deposit of Maria Lopez was not posted: ") +
                                                       c.reason +
                                                       ".  Nothing of it was posted; the files are as they were.");
        EXPECT_TRUE(history("Lopez, Maria").empty());
        EXPECT_EQ(registerEntries().size(), entriesBefore);
        EXPECT_TRUE(transmittedAmounts().empty());
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
        EXPECT_EQ(GLOBALVARIABLES_DIRECTDEPOSIT, c.runIsDirectDeposit);
    }
}

// A prompt of the check form is asked for each check, unless it was answered
// for the whole batch: then the form keeps the answer for the checks after it.
TEST_F(PrintPaycheck, APromptAnsweredForTheBatchIsNotAskedAgain) {
    TemplateHndl prompt = TypedHandle<TemplateNode>(NewHandleClear(sizeof(TemplateNode)));
    TemplateRec& rec = (**prompt).rec;
    rec.top = 700;
    rec.left = 40;
    rec.kind = kTemplatePrompt;
    rec.fontName = PStr<20>("Helvetica");
    rec.fontSize = 10;
    rec.nameText = PStr<50>("Memo for this check?");
    TemplateHndl last = GLOBALVARIABLES_FIRSTTEMPLATE;
    while ((**last).next) last = (**last).next;
    (**last).next = prompt;
    auto answer = [&](const char* text, bool forTheBatch) {
        user.waitDialog(kPromptDialog).then([text] {
            DialogPtr d = GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow());
            SetDialogItemText(utilities::DialogItemHandle(d, 4), Str255(text));
        });
        if (forTheBatch) user.clickItem(5);
        user.clickItem(1);
    };

    // Answered for this check only: the form's own field stays unanswered.
    answer("Week 50", false);
    ASSERT_TRUE(stuff(false, false));
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE((**prompt).rec.valueText.empty());
    if (const auto text = pdfprobe::Text(platform::LastPrintedPDF())) {
        EXPECT_NE(text->find("Week 50"), std::string::npos);
    }
    // Answered for the batch: the form keeps the answer.
    open("Carter, James");
    answer("Bonus week", true);
    ASSERT_TRUE(stuff(false, false));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ((**prompt).rec.valueText.bytes(), std::string("\x1B") + "Bonus week");
    // The next check is not asked.
    open("Shah, Priya");
    ASSERT_TRUE(stuff(false, false));
    EXPECT_TRUE(user.finished());
    if (const auto text = pdfprobe::Text(platform::LastPrintedPDF())) {
        EXPECT_NE(text->find("Bonus week"), std::string::npos);
    }
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1004);
}

TEST_F(PrintPaycheck, ACancelledPromptPrintsAndPostsNothing) {
    TemplateHndl prompt = TypedHandle<TemplateNode>(NewHandleClear(sizeof(TemplateNode)));
    (**prompt).rec.kind = kTemplatePrompt;
    (**prompt).rec.nameText = PStr<50>("Memo for this check?");
    (**prompt).next = GLOBALVARIABLES_FIRSTTEMPLATE;
    GLOBALVARIABLES_FIRSTTEMPLATE = prompt;
    user.waitDialog(kPromptDialog).clickItem(2);
    EXPECT_FALSE(stuff(false, false));
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(platform::LastPrintedPDF().empty());
    EXPECT_TRUE(history("Lopez, Maria").empty());
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
}


// Paying an employee a second time for the same date: Replace, Add or Cancel
// is asked before the check is printed; Cancel prints and posts nothing.
TEST_F(PrintPaycheck, TheSameDateQuestionComesBeforeThePrint) {
    struct Case {
        const char* name;
        DialogItemIndex answer;  // 1 Replace, 2 Add, 3 Cancel
        bool printed;
        std::size_t checks;  // in the pay history afterwards
        LongInt nextNumber;
    };
    const Case cases[] = {
        {"replaced", 1, true, 1, 1003},
        {"added", 2, true, 2, 1003},
        {"cancelled", 3, false, 1, 1002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int left = 3; left > 0 && !history("Lopez, Maria").empty(); --left)
            SETPRINTUNIT_DELETEPAYPERIOD(history("Lopez, Maria").front().id);
        ASSERT_TRUE(history("Lopez, Maria").empty());
        open("Lopez, Maria");
        GLOBALVARIABLES_CHECKNUMBER = 1001;
        ASSERT_TRUE(stuff(false, false));
        ASSERT_EQ(history("Lopez, Maria").size(), 1u);
        open("Lopez, Maria");
        platform::ResetPrintingForTesting();
        platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
        bool printedBeforeAsked = true;
        user.waitAlert().then([&] { printedBeforeAsked = !platform::LastPrintedPDF().empty(); }).alertButton(c.answer);
        EXPECT_EQ(stuff(false, false), c.printed);
        EXPECT_TRUE(user.finished());
        EXPECT_FALSE(printedBeforeAsked);
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_NE(user.lastAlert()->texts.back().find("is already in"), std::string::npos);
        EXPECT_EQ(!platform::LastPrintedPDF().empty(), c.printed);
        EXPECT_EQ(history("Lopez, Maria").size(), c.checks);
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, c.nextNumber);
        if (c.printed) {
            if (const auto text = pdfprobe::Text(platform::LastPrintedPDF())) {
                EXPECT_NE(text->find("1,754.82"), std::string::npos) << *text;
            }
        }
    }
}

}  // namespace

// A print-all pass on the shipped three-per-page form: four checks of the
// sample company fill one sheet and start a second; the pass prints only.
TEST_F(PrintPaycheck, FourChecksOnTheThreePerPageFormTakeTwoSheets) {
    ReadTemplateFile(Str255("Three Checks per Page"), GLOBALVARIABLES_ALTVREFS[4]);
    ASSERT_NE(GLOBALVARIABLES_FIRSTTEMPLATE, nullptr);
    PMPrintSettings settings = nullptr;
    ASSERT_TRUE(CARBONSUPPORT_HANDLEPRINTWINDOW(settings));
    CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(settings);
    SETPRINTUNIT_PRINTINGALLQUEUE = true;
    SETPRINTUNIT_MAXPAGES = 3;
    SETPRINTUNIT_ONPAGE = 1;
    for (const char* file : {"Lopez, Maria", "Carter, James", "Shah, Priya", "Lopez, Maria"}) {
        SCOPED_TRACE(file);
        open(file);
        EXPECT_TRUE(SETPRINTUNIT_STUFFTEMPREC(true, false, settings));
    }
    EXPECT_EQ(SETPRINTUNIT_ONPAGE, 2);
    CARBONSUPPORT_PRINTINGCLOSEPAGE();
    CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(settings);
    SETPRINTUNIT_PRINTINGALLQUEUE = false;

    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());
    if (const auto info = pdfprobe::Probe(pdf)) {
        EXPECT_EQ(info->pages, 2);
    }
    if (const auto text = pdfprobe::Text(pdf)) {
        const std::size_t sheetBreak = text->find('\f');
        ASSERT_NE(sheetBreak, std::string::npos) << *text;
        const std::string first = text->substr(0, sheetBreak), second = text->substr(sheetBreak);
        for (const char* payee : {"Maria Lopez", "James Carter", "Priya Shah"})
            EXPECT_NE(first.find(payee), std::string::npos) << payee << "\n" << first;
        EXPECT_NE(second.find("Maria Lopez"), std::string::npos) << second;
        EXPECT_EQ(second.find("James Carter"), std::string::npos) << second;
        EXPECT_NE(text->find("1,754.82"), std::string::npos);
    }
    // Printed only: nothing posted, the number kept for the record pass.
    EXPECT_TRUE(history("Lopez, Maria").empty());
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
}

// Maria Lopez's check drawn on the sample company's voucher form: every
// field where the form puts it, the amount ending where its sample text ends.
TEST_F(PrintPaycheck, TheVoucherCheckIsDrawnWhereItsFieldsSay) {
    GLOBALVARIABLES_G_MICRCHECKPRINTENABLED = true;  // the preferences print the MICR line
    GrafPtr port = platform::NewRecordingPort(Rect{-18, -18, 774, 594});
    SetPort(port);
    ASSERT_TRUE(stuff(false, true));
    const std::vector<platform::DrawOp>& ops = platform::DrawOps(port);
    auto find = [&](const std::string& text, SmallInt left) -> const platform::DrawOp* {
        for (const platform::DrawOp& op : ops)
            if (op.op == "Text" && op.text.find(text) != std::string::npos && op.from.h == left) return &op;
        return nullptr;
    };
    auto baseline = [](SmallInt top, SmallInt size, Style face) {
        const FontInfo info = platform::FontInfoIn(kFontIDHelvetica, size, face);
        return SmallInt(top + info.ascent + info.leading);
    };
    const platform::DrawOp* payee = find("Maria Lopez", 56);
    ASSERT_NE(payee, nullptr);
    EXPECT_EQ(payee->from.v, baseline(92, 11, normal));
    const platform::DrawOp* date = find("12/11/26", 450);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->from.v, baseline(54, 10, normal));
    const platform::DrawOp* words = find("One thousand seven hundred fifty four and 82/100", 12);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->from.v, baseline(118, 10, normal));
    // The amount in figures (the first amount drawn) ends where "**999,999.99" ends.
    const platform::DrawOp* amount = nullptr;
    for (const platform::DrawOp& op : ops)
        if (!amount && op.op == "Text" && op.text.find("1,754.82") != std::string::npos) amount = &op;
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->to.h, 480 + platform::TextWidthIn(kFontIDHelvetica, 11, bold, "**999,999.99"));
    EXPECT_EQ(amount->from.v, baseline(92, 11, bold));
    // The MICR line in E-13B: the transit number between transit symbols.
    const platform::DrawOp* transit = find("A123456780A", 184);
    ASSERT_NE(transit, nullptr);
    EXPECT_EQ(transit->font, "E-13B");
    EXPECT_EQ(transit->to.h - transit->from.h, 11 * 9) << "eight characters to the inch";
    EXPECT_NE(find("C1001C", 112), nullptr) << "the check number between on-us symbols";
    platform::DisposePort(port);
}

// The bank's short name keeps 100 characters: its field takes no more, so
// what is shown is what is kept.
TEST_F(PrintPaycheck, TheBanksShortNameTakesNoMoreThanItKeeps) {
    std::string typed;
    while (typed.size() < 120) typed += "First State Bank of Springfield ";
    user.waitDialog(kBankInfoDialog).key("tab").type(typed).expectItemText(9, typed.substr(0, 100)).key("enter");
    EditBankInfo();
    ASSERT_TRUE(user.finished()) << user.describeScreen();
    editcompinfo::MICRBankInfo() = MICRBankInfoRec{};
    EDITCOMPINFO_FILLCOMPANYEZSCREEN();
    EXPECT_EQ(Str255(editcompinfo::MICRBankInfo().text0).utf8(), typed.substr(0, 100));
}

// The bank's name and address typed into the bank dialog print on the check,
// one line under another, and the company's address, which has no second
// line, runs from the street straight on to the city.
TEST_F(PrintPaycheck, TheCheckShowsTheBanksNameAndAddressAndNoBlankLineInTheCompanysAddress) {
    GLOBALVARIABLES_G_MICRCHECKPRINTENABLED = true;  // blank stock: the bank and the MICR line are printed
    user.waitDialog(kBankInfoDialog)
        .type("First State Bank")
        .key("return")
        .type("12 Main Street")
        .key("return")
        .type("Springfield, IL 62701")
        .key("tab")
        .type("First State")
        .key("enter");
    EditBankInfo();
    ASSERT_TRUE(user.finished()) << user.describeScreen();
    // Kept in the company file as the sample company's bank is.
    editcompinfo::MICRBankInfo() = MICRBankInfoRec{};
    EDITCOMPINFO_FILLCOMPANYEZSCREEN();
    EXPECT_EQ(Str255(editcompinfo::MICRBankInfo().text102).utf8(),
              "First State Bank\r12 Main Street\rSpringfield, IL 62701");
    EXPECT_EQ(Str255(editcompinfo::MICRBankInfo().text0).utf8(), "First State");

    GrafPtr port = platform::NewRecordingPort(Rect{-18, -18, 774, 594});
    SetPort(port);
    ASSERT_TRUE(stuff(false, true));
    const std::vector<platform::DrawOp>& ops = platform::DrawOps(port);
    auto lineAt = [&](SmallInt left, const std::string& text) -> SmallInt {
        for (const platform::DrawOp& op : ops)
            if (op.op == "Text" && op.from.h == left && op.text == text) return op.from.v;
        ADD_FAILURE() << "not drawn at " << left << ": " << text;
        return 0;
    };
    const SmallInt bankStep = SmallInt(lineAt(230, "12 Main Street") - lineAt(230, "First State Bank"));
    EXPECT_GT(bankStep, 0);
    EXPECT_EQ(lineAt(230, "Springfield, IL 62701") - lineAt(230, "12 Main Street"), bankStep);
    // The company: name, street, then city (its second address line is empty).
    CompanyRec company{};
    ASSERT_TRUE(editcompinfo::ReadCompanyRec(Str255("Sample Company"), company));
    const SmallInt street = lineAt(12, Str255(company.address1).utf8());
    const SmallInt city = lineAt(12, Str255(company.address3).utf8());
    EXPECT_EQ(city - street, 10) << "the city stands one line under the street";
    platform::DisposePort(port);
}

namespace {

// A long name on the voucher stub is set smaller so that it ends before the
// social security column (a name of wide capitals that is still too wide at
// the smallest size ends with the last letter that fits), and the company's
// street prints whole however long it is (up to what the company keeps).
TEST_F(PrintPaycheck, ALongNameKeepsToItsColumnAndALongStreetPrintsWhole) {
    const std::string street = "Suite 1200, Riverside Commerce Center, 4500 North Lakeshore Drive";
    (**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).address = PStr<100>(street);
    const struct {
        std::string name;
        bool whole;
    } cases[] = {
        {"Bartholomew Featherstonehaugh-Wolverton", true},
        {"BARTHOLOMEW FEATHERSTONEHAUGH-WOLVERTONS", true},
        {"WWWWWWWWWWWWWWWWWWWW MMMMMMMMMMMMMMMMMMM", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        employee().name = PStr<40>(c.name);
        GrafPtr port = platform::NewRecordingPort(Rect{-18, -18, 774, 594});
        SetPort(port);
        ASSERT_TRUE(stuff(false, true));
        int stubs = 0;
        bool streetWhole = false;
        for (const platform::DrawOp& op : platform::DrawOps(port)) {
            if (op.op != "Text") continue;
            if (op.text == street && op.from.h == 12) streetWhole = true;
            if (op.from.h == 12 && op.from.v > 240 && op.text.size() >= 20 &&
                c.name.compare(0, op.text.size(), op.text) == 0) {
                ++stubs;
                EXPECT_EQ(op.text == c.name, c.whole) << op.text;
                EXPECT_LT(op.to.h, 200) << "the name runs into the social security column at " << op.from.v;
            }
        }
        EXPECT_EQ(stubs, 2) << "the employee's stub and the company's";
        EXPECT_TRUE(streetWhole);
        platform::DisposePort(port);
    }
}

}  // namespace
