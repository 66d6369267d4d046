// The check-writer account posting, its category look-up and the check of a
// check-writer format's links.
#include "links/CheckWriter.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/NewPrefsStorage.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "links/ExportUpdate.h"
#include "links/ExportUpdateUtils.h"
#include "links/IIFExport.h"
#include "links/QIFExport.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

// Bits 11 and 15 together make the mask 0x8800. An income row with either bit set in its empFlags
// is left out of the net pay.
constexpr LongInt kKeepOutOfNetBits = (LongInt(1) << 11) | (LongInt(1) << 15);
// Option word bits.
constexpr int kOptSSNInMemo = 13;
constexpr int kOptMemo = 14;
constexpr int kOptEmployerLines = 12;
// Bit 11 of the export's option word, not to be confused with bit 11 of a row's empFlags. When
// set, incomes kept out of net get no line of their own.
constexpr int kOptSkipOutOfNetIncome = 11;
constexpr int kOptNegateDeductions = 17;
// The number of category and amount pairs in one transaction. A category of 0 marks a free pair.
constexpr int kSplits = 10;

// Shifts the word as unsigned, so that a set top bit is not smeared over the result.
bool Bit(LongInt word, int bit) { return (LongWord(word) >> bit) & 1u; }
LongInt LineTotal(const YTDRecord& l) { return l.amount + l.amount2 + l.amount3; }

Str255 Quoted(const Str255& s) { return Str255("\"") + s + Str255("\""); }

Str255 CategoryFileName() { return Str255(NEWPREFS_LINKTOACCOUNT.name) + Str255(".c"); }

// Reads whole records in file order and drops a short one at the end. The order must be kept,
// because a category's number is its position in this file. opened lets a caller tell a missing
// file from an empty one.
std::vector<CWBudgetRec> ReadCategories(bool* opened = nullptr) {
    std::vector<CWBudgetRec> cats;
    SmallInt ref = 0;
    const bool ok = HOpenDF(0, links::cw::AccountFolder(), CategoryFileName(), fsRdPerm, &ref) == noErr;
    if (opened) *opened = ok;
    if (!ok) return cats;
    for (;;) {
        CWBudgetRec rec{};
        LongInt count = LongInt(sizeof rec);
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("CWBudgetRec")) != noErr ||
            count != LongInt(sizeof rec))
            break;
        cats.push_back(rec);
    }
    FSClose(ref);
    return cats;
}

// The transactions of an account file's data fork.
OSErr ReadRegister(const FSSpec& file, std::vector<NewRegister>& entries) {
    entries.clear();
    SmallInt ref = 0;
    OSErr err = FSpOpenDF(&file, fsRdPerm, &ref);
    if (err != noErr) return err;
    for (;;) {
        NewRegister rec{};
        LongInt count = LongInt(sizeof rec);
        err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRegister"));
        if (err != noErr || count != LongInt(sizeof rec)) break;
        entries.push_back(rec);
    }
    FSClose(ref);
    // Running into the end of the file is the normal way out of the loop and counts as success.
    // Any other read error is passed on, and the caller must then not use the entries as the
    // complete register.
    return err == eofErr ? OSErr(noErr) : err;
}

