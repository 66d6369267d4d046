// The sample company's pay run of 11 December 2026 posted for three
// employees, a chain of account links for every payroll variable (numbered
// accounts), and a small reader of the tab-separated journal files the
// journal exports write.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "links/QuickBooksLink.h"
#include "links/ZarbSupport.h"
#include "tests/links/PostedPayRunFixture.h"
#include "ui/Utilities.h"

namespace journaltest {

// The account number of a payroll variable's link: 1000 the bank (net pay),
// 5000 + index the wage links, then one range per kind. An employer
// contribution has an expense (debit) and a liability (credit) account.
inline std::string Code(SmallInt kind, SmallInt index, bool employerLiability = false) {
    switch (kind) {
        case kLinkKindTotals: return index == 0 ? "1000" : std::to_string(5000 + index);
        case kLinkKindDeduction: return std::to_string(2100 + index);
        case kLinkKindEmployer: return std::to_string((employerLiability ? 2300 : 6300) + index);
        case kLinkKindIncome: return std::to_string(5100 + index);
        default: return std::to_string(5900 + index);
    }
}

// Debits and credits by account.
using Sides = std::map<std::string, std::pair<LongInt, LongInt>>;

// Cents of a plain amount text ("1234.50", "-3.00"); -999999999 for anything else.
inline LongInt Cents(const std::string& text) {
    if (text.empty()) return 0;
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative) i = 1;
    const std::size_t point = text.find('.');
    if (point == std::string::npos || point + 3 != text.size() || point == i) return -999999999;
    LongInt v = 0;
    for (; i < text.size(); ++i) {
        if (i == point) continue;
        if (text[i] < '0' || text[i] > '9') return -999999999;
        v = v * 10 + (text[i] - '0');
    }
    return negative ? -v : v;
}

// The lines of a file split at CR, each split at TAB.
inline std::vector<std::vector<std::string>> ReadFields(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    std::vector<std::vector<std::string>> lines;
    std::string line;
    for (char c : text) {
        if (c != '\r') {
            line += c;
            continue;
        }
        std::vector<std::string> fields(1);
        for (char f : line) {
            if (f == '\t')
                fields.emplace_back();
            else
                fields.back() += f;
        }
        lines.push_back(fields);
        line.clear();
    }
    if (!line.empty()) lines.push_back({"<no line end>" + line});
    return lines;
}

inline std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class PostedPayRun : public linkstest::PostedPayRun {
protected:
    void TearDown() override {
        links::DisposeQBLinks(chain);
        linkstest::PostedPayRun::TearDown();
    }

    // Every payroll variable linked: net pay credited to the bank, wages,
    // incomes and pay lines debited, deductions credited, each employer
    // contribution debited to its expense and credited to its liability.
    // withNames puts a TAB and a name after each account number. The chain
    // made before goes.
    void linkEverything(bool withNames) {
        links::DisposeQBLinks(chain);
        const auto add = [this, withNames](SmallInt kind, SmallInt index, const std::string& code, bool debit,
                                           const std::string& name) {
            QBLinkRec l{};
            l.kind = kind;
            l.index = index;
            l.account = PStr<81>(withNames ? code + "\t" + name : code);
            l.debit = debit;
            links::AppendQBLink(chain, l);
        };
        for (const links::PayrollVariable& v : links::PayrollVariables()) {
            const bool debit = !(v.kind == kLinkKindDeduction || (v.kind == kLinkKindTotals && v.index == 0));
            add(v.kind, v.index, Code(v.kind, v.index), debit, v.name.utf8());
            if (v.kind == kLinkKindEmployer) add(v.kind, v.index, Code(v.kind, v.index, true), false, "Liability");
        }
    }
    // Takes the links of one kind and index out of the chain.
    void unlink(SmallInt kind, SmallInt index) {
        QBLinkHndl* p = &chain;
        while (*p) {
            if ((***p).link.kind == kind && (***p).link.index == index) {
                QBLinkHndl gone = *p;
                *p = (**gone).next;
                (**gone).next = nullptr;
                links::DisposeQBLinks(gone);
            } else {
                p = &(***p).next;
            }
        }
    }

    // What a paycheck's entry must hold by the links above, read from its pay
    // history lines: the net on the bank, each line on its variable's account.
    // Lines that move no money on the check (incomes never paid, bits 11 and
    // 15) are not posted.
    static Sides expectedSides(const setprintunit::PostedCheck& check) {
        Sides s;
        LongInt net = 0;
        const auto put = [&s](const std::string& account, LongInt v, bool debit) {
            if (v == 0) return;
            (debit ? s[account].first : s[account].second) += v;
        };
        for (const YTDRecord& r : check.rows) {
            const LongInt v = r.amount + r.amount2 + r.amount3;
            if (r.kind == ytdDeduction) {
                net -= v;
                put(Code(kLinkKindDeduction, r.item), v, false);
            } else if (r.kind == ytdEmployer) {
                put(Code(kLinkKindEmployer, r.item), v, true);
                put(Code(kLinkKindEmployer, r.item, true), v, false);
            } else if (r.kind != ytdIncomeNotPaid && !(r.empFlags & ((LongInt(1) << 11) | (LongInt(1) << 15)))) {
                net += v;
                put(r.kind == ytdGeneral ? Code(kLinkKindSummary, SmallInt(r.item - 2)) : Code(kLinkKindIncome, r.item),
                    v, true);
            }
        }
        put("1000", net, false);
        return s;
    }
    // The day's checks of the three employees, in the order of the employee list.
    static std::vector<std::pair<std::string, setprintunit::PostedCheck>> daysChecks() {
        std::vector<std::pair<std::string, setprintunit::PostedCheck>> all;
        for (const char* file : {"Carter, James", "Lopez, Maria", "Shah, Priya"})
            for (const auto& c : history(file))
                if (UTILITIES_SAMEDAY(c.index.postingDate, GLOBALVARIABLES_TODAYSDATE)) all.emplace_back(file, c);
        return all;
    }
    static std::string payrollFile(const char* name) {
        FSSpec spec{};
        FSMakeFSSpec(0, GLOBALVARIABLES_ORIGINALVREFNUM, Str255(name), &spec);
        return platform::PathOfSpec(spec);
    }
    static std::string lastAlertText() {
        const auto& shown = platform::ShownAlerts();
        return shown.empty() || shown.back().texts.empty() ? "" : shown.back().texts.back();
    }
    static std::string allAlertText() {
        const auto& shown = platform::ShownAlerts();
        std::string all;
        if (!shown.empty())
            for (const std::string& t : shown.back().texts) all += t + "|";
        return all;
    }

    QBLinkHndl chain = nullptr;
};

}  // namespace journaltest
