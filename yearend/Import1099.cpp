// The 1099-MISC import from the accounting program's exchange file.
#include "yearend/Import1099.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/EditCompInfo.h"
#include "links/BrovikLink.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "ui/GroupedCount.h"
#include "ui/OutsideText.h"
#include "ui/Utilities.h"
#include "yearend/FormData.h"
#include "yearend/W2ReportUtils.h"

namespace yearend {
namespace {

constexpr LongInt kBlockBytes = LongInt(sizeof(Zeruvu1099ExchangeBlock));
constexpr int kItemFolderSlot = 18;

template <std::size_t N>
Str255 Text(const PStr<N>& s) {
    return Str255::fromBytes(s.bytes());
}

const NewCompRec* Company() {
    Handle h = GLOBALVARIABLES_CURRENTCOMPANY;
    if (!h || !*h || GetHandleSize(h) < Size(sizeof(NewCompRec))) return nullptr;
    return *TypedHandle<NewCompRec>(h);
}

// The year an imported entry carries: the form year in memory, else this year.
SmallInt ImportYear() {
    if (W2REPORTUTILS_THEW2DATA.year > 0) return W2REPORTUTILS_THEW2DATA.year;
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec d{};
    SecondsToDate(now, &d);
    return d.year;
}

bool FileExists(SmallInt volume, LongInt folder, const Str255& name) {
    FInfo info{};
    return folder != 0 && HGetFInfo(volume, folder, name, &info) == noErr;
}

// The exchange file in the accounting program's folders (the preferences
// folder first, then its program folder); false when it is in neither.
bool FindExchangeFile(FSSpec& where) {
    const SmallInt volume = CARBONSUPPORT_ORIGINALVOLUME;
    const Str255 name(kExchangeFileName);
    if (!FileExists(volume, GLOBALVARIABLES_ALTVREFS[kItemFolderSlot], Str255(kBrovikLinksFile))) return false;
    for (LongInt (*find)() : {&FindBrovikPrefs, &FindBrovikPrefs1}) {
        const LongInt folder = find();
        if (FileExists(volume, folder, name)) {
            where.vRefNum = volume;
            where.parID = folder;
            where.name = Str63(name);
            return true;
        }
    }
    return false;
}

// The same form as far as the queue tells: year, every text and every box.
bool Same1099(const New1099QueueRec& a, const New1099QueueRec& b) {
    if (a.year != b.year) return false;
    for (std::size_t k = 0; k < std::size(a.strings); ++k)
        if (a.strings[k].bytes() != b.strings[k].bytes()) return false;
    return std::equal(std::begin(a.flags), std::end(a.flags), std::begin(b.flags));
}

}  // namespace

std::string Check1099Block(const Zeruvu1099ExchangeBlock& block) {
    // Each text's length byte within its field.
    const struct {
        const char* name;
        std::size_t length, capacity;
    } texts[] = {
        {"the payer", std::size_t(block.payer.len), 255},
        {"the payer's ID", std::size_t(block.payerID.len), 21},
        {"the recipient's ID", std::size_t(block.recipientID.len), 21},
        {"the recipient's name", std::size_t(block.recipientName.len), 51},
        {"the street", std::size_t(block.street.len), 51},
        {"the city, state and ZIP", std::size_t(block.cityStateZip.len), 51},
        {"the account number", std::size_t(block.account.len), 51},
        {"box 16", std::size_t(block.stateTax.len), 21},
        {"box 17", std::size_t(block.stateNumber.len), 20},
    };
    for (const auto& t : texts)
        if (t.length > t.capacity)
            return "the length of " + std::string(t.name) + " (" + std::to_string(t.length) +
                   ") is beyond its field of " + std::to_string(t.capacity);
    // Texts hold no NUL or other control byte (a CR would split a name over
    // two lines of the form); only the payer's lines are parted by CRs.
    const struct {
        const char* name;
        std::string_view bytes;
        std::string_view allowed;
    } names[] = {
        {"the payer", block.payer.bytes(), "\r"},
        {"the payer's ID", block.payerID.bytes(), ""},
        {"the recipient's ID", block.recipientID.bytes(), ""},
        {"the recipient's name", block.recipientName.bytes(), ""},
        {"the street", block.street.bytes(), ""},
        {"the city, state and ZIP", block.cityStateZip.bytes(), ""},
        {"the account number", block.account.bytes(), ""},
        {"box 17", block.stateNumber.bytes(), ""},
    };
    for (const auto& n : names)
        if (const std::string why = outsidetext::ControlByteWhy(n.bytes, n.allowed); !why.empty())
            return std::string(n.name) + why.substr(2);  // "... holds a control byte (0) at character 4, ..."

    static constexpr const char* kBoxes[] = {"box 1", "box 2", "box 3", "box 4", "box 5",
                                             "box 6", "box 7", "box 8", "box 10"};
    for (int k = 0; k < 9; ++k)
        if (std::size_t(block.boxes[k].len) > 21)
            return "the length of " + std::string(kBoxes[k]) + " is beyond its field of 21";
    bool anyAmount = false;
    for (int k = 0; k <= 9; ++k) {
        const PStr<21>& amount = k < 9 ? block.boxes[k] : block.stateTax;
        const std::optional<int64_t> cents = ExactCents(amount.bytes());
        const std::string box = k < 9 ? kBoxes[k] : "box 16";
        if (!cents) return box + " (\"" + MacRomanToUtf8(amount.bytes()) + "\") is not an amount";
        if (*cents < 0) return box + " (\"" + MacRomanToUtf8(amount.bytes()) + "\") is negative";
        if (*cents > std::numeric_limits<LongInt>::max())
            return box + " (\"" + MacRomanToUtf8(amount.bytes()) + "\") is too large";
        anyAmount = anyAmount || *cents != 0;
    }
    if (block.directSales > 1) return "box 9 holds " + std::to_string(int(block.directSales)) + ", not 0 or 1";
    // The recipient's TIN: nine digits, with or without dashes.
    const std::string_view tin = block.recipientID.bytes();
    int digits = 0;
    bool tinOK = true;
    for (char c : tin) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c != '-' && c != ' ') tinOK = false;
    }
    if (!tinOK || digits != 9)
        return "the recipient's ID (\"" + MacRomanToUtf8(tin) + "\") is not a TIN of nine digits";
    if (!anyAmount && block.directSales == 0) return "it holds no amount at all";
    return {};
}