// Replaces an account file's data fork (the platform writes it beside the
// file and swaps it in on close; the resource fork stays).
OSErr WriteRegister(const FSSpec& file, const std::vector<NewRegister>& entries) {
    SmallInt ref = 0;
    OSErr err = FSpOpenDF(&file, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    // The fork is emptied first, so a shorter register leaves no old records behind the new ones.
    err = SetEOF(ref, 0);
    if (err == noErr) err = SetFPos(ref, fsFromStart, 0);
    for (const NewRegister& rec : entries) {
        if (err != noErr) break;
        LongInt count = LongInt(sizeof rec);
        err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("NewRegister"));
    }
    // The close result matters here because the new contents take the old ones' place only at that
    // moment.
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

// Puts the number together byte by byte, highest first, so it does not depend on the machine's
// byte order: 00 00 27 10 gives 10000. The caller must have checked that the handle reaches four
// bytes past at.
LongInt GetBig32(const Handle h, std::size_t at) {
    const auto* p = reinterpret_cast<const uint8_t*>(*h) + at;
    return LongInt((LongWord(p[0]) << 24) | (LongWord(p[1]) << 16) | (LongWord(p[2]) << 8) | p[3]);
}
// The reverse of GetBig32, with the same demand on the handle's size. Going through an unsigned
// value keeps the bit pattern of negative balances.
void PutBig32(Handle h, std::size_t at, LongInt v) {
    auto* p = reinterpret_cast<uint8_t*>(*h) + at;
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(LongWord(v) >> (24 - 8 * i));
}

// The account's balance (from 'AcIf' 1; 0 when it cannot be read).
LongInt AccountBalance(const FSSpec& account) {
    LongInt balance = 0;
    const SmallInt previous = CurResFile();
    const SmallInt ref = FSpOpenResFile(&account, fsRdPerm);
    if (ref > 0) {
        if (Handle h = Get1Resource(kCWAccountInfoType, kCWAccountInfoID);
            h && GetHandleSize(h) >= Size(kCWHighestCheckOffset + 4))
            balance = GetBig32(h, kCWBalanceOffset);
        CloseResFile(ref);
    }
    if (previous > 0) UseResFile(previous);
    return balance;
}

// 'AcIf' 1: balance -= amount, highest check number raised to number.
OSErr UpdateAccountInfo(const FSSpec& account, LongInt amount, LongInt number) {
    const SmallInt previous = CurResFile();
    const SmallInt ref = FSpOpenResFile(&account, fsRdWrPerm);
    if (ref <= 0) return ResError() != noErr ? ResError() : OSErr(resFNotFound);
    OSErr err = noErr;
    Handle h = Get1Resource(kCWAccountInfoType, kCWAccountInfoID);
    if (h && GetHandleSize(h) >= Size(kCWHighestCheckOffset + 4)) {
        // The amount is money leaving the account: a balance of 100000 less checks of 25000
        // becomes 75000.
        PutBig32(h, kCWBalanceOffset, GetBig32(h, kCWBalanceOffset) - amount);
        // The highest number only goes up, so posting an old check with a low number leaves it
        // alone.
        if (number > GetBig32(h, kCWHighestCheckOffset)) PutBig32(h, kCWHighestCheckOffset, number);
        ChangedResource(h);
        WriteResource(h);
        err = ResError();
    }
    CloseResFile(ref);
    // Closing can still fail to write the file, so its error is taken up when nothing failed
    // before it.
    if (err == noErr) err = ResError();
    if (previous > 0) UseResFile(previous);
    return err;
}

// Inserts tx after every transaction of its date or earlier and carries the
// running balance on from the one before it.
void InsertByDate(std::vector<NewRegister>& entries, NewRegister tx, LongInt openingBalance) {
    std::size_t at = 0;
    while (at < entries.size() && entries[at].date <= tx.date) ++at;
    // The new entry goes behind others of the same date: among dates 1, 5, 5, 9 an entry dated 5
    // lands at index 3. This relies on the register being in date order already.
    entries.insert(entries.begin() + long(at), tx);
    LongInt balance = openingBalance;
    if (at > 0) {
        balance = entries[at - 1].balance;
    } else if (entries.size() > 1) {
        // Before every transaction: the balance the first one started from.
        const NewRegister& first = entries[1];
        // The insertion moved the old first entry to index 1. Its effect is undone to find the
        // earlier balance: 900 after a payment of 100 gives 1000, and 900 after a deposit of 100
        // gives 800. An entry that does not count leaves the balance as it is.
        balance = Bit(first.flags, kCWNoBalanceBit) ? first.balance
                  : Bit(first.flags, kCWDepositBit) ? first.balance - first.amount
                                                    : first.balance + first.amount;
    }
    // Every balance from the new entry to the end is worked out again, since each one builds on
    // the one before. After 1000, a check of 200 gives 800 and a later deposit of 50 gives 850.
    for (std::size_t i = at; i < entries.size(); ++i) {
        NewRegister& e = entries[i];
        if (!Bit(e.flags, kCWNoBalanceBit)) balance += Bit(e.flags, kCWDepositBit) ? e.amount : -e.amount;
        e.balance = balance;
    }
}

// One transaction being built: its splits and the transfers it makes.
struct Posting {
    // Zeroed, so all splits start out free and their amounts can be added to.
    NewRegister tx{};
    int firstFree = 0;  // index of the first split the lines may open
    bool overflow = false;
};

// Lines of the same category share one split, so a check uses as many splits as it has different
// categories. A new category takes the first free split from firstFree on; the ones before it are
// held for gross and net.
void AddToSplit(Posting& p, SmallInt category, LongInt value) {
    if (category <= 0) return;  // a category the file does not hold posts nothing
    for (int i = 0; i < kSplits; ++i)
        if (p.tx.category[i] == category) {
            p.tx.splitAmount[i] += value;
            return;
        }
    for (int i = p.firstFree; i < kSplits; ++i)
        if (p.tx.category[i] == 0) {
            p.tx.category[i] = category;
            p.tx.splitAmount[i] = value;
            return;
        }
    // Recorded instead of returned, since the callers add line after line. BuildCheck turns it
    // into a refusal of the whole check.
    p.overflow = true;
}

// What goes into other account files: per file, the sum and the
// transaction the transfer copies.
struct Transfer {
    FSSpec file{};
    NewRegister model{};
    LongInt amount = 0;
};
using Transfers = std::map<std::string, Transfer>;

void AddTransfer(Transfers& transfers, const Str255& text, const NewRegister& tx, LongInt value) {
    const std::optional<FSSpec> file = links::cw::TransferFile(text);
    if (!file) return;  // no such account file: the amount goes nowhere, as the check before posting says
    // Keyed by the file's path, so links that name the same account add up to one transfer.
    const std::string key = platform::PathOfSpec(*file);
    auto [it, added] = transfers.try_emplace(key);
    if (added) {
        it->second.file = *file;
        // Copied the first time a file is met, when payee, memo, number and date are set already.
        // Later checks of the same run only add to the amount, so the transfer keeps the details
        // of the first.
        it->second.model = tx;
    }
    it->second.amount += value;
}

// Sends value to the texts of a link: a transfer account in the first text,
// and the second text as a category or, in brackets, one more transfer.
void PostValue(Posting& p, Transfers& transfers, const Str255& first, const Str255& second, LongInt value) {
    // The two texts are independent: when both are in use, the full value goes to each of them.
    if (!links::cw::NotUsed(first)) AddTransfer(transfers, first, p.tx, value);
    if (links::cw::NotUsed(second)) return;
    // Character 1 is the first one, as index 0 holds the length. NotUsed has already turned empty
    // texts away, so there is one to look at.
    if (second[1] == '[')
        AddTransfer(transfers, second, p.tx, value);
    else
        AddToSplit(p, EXPORTUPDATEUTILS_RETURNBUDCAT(second), value);
}

struct Special {
    bool found = false;
    Str255 first, second;
};
// Walks the whole chain without stopping, so the last matching link wins when there are several.
// Index -2 is looked up for the gross pay and -3 for the net pay.
Special FindSpecial(SmallInt index) {
    Special s;
    for (AltQIFInMemHndl l = EXPORTUPDATEUTILS_FIRSTLINKMATCH; l; l = (**l).next)
        if ((**l).VariableKind == 99 && (**l).VariableIndex == index) {
            s.found = true;
            s.first = Str255((**l).AccountName);
            s.second = Str255((**l).CategoryName);
        }
    return s;
}

// Decides whether gross or net takes a split of its own. BuildCheck uses it both to reserve the
// splits and to fill them, and the two uses must agree or the lines would run into the reserved
// ones.
bool NamesCategory(const Special& s) { return s.found && !links::cw::NotUsed(s.second) && s.second[1] != '['; }

// Builds the transaction of one check; false when its categories do not fit.
bool BuildCheck(const setprintunit::PostedCheck& check, const NewRecord& employee, const Special& gross,
                const Special& net, Posting& p, Transfers& transfers) {
    const LongInt flags = EXPORTUPDATEUTILS_THEQIFFLAGS;
    p.tx.payee = PStr<32>::fromBytes(employee.name.bytes().substr(0, 32));
    std::string memo;
    if (Bit(flags, kOptMemo)) memo = EXPORTUPDATEUTILS_THEQIFMEMO.bytes();
    if (Bit(flags, kOptSSNInMemo)) memo += employee.ssn.bytes();
    // The memo text comes first and the number after it, and the two together are cut at 32 bytes.
    // A memo of 30 bytes leaves room for only two more characters.
    p.tx.memo = PStr<32>::fromBytes(std::string_view(memo).substr(0, 32));
    p.tx.checkNumber = check.index.checkNumber;
    // The override changes only the date written into the transaction. Which checks are posted is
    // still decided by their own posting date.
    p.tx.date = EXPORTUPDATEUTILS_OVERRIDEDATE ? EXPORTUPDATEUTILS_ALTEXPORTDATE : check.index.postingDate;
    // When both gross and net name a category, splits 0 and 1 are held back and eight are left for
    // the lines.
    p.firstFree = (NamesCategory(gross) ? 1 : 0) + (NamesCategory(net) ? 1 : 0);

    LongInt grossPay = 0, netPay = 0;
    for (const YTDRecord& l : check.rows) {
        const LongInt total = LineTotal(l);
        SmallInt kind = 0;
        switch (l.kind) {
            case ytdDeduction:
                netPay -= l.amount;
                kind = ytdDeduction;
                break;
            case ytdEmployer:
                // Employer rows change neither gross nor net. Without the option kind stays 0 and
                // the row is passed over.
                if (Bit(flags, kOptEmployerLines)) kind = ytdEmployer;
                break;
            case ytdGeneral:
                grossPay += total;
                netPay += total;
                kind = ytdGeneral;
                break;
            default: {  // incomes
                const bool reimbursement = BITCHECKER_INCISANYREIMBURSEMENT(l.typeWord);
                // A reimbursement is paid out but not earned, so it can raise the net pay but not
                // the gross.
                if (!reimbursement) grossPay += total;
                if (l.empFlags & kKeepOutOfNetBits) {
                    if (!Bit(flags, kOptSkipOutOfNetIncome)) kind = ytdIncome;
                } else {
                    netPay += total;
                    kind = ytdIncome;
                }
                break;
            }
        }
        // A kind of 0 means that the row gets no line. Its part in gross and net has been counted
        // by now, so the totals do not depend on which lines are posted.
        if (kind == 0 || l.amount == 0) continue;
        Str255 first, second;
        EXPORTUPDATEUTILS_GETCATTITLE(l.item, kind, first, second, Str255(), true);
        const LongInt value = kind == ytdDeduction && Bit(flags, kOptNegateDeductions) ? -total : total;
        PostValue(p, transfers, first, second, value);
    }
    // The whole check's gross and net.
    int split = 0;
    // The order is fixed: gross takes the first reserved split and net the next one, or the first
    // if gross names no category.
    const std::pair<const Special*, LongInt> specials[] = {{&gross, grossPay}, {&net, netPay}};
    for (const auto& [special, value] : specials) {
        if (!special->found) continue;
        // Here the first text counts as a transfer only when it is in brackets. The test for an
        // unused text must come first, as an empty one has no first character.
        if (!links::cw::NotUsed(special->first) && special->first[1] == '[')
            AddTransfer(transfers, special->first, p.tx, value);
        if (NamesCategory(*special)) {
            const SmallInt category = EXPORTUPDATEUTILS_RETURNBUDCAT(special->second);
            if (category > 0) {  // a category the file does not hold posts nothing
                p.tx.category[split] = category;
                p.tx.splitAmount[split] += value;
            }
            // Moves on even when the category was not found. The reserved split then stays empty,
            // and net does not slip into the place meant for gross.
            ++split;
        }
    }
    p.tx.amount = netPay;
    return !p.overflow;
}

// Adds a transfer to its account file: onto the placeholder at the file's
// end, else as a new deposit; the placeholder is then named after the
// account posted from.
OSErr PostTransfer(const Transfer& t) {
    std::vector<NewRegister> entries;
    OSErr err = ReadRegister(t.file, entries);
    if (err != noErr) return err;
    const PStr<32> placeholder(kCWTransferPlaceholder);
    if (!entries.empty() && entries.back().payee == placeholder) {
        entries.back().amount += t.amount;
    } else {
        NewRegister deposit = t.model;
        deposit.payee = placeholder;
        // The deposit bit makes InsertByDate count the amount as money coming in when it later
        // carries balances past this entry.
        deposit.flags |= LongInt(1) << kCWDepositBit;
        deposit.amount = t.amount;
        for (int i = 0; i < kSplits; ++i) {
            // The copied model may hold splits of the paycheck it came from. They describe that
            // check and not the transfer, so they are cleared.
            deposit.category[i] = 0;
            deposit.splitAmount[i] = 0;
        }
        // The last entry's running balance is the starting point, and an account without entries
        // falls back on the balance in its resource. From 1000, a transfer of 200 gives 1200.
        const LongInt before = entries.empty() ? AccountBalance(t.file) : entries.back().balance;
        deposit.balance = before + deposit.amount;
        entries.push_back(deposit);
    }
    const std::string from = "Transfer from " + std::string(NEWPREFS_LINKTOACCOUNT.name.bytes());
    // The fixed words take 14 of the 32 bytes, so at most 18 bytes of the account name are kept.
    entries.back().payee = PStr<32>::fromBytes(std::string_view(from).substr(0, 32));
    return WriteRegister(t.file, entries);
}

}  // namespace

