// The QIF export of a day's paychecks and of a day's liability checks.
#include "links/QIFExport.h"

#include <algorithm>

#include "app/GlobalVariables.h"
#include "company/EZEntryEditor.h"
#include "links/ExportedFiles.h"
#include "links/IIFExport.h"
#include "platform/Files.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

Str255 EXPORTUPDATEUTILS_THEQIFMEMO;

namespace {

void ResetQIFMemo() { EXPORTUPDATEUTILS_THEQIFMEMO = Str255(); }
const GlobalReset kResetQIFMemo(&ResetQIFMemo);

constexpr OSType kQuickenCreator = FourCC("INTU");
constexpr OSType kBigBusinessCreator = FourCC("BigS");
constexpr OSType kTextType = FourCC("TEXT");
// Flag bits of a pay-history line's employee flag word: paid outside the
// check, and kept out of the net.
constexpr int kPaidOutsideBit = 11;
constexpr int kNotInNetBit = 15;
// Option bits of EXPORTUPDATEUTILS_THEQIFFLAGS for the paycheck's M line.
constexpr int kMemoTextBit = 14;
constexpr int kMemoSSNBit = 13;
// The link of the advance earned-income credit, and its allocation code.
constexpr SmallInt kEICLinkIndex = 4;
constexpr LongInt kAdvanceEICCode = -32765;
// The string list of the accounting link's messages and its "nothing exported" item.
constexpr SmallInt kLinkMessages = 527;
constexpr SmallInt kNoPaychecksItem = 18;

bool Bit(LongInt word, int bit) { return (word >> bit) & 1; }

LongInt LineValue(const YTDRecord& row) { return row.amount + row.amount2 + row.amount3; }

// The line of text: code, cleaned text, CR LF.
std::string Line(char code, const std::string& text) {
    return std::string(1, code) + links::iif::Field(text) + "\r\n";
}

// Adds amount to the split of link (created at its place in the chain order).
void AddTo(std::vector<std::pair<QBLinkHndl, LongInt>>& sums, QBLinkHndl link, LongInt amount) {
    for (auto& s : sums)
        if (s.first == link) {
            s.second += amount;
            return;
        }
    sums.emplace_back(link, amount);
}

// The splits in chain order, leaving out the net-pay link and empty sums.
std::vector<links::qif::Split> InChainOrder(const std::vector<std::pair<QBLinkHndl, LongInt>>& sums, QBLinkHndl links) {
    std::vector<links::qif::Split> splits;
    for (QBLinkHndl n = links; n; n = (**n).next) {
        const QBLinkRec link = (**n).link;
        if (link.kind == kLinkKindTotals && link.index == 0) continue;
        for (const auto& s : sums)
            if (s.first == n && s.second != 0) splits.push_back({std::string(link.account.bytes()), s.second});
    }
    return splits;
}

// The last link of the chain that fits.
template <class Fits>
QBLinkHndl LastLink(QBLinkHndl links, Fits fits) {
    QBLinkHndl found = nullptr;
    for (QBLinkHndl n = links; n; n = (**n).next) {
        const QBLinkRec link = (**n).link;
        if (fits(link)) found = n;
    }
    return found;
}

std::string Cut(std::string text, std::size_t length) {
    if (text.size() > length) text.resize(length);
    return text;
}

std::string Utf8(const std::string& macRoman) { return Str255::fromBytes(macRoman).utf8(); }

// The refusal of a check whose splits do not add up to its amount.
void ReportUnbalanced(const std::string& what, const links::qif::CheckSplits& s) {
    int64_t sum = 0;
    for (const auto& split : s.splits) sum += split.amount;
    std::string text = what + " does not balance: its amount is " + links::iif::Amount(s.total) +
                       " and its splits come to " + links::iif::Amount(sum) + " (difference " +
                       links::iif::Amount(sum - s.total) + ").";
    if (s.unlinked > 0) text += "  Some of its amounts have no account link.";
    text += "  Nothing was exported.";
    utilities::StopMessage(Str255(text));
}

// Writes the file of that name in the payroll folder; false (told) on failure.
bool WriteExport(const char* name, const std::string& text, bool bigBusiness) {
    FSSpec file{};
    const Str255 fileName(name);
    OSErr err = FSMakeFSSpec(0, GLOBALVARIABLES_ORIGINALVREFNUM, fileName, &file);
    if (err == noErr || err == fnfErr) err = links::iif::WriteFileBeside(file, text);
    if (err == noErr) {
        FInfo info{};
        if (FSpGetFInfo(&file, &info) == noErr) {
            info.fdCreator = bigBusiness ? kBigBusinessCreator : kQuickenCreator;
            info.fdType = kTextType;
            FSpSetFInfo(&file, &info);
        }
    }
    if (err != noErr) {
        GLOBALVARIABLES_THEERR = err;
        links::iif::ReportFileError(err, (std::string("while writing the export file \"") + name +
                                          "\".  Nothing was exported.")
                                             .c_str());
        return false;
    }
    QUICKBOOKSLINK_G_EXPORTEDLINKFILE = true;
    return true;
}

std::string DoneText(const char* records, const char* file, bool bigBusiness) {
    return std::string(records) + " records have been exported.  Please import the file \"" + file +
           "\", located in the \"Zeruvu Varezev\" folder, into " + (bigBusiness ? "Big Business." : "Quicken.");
}

SmallInt DepartmentLinkIndex(const NewRecord& employee) {
    return SmallInt(QUICKBOOKSLINK_RETRIEVEDEPT(employee.department) + 1);
}

// The employee's record; false when the file does not exist or cannot be read.
bool ReadEmployee(const Str255& file, NewRecord& employee) {
    SmallInt ref = 0;
    if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], file, fsRdPerm, &ref) != noErr) return false;
    LongInt count = LongInt(sizeof employee);
    const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &employee, Str255("NewRecord"));
    FSClose(ref);
    return err == noErr && count == LongInt(sizeof employee);
}

}  // namespace