New1099QueueRec Convert1099Block(const Zeruvu1099ExchangeBlock& block) {
    New1099QueueRec r{};
    r.year = ImportYear();
    auto set = [&r](int field, const Str255& text) { r.strings[field - 1] = text; };
    set(k1099Payer, Text(block.payer));
    Str255 payerID = Text(block.payerID);
    if (payerID.empty())
        if (const NewCompRec* c = Company()) payerID = Text(c->ein);
    set(k1099PayerID, payerID);
    set(k1099RecipientID, Text(block.recipientID));
    set(k1099RecipientName, Text(block.recipientName));
    set(k1099Street, Text(block.street));
    set(k1099CityStateZip, Text(block.cityStateZip));
    set(k1099Account, Text(block.account));
    for (int k = 0; k < 9; ++k) set(kMiscRents + k, Text(block.boxes[k]));  // boxes 1-8 and 10: fields 8-16
    set(kMiscStateTax1, Text(block.stateTax));
    set(kMiscStateNumber1, Text(block.stateNumber));
    r.flags[k1099CheckDirectSales - 1] = block.directSales != 0;
    return r;
}

}  // namespace yearend

using namespace yearend;

void V11W2REPORTS_CHECKANDCONVERTBROVIK1099(bool ask) {
    FSSpec source{};
    if (ask) {
        if (!CARBONSUPPORT_MYGETFILE(FourCC("DivA"), nullptr, 0, Str255("Select the file to import:"), source)) return;
    } else if (!FindExchangeFile(source)) {
        return;
    }
    // The whole file is read and checked before anything is queued; a file
    // of more forms than a company files is not read at all.
    SmallInt ref = 0;
    OSErr err = FSpOpenDF(&source, fsRdPerm, &ref);
    LongInt length = 0;
    if (err == noErr) err = GetEOF(ref, &length);
    std::vector<Zeruvu1099ExchangeBlock> blocks;
    const bool tooMany = err == noErr && length / kBlockBytes > kMost1099Forms;
    if (err == noErr && length % kBlockBytes == 0 && !tooMany) {
        blocks.resize(std::size_t(length / kBlockBytes));
        for (Zeruvu1099ExchangeBlock& block : blocks) {
            LongInt count = kBlockBytes;
            err = PAYROLLVARIABLES_ADJREAD(ref, &count, &block, Str255("Zeruvu1099ExchangeBlock"));
            if (err == noErr && count != kBlockBytes) err = eofErr;
            if (err != noErr) break;
        }
    }
    if (ref) FSClose(ref);
    const std::string fileName = MacRomanToUtf8(source.name.bytes());
    std::string problem;
    if (err != noErr)
        problem = "it could not be read (error #" + std::to_string(err) + ")";
    else if (tooMany)
        problem = "it holds " + utilities::GroupedCount(length / kBlockBytes) + " forms, more than the " +
                  utilities::GroupedCount(kMost1099Forms) + " a company files";
    else if (length % kBlockBytes != 0)
        problem = "its length of " + std::to_string(length) + " bytes is not a whole number of 1099 forms of " +
                  std::to_string(kBlockBytes) + " bytes";
    // Every refused form is named in the Payroll Log; the message names the first.
    std::size_t refusedForms = 0;
    for (std::size_t k = 0; problem.empty() && k < blocks.size(); ++k)
        if (const std::string why = Check1099Block(blocks[k]); !why.empty()) {
            problem = "form " + std::to_string(k + 1) + " of " + std::to_string(blocks.size()) + ": " + why;
            for (std::size_t j = k; j < blocks.size(); ++j)
                if (const std::string each = Check1099Block(blocks[j]); !each.empty()) {
                    ++refusedForms;
                    V11LOGGER_ADDTOLOGFILE(Str255("1099 import of \"" + fileName + "\" refused form " +
                                                  std::to_string(j + 1) + ": " + each));
                }
        }
    if (refusedForms > 1)
        problem += " (" + std::to_string(refusedForms) + " forms are refused; the Payroll Log lists each)";
    // A form given twice, in the file or already queued, would report its income twice.
    std::vector<New1099QueueRec> records;
    if (problem.empty()) {
        std::vector<New1099QueueRec> queued;
        Read1099Queue(kMiscQueueName, queued);
        records.reserve(blocks.size());
        for (const Zeruvu1099ExchangeBlock& block : blocks) records.push_back(Convert1099Block(block));
        for (std::size_t k = 0; problem.empty() && k < records.size(); ++k) {
            const std::string form = "form " + std::to_string(k + 1) + " of " + std::to_string(records.size()) +
                                     " (" + Rec1099Field(records[k], k1099RecipientName) + ", " +
                                     Rec1099Field(records[k], k1099RecipientID) + ")";
            for (std::size_t j = 0; problem.empty() && j < k; ++j)
                if (Same1099(records[j], records[k]))
                    problem = form + " repeats form " + std::to_string(j + 1) + " box for box";
            for (std::size_t j = 0; problem.empty() && j < queued.size(); ++j)
                if (Same1099(queued[j], records[k]))
                    problem = form + " is already in \"" + std::string(kMiscQueueName) + "\" as form " +
                              std::to_string(j + 1);
        }
    }
    if (!problem.empty()) {
        LogFailure("The 1099 import refused \"" + fileName + "\": " + problem, err != noErr ? err : OSErr(ioErr));
        utilities::StopMessage(Str255("The 1099 file \"" + fileName + "\" cannot be imported: " + problem +
                                      ".  Nothing was added to the queue."));
        return;
    }
    // A file without forms is told, and no queue is made for it.
    if (records.empty()) {
        utilities::NoteMessage(Str255("The 1099 file \"" + fileName + "\" holds no 1099 forms, so nothing was added to "
                                      "the queue."));
        return;
    }
    // All of the forms or none.
    if (!Append1099QueueRecords(kMiscQueueName, records)) {
        LogFailure("The 1099 import could not write to \"Payroll 1099 Misc Queue\"", ioErr);
        utilities::StopMessage(Str255("The 1099 forms of \"" + fileName +
                                      "\" could not be added to \"Payroll 1099 Misc Queue\".  The queue was left as "
                                      "it was."));
        return;
    }
    // The exchange file goes only once every block of it is safely in the queue.
    if (!ask) FSpDelete(&source);
}
