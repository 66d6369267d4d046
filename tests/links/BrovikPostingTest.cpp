// Posting to Brovik: batches appended to the exchange file "Trenmoor" and
// indexed by 'Crex' resources, the review that can decline a batch, the
// import request with its second signature and its answers, the liability
// checks marked posted only once their batch is taken, and the platform's
// delivery of the request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfo.h"
#include "items/V11VEAssistant.h"
#include "ledgers/NewUtilsRegisters.h"
#include "links/BrovikExchange.h"
#include "links/BrovikPosting.h"
#include "links/ExportedFiles.h"
#include "links/IIFHandoff.h"
#include "links/IIFLiabilities.h"
#include "links/QuickBooksLink.h"
#include "platform/AppleEvents.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Gestalt.h"
#include "platform/Launch.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Screens.h"

namespace {

using platform::ShownAlert;
using platform::ShownAlerts;

// The year and the last three arguments are fixed, so the same month and day give the same value
// on every call. The deposit's date and the date limits of the liability posting below can
// therefore match exactly.
LongWord Day(int month, int day) { return LongWord(platform::MacSeconds(2026, month, day, 1, 1, 1)); }

// The scripted Brovik: the answers of the sends in turn (the last repeats) and what each carried.
struct Answer {
    // The sender returns err as the outcome of the sending and passes reply back as Brovik's own
    // answer: {noErr, 2} is a request that arrived and was answered with 2, {-609, 0} one that
    // could not be delivered.
    OSErr err;
    LongInt reply;
};
std::vector<Answer> gAnswers;
// Its length is also the position in gAnswers, so clearing it starts the script again from the
// first answer.
std::vector<OSType> gSignatures;
// Gets an entry only when the event carries a file, so it can be shorter than gSignatures.
std::vector<FSSpec> gFiles;
std::vector<std::pair<OSType, OSType>> gEvents;

// Takes the place of the real sending once SetUp has installed it. It notes what the event
// carries, then gives the next scripted answer; with no answers set, a request succeeds with reply
// 0.
OSErr ScriptedBrovik(const AppleEvent& event, OSType signature, links::brovik::AESendIdleProc, LongInt& reply) {
    FSSpec file{};
    if (links::ImportRequestFile(event, file)) gFiles.push_back(file);
    DescType type = 0;
    Size size = 0;
    OSType cls = 0, id = 0;
    AEGetAttributePtr(&event, keyEventClassAttr, typeType, &type, &cls, sizeof cls, &size);
    AEGetAttributePtr(&event, keyEventIDAttr, typeType, &type, &id, sizeof id, &size);
    gEvents.emplace_back(cls, id);
    // The signature is added after this line, so the first request reads answer 0. With two
    // answers, four requests read 0, 1, 1, 1. The check for an empty list keeps size() - 1 from
    // wrapping round.
    const Answer a = gAnswers.empty() ? Answer{noErr, 0} : gAnswers[std::min(gSignatures.size(), gAnswers.size() - 1)];
    gSignatures.push_back(signature);
    reply = a.reply;
    return a.err;
}

std::vector<std::string> gLaunched;
// Starts no program and reports success. A later launch overwrites the earlier one, and gLaunched
// stays empty when nothing was launched.
OSStatus RecordLaunch(const std::vector<std::string>& argv) {
    gLaunched = argv;
    return noErr;
}

// One 'Crex' index as stored: the company name, the two offsets big-endian, the option byte.
struct StoredIndex {
    ResID id;
    std::string company;
    // Byte offsets into the data fork, with the end exclusive: the end of one batch equals the
    // start of the next.
    LongInt start, end;
    int option;
};

// Posts against a sample company whose paychecks, links and Brovik folder SetUp prepares. The
// answers to alerts are queued on the scripted user before a posting starts, and the test then
// looks at the exchange file, the recorded requests and the alerts shown.
class BrovikPosting : public payruntest::SampleCompany {
protected:
    // The fixture owns this chain and disposes of it in TearDown. A test that takes a link out
    // must leave links pointing at the rest.
    BrovikLinkHndl links = nullptr;
    std::string prefs;  // Brovik's preferences folder
    Str255 registerName;

