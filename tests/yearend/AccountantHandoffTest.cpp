#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "platform/Files.h"
#include "platform/Launch.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "payrun/SetPrintUnit.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Screens.h"
#include "yearend/AccountantHandoff.h"
#include "yearend/Des.h"
#include "yearend/ExchangeFile.h"

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Spill(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class AccountantHandoff : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        unsetenv("PAYROLL_APP_mail");
        platform::ResetLaunchForTesting();
        // A check of 2026 in a pay history: the year the hand-off gives holds pay.
        YTDRecord pay{};
        pay.kind = ytdGeneral;
        pay.item = ytdCodeRegular;
        pay.amount = 74000;
        YTDIndexRec index{};
        index.postingDate = LongWord(platform::MacSeconds(2026, 6, 5, 9, 0, 0));
        SmallInt id = 0;
        ASSERT_EQ(setprintunit::AppendPostedCheck(Str255("Carter, James"), GLOBALVARIABLES_ALTVREFS[1], {pay}, index,
                                                  id),
                  noErr);
    }
    void TearDown() override {
        unsetenv("PAYROLL_APP_mail");
        platform::ResetLaunchForTesting();
        SampleCompany::TearDown();
    }

    // A file of n bytes in a folder of the scratch home.
    FSSpec plainFile(const char* name, std::size_t n) {
        if (!folder) {
            EXPECT_EQ(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Data"), &folder), noErr);
        }
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, folder, Str255(name), &spec);
        EXPECT_EQ(FSpCreate(&spec, FourCC("R*ch"), FourCC("TEXT"), 0), noErr);
        plain.clear();
        for (std::size_t i = 0; i < n; ++i) plain += char('A' + i * 7 % 26);
        Spill(platform::PathOfSpec(spec), plain);
        return spec;
    }

    // 'Acnt' 128 of "Pay Defaults" as stored.
    std::string storedSettings() {
        const SmallInt ref = initutils::OpenPayDefaultsResourceFork();
        EXPECT_GT(ref, 0);
        Handle h = Get1Resource(kAccountantResType, kAccountantResID);
        std::string bytes = h ? std::string(*h, std::size_t(GetHandleSize(h))) : std::string();
        if (h) ReleaseResource(h);
        CloseResFile(ref);
        return bytes;
    }

    // A mail program that writes its arguments, each ended by a NUL, to a file.
    std::string stubMailProgram() {
        const std::string program = home() + "/mail-stub";
        argvFile = home() + "/mail-argv";
        Spill(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + argvFile + "'\n");
        ::chmod(program.c_str(), 0700);
        setenv("PAYROLL_APP_mail", program.c_str(), 1);
        return program;
    }
    // The arguments the stub received, once it has ended.
    std::vector<std::string> mailArguments() {
        int status = 0;
        while (::waitpid(-1, &status, 0) > 0) {
        }
        std::vector<std::string> args;
        std::string all = Slurp(argvFile);
        for (std::size_t at = 0; at < all.size();) {
            const std::size_t end = all.find('\0', at);
            args.push_back(all.substr(at, end - at));
            at = end + 1;
        }
        return args;
    }

    LongInt folder = 0;
    std::string plain;
    std::string argvFile;
};

TEST_F(AccountantHandoff, TheKeyIsTheUpperCasedPasswordPaddedToEight) {
    struct Case {
        const char* password;
        const char* key;
    } cases[] = {
        {"secret", "SECRETXW"}, {"SeCrEt", "SECRETXW"}, {"a", "AK7QZ3XW"},
        {"abcdefghij", "ABCDEFGH"}, {"caf\xC3\xA9", "CAFEZ3XW"},  // the accent goes
    };
    for (const Case& c : cases) {
        uint8_t key[8];
        ASSERT_TRUE(yearend::AccountantKey(Str255(c.password), key)) << c.password;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 8), c.key) << c.password;
    }
    uint8_t key[8];
    EXPECT_FALSE(yearend::AccountantKey(Str255(), key));
}

