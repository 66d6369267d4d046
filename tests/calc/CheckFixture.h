// An employee built in memory for the paycheck tests: the master record and
// the three item chains made directly (no employee file), the check
// calculated by the program's driver, and the lines read back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "calc/ProcessPayrollUnit.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Memory.h"
#include "tests/support/ScratchHome.h"

namespace checktest {

constexpr LongInt Bits(std::initializer_list<int> bits) {
    LongWord w = 0;
    for (int b : bits) w |= LongWord(1) << b;
    return LongInt(w);
}

// A packed item list of (kind, index) entries, host order.
inline Handle List(std::initializer_list<std::pair<SmallInt, SmallInt>> entries) {
    Handle h = NewHandleClear(Size(entries.size() * 4));
    SmallInt* p = reinterpret_cast<SmallInt*>(*h);
    for (const auto& e : entries) {
        *p++ = e.first;
        *p++ = e.second;
    }
    return h;
}

// One line of the check, copied out.
struct CheckLine {
    std::string title;
    SmallInt kind, item;
    LongInt amount, hours, rate, diff1Hours, diff1Amount, diff2Hours, diff2Amount;
    SmallInt mark;
};

// The lines of the check, copied out.
inline std::vector<CheckLine> Lines() {
    std::vector<CheckLine> out;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecinMem& l = **h;
        const YTDRecord r = l.rec;
        out.push_back({std::string(l.title.bytes()), r.kind, r.item, r.amount, r.hours, r.rate, r.hours2, r.amount2,
                       r.hours3, r.amount3, r.reserved24});
    }
    return out;
}
// The line of an item (kind and index); fails the test when there is none.
inline CheckLine LineOf(SmallInt kind, SmallInt item) {
    for (const CheckLine& l : Lines())
        if (l.kind == kind && l.item == item) return l;
    ADD_FAILURE() << "no line of kind " << kind << " item " << item;
    return CheckLine{};
}
inline bool HasLine(SmallInt kind, SmallInt item) {
    for (const CheckLine& l : Lines())
        if (l.kind == kind && l.item == item) return true;
    return false;
}

// An item of the loaded employee appended to the chain of its kind. rate: the
// stored amount or rate; the entry value of an income paid per hour or unit is
// its hours or units.
inline RecInMemHndl AddItem(SmallInt kind, SmallInt index, const char* title, LongInt typeWord, LongInt methodWord,
                            double rate, double entryValue = 0.0, double limit = 0.0, double extra = 0.0) {
    RecInMemHndl node = reinterpret_cast<RecInMemHndl>(NewHandleClear(sizeof(RecInMem)));
    RecInMem& n = **node;
    n.rec.kind = kind;
    n.rec.itemIndex = index;
    n.rec.typeWord = typeWord;
    n.rec.methodWord = methodWord;
    n.rec.amount = rate;
    n.rec.limitOrFactor = limit;
    n.rec.extra = extra;
    n.rec.taxItemID = -1;
    n.title = PStr<32>(title);
    n.entryValue = entryValue;
    RecInMemHndl* link = kind == kItemDeduction  ? &GLOBALVARIABLES_FIRSTWITHHOLDING
                         : kind == kItemEmployer ? &GLOBALVARIABLES_FIRSTEMPLOYER
                                                 : &GLOBALVARIABLES_FIRSTINCOME;
    while (*link) link = &(***link).next;
    *link = node;
    return node;
}

class CheckFixture : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
        employee().payPeriod = kPayBiweekly;
        employee().filingStatus = 1;
    }
    void TearDown() override {
        DISKUTILS_DISPOSYTDS();
        for (RecInMemHndl* chain :
             {&GLOBALVARIABLES_FIRSTINCOME, &GLOBALVARIABLES_FIRSTWITHHOLDING, &GLOBALVARIABLES_FIRSTEMPLOYER})
            diskutils::DisposeItemChain(*chain);
        DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
        GLOBALVARIABLES_MAINBLOCK = nullptr;
        ScratchHome::TearDown();
    }

    static NewRecord& employee() { return **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK); }

    // An item appended to its chain (AddItem).
    RecInMemHndl add(SmallInt kind, SmallInt index, const char* title, LongInt typeWord, LongInt methodWord,
                     double rate, double entryValue = 0.0, double limit = 0.0, double extra = 0.0) {
        return AddItem(kind, index, title, typeWord, methodWord, rate, entryValue, limit, extra);
    }
    // A plain income of amount dollars (salary type, method bit 10).
    RecInMemHndl salary(SmallInt index, double amount, double hours = 0.0, const char* title = "Salary") {
        RecInMemHndl i = add(kItemIncome, index, title, Bits({itSalary}), Bits({mwNormal}), amount, amount, 0.0, hours);
        return i;
    }
    // An hourly income: rate dollars per hour, hours this check.
    RecInMemHndl hourly(SmallInt index, double rate, double hours, const char* title = "Hourly") {
        return add(kItemIncome, index, title, Bits({itHourly}), Bits({mwNormal}), rate, hours);
    }
    RecInMemHndl deduction(SmallInt index, const char* title, LongInt typeWord, LongInt methodWord, double rate,
                           double limit = 0.0) {
        return add(kItemDeduction, index, title, typeWord, methodWord, rate, rate, limit);
    }
    RecInMemHndl employer(SmallInt index, const char* title, LongInt typeWord, LongInt methodWord, double rate,
                          double limit = 0.0) {
        return add(kItemEmployer, index, title, typeWord, methodWord, rate, rate, limit);
    }
    // Makes item a shelter of (or gives it the excluded incomes of) the entries.
    static void relate(RecInMemHndl item, std::initializer_list<std::pair<SmallInt, SmallInt>> entries) {
        (**item).relatedItems = List(entries);
        if ((**item).rec.kind != kItemIncome) (**item).rec.exemptionID = 128;
    }

    void calculate() { PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false); }

    static std::vector<CheckLine> lines() { return Lines(); }
    static CheckLine line(SmallInt kind, SmallInt item) { return LineOf(kind, item); }
    static bool hasLine(SmallInt kind, SmallInt item) { return HasLine(kind, item); }
};

}  // namespace checktest