    void SetUp() override {
        SampleCompany::SetUp();
        // An ASSERT that fails in the base SetUp leaves only that function, so without this check
        // the setup would go on without a usable company.
        if (HasFatalFailure()) return;
        gAnswers.clear();
        gSignatures.clear();
        gFiles.clear();
        gEvents.clear();
        gLaunched.clear();
        links::brovik::SetBrovikRequestSenderForTesting(&ScriptedBrovik);
        platform::SetGestaltForTesting(FourCC("evnt"), 1);
        GLOBALVARIABLES_MENULINKTO = 1;
        registerName = Str255(defaults().fileNames[kFileRegister]);
        prefs = platform::PathOfDirID(GLOBALVARIABLES_PDVREFNUM) + "/Brovik Preferences Folder";
        std::filesystem::create_directories(prefs);
        // Posts a check for each of three employees, which gives the export of December 11
        // something to batch. December 10 stays without checks, and
        // RefusedExportsLeaveNoFileAndSendNothing relies on that.
        for (const char* file : {"Lopez, Maria", "Carter, James", "Shah, Priya"}) {
            open(file);
            ASSERT_TRUE(SETPRINTUNIT_POSTCHECK()) << file;
        }
        DISKUTILS_NEWCLOSEFILE();
        // This link has to stay first: the test of unbalanced paychecks takes the head off the
        // chain to lose the net-pay link.
        add(kLinkKindTotals, 0, "1010", "Checking", false);
        add(kLinkKindTotals, 1, "6000", "Wages", true);
        for (SmallInt i = 0; i < CountItemRecords(kItemDeduction); ++i)
            add(kLinkKindDeduction, i, std::to_string(2100 + i), "Withheld", false);
        // An employer item costs the company money and is owed as well, so it gets two links of
        // the same index: item 1 gives the debit account 6201 and the credit account 2201.
        for (SmallInt i = 0; i < CountItemRecords(kItemEmployer); ++i) {
            add(kLinkKindEmployer, i, std::to_string(6200 + i), "Employer expense", true);
            add(kLinkKindEmployer, i, std::to_string(2200 + i), "Employer liability", false);
        }
        saveLinks();
        // Emptied so that a company name or cash account found after a posting must have come from
        // "BrovikLinks".
        QUICKBOOKSLINK_BROVIKCONAME = PStr<50>();
        QUICKBOOKSLINK_BROVIKCASHACCT = Str32();
        QUICKBOOKSLINK_G_EXPORTEDLINKFILE = false;
        QUICKBOOKSLINK_QB_EXPORTISVALID = true;
        user.clear();
    }
    // The request sender, launch hook, Gestalt value and environment variable belong to the whole
    // process, so they are put back here or they would reach the tests that follow.
    void TearDown() override {
        links::brovik::SetBrovikRequestSenderForTesting(nullptr);
        platform::SetLaunchHookForTesting(nullptr);
        platform::ResetGestaltForTesting();
        unsetenv("PAYROLL_APP_APRO");
        links::DisposeBrovikLinks(links);
        SampleCompany::TearDown();
    }

