// The questions the main job's start and pay run can meet, played against
// its session scripts: each is answered by the block meant for it, with the
// answer the main job gives, and no block meant for another question takes
// it. And the alerts built from lists keep their whole sense within an
// alert's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainMenus.h"
#include "payrun/PrintRunNotes.h"
#include "payrun/QueueUtils.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "tests/app/ProgramRunFixture.h"
#include "ui/AlertText.h"
#include "ui/Utilities.h"

namespace {

namespace fs = std::filesystem;

// Builds the path of a session script that lies beside the program's resource file: the last part
// of PAYROLL_RESOURCE_FILE is dropped and the name put in its place. The scripts read here are
// therefore the ones in that folder, not copies made for the test.
std::string ScriptPath(const char* name) {
    return (fs::path(PAYROLL_RESOURCE_FILE).parent_path() / name).string();
}

// For each alert, the script is loaded afresh and asked for the blocks that would answer that
// number and text. Two things must hold: at least one block answers, and each one that does
// carries the expected condition and button. A condition widened in a script so that it also takes
// another alert fails here, even when it would press the same button.
TEST(MainJobQuestions, EachAlertOfTheStartAndPayRunIsAnsweredByTheBlockMeantForIt) {
    struct Case {
        const char* script;
        SmallInt alertID;
        const char* shown;
        // Compared letter for letter with the condition the script reports, "if" and quotation
        // marks included. Rewording a condition in a script means changing it here too.
        const char* block;  // the block meant for it
        DialogItemIndex button;
    };
    // Each text is written out as the user would see it, with names and numbers filled in, because
    // the conditions match on parts of the text. The bytes \xC6\x92 are the UTF-8 form of "ƒ" in
    // the folder names. In this table the 1045 notices take button 1, while the questions (1041,
    // 1059 and 9453) take button 2. A new alert on the way through the start or the pay run needs
    // a row here and a block in its script.
    const Case cases[] = {
        // The start.
        {"start-again.script", 1045,
         "The tax-table file \"Zeruvu Rivodadi.tax\" in the Tax Tables \xC6\x92 folder is damaged and cannot be read.  "
         "It is replaced by the program's copy and kept as \"Damaged Zeruvu Rivodadi.tax\"; your company's own rates "
         "are not changed.",
         "if alert \"is replaced by the program's copy\"", 1},
        {"start-again.script", 1045, "Your tax tables have been updated for the year 2026",
         "if alert \"Your tax tables have been updated\"", 1},
        {"start-again.script", 1045,
         "These employee files are damaged and cannot be read: \"Carter, James.Logs\".  They were left as they are; "
         "restore them from a backup.",
         "if alert \"These employee files are damaged\"", 1},
        {"start-again.script", 1041,
         "Another program has left 1 employee record to import in \"DARUEmployeeExport\" in the \"Defaults \xC6\x92\" "
         "folder.  Do you want to import them now?",
         "if alert \"Another program has left\"", 2},
        {"start-again.script", 1045,
         "Sorry, but the file \"DARUEmployeeExport\" in the \"Defaults \xC6\x92\" folder is damaged: the file ends "
         "inside its first line, so nothing was imported.  It was left where it is.",
         "if alert \"It was left where it is.\"", 1},
        // One refused by its size is answered as the damaged ones are.
        {"start-again.script", 1045,
         "The file \"DARUEmployeeExport\" holds 167,772,160 bytes, more than the 1,048,576 bytes it may hold, so "
         "nothing was imported.  It was left where it is.",
         "if alert \"It was left where it is.\"", 1},
        {"start-again.script", 1045,
         "Printed and not posted, waiting in the payroll queue: check 106 of Carter, James.  Void the paper check of "
         "that number: printing the queue gives each check a new number, and its number is not given again.",
         "if alert \"Printed and not posted\"", 1},
        {"start-again.script", 1045,
         "Sorry, but the file \"DARUEmployeeExport\", located in the \"Defaults \xC6\x92\" folder is a newer version "
         "than I can read.  Contact Zeruvu for an upgrade.",
         "if alert \"is a newer version than I can read\"", 1},
        {"start-again.script", 1045,
         "The payroll queue cannot be read (error -39): it was set aside as \"Payroll Queue (damaged)\".",
         "if alert \"The payroll queue\"", 1},
        // A damaged check form, named at the start and wherever it is loaded.
        {"start-again.script", 1045,
         "The check form \"Voucher Check\" is damaged or incomplete and cannot be used: it ends inside a field "
         "record (149 bytes of 174).",
         "if alert \"is damaged or incomplete and cannot be used\"", 1},
        // The pay run: its postings and printing.
        {"payrun.script", 1045,
         "The check form \"Voucher Check\" is damaged or incomplete and cannot be used: field 1 is blank (all of "
         "its 174 bytes are zero).",
         "if alert \"is damaged or incomplete and cannot be used\"", 1},
        {"payrun.script", 1041, "There is no current checkform!  Do you want to open one?",
         "if alert \"There is no current checkform\"", 2},
        {"payrun.script", 9453,
         "Lopez, Maria has pension plans but no pension register. Start the register with opening balances of zero, "
         "or with the contributions found in the pay history?",
         "if alert 9453", 2},
        {"payrun.script", 1045,
         "The file \"ACH File IDs\" of the \"Employee Files \xC6\x92\" folder, which keeps the letters of the day's "
         "Direct Deposit files, cannot be written (error -48).  Please move whatever is at that name out of the "
         "folder.  The Direct Deposit files are made all the same.",
         "if alert \"ACH File IDs\"", 1},
        {"payrun.script", 1041,
         "Carter, James already has a check dated 12/18/26 in the pay history.  Are you rewriting an earlier check?  "
         "If so, I'll have to reread in the Pay History data and you may have to make an adjustment in the "
         "Vacation/Sick/Holiday calculator module.",
         "if alert \"Are you rewriting an earlier check\"", 2},
        {"payrun.script", 1045,
         "There are no entries in the check queue at this time.  Entries are added with the \"Add to Queue\" command "
         "in the Process Payroll area.",
         "if alert \"no entries in the check queue\"", 1},
        // The quit.
        {"payrun.script", 1045,
         "Your Direct Deposit file (\"ACH Transmit File.txt\") is ready for transmission and is located in the "
         "\"Employee Files \xC6\x92\" folder of the current company folder.",
         "if alert \"Your Direct Deposit file (\"", 1},
        {"payrun.script", 1045,
         "Your Direct Deposit file (\"ACH Transmit File.txt\") could not be completed (error -34), so it must not be "
         "sent to your bank.  Please make it again with the late Direct Deposit file command of the File menu.",
         "if alert \"Your Direct Deposit file (\"", 1},
        {"payrun.script", 1059, "A backup for this date already exists!  Do you want to write over it?",
         "if alert 1059 \"A backup for this date already exists\"", 2},
        {"payrun.script", 1045, "The backup could not be completed.  Any earlier backup for this date was kept.",
         "if alert 1045 \"ackup\"", 1},
    };
    // The scripted user is one shared object, so blocks loaded for one case have to be cleared
    // before the next script is loaded.
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + ": " + c.shown);
        user.clear();
        user.loadFile(ScriptPath(c.script));
        const std::vector<platform::ScriptedUser::Answer> answers = user.answersTo(c.alertID, {c.shown});
        // Needed beside the loop below, which checks nothing when the list is empty and would let
        // an unanswered alert pass.
        EXPECT_FALSE(answers.empty()) << "no block answers it: the run would stop there";
        // Goes through all the answers rather than the first, so that a second block which also
        // matches is found, whatever its place in the script.
        for (const platform::ScriptedUser::Answer& a : answers) {
            EXPECT_EQ(a.condition, c.block) << "line " << a.line << " is meant for another alert";
            EXPECT_EQ(a.button, c.button) << "line " << a.line;
        }
    }
    // Leaves no block of the last script behind in the shared user for the tests that follow.
    user.clear();
}