namespace links::qif {

bool CheckSplits::balanced() const {
    if (splits.empty()) return true;
    int64_t sum = 0;
    for (const Split& s : splits) sum += s.amount;
    return sum == total;
}

CheckSplits PaycheckSplits(const std::vector<YTDRecord>& rows, QBLinkHndl links, SmallInt deptLinkIndex) {
    const auto wageLink = [links](SmallInt index) {
        return LastLink(links, [index](const QBLinkRec& l) { return l.kind == kLinkKindTotals && l.index == index; });
    };
    QBLinkHndl wages = wageLink(deptLinkIndex);
    if (!wages) wages = wageLink(1);
    LongInt net = 0;
    CheckSplits out;
    std::vector<std::pair<QBLinkHndl, LongInt>> sums;
    for (const YTDRecord& row : rows) {
        const LongInt v = LineValue(row);
        const SmallInt kind = row.kind, item = row.item;
        const auto ownLink = [kind, item](const QBLinkRec& l) { return LinkMatchesLine(l.kind, l.index, kind, item); };
        QBLinkHndl link = nullptr;
        LongInt amount = 0;
        if (kind == ytdDeduction) {
            net -= v;
            link = LastLink(links, ownLink);
            amount = v;
        } else if (kind == ytdEmployer) {
            // An employer contribution moves no money on the check: it goes to
            // every link of its own, the expense (debit) and the liability
            // (credit), which balance each other.
            if (v == 0) continue;
            LongInt sides = 0;
            for (QBLinkHndl n = links; n; n = (**n).next)
                if (ownLink((**n).link)) {
                    const LongInt split = (**n).link.debit ? -v : v;
                    AddTo(sums, n, split);
                    sides += split;
                }
            if (sides != 0) ++out.unlinked;  // one side of it has no link
            continue;
        } else if (kind == ytdIncomeNotPaid || Bit(row.empFlags, kPaidOutsideBit) || Bit(row.empFlags, kNotInNetBit)) {
            continue;
        } else {
            net += v;
            link = LastLink(links, ownLink);
            if (!link) link = wages;
            amount = -v;
        }
        if (amount == 0) continue;
        if (link)
            AddTo(sums, link, amount);
        else
            ++out.unlinked;
    }
    out.total = -net;
    out.splits = InChainOrder(sums, links);
    return out;
}

CheckSplits LiabilitySplits(const V9Register& entry, QBLinkHndl links) {
    CheckSplits out;
    out.total = -entry.amount;
    std::vector<std::pair<QBLinkHndl, LongInt>> sums;
    for (int i = 0; i < 10; ++i) {
        const LongInt code = entry.items[i], paid = entry.itemAmounts[i];
        if (code == 0 || paid == 0) continue;
        QBLinkHndl link = code == kAdvanceEICCode
                              ? LastLink(links, [](const QBLinkRec& l) {
                                    return l.kind == kLinkKindSummary && l.index == kEICLinkIndex;
                                })
                              : LastLink(links, [code](const QBLinkRec& l) {
                                    return LinkMatchesAllocation(l.kind, l.index, code);
                                });
        if (link)
            AddTo(sums, link, -paid);
        else
            ++out.unlinked;
    }
    out.splits = InChainOrder(sums, links);
    return out;
}

std::string PaycheckText(const setprintunit::PostedCheck& check, const NewRecord& employee, const CheckSplits& splits,
                         LongWord date, bool bigBusiness) {
    std::string t;
    t += Line('D', iif::Date(date));
    t += Line('N', std::to_string(check.index.checkNumber));
    t += Line('T', iif::Amount(splits.total));
    t += Line('P', std::string(employee.name.bytes()));
    t += "A" + Cut(iif::Field(std::string(employee.street.bytes())), 29) + "\r\n";
    const std::string place = std::string(employee.city.bytes()) + ", " + std::string(employee.state.bytes()) + "  " +
                              std::string(employee.zip.bytes());
    t += "A" + Cut(iif::Field(place), 29) + "\r\n";
    std::string memo;
    if (Bit(EXPORTUPDATEUTILS_THEQIFFLAGS, kMemoTextBit)) memo += std::string(EXPORTUPDATEUTILS_THEQIFMEMO.bytes());
    if (Bit(EXPORTUPDATEUTILS_THEQIFFLAGS, kMemoSSNBit)) memo += std::string(employee.ssn.bytes());
    t += Line('M', memo);
    t += Line('L', "Net Pay");
    for (const Split& s : splits.splits) {
        t += Line('S', s.account);
        t += Line('$', iif::Amount(s.amount));
    }
    t += bigBusiness ? "\r\n" : "^\r\n";
    return t;
}

std::string LiabilityText(const V9Register& entry, const CheckSplits& splits) {
    std::string t;
    t += Line('D', iif::Date(entry.date));
    t += Line('N', std::to_string(entry.number));
    t += Line('T', iif::Amount(splits.total));
    t += Line('P', std::string(entry.payee.bytes()));
    t += Line('M', std::string(entry.memo.bytes()));
    t += Line('L', "Net Pay");
    for (const Split& s : splits.splits) {
        t += Line('S', s.account);
        t += Line('$', iif::Amount(s.amount));
    }
    t += "^\r\n";
    return t;
}

}  // namespace links::qif