    // Changes the chain in memory only. The postings are not handed the chain, so saveLinks has to
    // follow before they can see a change.
    void add(SmallInt kind, SmallInt index, const std::string& number, const std::string& name, bool debit) {
        BrovikLinkRec r{};
        r.kind = kind;
        r.index = index;
        r.number = PStr<33>(number);
        r.name = PStr<33>(name);
        r.debit = debit ? 1 : 0;
        links::AppendBrovikLink(links, r);
    }
    // "BrovikLinks" with the chain and the company name and cash account as 'ConM' 128 and 129.
    void saveLinks() {
        ASSERT_EQ(links::SaveBrovikLinks(Str255("BrovikLinks"), links), noErr);
        FSSpec spec{};
        ASSERT_EQ(FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[18], Str255("BrovikLinks"), &spec), noErr);
        FSpCreateResFile(&spec, FourCC("DivA"), FourCC("pref"), 0);
        // The current resource file is global state; it is noted here and restored at the end so
        // that later resource calls do not look in the wrong file.
        const SmallInt previous = CurResFile();
        const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_GT(ref, 0);
        UseResFile(ref);
        for (const auto& [id, text] : {std::pair<ResID, std::string>{128, "Sample Books"}, {129, "1010"}}) {
            // Builds a Pascal string, a length byte followed by the text: "1010" becomes five
            // bytes, the first of them 4.
            Handle h = NewHandle(Size(text.size() + 1));
            (*h)[0] = char(text.size());
            std::memcpy(*h + 1, text.data(), text.size());
            // From here on the resource file owns the handle, and CloseResFile releases it, so it
            // is not disposed of here.
            AddResource(h, FourCC("ConM"), id, Str255());
            WriteResource(h);
        }
        CloseResFile(ref);
        UseResFile(previous);
    }

    std::string exchangePath() const { return prefs + "/Trenmoor"; }
    // A file that does not exist gives an empty string, the same as an empty file. The declined
    // liability posting is checked this way.
    std::string dataFork() const {
        std::ifstream in(exchangePath(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The 'Crex' indexes of "Trenmoor" in id order, read from the stored bytes.
    std::vector<StoredIndex> indexes() const {
        std::vector<StoredIndex> out;
        FSSpec spec{};
        if (FSMakeFSSpec(kVolumeRefNum, platform::DirIDOfPath(prefs), Str255("Trenmoor"), &spec) != noErr) return out;
        const SmallInt previous = CurResFile();
        const SmallInt ref = FSpOpenResFile(&spec, fsRdPerm);
        if (ref <= 0) return out;
        UseResFile(ref);
        for (SmallInt i = 1; i <= Count1Resources(FourCC("Crex")); ++i) {
            Handle h = Get1IndResource(FourCC("Crex"), i);
            ResID id = 0;
            ResType type = 0;
            Str255 name;
            GetResInfo(h, &id, &type, name);
            EXPECT_TRUE(name.empty());
            EXPECT_EQ(GetHandleSize(h), 62);
            const auto* b = reinterpret_cast<const uint8_t*>(*h);
            // Puts four bytes together with the highest first, whatever the byte order of the
            // machine: 00 00 01 2C gives 300.
            auto be = [b](int at) { return LongInt(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]); };
            // The 62 bytes hold a length byte and the company name from 0, the start at 52, the
            // end at 56 and the option at 60. The values are copied now because closing the file
            // releases the handle.
            out.push_back({id, std::string(reinterpret_cast<const char*>(b + 1), b[0]), be(52), be(56), b[60]});
        }
        CloseResFile(ref);
        UseResFile(previous);
        // The tests read this order as the order of posting, which holds as long as a later batch
        // gets a higher id.
        std::sort(out.begin(), out.end(), [](const StoredIndex& a, const StoredIndex& b) { return a.id < b.id; });
        return out;
    }
    // The batch the export writes for the day's paychecks.
    std::string paycheckBatch(LongWord posting) {
        // Runs the export directly, to get the text the exchange file is compared with. It uses
        // the cash account held in the global, so a caller sets that first; the failed flag is not
        // looked at, and the caller checks for an empty batch instead.
        std::string batch;
        bool failed = false;
        BROVIKLINK_EXPORTBROVIK(Str255("Master List"), Day(12, 11), posting, batch, links, failed);
        return batch;
    }
    // The posting date defaults to the day of the checks; another date makes a different batch of
    // the same checks. The option ends up in the option byte of the index.
    bool postPaychecks(bool option, LongWord posting = Day(12, 11)) {
        return BROVIKLINK_POSTBROVIKPAYROLL(false, Str255("Master List"), Day(12, 11), posting, Str255(), Str255(),
                                            false, option);
    }
    // The log of shown alerts is not emptied between postings, so a test notes its length first
    // and looks at the tail.
    std::vector<ShownAlert> alertsSince(std::size_t before) const {
        return {ShownAlerts().begin() + long(before), ShownAlerts().end()};
    }
    // Walks the register to its end, so the last record with this number decides. False also comes
    // back when the register cannot be opened or has no such number.
    bool posted(LongInt number) {
        SmallInt ref = 0;
        bool result = false;
        if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[2], registerName, fsRdPerm, &ref) != noErr) return false;
        for (;;) {
            V9Register r{};
            LongInt count = sizeof r;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &r, Str255("V9Register")) != noErr || count != LongInt(sizeof r))
                break;
            if (r.number == number) result = (r.flags & (LongInt(1) << kRegFlagPostedToAccounting)) != 0;
        }
        FSClose(ref);
        return result;
    }
    // The amount is passed apart from the items and not added up here, so the caller keeps them in
    // step: 60000 and 40000 go with 100000.
    void insertDeposit(LongInt number, std::vector<std::pair<LongInt, LongInt>> items, LongInt amount) {
        V9Register e{};
        e.number = number;
        e.date = Day(12, 11);
        e.flags = LongInt(1) << kRegFlagSystemCheck;
        e.amount = amount;
        e.payee = PStr<40>("United States Treasury");
        for (std::size_t i = 0; i < items.size(); ++i) {
            e.items[i] = items[i].first;
            e.itemAmounts[i] = items[i].second;
        }
        ASSERT_GE(NEWUTILS_INSERTCHECKENTRY(0, e, false), 0);
    }
};

