// The downloaded links of a format file and the title look-up of the older
// set-up's writers.
#include "links/ExportUpdateUtils.h"

#include <cstring>

#include "app/GlobalVariables.h"
#include "app/NewPrefsStorage.h"
#include "items/V11VEAssistant.h"
#include "platform/Memory.h"

AltQIFInMemHndl EXPORTUPDATEUTILS_FIRSTLINKMATCH = nullptr;
Str255 EXPORTUPDATEUTILS_THESPLITMEMO;

namespace {

void ResetDownloadState() {
    EXPORTUPDATEUTILS_FIRSTLINKMATCH = nullptr;
    EXPORTUPDATEUTILS_THESPLITMEMO = Str255();
}
const GlobalReset kResetDownloadState(&ResetDownloadState);

// Summary line n takes entry n - 1, so the order here must follow the line numbers 1 to 6.
const char* const kSummaryTitles[] = {"Regular pay",        "Regular overtime", "Regular double overtime",
                                      "Regular commission", "Regular bonus",    "EIC Payment"};

// The title of a pay-history variable without a link: the summary line's
// name (kind 8), else the title of the item file's record; empty when there
// is none.
Str255 VariableTitle(SmallInt index, SmallInt kind) {
    if (kind == 8) return index >= 1 && index <= 6 ? Str255(kSummaryTitles[index - 1]) : Str255();
    // Gross and net (kind 99) stop here with an empty title, and a negative index never reaches
    // the record read.
    if (kind < 1 || kind > 3 || index < 0) return Str255();
    IncWithRec rec{};
    // Each look-up overwrites the shared error, with noErr too, so a caller must save an earlier
    // error first.
    GLOBALVARIABLES_THEERR = ReadItemRecord(kind, index, rec);
    return GLOBALVARIABLES_THEERR == noErr ? Str255(rec.title) : Str255();
}

}  // namespace

void EXPORTUPDATEUTILS_DOWNLOADLINKS() {
    // Only the head is cleared; a chain still loaded must first go through
    // EXPORTUPDATEUTILS_KILLLINKS.
    EXPORTUPDATEUTILS_FIRSTLINKMATCH = nullptr;
    std::vector<LinkBlock> links;
    links::format::ReadFormatFile(Str255(NEWPREFS_LINKUSING), NEWPREFS_LINKTO, links);
    AltQIFInMemHndl last = nullptr;
    for (const LinkBlock& block : links) {
        auto node = TypedHandle<AltQIFInMemRec>(NewHandleClear(Size(sizeof(AltQIFInMemRec))));
        // When memory runs out, the links chained so far stay usable, as the last node's next is
        // nil.
        if (node == nullptr) break;
        AltQIFInMemRec rec;
        rec.AccountName = block.AccountName;
        rec.CategoryName = block.CategoryName;
        rec.VariableKind = Byte(block.VariableKind & 0xFF);
        rec.VariableIndex = block.VariableKind == 8 ? block.VariableIndex : SmallInt(block.VariableIndex - 1);
        rec.next = nullptr;
        std::memcpy(*node, &rec, sizeof rec);
        if (last == nullptr)
            EXPORTUPDATEUTILS_FIRSTLINKMATCH = node;
        else
            (**last).next = node;
        // Appending at the tail keeps file order, which decides between duplicate links in
        // EXPORTUPDATEUTILS_GETCATTITLE.
        last = node;
    }
}

void EXPORTUPDATEUTILS_KILLLINKS() {
    while (EXPORTUPDATEUTILS_FIRSTLINKMATCH != nullptr) {
        AltQIFInMemHndl head = EXPORTUPDATEUTILS_FIRSTLINKMATCH;
        // The next link must be read before the node that holds it is disposed.
        EXPORTUPDATEUTILS_FIRSTLINKMATCH = (**head).next;
        DisposeHandle(reinterpret_cast<Handle>(head));
    }
    EXPORTUPDATEUTILS_FIRSTLINKMATCH = nullptr;
}

void EXPORTUPDATEUTILS_GETCATTITLE(SmallInt index, SmallInt kind, Str255& first, Str255& second, const Str255&,
                                   bool noTitle) {
    first = Str255();
    second = Str255();
    for (AltQIFInMemHndl h = EXPORTUPDATEUTILS_FIRSTLINKMATCH; h != nullptr; h = (**h).next) {
        if ((**h).VariableIndex != index || SmallInt((**h).VariableKind) != kind) continue;
        // The loop runs on after a match, so a later duplicate replaces both texts.
        first = Str255((**h).AccountName);
        second = Str255((**h).CategoryName);
    }
    // A link with two empty texts also falls back to the title, but "<NA>" counts as text and
    // prevents it.
    if (!noTitle && first.empty() && second.empty()) second = VariableTitle(index, kind);
}