TEST_F(AccountantHandoff, TheEncipheredCopyRoundTripsAndKeepsItsTail) {
    uint8_t key[8];
    ASSERT_TRUE(yearend::AccountantKey(Str255("Ledger9"), key));
    uint8_t schedule[kDesScheduleBytes];
    fsetkey(key, schedule);
    for (std::size_t size : {std::size_t(0), std::size_t(7), std::size_t(8), std::size_t(1027), std::size_t(2048)}) {
        SCOPED_TRACE(size);
        FSSpec spec = plainFile("Sample Co.OUF", size);
        ASSERT_EQ(P7REPORTS_OUFENCRYPTFILE(spec, Str255("ledger9")), noErr);
        EXPECT_EQ(Str255(spec.name).utf8(), "Sample Co.EOF");
        EXPECT_FALSE(std::filesystem::exists(platform::PathOfDirID(folder) + "/Sample Co.OUF"));
        std::string copy = Slurp(platform::PathOfSpec(spec));
        ASSERT_EQ(copy.size(), size);
        const std::size_t whole = size / 8 * 8;
        EXPECT_EQ(copy.substr(whole), plain.substr(whole));
        if (whole) {
            EXPECT_NE(copy.substr(0, 8), plain.substr(0, 8));
        }
        P7REPORTS_OUFEDECRYPTMEMORY(reinterpret_cast<uint8_t*>(copy.data()), schedule, LongInt(copy.size()));
        EXPECT_EQ(copy, plain);
        ASSERT_EQ(FSpDelete(&spec), noErr);
    }
    // No password, no encipherment: the plain file stays as it was.
    FSSpec spec = plainFile("Other.OUF", 16);
    EXPECT_EQ(P7REPORTS_OUFENCRYPTFILE(spec, Str255()), paramErr);
    EXPECT_EQ(Slurp(platform::PathOfSpec(spec)), plain);
}

TEST_F(AccountantHandoff, AHandOffThatFailsSaysSo) {
    AccountantInfoRec info{};
    P7REPORTS_GETACCOUNTANTINFO(info);
    // No password: nothing is enciphered or started, and the plain file goes.
    FSSpec spec = plainFile("Sample Co.OUF", 40);
    const std::string plainPath = platform::PathOfSpec(spec);
    user.alertButton(1);
    EXPECT_FALSE(P7REPORTS_PASSOFFTOAPPLEMAIL(spec, info, Str255()));
    EXPECT_NE(user.lastAlert()->texts.front().find("nothing was sent"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(plainPath));
    EXPECT_TRUE(platform::Launches().empty());

    // No mail program: the message names the setting; the enciphered copy stays.
    spec = plainFile("Sample Co.OUF", 40);
    user.alertButton(1);
    EXPECT_FALSE(P7REPORTS_PASSOFFTOAPPLEMAIL(spec, info, Str255("Ledger9")));
    EXPECT_EQ(user.lastAlert()->texts.front().rfind("Error #-10814 communicating with \"Mail\" application.", 0), 0u);
    EXPECT_NE(user.lastAlert()->texts.front().find("PAYROLL_APP_mail"), std::string::npos);
    EXPECT_EQ(Str255(spec.name).utf8(), "Sample Co.EOF");
    EXPECT_TRUE(std::filesystem::exists(platform::PathOfSpec(spec)));
    EXPECT_FALSE(std::filesystem::exists(plainPath));
}

TEST_F(AccountantHandoff, SettingsAreStoredWithoutThePassword) {
    AccountantInfoRec info{};
    P7REPORTS_GETACCOUNTANTINFO(info);
    EXPECT_EQ(LongInt(info.flags), 1 << kAccountantReviewBit);
    EXPECT_EQ(Str255(info.subject).utf8(), "Encrypted Payroll Data");
    EXPECT_TRUE(info.email.empty());
    EXPECT_TRUE(storedSettings().empty());

    info.email = PStr<100>("books@example.com");
    info.password = PStr<8>("hunter2");
    P7REPORTS_SAVEACCOUNTANTINFO(info);
    std::string stored = storedSettings();
    ASSERT_EQ(stored.size(), 422u);
    EXPECT_EQ(stored.substr(412), std::string(10, '\0'));
    EXPECT_EQ(stored.find("hunter2"), std::string::npos);

    // A record an older version wrote with the password in it is blanked on reading.
    const SmallInt ref = initutils::OpenPayDefaultsResourceFork();
    Handle h = Get1Resource(kAccountantResType, kAccountantResID);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h + 412, "\x07hunter2", 8);
    ChangedResource(h);
    WriteResource(h);
    ReleaseResource(h);
    CloseResFile(ref);
    P7REPORTS_GETACCOUNTANTINFO(info);
    EXPECT_TRUE(info.password.empty());
    EXPECT_EQ(Str255(info.email).utf8(), "books@example.com");
    EXPECT_EQ(storedSettings().find("hunter2"), std::string::npos);
}