TEST_F(BrovikPosting, TwoPostingsGiveTwoIndexedBatchesAndTwoRequests) {
    QUICKBOOKSLINK_BROVIKCASHACCT = Str32("1010");  // as the posting reads it from "BrovikLinks"
    const std::string first = paycheckBatch(Day(12, 11));
    const std::string second = paycheckBatch(Day(12, 14));
    ASSERT_FALSE(first.empty());

    user.waitAlert().screenshot(testsupport::ScreensFolder("links") + "/brovik-review.png");
    // Each posting takes two answers, 3 to accept the review and 1 to close the message about the
    // sending, which makes the four alerts counted at the end.
    user.alertButton(3).alertButton(1).alertButton(3).alertButton(1);
    const std::size_t before = ShownAlerts().size();
    EXPECT_TRUE(postPaychecks(true));
    EXPECT_TRUE(postPaychecks(false, Day(12, 14)));
    EXPECT_TRUE(QUICKBOOKSLINK_G_EXPORTEDLINKFILE);
    ASSERT_FALSE(links::ExportedFiles().empty());
    EXPECT_EQ(std::string(links::ExportedFiles().back().name.bytes()), "Trenmoor") << "named when the program ends";
    EXPECT_EQ(std::string(QUICKBOOKSLINK_BROVIKCONAME.bytes()), "Sample Books");
    EXPECT_EQ(std::string(QUICKBOOKSLINK_BROVIKCASHACCT.bytes()), "1010");

    EXPECT_EQ(dataFork(), first + second) << "the second batch starts where the first ended";
    const std::vector<StoredIndex> idx = indexes();
    ASSERT_EQ(idx.size(), 2u);
    EXPECT_NE(idx[0].id, idx[1].id);
    EXPECT_EQ(idx[0].company, "Sample Books");
    // If the batches were 300 and 280 bytes long, the indexes would read 0 to 300 and 300 to 580.
    EXPECT_EQ(idx[0].start, 0);
    EXPECT_EQ(idx[0].end, LongInt(first.size()));
    EXPECT_EQ(idx[0].option, 1);
    EXPECT_EQ(idx[1].start, LongInt(first.size()));
    EXPECT_EQ(idx[1].end, LongInt(first.size() + second.size()));
    EXPECT_EQ(idx[1].option, 0);

    FInfo info{};
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(kVolumeRefNum, platform::DirIDOfPath(prefs), Str255("Trenmoor"), &spec), noErr);
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(OSType(info.fdCreator), FourCC("DivA"));
    EXPECT_EQ(OSType(info.fdType), FourCC("temp"));

    // No answers are scripted, so each request succeeds at once under the first signature and the
    // second is not tried.
    ASSERT_EQ(gSignatures, (std::vector<OSType>{FourCC("APRO"), FourCC("APRO")}));
    EXPECT_EQ(gEvents[0], std::make_pair(FourCC("aevt"), FourCC("PImp")));
    ASSERT_EQ(gFiles.size(), 2u);
    EXPECT_EQ(LongInt(gFiles[0].parID), platform::DirIDOfPath(prefs));
    EXPECT_EQ(std::string(gFiles[0].name.bytes()), "Trenmoor");

    const std::vector<ShownAlert> alerts = alertsSince(before);
    ASSERT_EQ(alerts.size(), 4u);
    EXPECT_EQ(alerts[0].alertID, links::brovik::kReviewAlert);
    EXPECT_NE(alerts[1].texts.back().find("have been sent to Brovik"), std::string::npos) << alerts[1].texts.back();
}

