#include "links/IIFLiabilities.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/V9CheckRoutines.h"
#include "links/ExportedFiles.h"
#include "links/IIFExport.h"
#include "links/RegisterMarks.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "ui/Utilities.h"

namespace {

using links::iif::Amount;
using links::iif::Writer;

constexpr const char* kManualName = "Zeruvu Varezev Liabs Export.iif";
constexpr const char* kMemo = "Payroll Liability Check";
constexpr int kRegistersFolderSlot = 2;
constexpr SmallInt kEICLinkIndex = 4;  // kind 8, index 4: the EIC payment line

bool Bit(LongInt flags, int bit) { return ((flags >> bit) & 1) != 0; }

// The chain's debit flags inverted and its working amounts at 0 for the
// length of the export; both as they were again at the end, whatever way it ends.
class ChainDuringExport {
public:
    explicit ChainDuringExport(QBLinkHndl links) : links_(links) {
        for (QBLinkHndl l = links_; l; l = (**l).next) {
            saved_.push_back({(**l).link.debit, (**l).link.amount});
            (**l).link.debit = (**l).link.debit ? 0 : 1;
            (**l).link.amount = 0;
        }
    }
    ~ChainDuringExport() {
        std::size_t i = 0;
        for (QBLinkHndl l = links_; l && i < saved_.size(); l = (**l).next, ++i) {
            (**l).link.debit = saved_[i].debit;
            (**l).link.amount = saved_[i].amount;
        }
    }
    ChainDuringExport(const ChainDuringExport&) = delete;
    ChainDuringExport& operator=(const ChainDuringExport&) = delete;

private:
    struct Saved {
        uint8_t debit;
        LongInt amount;
    };
    QBLinkHndl links_;
    std::vector<Saved> saved_;
};

void ClearAmounts(QBLinkHndl links) {
    for (QBLinkHndl l = links; l; l = (**l).next) (**l).link.amount = 0;
}

bool Exported(const V9Register& e, LongWord date, bool allowDuplicates) {
    return UTILITIES_SAMEDAY(e.date, date) && Bit(e.flags, kRegFlagSystemCheck) && !Bit(e.flags, kRegFlagVoid) &&
           (allowDuplicates || !Bit(e.flags, kRegFlagPostedToAccounting));
}

// The advance EIC credit of an entry: the allocations to "Adv. EIC", as a positive amount.
LongInt EICCredit(const V9Register& e) {
    long long sum = 0;
    for (int slot = 0; slot < 10; ++slot)
        if (e.items[slot] == kLiabItemAdvEIC) sum += e.itemAmounts[slot];
    return LongInt(std::llabs(sum));
}

// Collects the entry's allocations into the links (debit flags inverted):
// the EIC link takes the credit, a liability link the allocations to its item.
void Collect(const V9Register& e, QBLinkHndl links) {
    const LongInt eic = EICCredit(e);
    for (int slot = 0; slot < 10; ++slot) {
        const LongInt id = e.items[slot];
        const LongInt amount = e.itemAmounts[slot];
        for (QBLinkHndl l = links; l; l = (**l).next) {
            QBLinkRec& link = (**l).link;
            if (link.kind == kLinkKindSummary && link.index == kEICLinkIndex) {
                link.amount = eic;
            } else if (link.debit && links::LinkMatchesAllocation(link.kind, link.index, id)) {
                link.amount += LongInt(std::llabs(static_cast<long long>(amount)));
            }
        }
    }
}

// The lines of one liability check, and whether they add up to zero. credits
// and debits are the two sides (the check's amount is a credit).
bool WriteCheck(const V9Register& e, const Str255& cash, QBLinkHndl links, Writer& out, long long& credits,
                long long& debits) {
    QUICKBOOKSLINK_EXPORTIFFHEADERLIAB(e, out, cash);
    credits = e.amount;
    debits = 0;
    const std::string date = links::iif::Date(e.date);
    for (QBLinkHndl l = links; l; l = (**l).next) {
        const QBLinkRec link = (**l).link;
        if (link.amount <= 0) continue;
        // The stored debit flag is the inverse of the one used while exporting.
        const bool credit = link.debit == 0;
        (credit ? credits : debits) += link.amount;
        out.add("SPL").add("CHECK").add(date).add(link.account.bytes()).add("");
        out.add(Amount(credit ? -link.amount : link.amount)).add("").add(kMemo).add("N").add("").add("");
        out.endLine();
    }
    links::iif::WriteEnd(out);
    return credits == debits;
}

// Alert 550: the check's number, its payee, both sides and the difference.
void ReportUnbalanced(const V9Register& e, long long credits, long long debits) {
    const std::string difference = "  (Difference of $" + Amount(credits - debits) + ")";
    ParamText(Str255(std::to_string(e.number)), Str255(e.payee), Str255(Amount(credits)),
              Str255(Amount(debits) + difference));
    StopAlert(links::kUnbalancedLiabilityAlert, nullptr);
}

}  // namespace