bool QUICKENSUPPORT_EXPORTQUICKENPAYROLL(const Str255& listName, LongWord checkDate, LongWord postDate, bool override,
                                         bool bigBusiness, const Str255&, QBLinkHndl links) {
    using namespace links::qif;
    EXPORTUPDATEUTILS_OVERRIDEDATE = override;
    EXPORTUPDATEUTILS_ALTEXPORTDATE = postDate;
    std::string text = "!Type:Bank\r\n";
    bool taken = false;
    std::vector<EZEntryRec> entries;
    EZReadList(listName, entries);
    for (const EZEntryRec& entry : entries) {
        const Str255 file(entry.name);
        NewRecord employee{};
        if (!ReadEmployee(file, employee)) continue;
        const SmallInt deptLinkIndex = DepartmentLinkIndex(employee);
        for (const setprintunit::PostedCheck& check : setprintunit::ReadPayHistory(file, GLOBALVARIABLES_ALTVREFS[1])) {
            if (!UTILITIES_SAMEDAY(check.index.postingDate, checkDate) || check.index.start >= check.index.end) continue;
            const CheckSplits splits = PaycheckSplits(check.rows, links, deptLinkIndex);
            if (!splits.balanced()) {
                QUICKBOOKSLINK_QB_EXPORTISVALID = false;
                InitCursor();
                ReportUnbalanced("The paycheck " + std::to_string(check.index.checkNumber) + " of " +
                                     Utf8(std::string(employee.name.bytes())) + " dated " +
                                     links::iif::Date(check.index.postingDate),
                                 splits);
                links::NoteExportRefused(bigBusiness ? kPaycheckFileBB : kPaycheckFile,
                                         "refused: the paycheck " + std::to_string(check.index.checkNumber) + " of " +
                                             Utf8(std::string(employee.name.bytes())) + " does not balance");
                return false;
            }
            text += PaycheckText(check, employee, splits, override ? postDate : check.index.postingDate, bigBusiness);
            taken = true;
        }
    }
    InitCursor();
    if (!taken) {
        Str255 warning;
        GetIndString(warning, kLinkMessages, kNoPaychecksItem);
        if (warning.empty())
            warning = Str255("Warning:  No records were exported.  Check the date entry of the export dialog; it "
                             "doesn't appear to match payroll records.");
        utilities::MessageAlert(utilities::MessageIcon::Caution, warning);
        return true;
    }
    const char* name = bigBusiness ? kPaycheckFileBB : kPaycheckFile;
    if (!WriteExport(name, text, bigBusiness)) return false;
    utilities::NoteMessage(Str255(DoneText("Payroll", name, bigBusiness)));
    return true;
}

