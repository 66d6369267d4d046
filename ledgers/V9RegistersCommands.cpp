// The check register window's commands on single entries and on the list as
// a whole: void and unvoid, delete, write a changed entry back, print and
// export. They read the window's scratch copy: the selected row gives the
// scratch entry, whose reserved280 holds the byte position of its source
// entry in the register. A change is made to the register only when the entry
// found there is still the one the scratch copy shows; a scratch copy that
// has gone stale changes nothing and is rebuilt.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/MultiMainDLogsLogin.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/V9Registers.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Platform.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Sound.h"
#include "platform/Windows.h"
#include "reports/framework/ReportUtils.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

namespace {

constexpr SmallInt kDeleteQuestionAlert = 1059;
constexpr DialogItemIndex kDeleteConfirmItem = 2;
// The register no longer holds the scratch copy's entry at its position.
constexpr OSErr kEntryNotFoundErr = fnfErr;

// The entries of the scratch copy, in its order (none when it cannot be read).
std::vector<V9Register> ScratchEntries() {
    std::vector<V9Register> entries;
    SmallInt scratch = 0;
    if (KeepTheErr(OpenRegisterScratch(scratch, fsRdPerm)) != noErr) return entries;
    for (;;) {
        V9Register e{};
        LongInt count = kV9RegisterBytes;
        if (PAYROLLVARIABLES_ADJREAD(scratch, &count, &e, Str255("V9Register")) != noErr || count != kV9RegisterBytes)
            break;
        entries.push_back(e);
    }
    FSClose(scratch);
    return entries;
}

bool Bit(LongInt flags, SmallInt bit) { return ((flags >> bit) & 1) != 0; }

// The register index at a byte position, false when the position names no
// whole entry of a register of count entries.
bool IndexAt(LongInt position, std::size_t count, std::size_t& index) {
    if (position < 0 || position % kV9RegisterBytes != 0) return false;
    index = std::size_t(position / kV9RegisterBytes);
    return index < count;
}

// The same entry apart from the running balance and the scratch position.
bool SameEntry(const V9Register& a, const V9Register& b) {
    V9Register x = a, y = b;
    x.balance = y.balance = 0;
    x.reserved280 = y.reserved280 = 0;
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// Writes changed back at the position in its reserved280. With original
// given, only when the register still holds that entry there. stored (when
// given) receives the entry as it was in the register.
OSErr WriteBack(const V9Register* original, const V9Register& changed, V9Register* stored = nullptr) {
    return newutils::ChangeCurrentRegister([&](std::vector<V9Register>& entries) -> LongInt {
        std::size_t index = 0;
        if (!IndexAt(changed.reserved280, entries.size(), index)) return kEntryNotFoundErr;
        if (original && !SameEntry(*original, entries[index])) return kEntryNotFoundErr;
        if (stored) *stored = entries[index];
        V9Register entry = changed;
        entry.reserved280 = 0;  // a register file holds 0 there; the position belongs to the scratch copy
        if (UTILITIES_SAMEDAY(entry.date, entries[index].date)) {
            newutils::SetRunningBalance(entry, newutils::RunningBalance(entries[index]));
            entries[index] = entry;
            return LongInt(index);
        }
        entries.erase(entries.begin() + std::ptrdiff_t(index));
        const std::size_t at = newutils::InsertIndex(entries, entry.date);
        entries.insert(entries.begin() + std::ptrdiff_t(at), entry);
        return LongInt(std::min(index, at));
    });
}

// The selected row's entry and a note of why there is none.
bool SelectedEntry(V9Register& entry) {
    return V9REGISTERS_SELECTEDSCRATCHINDEX() >= 0 && V9REGISTERS_RETRIEVEREGISTERBLOCK(entry);
}

// The number column of the window and the printout: the number when it is
// above 0, otherwise the mark of flag bit 9, 8 or 10.
Str255 FlagNumberText(const V9Register& e) {
    if (e.number > 0) return Str255(std::to_string(e.number));
    if (Bit(e.flags, kRegFlagDirectDeposit)) return Str255("DD");
    if (Bit(e.flags, kRegFlagEFTPS)) return Str255("EFTPS");
    if (Bit(e.flags, kRegFlagEFiled)) return Str255("Efiled");
    return Str255();
}

// The number field of the export. -111 is also the number of interest,
// service-charge and close-out entries, so "DD" is written only for a real
// direct deposit (flag bit 9); any other -111 entry has an empty number.
Str255 ExportNumberText(const V9Register& e) {
    switch (e.number) {
    case kRegisterNoNumber: return Bit(e.flags, kRegFlagDirectDeposit) ? Str255("DD") : Str255();
    case kRegisterEFTPSNumber: return Str255("EFTPS");
    case kRegisterEFiledNumber: return Str255("Efiled");
    default: return Str255(std::to_string(e.number));
    }
}

// ---- Printing ------------------------------------------------------------------

struct RegisterPrintout {
    PMPrintSettings settings = nullptr;
    SmallInt lineHeight = 0;
    SmallInt y = 0;
    SmallInt limit = 0;
    SmallInt page = 1;
    SmallInt x[8]{};  // x[1] to x[7]

    void font() {
        SmallInt family = kFontIDTimes;
        SmallInt size = 10;
        if (GLOBALVARIABLES_THEDEFAULTS) {
            GetFNum(Str255(TheDefaults().reportFontName), &family);
            if (TheDefaults().reportFontSize > 0) size = TheDefaults().reportFontSize;
        }
        TextFont(family);
        TextSize(size);
        TextFace(normal);
        FontInfo info{};
        GetFontInfo(&info);
        lineHeight = SmallInt(info.ascent + info.descent + info.leading);
    }
    void usePage() {
        GrafPtr port = nullptr;
        if (CARBONSUPPORT_G_PRINTSESSION && PMSessionGetGraphicsContext(CARBONSUPPORT_G_PRINTSESSION, &port) == noErr &&
            port)
            SetPort(port);
        font();
    }
    void drawRight(SmallInt at, SmallInt baseline, const Str255& s) {
        MoveTo(SmallInt(at - StringWidth(s)), baseline);
        DrawString(s);
    }
    void drawAt(SmallInt at, SmallInt baseline, const Str255& s) {
        MoveTo(at, baseline);
        DrawString(s);
    }
    void header() {
        y = 20;
        drawAt(10, y, newutils::CurrentRegisterName());
        drawRight(x[7], y, Str255("Page " + std::to_string(page)));
        y = SmallInt(y + lineHeight);
        unsigned long now = 0;
        GetDateTime(&now);
        drawAt(20, y, utilities::ShortDateText(LongWord(now)));
        y = SmallInt(y + 2 * lineHeight);
        drawRight(x[1], y, Str255("Number"));
        drawRight(x[2], y, Str255("Date"));
        drawAt(SmallInt(x[2] + 15), y, Str255("Description"));
        drawRight(x[4], y, Str255("Payment"));
        drawRight(x[5], y, Str255::fromBytes("\xC3"));  // the check mark
        drawRight(x[6], y, Str255("Deposit"));
        drawRight(x[7], y, Str255("Balance"));
        MoveTo(10, SmallInt(y + 3));
        LineTo(x[7], SmallInt(y + 3));
        y = SmallInt(y + lineHeight + lineHeight / 2);
        ++page;
    }
    void nextPage() {
        CARBONSUPPORT_PRINTINGCLOSEPAGE();
        CARBONSUPPORT_PRINTINGOPENNEXTPAGE(settings);
        usePage();
        header();
    }
};

}  // namespace

// ---- The "Payroll Log" ------------------------------------------------------------

namespace v9registers {

std::string EntryLogText(const V9Register& entry) {
    std::string number = FlagNumberText(entry).utf8();
    if (number.empty()) number = entry.number == kRegisterOpeningNumber ? "0" : "without number";
    std::string text = "check register entry " + number + " of " + utilities::ShortDateText(entry.date).utf8() + " \"" +
                       Str255(entry.payee).utf8() + "\" ";
    text += Bit(entry.flags, kRegFlagDeposit) ? "deposit " : "payment ";
    return text + utilities::MoneyText(entry.amount).utf8();
}

void LogEntryChange(const std::string& what, const V9Register& entry) {
    V11LOGGER_ADDTOLOGFILE(
        Str255::fromBytes(what + " " + EntryLogText(entry) + " in \"" + newutils::CurrentRegisterName().utf8() +
                          "\" by " + SignedInRoleName()));
}


void TellEntryChange(const V9Register& entry, const std::string& done, OSErr err) {
    // The entry as the log names it, less the register's kind, which the message names.
    std::string which = v9registers::EntryLogText(entry);
    if (which.starts_with("check register ")) which.erase(0, 15);
    const std::string reg = "\"" + newutils::CurrentRegisterName().utf8() + "\"";
    if (err == noErr) {
        utilities::TellWritten("The check register " + reg, "the " + which + " " + done);
        return;
    }
    utilities::TellNotWritten("change to the check register " + reg,
                              err == kEntryNotFoundErr
                                  ? "the " + which + " is no longer where the list showed it (the register changed " +
                                        "meanwhile), so nothing was " + done + "; the list is shown again"
                                  : "the " + which + " could not be " + done + " (error " + std::to_string(err) +
                                        ")");
}
}  // namespace v9registers

// ---- Reading and writing entries ----------------------------------------------------

bool V9REGISTERS_RETRIEVEREGISTERBLOCK(V9Register& entry) {
    const LongInt index = V9REGISTERS_SELECTEDSCRATCHINDEX();
    if (index < 0 || index > INT32_MAX / kV9RegisterBytes - 1) return false;
    return ReadScratchEntry(index, entry);
}

void V9REGISTERS_UPDATEREGISTERBLOCK(const V9Register& entry) {
    V9Register stored{};
    if (WriteBack(nullptr, entry, &stored) == noErr && !SameEntry(stored, entry)) {
        v9registers::LogEntryChange("Changed", stored);
        V11LOGGER_ADDTOLOGFILE(Str255::fromBytes("  to " + v9registers::EntryLogText(entry)));
    }
    V9REGISTERS_REBUILDREGISTER();
}

bool V9REGISTERS_IMPORTANTFLAGCHANGED(const V9Register& a, const V9Register& b) {
    constexpr LongInt kImportant = (1 << kRegFlagCheck) | (1 << kRegFlagDeposit) | (1 << kRegFlagVoid);
    return ((a.flags ^ b.flags) & kImportant) != 0;
}

void V9REGISTERS_INVALCHECKFRAME() {
    if (!RECONCILER_REGISTERWINDOW) return;
    WindowPtr window = GetDialogWindow(RECONCILER_REGISTERWINDOW);
    Rect balances = RECONCILER_BALANCEFRAME;
    InsetRect(&balances, 2, 2);
    balances.left = SmallInt(balances.left + (balances.right - balances.left) / 2);
    InvalWindowRect(window, &balances);
    Rect list = RECONCILER_CHECKFRAME;
    InsetRect(&list, 1, 1);
    list.top = SmallInt(list.top + 16);
    list.right = SmallInt(list.right - 15);
    InvalWindowRect(window, &list);
}

// ---- Void and delete -------------------------------------------------------------------

void V9REGISTERS_VOIDENTRY() {
    V9Register original{};
    if (!SelectedEntry(original)) return;
    V9Register changed = original;
    changed.flags ^= LongInt(1) << kRegFlagVoid;
    const bool voiding = Bit(changed.flags, kRegFlagVoid);
    const OSErr err = WriteBack(&original, changed);
    if (err == noErr) v9registers::LogEntryChange(voiding ? "Voided" : "Unvoided", original);
    v9registers::TellEntryChange(original, voiding ? "voided" : "unvoided", err);
    V9REGISTERS_REBUILDREGISTER();
    V9REGISTERS_INVALCHECKFRAME();
}

void V9REGISTERS_DELETEENTRY() {
    V9Register original{};
    if (!SelectedEntry(original)) return;
    ParamText(Str255("You should really VOID items, not delete them.  Are you SURE that you want to PERMANENTLY "
                     "delete that transaction?"),
              Str255(), Str255(), Str255());
    if (CautionAlert(kDeleteQuestionAlert, nullptr) != kDeleteConfirmItem) return;
    const OSErr err = newutils::ChangeCurrentRegister([&](std::vector<V9Register>& entries) -> LongInt {
        std::size_t index = 0;
        if (!IndexAt(original.reserved280, entries.size(), index) || !SameEntry(original, entries[index]))
            return kEntryNotFoundErr;
        entries.erase(entries.begin() + std::ptrdiff_t(index));
        return LongInt(index);
    });
    if (err == noErr) v9registers::LogEntryChange("Deleted", original);
    v9registers::TellEntryChange(original, "deleted", err);
    V9REGISTERS_CHANGESCRATCH();
}

// ---- Export -------------------------------------------------------------------------------

void V9REGISTERS_EXPORTREGISTER() {
    SmallInt out = 0;
    if (!CARBONSUPPORT_SAVEFILEDIALOG(out, Str255("Save export as:"), Str255("Exported Register"), FourCC("XCEL"),
                                      FourCC("TEXT")))
        return;
    const FSSpec file = CARBONSUPPORT_G_MOSTRECENTFSSPEC;
    const long failuresBefore = platform::DiskFailures();
    const char* titles[] = {"Number", "Date", "Description", "Memo", "Withdrawal", "Deposit", "Cleared (X)"};
    for (int i = 0; i < 7; ++i) PutLine(Str255(titles[i]), out, i == 6);
    REPORTUTILS_PUTLINENOCHECK(Str255(), out, true);  // the empty line
    for (const V9Register& e : ScratchEntries()) {
        const bool isVoid = Bit(e.flags, kRegFlagVoid);
        const bool deposit = Bit(e.flags, kRegFlagDeposit);
        PutLine(ExportNumberText(e), out, false);
        PutLine(utilities::ShortDateText(e.date), out, false);
        PutLine(isVoid ? Str255("VOID") : Str255(e.payee), out, false);
        PutLine(Str255(e.memo), out, false);
        PutLine(!isVoid && !deposit ? utilities::MoneyText(e.amount) : Str255(), out, false);
        PutLine(!isVoid && deposit ? utilities::MoneyText(e.amount) : Str255(), out, false);
        PutLine(Bit(e.flags, kRegFlagCleared) ? Str255("X") : Str255(), out, true);
    }
    OSErr err = KeepTheErr(FSClose(out));
    if (err == noErr && platform::DiskFailures() != failuresBefore) err = ioErr;
    if (err == noErr) {
        utilities::TellWritten("The register export", utilities::WrittenWhere(file));
        return;
    }
    // A file cut short is no export: it is taken away.
    FSSpec partial = file;
    FSpDelete(&partial);
    utilities::TellNotWritten("register export", "error " + std::to_string(err) + " while writing \"" +
                                                     Str255(file.name).utf8() + "\"");
}

// ---- Print ----------------------------------------------------------------------------------

void V9REGISTERS_PRINTREGISTER() {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    RegisterPrintout p;
    if (!CARBONSUPPORT_HANDLEPRINTWINDOW(p.settings)) {
        SetPort(saved);
        return;
    }
    CARBONSUPPORT_READYPRINTING(p.settings);
    p.usePage();
    p.limit = SmallInt(CARBONSUPPORT_RETURNPRINTERPAGERECTBOTTOM() - 3 * p.lineHeight);
    const SmallInt left = RECONCILER_CHECKFRAME.left;
    const SmallInt offsets[8] = {0, 44, 102, 279, 338, 352, 412, 500};
    for (int i = 1; i <= 7; ++i) p.x[i] = SmallInt(left + offsets[i]);

    const std::vector<V9Register> entries = ScratchEntries();
    p.header();
    const bool twoLines = RECONCILER_REGCRITERIA.twoLines;
    const Str255 voidText("VOID");
    int64_t payments = 0, deposits = 0;  // the printout's totals, in 64 bits
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const V9Register& e = entries[i];
        // (The scratch copy holds the source position where a register keeps the balance's high bits.)
        const int64_t balance =
            i < v9registers::gScratchBalances.size() ? v9registers::gScratchBalances[i] : int64_t(e.balance);
        const bool isVoid = Bit(e.flags, kRegFlagVoid);
        const bool deposit = Bit(e.flags, kRegFlagDeposit);
        p.drawRight(SmallInt(p.x[1] - 2), p.y, FlagNumberText(e));
        p.drawRight(SmallInt(p.x[2] - 2), p.y, utilities::ShortDateText(e.date));
        p.drawAt(SmallInt(p.x[2] + 2), p.y, Str255(e.payee));
        if (twoLines) p.drawAt(SmallInt(p.x[2] + 2), SmallInt(p.y + RECONCILER_PIXELSINALINE / 2), Str255(e.memo));
        if (!deposit) {
            p.drawRight(SmallInt(p.x[4] - 2), p.y, isVoid ? voidText : utilities::MoneyText(e.amount));
            if (!isVoid) payments += e.amount;
        }
        if (Bit(e.flags, kRegFlagCleared)) p.drawRight(SmallInt(p.x[5] - 2), p.y, Str255::fromBytes("\xC3"));
        if (deposit) {
            p.drawRight(SmallInt(p.x[6] - 2), p.y, isVoid ? voidText : utilities::MoneyText(e.amount));
            if (!isVoid) deposits += e.amount;
        }
        p.drawRight(SmallInt(p.x[7] - 2), p.y, utilities::MoneyText(balance));
        p.y = SmallInt(p.y + (twoLines ? 2 : 1) * p.lineHeight);
        if (p.y > p.limit && i + 1 < entries.size()) p.nextPage();
    }
    p.y = SmallInt(p.y + 2 * p.lineHeight);
    if (p.y > p.limit) p.nextPage();
    TextFace(bold);
    p.drawAt(p.x[2], p.y, Str255("Totals"));
    p.drawRight(SmallInt(p.x[4] - 2), p.y, utilities::MoneyText(payments));
    p.drawRight(SmallInt(p.x[6] - 2), p.y, utilities::MoneyText(deposits));
    TextFace(normal);
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(p.settings);
    SetPort(saved);
}
