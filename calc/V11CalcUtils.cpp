#include "calc/V11CalcUtils.h"

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"

SmallInt V11CALCUTILS_G_FALLOUTFACTOR = 0;

namespace {

void ResetV11CalcUtils() { V11CALCUTILS_G_FALLOUTFACTOR = 0; }
const GlobalReset kResetV11CalcUtils(&ResetV11CalcUtils);

RecInMemHndl ChainOfKind(SmallInt kind) {
    if (kind == kItemDeduction) return GLOBALVARIABLES_FIRSTWITHHOLDING;
    if (kind == kItemEmployer) return GLOBALVARIABLES_FIRSTEMPLOYER;
    return GLOBALVARIABLES_FIRSTINCOME;
}

// True when item shelters the item x (x's kind and index are in item's list).
bool Shelters(RecInMemHndl item, RecInMemHndl x) {
    return BITCHECKER_ITEMISINPACKEDHANDLE((**item).relatedItems, (**x).rec.kind, (**x).rec.itemIndex);
}

// Unlinks the last deduction of the chain that passes the test and makes it
// the head (nothing when it is the head already or there is none).
void BringLastToFront(bool (*test)(LongInt)) {
    RecInMemHndl found = nullptr, before = nullptr, previous = nullptr;
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; previous = h, h = (**h).next) {
        if (test((**h).rec.typeWord)) {
            found = h;
            before = previous;
        }
    }
    if (!found || !before) return;
    (**before).next = (**found).next;
    (**found).next = GLOBALVARIABLES_FIRSTWITHHOLDING;
    GLOBALVARIABLES_FIRSTWITHHOLDING = found;
}

}  // namespace

RecInMemHndl V11CALCUTILS_RETURNBASEHANDLE(SmallInt kind, SmallInt index) {
    RecInMemHndl found = nullptr;
    for (RecInMemHndl h = ChainOfKind(kind); h; h = (**h).next)
        if ((**h).rec.itemIndex == index) found = h;
    return found;
}

bool V11CALCUTILS_CHECKTREE(RecInMemHndl item, SmallInt index) {
    if (++V11CALCUTILS_G_FALLOUTFACTOR > kShelterLoopLimit) return true;
    SmallInt position = 1, kind = 0, entry = 0;
    while (BITCHECKER_RETURNNEXTITEMINPACKEDHANDLE((**item).relatedItems, position, kind, entry)) {
        if (kind != kItemDeduction) continue;
        RecInMemHndl deduction = V11CALCUTILS_RETURNBASEHANDLE(kItemDeduction, entry);
        if (deduction && V11CALCUTILS_CHECKTREE(deduction, index)) return true;
    }
    return false;
}

bool V11CALCUTILS_CHECKLOOPING(RecInMemHndl item) {
    V11CALCUTILS_G_FALLOUTFACTOR = 0;
    bool looping = false;
    SmallInt position = 1, kind = 0, entry = 0;
    while (BITCHECKER_RETURNNEXTITEMINPACKEDHANDLE((**item).relatedItems, position, kind, entry)) {
        if (kind != kItemDeduction) continue;
        if (RecInMemHndl deduction = V11CALCUTILS_RETURNBASEHANDLE(kItemDeduction, entry))
            looping = V11CALCUTILS_CHECKTREE(deduction, (**item).rec.itemIndex);
    }
    if (V11CALCUTILS_G_FALLOUTFACTOR > kShelterLoopLimit) looping = true;
    return looping;
}

bool V11CALCUTILS_ITSNOWAHEAD(RecInMemHndl a, RecInMemHndl b, RecInMemHndl start) {
    bool seenA = false;
    for (RecInMemHndl h = start; h; h = (**h).next) {
        if (h == a) seenA = true;
        else if (h == b && seenA) return true;
    }
    return false;
}

RecInMemHndl V11CALCUTILS_MOVETOBACK(RecInMemHndl item, RecInMemHndl head) {
    if (!item || !head || !(**head).next) return head;
    RecInMemHndl previous = nullptr, h = head;
    while (h && h != item) {
        previous = h;
        h = (**h).next;
    }
    if (!h) return head;
    if (!(**item).next) return head;  // the last already
    if (previous)
        (**previous).next = (**item).next;
    else
        head = (**item).next;
    RecInMemHndl last = head;
    while ((**last).next) last = (**last).next;
    (**last).next = item;
    (**item).next = nullptr;
    return head;
}