void QUICKBOOKSLINK_EXPORTIFFHEADERLIAB(const V9Register& entry, Writer& out, const Str255& cashAccount) {
    const std::string payee(entry.payee.bytes());
    out.add("TRNS").add("CHECK").add(links::iif::Date(entry.date)).add(cashAccount.bytes()).add(payee);
    out.add(Amount(-entry.amount)).add(std::to_string(entry.number)).add(kMemo).add("N").add("N");
    out.add(payee).add("").add("");
    out.endLine();
}

bool QUICKBOOKSLINK_EXPORTQBLIABILITIES(const Str255& registerName, const Str255& cashAccount, LongWord date,
                                        QBLinkHndl links, bool allowDuplicates) {
    const links::iif::Destination destination = links::iif::ChooseDestination(Str255(kManualName));
    Str255 cash = cashAccount;
    if (cash.empty())
        for (QBLinkHndl l = links; l; l = (**l).next)
            if ((**l).link.kind == kLinkKindTotals && (**l).link.index == 0) cash = Str255((**l).link.account);

    // The register is read whole; an entry is exported as it was read.
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kRegistersFolderSlot];
    std::vector<V9Register> entries;
    {
        const OSErr err = links::ReadRegister(registerName, folder, entries);
        if (err != noErr) {
            links::iif::ReportFileError(
                err, ("reading the check register \"" + std::string(registerName.bytes()) +
                      "\".  Nothing was exported.").c_str());
            links::NoteExportRefused(destination.file,
                                     "refused: the check register " + registerName.utf8() + " could not be read");
            return false;
        }
    }

    // The whole file is built first: a check that does not balance refuses the export before anything is written.
    Writer out;
    links::iif::WriteHeaders(out);
    std::vector<V9Register> exported;
    {
        const ChainDuringExport chain(links);
        for (const V9Register& e : entries) {
            if (!Exported(e, date, allowDuplicates)) continue;
            Collect(e, links);
            long long credits = 0, debits = 0;
            const bool balanced = WriteCheck(e, cash, links, out, credits, debits);
            ClearAmounts(links);
            if (!balanced) {
                QUICKBOOKSLINK_QB_EXPORTISVALID = false;
                ReportUnbalanced(e, credits, debits);
                links::NoteExportRefused(destination.file, "refused: the liability check number " +
                                                               std::to_string(e.number) + " to " +
                                                               Str255(e.payee).utf8() + " does not balance");
                return false;
            }
            exported.push_back(e);
        }
    }
    if (exported.empty()) {
        utilities::MessageAlert(utilities::MessageIcon::Caution,
                                Str255("Warning:  No records were exported.  Check the date entry of the export dialog "
                                       "and/or mark the box allowing duplicate checks to be exported."));
        return false;
    }

    if (const OSErr err = links::iif::WriteFileBeside(destination.file, out.text()); err != noErr) {
        links::iif::ReportFileError(
            err, ("writing the export file \"" + std::string(destination.file.name.bytes()) +
                  "\".  Nothing was exported.").c_str());
        return false;
    }
    // Only a file that QuickBooks has (or that the user was told to import) marks its checks as posted.
    if (destination.handOff && !links::iif::HandOff(destination.file)) return false;
    if (const OSErr err = links::MarkExported(registerName, folder, exported); err != noErr) {
        utilities::StopMessage(Str255::fromBytes(
            "Error #" + std::to_string(err) + " marking the exported checks as posted in \"" +
            std::string(registerName.bytes()) +
            "\".  The file was exported, but these checks are not marked as posted and would be exported again."));
    }
    if (!destination.handOff)
        utilities::NoteMessage(Str255(
            "Liability checks have been exported.  Please import the file \"Zeruvu Varezev Liabs Export\", located "
            "in the \"Zeruvu Varezev\" folder, into QuickBooks."));
    return true;
}