TEST_F(AccountantHandoff, TheYearIsLastYearInJanuaryAndFebruary) {
    struct Case {
        int year, month, day;
        const char* shown;
    } cases[] = {{2026, 12, 12, "2026"}, {2027, 1, 2, "2026"}, {2027, 2, 28, "2026"}, {2027, 3, 1, "2027"}};
    for (const Case& c : cases) {
        platform::SetClockForTesting(platform::MacSeconds(c.year, c.month, c.day, 9, 0, 0));
        user.clear();
        user.waitDialog(kAccountantDialog).expectItemText(6, c.shown).clickItem(2);
        P7REPORTS_FILEREPORTSTOACCOUNTANT();
        EXPECT_TRUE(user.finished()) << c.month << "/" << c.day;
    }
}

TEST_F(AccountantHandoff, TheDialogRefusesBadEntries) {
    user.waitDialog(kAccountantDialog)
        .expectItemText(6, "2026")
        .expectItemValue(4, 1)
        .expectItemValue(16, 1)
        .expectItemText(13, "Encrypted Payroll Data")
        .screenshot(testsupport::ScreensFolder("yearend") + "/accountant-first-use.png")
        .type("1979").clickItem(1).alertButton(1)
        .type("2100").clickItem(1).alertButton(1)
        .type("1980")
        .clickItem(5).clickItem(1).alertButton(1)   // mail without an address
        .type("notanemail").clickItem(1).alertButton(1)  // no address
        .type("books@example").clickItem(1).alertButton(1)  // a domain of one part
        .type("books@example.com").clickItem(1).alertButton(1)  // mail without a password
        .type("pass\xE2\x80\xA2").clickItem(1).alertButton(1)   // a bullet in it
        .clickItem(2);
    const std::size_t before = platform::ShownAlerts().size();
    P7REPORTS_FILEREPORTSTOACCOUNTANT();
    EXPECT_TRUE(user.finished());
    std::vector<std::string> shown;
    for (std::size_t i = before; i < platform::ShownAlerts().size(); ++i)
        shown.push_back(platform::ShownAlerts()[i].texts.front());
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Please use YYYY for the year field.",
                         "Please use YYYY for the year field.",
                         "If you wish to email, please enter an email address to send to.",
                         "The e-mail address \"notanemail\" is not an address such as name@example.com.  Please "
                         "type the whole address.",
                         "The e-mail address \"books@example\" is not an address such as name@example.com.  Please "
                         "type the whole address.",
                         "Please enter the password that your accountant opens the payroll data with.",
                         "Passwords may not include the \"\xE2\x80\xA2\" character.  Please use another.",
                     }));
    EXPECT_TRUE(storedSettings().empty());  // cancelled: nothing stored
    EXPECT_TRUE(platform::Launches().empty());
}

// A year without pay is named at OK, before any save dialog or mail: the
// person types another year and the hand-off goes on.
TEST_F(AccountantHandoff, AYearWithoutPayIsNamedBeforeTheSaveDialog) {
    const std::string chosen = home() + "/Documents/PayrollData.ouf";
    user.waitDialog(kAccountantDialog)
        .type("1999")
        .clickItem(1)
        .alertButton(1)
        .expectItemText(6, "1999")
        .type("2026")
        .clickItem(1)
        .answerSave(chosen)
        .waitAlert()
        .alertButton(1);  // the note of the file written
    const std::size_t before = platform::ShownAlerts().size();
    P7REPORTS_FILEREPORTSTOACCOUNTANT();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(platform::ShownAlerts().size(), before + 2);
    EXPECT_EQ(platform::ShownAlerts()[before].texts.front(),
              "The year 1999 holds no pay: no employee has a check dated in it, so there is nothing to give your "
              "accountant.  Please type another year.");
    EXPECT_NE(Slurp(chosen).find("CMP\t"), std::string::npos);
}