void V11CALCUTILS_MOVEFEDERALANDFICA() {
    BringLastToFront(BITCHECKER_DEDISMEDICARE);
    BringLastToFront(BITCHECKER_DEDISSS);
    BringLastToFront(BITCHECKER_DEDISFEDERAL);
}

void V11CALCUTILS_MOVEFEDERALCANADA() {
    RecInMemHndl federal = nullptr;
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next)
        if (BITCHECKER_DEDISFEDERAL((**h).rec.typeWord)) federal = h;
    if (federal) GLOBALVARIABLES_FIRSTWITHHOLDING = V11CALCUTILS_MOVETOBACK(federal, GLOBALVARIABLES_FIRSTWITHHOLDING);
}

bool V11CALCUTILS_CANTHISBECALCULATEDYET(RecInMemHndl item) {
    SmallInt position = 1, kind = 0, entry = 0;
    while (BITCHECKER_RETURNNEXTITEMINPACKEDHANDLE((**item).relatedItems, position, kind, entry)) {
        bool inChain = false;
        for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next)
            if ((**h).rec.kind == kind && (**h).rec.itemIndex == entry) inChain = true;
        if (!inChain) continue;
        bool onCheck = false;
        for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l; l = (**l).next)
            if ((**l).rec.kind == kind && (**l).rec.item == entry) onCheck = true;
        if (!onCheck) return false;
    }
    return true;
}

void SortByShelters() {
    // A loop among shelters is refused: the stored order stands.
    bool loopFound = false;
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next) {
        if (!V11CALCUTILS_CHECKLOOPING(h)) continue;
        ParamText(Str255((**h).title), Str255(), Str255(), Str255());
        InitCursor();
        if (StopAlert(kShelterLoopAlert, nullptr) == 1) return;
        loopFound = true;
    }
    if (loopFound) return;

    bool anyList = false;
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next)
        if ((**h).relatedItems) anyList = true;
    V11CALCUTILS_MOVEFEDERALANDFICA();
    if (!anyList) return;

    // A: the deductions with a list; B: those without, each in its order.
    RecInMemHndl aHead = nullptr, aTail = nullptr, bHead = nullptr, bTail = nullptr;
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h;) {
        RecInMemHndl next = (**h).next;
        (**h).next = nullptr;
        const bool hasList = (**h).relatedItems != nullptr;
        RecInMemHndl& head = hasList ? aHead : bHead;
        RecInMemHndl& tail = hasList ? aTail : bTail;
        if (tail)
            (**tail).next = h;
        else
            head = h;
        tail = h;
        h = next;
    }
    if (aHead) {
        // Every shelter must stand before each deduction it shelters: a
        // deduction found before a shelter of its own goes to the back and is
        // reached again. The loop check above makes this end.
        for (RecInMemHndl x = aHead; x;) {
            RecInMemHndl next = (**x).next;
            for (RecInMemHndl y = aHead; y; y = (**y).next) {
                if (y != x && Shelters(y, x) && V11CALCUTILS_ITSNOWAHEAD(x, y, aHead)) {
                    aHead = V11CALCUTILS_MOVETOBACK(x, aHead);
                    break;
                }
            }
            x = next;
        }
        RecInMemHndl last = aHead;
        while ((**last).next) last = (**last).next;
        (**last).next = bHead;
        GLOBALVARIABLES_FIRSTWITHHOLDING = aHead;
    } else {
        GLOBALVARIABLES_FIRSTWITHHOLDING = bHead;
    }
}

void V11CALCUTILS_V11CALCULATEPAYROLL(bool skipAll) {
    if (skipAll) return;
    if (!V11CALCUTILS_V11CALCULATEINCOME()) return;
    if (!V11CALCUTILS_V11CALCULATEDEDUCTIONS()) return;
    V11CALCUTILS_V11CALCULATECONTRIBUTIONS();
}

bool V11CALCUTILS_V11CALCULATEINCOME() { return true; }
bool V11CALCUTILS_V11CALCULATEDEDUCTIONS() { return true; }
bool V11CALCUTILS_V11CALCULATECONTRIBUTIONS() { return true; }