namespace links::cw {

// The folder reference wins when there is one and is turned into a directory id; otherwise the
// stored id is used. The result can be 0, in which case TransferFile finds no account.
LongInt AccountFolder() {
    return NEWPREFS_LINKTOACCOUNT.folderRef != 0 ? UTILITIES_REFNUMTOID(NEWPREFS_LINKTOACCOUNT.folderRef)
                                                 : NEWPREFS_LINKTOACCOUNT.dirID;
}

// An empty text, "<NA>" and "[]" all mean that nothing is linked. A text that gets past this test
// has at least one character, which callers rely on when they look at its first one.
bool NotUsed(const Str255& text) { return text.empty() || text == Str255("<NA>") || text == Str255("[]"); }

std::optional<FSSpec> TransferFile(const Str255& text) {
    const std::string_view bytes = text.bytes();
    // Three bytes is the shortest possible form, two brackets around one character.
    if (bytes.size() < 3 || bytes.front() != '[' || bytes.back() != ']') return std::nullopt;
    // Takes off the brackets: "[Savings]" has 9 bytes, and the 7 from position 1 give "Savings".
    const Str255 name = Str255::fromBytes(bytes.substr(1, bytes.size() - 2));
    // One name of the account's folder: never a path, never "." or "..".
    if (!platform::IsGoodFileName(name) || AccountFolder() == 0) return std::nullopt;
    FSSpec spec{};
    if (FSMakeFSSpec(kVolumeRefNum, AccountFolder(), name, &spec) != noErr) return std::nullopt;
    FInfo info{};
    if (FSpGetFInfo(&spec, &info) != noErr) return std::nullopt;  // a folder is no account file
    return spec;
}

}  // namespace links::cw