TEST_F(BrovikPosting, AnswersOfTheImportRequest) {
    struct Case {
        const char* what;
        std::vector<Answer> answers;
        std::vector<OSType> signatures;
        std::vector<const char*> message;  // parts of the last alert's text
        SmallInt alertID;
    } cases[] = {
        {"taken", {{noErr, 0}}, {FourCC("APRO")}, {"have been sent to Brovik"}, 1045},
        {"the company is not open", {{noErr, 2}}, {FourCC("APRO")}, {"open the company \"Sample Books\" in Brovik"}, 1045},
        {"running under the second signature", {{-609, 0}, {noErr, 0}}, {FourCC("APRO"), FourCC("AIMU")},
         {"have been sent to Brovik"}, 1045},
        {"running under neither", {{-609, 0}}, {FourCC("APRO"), FourCC("AIMU")}, {"Brovik isn't running"}, 1045},
        {"the wait stopped by the user", {{userCanceledErr, 0}}, {FourCC("APRO")}, {"Error #-128 sending the"}, 290},
    };
    // Runs on through the cases because the exchange file is not reset between them: after the
    // fifth case it holds five indexes.
    LongInt indexed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A lone -609 repeats, so it answers both signatures and Brovik counts as not running.
        // With {-609, 0} followed by {noErr, 0} the second signature succeeds. A cancelled wait
        // ends after the first signature.
        gAnswers = c.answers;
        gSignatures.clear();
        user.clear();
        user.alertButton(3).alertButton(1);
        // True even when the request fails, since the batch is already in the exchange file by
        // then.
        EXPECT_TRUE(postPaychecks(false));
        EXPECT_EQ(gSignatures, c.signatures);
        ASSERT_FALSE(ShownAlerts().empty());
        const ShownAlert& last = ShownAlerts().back();
        EXPECT_EQ(last.alertID, c.alertID);
        for (const char* part : c.message) EXPECT_NE(last.texts.back().find(part), std::string::npos) << last.texts.back();
        EXPECT_EQ(LongInt(indexes().size()), ++indexed) << "the batch stays indexed whatever the answer";
    }
}

