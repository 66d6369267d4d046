// The 1099-MISC import from the accounting program's exchange file.
#include "yearend/Import1099.h"

#include <vector>

#include "app/GlobalVariables.h"
#include "company/EditCompInfo.h"
#include "links/BrovikLink.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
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

}  // namespace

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
    SmallInt ref = 0;
    if (FSpOpenDF(&source, fsRdPerm, &ref) != noErr) return;
    LongInt length = 0;
    const bool sized = GetEOF(ref, &length) == noErr;
    std::vector<Zeruvu1099ExchangeBlock> blocks;
    for (;;) {
        Zeruvu1099ExchangeBlock block{};
        LongInt count = kBlockBytes;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &block, Str255("Zeruvu1099ExchangeBlock")) != noErr ||
            count != kBlockBytes)
            break;
        blocks.push_back(block);
    }
    FSClose(ref);
    // The whole file was blocks: a trailing part of a block is a damaged file.
    bool complete = sized && LongInt(blocks.size()) * kBlockBytes == length;

    // The queue exists afterwards even when the file held no block.
    if (!QueueExists(kMiscQueueName)) {
        HCreate(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ALTVREFS[1], Str255(kMiscQueueName), kQueueCreator,
                kQueueFileType);
    }
    for (const Zeruvu1099ExchangeBlock& block : blocks) {
        if (!Write1099QueueRecord(kMiscQueueName, Convert1099Block(block), -1)) {
            LogFailure("The 1099 import could not write to \"Payroll 1099 Misc Queue\"", ioErr);
            complete = false;
            break;
        }
    }
    // The exchange file goes only once every block of it is safely in the queue.
    if (!ask && complete) FSpDelete(&source);
}
