// The 1099-MISC import from the accounting program's exchange file
// "Zeruvu 1099 Exchange": each 750-byte block becomes one queued 1099
// appended to "Payroll 1099 Misc Queue".
#pragma once

#include <string>

#include "platform/MacTypes.h"

#pragma pack(push, 2)
// One block of the exchange file; texts are length-prefixed MacRoman.
struct Zeruvu1099ExchangeBlock {
    PStr<255> payer;           // 0: name and address lines
    PStr<21> payerID;          // 256
    PStr<21> recipientID;      // 278
    PStr<51> recipientName;    // 300
    PStr<51> street;           // 352
    PStr<51> cityStateZip;     // 404
    PStr<51> account;          // 456
    PStr<21> boxes[9];         // 508: boxes 1-8 and 10
    PStr<21> stateTax;         // 706: box 16
    PStr<20> stateNumber;      // 728: box 17
    Byte directSales;          // 749: box 9
};
#pragma pack(pop)
static_assert(sizeof(Zeruvu1099ExchangeBlock) == 750);

namespace yearend {
struct New1099QueueRec;
inline constexpr const char* kExchangeFileName = "Zeruvu 1099 Exchange";
inline constexpr const char* kBrovikLinksFile = "BrovikLinks";
// The most forms one exchange file may give: more than a company files.
inline constexpr LongInt kMost1099Forms = 1000;

// One queued 1099-MISC from one block (the payer's ID falls back to the
// company's federal ID when the block has none).
New1099QueueRec Convert1099Block(const Zeruvu1099ExchangeBlock& block);
// What is wrong with one block (UTF-8, empty when nothing): a text whose
// length byte is beyond its field, an amount (boxes 1-8, 10 and 16) that does
// not read exactly, a box-9 byte other than 0 or 1.
std::string Check1099Block(const Zeruvu1099ExchangeBlock& block);
}  // namespace yearend

// Imports one exchange file: with ask the user chooses it (and it is kept);
// without, it is looked for in the accounting program's folders and deleted
// once every block has been written to the queue. The whole file is read and
// checked first: more than kMost1099Forms blocks (the file is not read), a
// length that is no whole number of blocks, a block that fails
// Check1099Block, or a form that repeats another of the file or one already
// queued refuses the file with a message, and nothing is queued; a file
// without forms is told. The blocks go into the queue in one write, all or none.
void V11W2REPORTS_CHECKANDCONVERTBROVIK1099(bool ask);