TEST_F(BrovikPosting, DecliningAfterTheReviewLeavesTheFileAsItWas) {
    // An accepted posting comes first, so that the declined one has an existing file, index and
    // request to leave alone.
    user.alertButton(3).alertButton(1);
    ASSERT_TRUE(postPaychecks(false));
    const std::string before = dataFork();
    // Screen review: the posting summary of the batch in the preview, then
    // the person declines.
    user.clear();
    // Button 1 of the review opens the preview; once that is closed the question comes back, and
    // button 2 declines.
    user.alertButton(1).waitWindowStarting("Report Preview:").clickCloseBox().alertButton(2);
    EXPECT_FALSE(postPaychecks(false));
    EXPECT_EQ(dataFork(), before);
    EXPECT_EQ(indexes().size(), 1u);
    EXPECT_EQ(gSignatures.size(), 1u) << "no request for a declined batch";
    EXPECT_NE(ShownAlerts().back().texts.back().find("Do you still want to post"), std::string::npos);
}

TEST_F(BrovikPosting, RefusedExportsLeaveNoFileAndSendNothing) {
    struct Case {
        const char* what;
        LongWord day;
        bool dropNetLink;
        SmallInt alertID;
    } cases[] = {
        {"unbalanced paychecks (no net-pay link)", Day(12, 11), true, links::brovik::kUnbalancedExportAlert},
        {"no check on the day", Day(12, 10), false, 1045},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.dropNetLink) {
            // The second link becomes the head before the first is cut off. Without clearing next,
            // disposing of the first link would take the rest of the chain with it. The loss stays
            // in force for the second case.
            BrovikLinkHndl first = links;
            links = (**first).next;
            (**first).next = nullptr;
            links::DisposeBrovikLinks(first);
        }
        saveLinks();
        user.clear();
        user.alertButton(1);
        EXPECT_FALSE(BROVIKLINK_POSTBROVIKPAYROLL(false, Str255("Master List"), c.day, c.day, Str255(), Str255(), false,
                                                  false));
        EXPECT_EQ(ShownAlerts().back().alertID, c.alertID);
        EXPECT_FALSE(std::filesystem::exists(exchangePath()));
        EXPECT_TRUE(gSignatures.empty());
        EXPECT_FALSE(QUICKBOOKSLINK_G_EXPORTEDLINKFILE);
    }
}

TEST_F(BrovikPosting, LiabilityChecksAreMarkedOnlyOnceTheirBatchIsTaken) {
    insertDeposit(7001, {{1, 60000}, {-1, 40000}}, 100000);
    // insertDeposit can fail with an ASSERT, which leaves only the helper, so the test has to stop
    // itself.
    if (HasFatalFailure()) return;
    // Cleared first, so that a posting which left the bit set would show in the check further
    // down.
    defaults().prefFlags &= ~(LongInt(1) << pfNoThousandsSeparators);

    // Declined after the printed review: nothing is marked.
    user.alertButton(2).alertButton(2);
    EXPECT_FALSE(BROVIKLINK_POSTBROVIKLIABILITYCHECKS(LongInt(Day(12, 11)), LongInt(Day(12, 11)), registerName,
                                                      Str255(), Str255(), false));
    EXPECT_FALSE(posted(7001));
    EXPECT_TRUE(dataFork().empty());

    user.clear();
    user.alertButton(3).alertButton(1);
    EXPECT_TRUE(BROVIKLINK_POSTBROVIKLIABILITYCHECKS(LongInt(Day(12, 11)), LongInt(Day(12, 11)), registerName,
                                                     Str255(), Str255(), true));
    EXPECT_TRUE(posted(7001));
    const std::vector<StoredIndex> idx = indexes();
    ASSERT_EQ(idx.size(), 1u);
    EXPECT_EQ(idx[0].option, 0) << "a liability batch carries the option false";
    // The batch opens with the check number and a tab.
    EXPECT_EQ(dataFork().rfind("7001\t", 0), 0u);
    EXPECT_EQ(defaults().prefFlags & (LongInt(1) << pfNoThousandsSeparators), 0) << "the setting comes back";

    // Posted already: the day has nothing more unless asked.
    user.clear();
    user.alertButton(1);
    EXPECT_FALSE(BROVIKLINK_POSTBROVIKLIABILITYCHECKS(LongInt(Day(12, 11)), LongInt(Day(12, 11)), registerName,
                                                      Str255(), Str255(), false));
    EXPECT_EQ(indexes().size(), 1u);
}