bool EXPORTUPDATEUTILS_EXPORTCWLIST(const Str255& /*listName*/, LongWord /*date*/) {
    InitCursor();
    utilities::StopMessage(Str255("Nothing was posted to the check-writer account ") +
                           Quoted(Str255(NEWPREFS_LINKTOACCOUNT.name)) +
                           Str255(": posting paychecks into a check-writer account is not available in this "
                                  "version.  Export the payroll in another format instead."));
    return false;
}

// The number of a category is its position in the category file counted from 1, and 0 means it was
// not found. Case and accents are ignored, and the last of several equal names wins. The file is
// read anew on every call.
SmallInt EXPORTUPDATEUTILS_RETURNBUDCAT(const Str255& category) {
    SmallInt found = 0, position = 0;
    for (const CWBudgetRec& rec : ReadCategories()) {
        ++position;
        if (EqualString(Str255(rec.name), category, false, false)) found = position;
    }
    return found;
}

// Posts one employee's checks of one day. Everything is gathered in memory first, and the files
// are written only after every check has been built: the account, then its balance and highest
// number, then the transfers.
bool EXPORTUPDATEUTILS_EXPORTTOCWPRO(const FSSpec& employeeFile, LongWord date) {
    NewRecord employee{};
    {
        SmallInt ref = 0;
        if (FSpOpenDF(&employeeFile, fsRdPerm, &ref) != noErr) return false;  // a missing employee posts nothing
        LongInt count = LongInt(sizeof employee);
        const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &employee, Str255("NewRecord"));
        FSClose(ref);
        if (err != noErr || count != LongInt(sizeof employee)) return false;
    }
    FSSpec account{};
    if (const OSErr err =
            FSMakeFSSpec(kVolumeRefNum, links::cw::AccountFolder(), Str255(NEWPREFS_LINKTOACCOUNT.name), &account);
        err != noErr) {
        links::iif::ReportFileError(err, ("opening the check-writer account " +
                                          std::string(Quoted(Str255(NEWPREFS_LINKTOACCOUNT.name)).bytes()) +
                                          ".  Nothing was posted.")
                                             .c_str());
        return false;
    }
    std::vector<NewRegister> entries;
    if (const OSErr err = ReadRegister(account, entries); err != noErr) {
        links::iif::ReportFileError(err, "reading the check-writer account.  Nothing was posted.");
        return false;
    }
    const Special gross = FindSpecial(-2), net = FindSpecial(-3);
    const std::vector<setprintunit::PostedCheck> history =
        setprintunit::ReadPayHistory(Str255(employeeFile.name), employeeFile.parID);
    Transfers transfers;
    LongInt posted = 0, highest = 0;
    bool any = false;
    for (const setprintunit::PostedCheck& check : history) {
        // A check whose row range is empty has nothing to post and is skipped, as are those of
        // other days.
        if (!UTILITIES_SAMEDAY(check.index.postingDate, date) || check.index.start >= check.index.end) continue;
        Posting p;
        // Leaving here costs nothing on disk: earlier checks of this run exist only in entries and
        // transfers, and both are dropped.
        if (!BuildCheck(check, employee, gross, net, p, transfers)) {
            utilities::StopMessage(Str255("The check of ") + Str255(employee.name) +
                                   Str255(" names more categories than the ten splits of a transaction can hold.  "
                                          "Nothing was posted."));
            return false;
        }
        // The stored balance is needed only for the first entry of an empty register. In all other
        // cases InsertByDate works from the entries around the new one.
        const LongInt opening = entries.empty() ? AccountBalance(account) : 0;
        InsertByDate(entries, p.tx, opening);
        // The sum of all checks goes to the account's balance in one step: net pays of 80000 and
        // 70000 lower it by 150000.
        posted += p.tx.amount;
        highest = std::max(highest, p.tx.checkNumber);
        any = true;
    }
    // Having no check on that day is a success, not an error, and the files are left untouched.
    if (!any) return true;
    if (const OSErr err = WriteRegister(account, entries); err != noErr) {
        links::iif::ReportFileError(err, "writing the check-writer account.  Nothing was posted.");
        return false;
    }
    OSErr err = UpdateAccountInfo(account, posted, highest);
    // Every transfer is tried even after one has failed, so one bad file does not hold up the
    // others. The first error is the one reported.
    for (const auto& [path, t] : transfers)
        if (const OSErr e = PostTransfer(t); e != noErr && err == noErr) err = e;
    if (err != noErr) {
        links::iif::ReportFileError(err, "updating the check-writer account files.");
        return false;
    }
    return true;
}