bool QUICKENSUPPORT_EXPORTQUICKENLIABS(QBLinkHndl links, const Str255& registerName, LongWord fromDate, LongWord,
                                       bool includePosted, bool bigBusiness) {
    using namespace links::qif;
    std::vector<V9Register> entries;
    SmallInt ref = 0;
    OSErr err = HOpenDF(0, newutils::RegistersFolder(), registerName, fsRdPerm, &ref);
    if (err == noErr) {
        bool damaged = false;
        err = newutils::ReadEntries(ref, entries, damaged);
        FSClose(ref);
    }
    if (err != noErr) {
        links::iif::ReportFileError(err, (std::string("while reading the check register \"") +
                                          Utf8(std::string(registerName.bytes())) + "\".  Nothing was exported.")
                                             .c_str());
        links::NoteExportRefused(bigBusiness ? kLiabilityFileBB : kLiabilityFile,
                                 "refused: the check register " + Utf8(std::string(registerName.bytes())) +
                                     " could not be read");
        return false;
    }
    std::string text = "!Type:Bank\r\n";
    std::vector<std::size_t> taken;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const V9Register e = entries[i];
        if (!UTILITIES_SAMEDAY(e.date, fromDate) || Bit(e.flags, kRegFlagVoid) || !Bit(e.flags, kRegFlagSystemCheck) ||
            (Bit(e.flags, kRegFlagExported) && !includePosted))
            continue;
        const CheckSplits splits = LiabilitySplits(e, links);
        if (!splits.balanced()) {
            QUICKBOOKSLINK_QB_EXPORTISVALID = false;
            InitCursor();
            ReportUnbalanced("The liability check " + std::to_string(e.number) + " to " +
                                 Utf8(std::string(e.payee.bytes())) + " dated " + links::iif::Date(e.date),
                             splits);
            links::NoteExportRefused(bigBusiness ? kLiabilityFileBB : kLiabilityFile,
                                     "refused: the liability check " + std::to_string(e.number) + " to " +
                                         Utf8(std::string(e.payee.bytes())) + " does not balance");
            return false;
        }
        text += LiabilityText(e, splits);
        taken.push_back(i);
    }
    InitCursor();
    if (taken.empty()) {
        utilities::MessageAlert(utilities::MessageIcon::Caution,
                                Str255("Warning:  No records were exported.  Check the date entry of the export dialog "
                                       "and/or mark the box allowing duplicate checks to be exported."));
        return true;
    }
    const char* name = bigBusiness ? kLiabilityFileBB : kLiabilityFile;
    if (!WriteExport(name, text, bigBusiness)) return false;
    // The file stands: mark what it holds, so that the next export leaves it out.
    err = HOpenDF(0, newutils::RegistersFolder(), registerName, fsRdWrPerm, &ref);
    for (std::size_t k = 0; err == noErr && k < taken.size(); ++k) {
        V9Register e = entries[taken[k]];
        e.flags |= LongInt(1) << kRegFlagExported;
        err = SetFPos(ref, fsFromStart, LongInt(taken[k]) * kV9RegisterBytes);
        LongInt count = kV9RegisterBytes;
        if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &e, Str255("V9Register"));
    }
    if (ref) {
        const OSErr closeErr = FSClose(ref);
        if (err == noErr) err = closeErr;
    }
    if (err != noErr) {
        GLOBALVARIABLES_THEERR = err;
        links::iif::ReportFileError(err, (std::string("while marking the exported checks in the register.  The file \"") +
                                          name + "\" was written; do not import it twice.")
                                             .c_str());
        return false;
    }
    utilities::NoteMessage(Str255(DoneText("Liability", name, bigBusiness)));
    return true;
}