TEST_F(BrovikPosting, WithoutAppleEventsTheBatchWaitsIndexed) {
    platform::SetGestaltForTesting(FourCC("evnt"), 0);
    user.alertButton(3).alertButton(1);
    // The posting still succeeds: the batch is written and indexed, no request is sent, and the
    // message asks the person to open Brovik.
    EXPECT_TRUE(postPaychecks(false));
    EXPECT_EQ(indexes().size(), 1u);
    EXPECT_TRUE(gSignatures.empty());
    EXPECT_NE(ShownAlerts().back().texts.back().find("Please run Brovik and open your database"), std::string::npos)
        << ShownAlerts().back().texts.back();
}

TEST_F(BrovikPosting, CancellingTheSearchForBrovikDoesNothing) {
    // Without its preferences folder Brovik has to be searched for, and the queued answer cancels
    // that dialog.
    std::filesystem::remove_all(prefs);
    user.cancelOpen();
    const std::size_t before = ShownAlerts().size();
    EXPECT_FALSE(postPaychecks(false));
    EXPECT_EQ(ShownAlerts().size(), before);
    EXPECT_TRUE(gSignatures.empty());
}

TEST_F(BrovikPosting, IdleRoutineStopsTheWaitOnCommandPeriod) {
    BROVIKLINK_AEFIRSTTIME = true;
    EventRecord e{};
    LongInt sleep = 0;
    // Any value but null will do; it is never used as a region and only lets the test see that the
    // routine sets it to null.
    RgnHandle region = reinterpret_cast<RgnHandle>(&sleep);
    user.key("a");
    // The first call of a wait sets the sleep to 15, clears the region and turns the first-time
    // flag off; an ordinary key lets the wait go on. The second call leaves the sleep at 60.
    EXPECT_FALSE(BROVIKLINK_AESENDIDLEPROC(e, sleep, region));
    EXPECT_EQ(sleep, 15);
    EXPECT_EQ(region, nullptr);
    EXPECT_FALSE(BROVIKLINK_AEFIRSTTIME);
    sleep = 60;
    user.key("cmd-.");
    EXPECT_TRUE(BROVIKLINK_AESENDIDLEPROC(e, sleep, region));
    EXPECT_EQ(sleep, 60);
}

TEST_F(BrovikPosting, PlatformDeliveryStartsTheSetUpProgramWithTheExchangeFile) {
    // Removing the scripted sender brings back the platform's own delivery, and the launch hook
    // keeps it from starting a real program.
    links::brovik::SetBrovikRequestSenderForTesting(nullptr);
    platform::SetLaunchHookForTesting(&RecordLaunch);
    // Not set up under either signature: Brovik is not running.
    user.alertButton(3).alertButton(1);
    EXPECT_TRUE(postPaychecks(false));
    EXPECT_TRUE(gLaunched.empty());
    EXPECT_NE(ShownAlerts().back().texts.back().find("Brovik isn't running"), std::string::npos);

    // The variable's name ends in the signature APRO, which is how the delivery finds the program.
    // TearDown removes it again.
    setenv("PAYROLL_APP_APRO", "/opt/brovik/Brovik", 1);
    user.clear();
    user.alertButton(3).alertButton(1);
    EXPECT_TRUE(postPaychecks(false));
    EXPECT_EQ(gLaunched, (std::vector<std::string>{"/opt/brovik/Brovik", exchangePath()}));
}

}  // namespace