// Checks how the room decides the form of the text: all names joined by "; ", then as many whole
// first names as fit with "and N more", and last the bare count. The lead and the end are never
// shortened.
TEST(AlertText, AListKeepsItsFirstNamesTheCountOfTheRestAndItsWholeEnd) {
    using utilities::NamesWithin;
    // These are 26, 25 and 24 characters long. With the lead of 9, the end of 13 and two
    // separators of 2, the full text is 101 characters, which is where the limits of 101 and 100
    // below come from.
    const std::vector<std::string> checks = {"check 101 of Carter, James", "check 102 of Lopez, Maria",
                                             "check 103 of Shah, Priya"};
    struct Case {
        const char* what;
        std::vector<std::string> names;
        // The most characters the finished text may have, with the lead and the end counted in.
        std::size_t room;
        std::string expected;
    };
    const std::string lead = "Waiting: ", end = ".  Void them.";
    // Worked from the lengths: with room for 100, two names and " and 1 more" make 86. With room
    // for 60, those 86 are too many, and one name with " and 2 more" makes 59. With room for 40,
    // even 59 is too many, so only the count is left, in 23 characters.
    const Case cases[] = {
        {"all fit", checks, 255,
         "Waiting: check 101 of Carter, James; check 102 of Lopez, Maria; check 103 of Shah, Priya.  Void them."},
        {"exactly fits", checks, 101,
         "Waiting: check 101 of Carter, James; check 102 of Lopez, Maria; check 103 of Shah, Priya.  Void them."},
        {"one character short: the last one counted", checks, 100,
         "Waiting: check 101 of Carter, James; check 102 of Lopez, Maria and 1 more.  Void them."},
        {"room for one", checks, 60, "Waiting: check 101 of Carter, James and 2 more.  Void them."},
        {"room for none: the count alone", checks, 40, "Waiting: 3.  Void them."},
        {"a single name that fits", {"check 101 of Carter, James"}, 255,
         "Waiting: check 101 of Carter, James.  Void them."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = NamesWithin(lead, c.names, end, c.room);
        EXPECT_EQ(text, c.expected);
        // The lead, the end and a one-digit count are the shortest form there is, so a room
        // smaller than that could not be kept to. In the cases above the room is always the larger
        // of the two.
        EXPECT_LE(text.size(), std::max(c.room, lead.size() + end.size() + 1));
    }
    // Many names, each long: the text stays within an alert and ends whole.
    std::vector<std::string> many;
    // Forty names of at least 30 characters come to more than 1,200, so most of them have to be
    // counted instead of named.
    for (int k = 0; k < 40; ++k)
        many.push_back("check " + std::to_string(100 + k) + " of Employee Number " + std::to_string(k));
    // No room is given here, so this also checks that the default keeps the text within
    // kAlertTextRoom.
    const std::string text = NamesWithin("Printed and not posted: ", many, ".  Void the paper checks of those numbers.");
    EXPECT_LE(text.size(), utilities::kAlertTextRoom);
    // The end is 42 characters long, so finding it at size minus 42 means that the text finishes
    // with it, uncut.
    EXPECT_EQ(text.rfind(".  Void the paper checks of those numbers."), text.size() - 42);
    EXPECT_NE(text.find("check 100 of Employee Number 0; check 101"), std::string::npos) << text;
    EXPECT_NE(text.find(" more.  Void"), std::string::npos) << text;
}

// Twelve checks printed and not posted wait in the payroll queue: the start's
// message, the one of a record that failed and the quit's question each name
// the first checks whole and count the others, and keep their instruction and
// question whole within an alert's text.
class PrintedChecksWaiting : public programrun::ProgramRun {};

// Queues twelve printed checks and reads the message in three settings: alone, after a sentence
// about a failure, and in the quit's question. The fixed words around the names differ in length,
// so the number of names that fit differs too: one, none and three.
TEST_F(PrintedChecksWaiting, AreNamedFirstAndCountedAndTheInstructionAndQuestionStayWhole) {
    NewProcess();
    fs::create_directories(home() + "/Employees");
    const LongInt folder = platform::DirIDOfPath(home() + "/Employees");
    // A folder number of 0 means the path was not found, and the entries below would have no queue
    // to go to.
    ASSERT_NE(folder, 0);
    // Makes checks 101 to 112 for Employee Number 1 to 12, so the check number is always 100 more
    // than the employee's.
    for (int k = 0; k < 12; ++k) {
        QueueIndexRec entry{};
        entry.employee = PStr<32>("Employee Number " + std::to_string(k + 1) + ", Anna");
        entry.checkNumber = 101 + k;
        // qfPrinted is the number of a bit, not a mask, so it has to be shifted into place. This
        // bit is what makes the entry count as printed and still waiting.
        entry.flags = LongInt(1) << qfPrinted;
        SmallInt id = 0;
        ASSERT_EQ(queueutils::AppendQueueEntry(folder, entry, {QueueRec{}}, nullptr, id), noErr);
    }
    // Makes sure that all twelve are seen as waiting; otherwise the counts expected below would
    // mean nothing.
    ASSERT_EQ(queueutils::PrintedChecksWaiting(folder).size(), 12u);
    // Some of them are only counted: the instruction says where all of them are.
    const std::string instruction =
        ".  Void the paper checks of those numbers: printing the queue gives each check a new number.  The Payroll "
        "Log lists them all.";
    // Tried without and with words in front, since these take room from the names. The instruction
    // has to survive in both cases.
    for (const std::string& before : {std::string(), std::string("Some checks could not be recorded.  They were left "
                                                                  "in the queue.  ")}) {
        SCOPED_TRACE(before);
        const std::string told = queueutils::PrintedChecksWaitingMessage(folder, before);
        EXPECT_LE(told.size(), utilities::kAlertTextRoom) << told;
        // Finding the instruction at the size less its own length means it is the very end of the
        // text.
        EXPECT_EQ(told.rfind(instruction), told.size() - instruction.size()) << told;
        // With a start position of 0, rfind looks only at the beginning, so this checks what the
        // text starts with.
        EXPECT_EQ(told.rfind(before + "Printed and not posted, waiting in the payroll queue: ", 0), 0u) << told;
    }
    // The start's message has room for the first check; after the record's
    // failure only the count is left.
    EXPECT_NE(queueutils::PrintedChecksWaitingMessage(folder).find(
                  "queue: check 101 of Employee Number 1, Anna and 11 more" + instruction),
              std::string::npos);
    // The sentence in front adds 36 characters, and 227 + 36 = 263 is too long even with a single
    // name. The count alone brings the text down to 217.
    EXPECT_NE(queueutils::PrintedChecksWaitingMessage(folder, "Some checks could not be recorded.  ").find(
                  "queue: 12" + instruction),
              std::string::npos);

    // The quit's question (kept running: Cancel).
    GLOBALVARIABLES_ALTVREFS[1] = folder;
    GLOBALVARIABLES_STUFFINQUEUE = true;
    // The answer has to be waiting before the command runs, because the alert is met inside that
    // call.
    user.alertButton(kKeepRunningButton);
    MAINMENUS_HANDLEFILE(kQuitItem);
    ASSERT_TRUE(user.lastAlert());
    ASSERT_EQ(user.lastAlert()->alertID, kChecksInQueueAlert);
    const std::string asked = user.lastAlert()->texts.at(0);
    EXPECT_LE(asked.size(), utilities::kAlertTextRoom) << asked;
    // The question's own words are shorter than the message's, which leaves room for three names:
    // 101 to 103 are named and 12 - 3 = 9 are counted.
    EXPECT_EQ(asked.rfind("Checks are waiting in the payroll queue.  Printed and not posted: check 101 of Employee "
                          "Number 1, Anna; ",
                          0),
              0u)
        << asked;
    EXPECT_NE(asked.find("check 103 of Employee Number 3, Anna and 9 more.  The Payroll Log lists them all.  Quit "
                         "anyway?"),
              std::string::npos)
        << asked;
}

// A record pass cut after Print All of nine paper checks (109 to 117) leaves
// them printed in the queue. Wherever they are told (the start, every start
// until they are printed again; the record's failure; the quit's question)
// the alert counts those it has no room for and names the "Payroll Log",
// which, like the diagnostic log, holds every number whole.
TEST_F(PrintedChecksWaiting, EveryNumberIsWhereTheAlertPoints) {
    NewProcess();
    PAYROLLVARIABLES_INITCONSOLELOGFILE();
    fs::create_directories(home() + "/Employees");
    const LongInt folder = platform::DirIDOfPath(home() + "/Employees");
    ASSERT_NE(folder, 0);
    const char* const names[] = {"Carter, James", "Lopez, Maria",  "Shah, Priya",   "Baker, Tom",   "Ng, Lee",
                                 "Ortiz, Ana",    "Weber, Klaus",  "Young, Sarah", "Zhou, Wei"};
    // Check 109 + k belongs to names[k]; the log lines expected below are built from the same
    // pair.
    for (int k = 0; k < 9; ++k) {
        QueueIndexRec entry{};
        entry.employee = PStr<32>(names[k]);
        entry.checkNumber = 109 + k;
        entry.flags = LongInt(1) << qfPrinted;
        SmallInt id = 0;
        ASSERT_EQ(queueutils::AppendQueueEntry(folder, entry, {QueueRec{}}, nullptr, id), noErr);
    }
    GLOBALVARIABLES_ALTVREFS[1] = folder;
    // Reads the file byte for byte. A file that cannot be opened gives an empty text, so a missing
    // log shows up as a count of 0 rather than as an exception.
    const auto readAll = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Looks for the log by its name anywhere under the scratch home, so the test does not depend
    // on its folder. Without such a file the result is empty, and the counts fail.
    const auto diagnosticLog = [&] {
        for (const auto& entry : fs::recursive_directory_iterator(home()))
            if (entry.path().filename() == "Zeruvu Debug Log.txt") return readAll(entry.path());
        return std::string();
    };
    // Counts how often a text occurs, not merely whether it does, so a line written twice in one
    // telling is noticed as well as one left out.
    const auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    const std::string pointer = "The Payroll Log lists them all.";
    // Checks one alert text and then the logs behind it. The alert must name the first check,
    // count some others and point to the Payroll Log; each log must hold a line of its own for all
    // nine checks, exactly as often as they have been told so far.
    const auto tellings = [&](const std::string& told, std::size_t times) {
        EXPECT_LE(told.size(), utilities::kAlertTextRoom) << told;
        EXPECT_NE(told.find("check 109 of Carter, James"), std::string::npos) << told;
        EXPECT_NE(told.find(" more."), std::string::npos) << told;
        EXPECT_NE(told.find(pointer), std::string::npos) << told;
        const std::string payrollLog = readAll(home() + "/Employees/Payroll Log");
        const std::string diagnostics = diagnosticLog();
        for (int k = 0; k < 9; ++k) {
            const std::string line = "Printed and not posted, waiting in the payroll queue: check " +
                                     std::to_string(109 + k) + " of " + names[k] + ".  Void that paper check.";
            EXPECT_EQ(count(payrollLog, line), times) << line;
            EXPECT_EQ(count(diagnostics, line), times) << line;
        }
    };
    // Two starts: each tells them again.
    for (std::size_t start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        user.alertButton(1);
        printrunnotes::AfterInterruptedRun();
        ASSERT_TRUE(user.lastAlert());
        tellings(user.lastAlert()->texts.at(0), start);
    }
    // The record's failure.
    tellings(queueutils::PrintedChecksWaitingMessage(folder, "Some checks could not be recorded.  "), 3);
    // The quit's question (kept running: Cancel).
    GLOBALVARIABLES_STUFFINQUEUE = true;
    user.alertButton(kKeepRunningButton);
    MAINMENUS_HANDLEFILE(kQuitItem);
    ASSERT_TRUE(user.lastAlert());
    ASSERT_EQ(user.lastAlert()->alertID, kChecksInQueueAlert);
    // The quit's question writes the lines as well, which makes four.
    tellings(user.lastAlert()->texts.at(0), 4);
}

// A few printed checks whose names all fit are named whole, and the alert
// sends nobody elsewhere.
TEST_F(PrintedChecksWaiting, AllNamedWhenTheyFitWithoutPointingElsewhere) {
    NewProcess();
    fs::create_directories(home() + "/Employees");
    const LongInt folder = platform::DirIDOfPath(home() + "/Employees");
    ASSERT_NE(folder, 0);
    for (int k = 0; k < 2; ++k) {
        QueueIndexRec entry{};
        entry.employee = PStr<32>(k == 0 ? "Carter, James" : "Lopez, Maria");
        entry.checkNumber = 201 + k;
        entry.flags = LongInt(1) << qfPrinted;
        SmallInt id = 0;
        ASSERT_EQ(queueutils::AppendQueueEntry(folder, entry, {QueueRec{}}, nullptr, id), noErr);
    }
    EXPECT_EQ(queueutils::PrintedChecksWaitingMessage(folder),
              "Printed and not posted, waiting in the payroll queue: check 201 of Carter, James; check 202 of Lopez, "
              "Maria.  Void the paper checks of that number: printing the queue gives each check a new number, and its "
              "number is not given again.");
}

// An alert that no block is meant for is not taken by the quit's answer to
// the bank file's alert, whose words it shares: it stays in front, and the
// run's stop names its whole text.
class ScriptStop : public programrun::ProgramRun {};

// Gives the scripted user a single block that does not fit, shows the alert, and catches the stop
// that follows. Both the alert left in front and the words of the stop are then looked at.
TEST_F(ScriptStop, AtAnAlertNoBlockIsMeantForNamesItsWholeText) {
    NewProcess();
    const std::string shown =
        "The file \"ACH File IDs\" of the \"Employee Files \xC6\x92\" folder, which keeps the letters of the day's "
        "Direct Deposit files, cannot be written (error -48).  Please move whatever is at that name out of the "
        "folder.  The Direct Deposit files are made all the same.";
    // The block asks for "Your Direct Deposit file (" with a quotation mark after it. The alert
    // speaks only of "Direct Deposit files", so the condition is not met although most of its
    // words occur.
    user.parse("if alert \"Your Direct Deposit file (\"\nalert button 1\nend\n");
    std::string stop;
    // The stop arrives as an exception and is caught here so that the alert can still be examined.
    // Were nothing thrown, the text would stay empty and the last check would fail.
    try {
        utilities::StopMessage(Str255(shown));
    } catch (const platform::ScriptExhausted& failure) {
        stop = failure.what();
    }
    // Ends the test here if no alert was shown, since the next line reads through the pointer.
    ASSERT_FALSE(user.lastAlert() == nullptr);
    EXPECT_EQ(user.lastAlert()->answer, 0) << "not answered";
    // The stop has to give the alert's number and its full text, so that whoever reads a halted
    // run can write the missing block from it.
    EXPECT_NE(stop.find("(alert 1045) showing \"" + shown + "\""), std::string::npos) << stop;
}

}  // namespace