TEST_F(AccountantHandoff, TheMailProgramGetsTheSubjectAndTheFileAsSeparateArguments) {
    const std::string program = stubMailProgram();
    const std::string subject = "Payroll 2026 \"final\"; $(touch pwned) `id` & 'more'";
    const std::string stored = "Payroll 2026 'final'; $(touch pwned) `id` & 'more'";
    user.waitDialog(kAccountantDialog)
        .type("2026")
        .clickItem(5)
        .key("tab").type("books@example.com")
        .key("tab").type("Dana Books, CPA")
        .key("tab").type(subject)
        .key("tab").type("Here is the year.")
        .key("tab").type("Ledger9")
        .expectItemText(19, "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2")  // shown as bullets
        .clickItem(16)  // send without review
        .screenshot(testsupport::ScreensFolder("yearend") + "/accountant-mail.png")
        .clickItem(1);
    P7REPORTS_FILEREPORTSTOACCOUNTANT();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(platform::Launches().size(), 1u);
    const std::vector<std::string> args = mailArguments();
    ASSERT_EQ(args.size(), 11u);
    const std::string path = args[9];
    EXPECT_EQ(args, (std::vector<std::string>{"--to", "books@example.com", "--to-name", "Dana Books, CPA",
                                              "--subject", stored, "--body", "Here is the year.", "--attach", path,
                                              "--send"}));
    EXPECT_FALSE(std::filesystem::exists(home() + "/pwned"));
    LongInt privateFolder = 0;
    ASSERT_EQ(yearend::ExchangeFolder(privateFolder), noErr);
    EXPECT_EQ(std::filesystem::path(path).parent_path().string(), platform::PathOfDirID(privateFolder));
    EXPECT_EQ(std::filesystem::path(path).extension().string(), ".EOF");
    EXPECT_TRUE(std::filesystem::exists(path));
    for (const auto& entry : std::filesystem::directory_iterator(platform::PathOfDirID(privateFolder)))
        EXPECT_NE(entry.path().extension().string(), ".OUF") << "the plain file is gone";

    // The settings are kept, the password is not.
    AccountantInfoRec info{};
    P7REPORTS_GETACCOUNTANTINFO(info);
    EXPECT_EQ(Str255(info.subject).utf8(), stored);
    EXPECT_EQ(LongInt(info.flags), 1 << kAccountantMailBit);
    const std::string settings = storedSettings();
    EXPECT_EQ(settings.find("Ledger9"), std::string::npos);
    EXPECT_EQ(settings.find("LEDGER9"), std::string::npos);
}

TEST_F(AccountantHandoff, SavingWritesThePlainFileWhereTheUserChoseAndMailsNothing) {
    stubMailProgram();
    const std::string chosen = home() + "/Documents/PayrollData.ouf";
    user.waitDialog(kAccountantDialog).type("2026").clickItem(1).answerSave(chosen).waitAlert().alertButton(1);
    P7REPORTS_FILEREPORTSTOACCOUNTANT();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(platform::Launches().empty());
    // It says what it wrote where.
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts.front(), "The payroll data for your accountant was written: \"PayrollData.ouf\" in "
                                               "the folder \"" + home() + "/Documents\".");
    const std::string data = Slurp(chosen);
    EXPECT_NE(data.find("CMP\t"), std::string::npos) << "the plain exchange data: " << data;
    struct stat st {};
    ASSERT_EQ(::stat(chosen.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AccountantHandoff, AFailedExportMailsNothing) {
    stubMailProgram();
    // A file where the private exchange folder would be: the export cannot write.
    writeFile(".cache/cleanup-at-startup/Forms Exchange", "in the way");
    user.waitDialog(kAccountantDialog)
        .type("2026")
        .clickItem(5)
        .key("tab").type("books@example.com")
        .key("tab").key("tab").key("tab").key("tab").type("Ledger9")
        .clickItem(1)
        .alertButton(1)   // the hand-over's own message
        .alertButton(1);  // nothing was sent
    P7REPORTS_FILEREPORTSTOACCOUNTANT();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(platform::Launches().empty());
    EXPECT_FALSE(std::filesystem::exists(argvFile));
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_NE(user.lastAlert()->texts.front().find("nothing was sent"), std::string::npos);
}

}  // namespace