// Goes through the export's links before posting and stops at the first one that could not be
// carried out. It must judge the texts as PostValue does, because the posting passes over unknown
// accounts and categories without a message.
bool EXPORTUPDATE_CHECKCWPRO() {
    bool opened = false;
    const std::vector<CWBudgetRec> categories = ReadCategories(&opened);
    if (!opened) {
        utilities::StopMessage(Str255("Can't open the budget category file for account ") +
                               Quoted(Str255(NEWPREFS_LINKTOACCOUNT.name)) +
                               Str255(".  Please select a different account."));
        return false;
    }
    // Without a list there are no rows, and the check succeeds once the category file has been
    // opened.
    const SmallInt rows = EXPORTUPDATE_THELIST2 ? LRowCount(EXPORTUPDATE_THELIST2) : 0;
    for (SmallInt row = 0; row < rows; ++row) {
        Str255 text, variable, account, category;
        CARBONSUPPORT_GETSTRINGINLIST(EXPORTUPDATE_THELIST2, Cell{row, 0}, text);
        EXPORTUPDATE_SPLITSTRING(text, variable, account, category);
        // A bracketed second text is one more transfer account, as the posting takes it.
        for (const Str255* transfer : {&account, &category}) {
            // The first text must be a transfer account whenever it is in use. The second is
            // looked at here only if it starts with a bracket, as otherwise it names a category
            // and is checked below.
            if (links::cw::NotUsed(*transfer) || (transfer == &category && (*transfer)[1] != '[')) continue;
            if (links::cw::TransferFile(*transfer)) continue;
            const std::string_view b = transfer->bytes();
            // The brackets are taken off only for the message, and only when both are there, so
            // that a badly written name is shown just as it was entered.
            const bool bracketed = b.size() >= 2 && b.front() == '[' && b.back() == ']';
            const Str255 name = Str255::fromBytes(bracketed ? b.substr(1, b.size() - 2) : b);
            utilities::StopMessage(Str255("Can't open the account ") + Quoted(name) +
                                   Str255(", set up as a transfer account in the export.  Please select a different "
                                          "account."));
            return false;
        }
        if (links::cw::NotUsed(category) || category[1] == '[') continue;
        // Compares names with the same case and accent settings as EXPORTUPDATEUTILS_RETURNBUDCAT,
        // so a category accepted here is also found when posting.
        const bool known = std::any_of(categories.begin(), categories.end(), [&category](const CWBudgetRec& r) {
            return EqualString(Str255(r.name), category, false, false);
        });
        if (!known) {
            utilities::StopMessage(Str255("Can't find the category ") + Quoted(category) +
                                   Str255(", set up in the export."));
            return false;
        }
    }
    return true;
}
