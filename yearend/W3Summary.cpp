// The W-3 and 1096 summaries: totals over queue groups, the employer's
// fields kept in the company file, and the filling of summary templates.
#include "yearend/W3Summary.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "company/EditCompInfo.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"
#include "yearend/BoxMapping.h"
#include "yearend/FormData.h"
#include "yearend/FormTemplates.h"
#include "yearend/W2ReportUtils.h"

bool W2REPORTS_G_PRINTINGW3 = false;
bool V11W2REPORTS_G_PRINTING1096 = false;
PStr<30> W2REPORTS_MFSTATEID1;
PStr<30> W2REPORTS_MFSTATEID2;
PStr<30> V11W2REPORTS_MFSTATEID1;
PStr<30> V11W2REPORTS_MFSTATEID2;
Str255 W2REPORTUTILS_MATCHSTATE1;
Str255 W2REPORTUTILS_MATCHSTATE2;
int64_t W2REPORTUTILS_THESUBTOTALS[4] = {};

namespace yearend {
namespace {

constexpr std::size_t kGroupSize = 32766;
constexpr char kReturn = '\r';

TemplateHndl gTemplate = nullptr;

void ResetSummary() {
    W2REPORTS_G_PRINTINGW3 = V11W2REPORTS_G_PRINTING1096 = false;
    W2REPORTS_MFSTATEID1 = W2REPORTS_MFSTATEID2 = PStr<30>();
    V11W2REPORTS_MFSTATEID1 = V11W2REPORTS_MFSTATEID2 = PStr<30>();
    W2REPORTUTILS_MATCHSTATE1 = W2REPORTUTILS_MATCHSTATE2 = Str255();
    std::fill(std::begin(W2REPORTUTILS_THESUBTOTALS), std::end(W2REPORTUTILS_THESUBTOTALS), 0);
    FreeTemplateList(gTemplate);
}
const GlobalReset kResetSummary(&ResetSummary);

int64_t Cents(std::string_view text) { return yearend::BoxCents(text); }

// The stored bytes of a W-2 field: the fourth long string for 17 / -17, the
// other long strings for 2, 35 and 16, else slot n.
std::string_view W2Bytes(const W2QData& r, int field) {
    switch (field) {
        case -17:
        case kW2Box12aAmount: return r.longs[3].bytes();
        case kW2Employer: return r.longs[0].bytes();
        case kW2EmployeeAddress: return r.longs[1].bytes();
        case kW2Box14: return r.longs[2].bytes();
        default: break;
    }
    if (field < 1 || field > 50) return {};
    return r.slots[field - 1].bytes();
}

std::string Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}
std::string UpperAscii(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Cut50(const std::string& s) { return s.substr(0, std::min<std::size_t>(s.size(), 50)); }

const NewCompRec* Company() {
    Handle h = GLOBALVARIABLES_CURRENTCOMPANY;
    if (!h || !*h || GetHandleSize(h) < Size(sizeof(NewCompRec))) return nullptr;
    return *TypedHandle<NewCompRec>(h);
}
const version10CompInfoRec* CompanyInfo() {
    Handle h = GLOBALVARIABLES_G_VERSION10COMPINFO;
    if (!h || !*h || GetHandleSize(h) < Size(sizeof(version10CompInfoRec))) return nullptr;
    return *TypedHandle<version10CompInfoRec>(h);
}
std::string CompanyEIN() {
    const NewCompRec* c = Company();
    return c ? std::string(c->ein.bytes()) : std::string();
}

// Sums of several W-2 fields over the whole queue, as text.
std::string SumText(const std::vector<W2QData>& queue, std::initializer_list<int> fields, SmallInt last = -1) {
    int64_t sum = 0;
    for (int f : fields) sum += W3FieldTotal(queue, f, last);
    return TotalText(sum);
}

bool IsFixedText(const TemplateRec& item) {
    return (item.kind == kTemplateFixedText || item.kind == kTemplateFixedText2) &&
           (item.group == kTemplateFixedText || item.group == kTemplateFixedText2);
}

// Draws a fixed text of a template at its position, baseline one line below.
void DrawFixedText(const TemplateRec& item) {
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port) return;
    SmallInt family = 0;
    GetFNum(Str255(item.fontName), &family);
    TextFont(family);
    TextSize(item.fontSize > 0 ? item.fontSize : 10);
    TextFace(Style(uint8_t(item.fontStyle)));
    FontInfo info{};
    GetFontInfo(&info);
    MoveTo(item.left, SmallInt(item.top + info.ascent + info.descent + info.leading));
    DrawString(Str255(item.nameText));
    TextFace(normal);
}

}  // namespace

QueueGroup GroupOf(SmallInt last, std::size_t count) {
    QueueGroup g;
    std::size_t end = 0;
    if (last == -1) {
        end = kGroupSize;
    } else if (last >= 1) {
        end = std::size_t(last);
        g.first = (end - 1) / kGroupSize * kGroupSize;
    }
    g.end = std::min(end, count);
    if (g.first > g.end) g.first = g.end;
    return g;
}

std::string TotalText(int64_t cents) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(cents, text, 2);
    return std::string(text.bytes());
}

int64_t W3FieldTotal(const std::vector<W2QData>& queue, int field, SmallInt last) {
    const QueueGroup g = GroupOf(last, queue.size());
    int64_t sum = 0;
    for (std::size_t r = g.first; r < g.end; ++r) sum += Cents(W2Bytes(queue[r], field));
    return sum;
}

int64_t Field1099Total(const std::vector<New1099QueueRec>& queue, int field, SmallInt last) {
    if (field < 1 || field > k1099MaxFields) return 0;
    const QueueGroup g = GroupOf(last, queue.size());
    int64_t sum = 0;
    for (std::size_t r = g.first; r < g.end; ++r) sum += Cents(queue[r].strings[field - 1].bytes());
    return sum;
}

std::string W3FirstText(const std::vector<W2QData>& queue, int field, SmallInt last) {
    const QueueGroup g = GroupOf(last, queue.size());
    for (std::size_t r = g.first; r < g.end; ++r)
        if (std::string_view t = W2Bytes(queue[r], field); !t.empty()) return std::string(t);
    return {};
}

int64_t Box12CodeTotal(const std::vector<W2QData>& queue, const std::vector<std::string>& codes, SmallInt last) {
    std::set<std::string> wanted;
    for (const std::string& c : codes) wanted.insert(UpperAscii(Trimmed(c)));
    const QueueGroup g = GroupOf(last, queue.size());
    int64_t sum = 0;
    for (std::size_t r = g.first; r < g.end; ++r)
        for (int slot = 1; slot <= 4; ++slot) {
            const std::string code = UpperAscii(Trimmed(W2Bytes(queue[r], kW2Box12CodeField[slot])));
            if (!code.empty() && wanted.count(code)) sum += Cents(W2Bytes(queue[r], kW2Box12AmountField[slot]));
        }
    return sum;
}

const std::vector<std::string>& W3Box12aCodes() {
    static const std::vector<std::string> codes = {"D", "E", "F", "G", "H", "S", "Y", "AA", "BB", "EE"};
    return codes;
}

bool MoreThanOneState(const std::vector<W2QData>& queue) {
    std::set<std::string> states;
    const QueueGroup g = GroupOf(-1, queue.size());
    for (std::size_t r = g.first; r < g.end; ++r)
        for (int field : {int(kW2State1), int(kW2State2)}) {
            const std::string s = UpperAscii(Trimmed(W2Bytes(queue[r], field)));
            if (!s.empty()) states.insert(s);
        }
    return states.size() > 1;
}

int64_t Total1096FederalTax(const std::vector<New1099QueueRec>& queue, int kind) {
    return Field1099Total(queue, FederalTaxField1099(kind));
}

int64_t Total1096Reported(const std::vector<New1099QueueRec>& queue, int kind) {
    std::vector<int> fields;
    switch (kind) {
        case k1099Div: fields = {8, 9, 14, 19, 20}; break;
        case k1099Int: fields = {9, 11}; break;
        default: fields = {8, 9, 10, 12, 13, 14, 15, 16, 17, 18}; break;
    }
    int64_t sum = 0;
    for (int f : fields) sum += Field1099Total(queue, f);
    return sum;
}

std::string EmployerBlock() {
    const NewCompRec* c = Company();
    if (!c) return {};
    std::string s(c->name.bytes());
    s += kReturn;
    s += c->address.bytes();
    s += kReturn;
    if (const version10CompInfoRec* info = CompanyInfo(); info && !info->address2.empty()) {
        s += info->address2.bytes();
        s += kReturn;
    }
    s += std::string(c->city.bytes()) + ", " + std::string(c->state.bytes()) + "  " + std::string(c->zip.bytes());
    return s;
}

std::string W3W2FieldText(const TemplateRec& item, const std::vector<W2QData>& queue, SmallInt last) {
    if (item.kind != kSummaryW2Field) return {};
    switch (item.itemNumber) {
        case 1: return SumText(queue, {7}, last);
        case 2: return SumText(queue, {6}, last);
        case 9: return last != -1 ? "X" : "";
        case 11: return "Subtotal";
        case 12: return SumText(queue, {31}, last);
        case 13: return EmployerBlock();
        case 14: return CompanyEIN();
        case 18: return SumText(queue, {8}, last);
        case 19: return SumText(queue, {9}, last);
        case 20: return SumText(queue, {10}, last);
        case 21: return SumText(queue, {12}, last);
        case 22: return SumText(queue, {11}, last);
        case 32: return SumText(queue, {15}, last);
        case 40: return SumText(queue, {13}, last);
        case 41: return SumText(queue, {14}, last);
        default: return {};
    }
}

std::string W3ItemText(const TemplateRec& item, const std::vector<W2QData>& queue, const SummaryInputs& in) {
    const LongInt v = item.itemNumber;
    if (item.kind == kSummaryCheckField) return v >= 1 && v <= 9 && in.flag[std::size_t(v)] ? "X" : "";
    if (item.kind != kSummaryDataField) return W3W2FieldText(item, queue, -1);
    constexpr int kTotalFields[] = {9, 8, 11, 10, 13, 14, 12, 6, 7, 31, 15};  // variables 11 to 21
    if (v >= 11 && v <= 21) return SumText(queue, {kTotalFields[v - 11]});
    const bool manyStates = MoreThanOneState(queue);
    switch (v) {
        case 2: return std::to_string(queue.size());
        case 3: return in.item[12];
        case 4: return CompanyEIN();
        case 5: return EmployerBlock();
        case 6: return in.item[33];
        case 7: return manyStates ? "X" : W3FirstText(queue, kW2StateID1);
        case 8: return manyStates ? "" : W3FirstText(queue, kW2State1);
        case 9: return in.item[36];
        case 10: return in.item[37];
        // Box 12a, deferred compensation: only the amounts of its codes, whole.
        case 22: return TotalText(Box12CodeTotal(queue, W3Box12aCodes()));
        case 23: return in.item[34];
        case 24: return in.item[35];
        case 25: return SumText(queue, {20, 23});
        case 26: return SumText(queue, {19, 22});
        case 27: return SumText(queue, {26, 29});
        case 28: return SumText(queue, {25, 28});
        default: return {};
    }
}

std::string Item1096Text(const TemplateRec& item, int which1099, const SummaryInputs& in) {
    const LongInt v = item.itemNumber;
    if (item.kind == kSummaryCheckField) return v == which1099 ? "X" : " ";
    const NewCompRec* c = Company();
    switch (v) {
        case 1: return c ? std::string(c->name.bytes()) : std::string();
        case 2: {
            if (!c) return {};
            std::string s(c->address.bytes());
            if (const version10CompInfoRec* info = CompanyInfo(); info && !info->address2.empty())
                s += kReturn + std::string(info->address2.bytes());
            return s;
        }
        case 3:
            return c ? std::string(c->city.bytes()) + ", " + std::string(c->state.bytes()) + "  " +
                           std::string(c->zip.bytes())
                     : std::string();
        case 4: return in.item[15];
        case 5: return in.item[16];
        case 6: return in.item[17];
        case 7: return in.federalIDChosen ? CompanyEIN() : std::string();
        case 8: return in.federalIDChosen ? std::string() : in.item[14];
        case 9: return in.item[18];
        case 10: return in.item[19];
        case 11: return in.item[20];
        default: return {};
    }
}

W3DataRec LoadW3Data() {
    W3DataRec data{};
    newprefs::CompanyFork fork;
    if (!fork.ok()) return data;
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kW3DataType, kW3DataID, "W3DataHandle")) {
        std::memcpy(&data, *h, std::min<std::size_t>(sizeof data, std::size_t(GetHandleSize(h))));
        ReleaseResource(h);
    }
    return data;
}

bool SaveW3Data(const W3DataRec& data) {
    OSErr err = noErr;
    {
        // The fork is written once, when it closes: a failure leaves it as it was.
        const newprefs::DeferredWrites deferred;
        newprefs::CompanyFork fork;
        if (!fork.ok()) return false;
        err = newprefs::PutResource(kW3DataType, kW3DataID, "", &data, sizeof data, "W3DataHandle");
        const OSErr closed = fork.close();
        if (err == noErr) err = closed;
    }
    if (err != noErr) LogFailure("Could not save the W-3 employer fields", err);
    return err == noErr;
}

TemplateHndl& SummaryTemplate() { return gTemplate; }

void FillSummaryTemplate(bool is1096, const SummaryInputs& in) {
    std::vector<W2QData> w2s;
    std::vector<New1099QueueRec> ten99s;
    if (is1096)
        Read1099Queue(Str255(V11W2REPORTS_TEN99QUEUENAME).utf8(), ten99s);
    else
        ReadW2Queue(w2s);
    for (TemplateHndl item = gTemplate; item; item = (**item).next) {
        TemplateRec& rec = (**item).rec;
        std::string text;
        if (!is1096 && IsFixedText(rec)) {
            DrawFixedText(rec);
            continue;
        }
        if (rec.kind == kTemplateFixedText || rec.kind == kTemplateFixedText2) {
            // Other text items, and on the 1096 the fixed texts too, lose their text.
            if (is1096 && IsFixedText(rec)) text = Item1096Text(rec, W2REPORTUTILS_WHICH1099, in);
        } else if (is1096) {
            text = Item1096Text(rec, W2REPORTUTILS_WHICH1099, in);
        } else {
            text = W3ItemText(rec, w2s, in);
        }
        rec.nameText = PStr<50>::fromBytes(Cut50(text));
    }
}

}  // namespace yearend

using namespace yearend;

void W2REPORTS_GETW3TOTALS(SmallInt field, SmallInt last, Str255& text) {
    std::vector<W2QData> queue;
    ReadW2Queue(queue);
    text = Str255::fromBytes(TotalText(W3FieldTotal(queue, field, last)));
}

void V11W2REPORTS_GET1099TOTALS(SmallInt field, SmallInt last, Str255& text) {
    std::vector<New1099QueueRec> queue;
    Read1099Queue(Str255(V11W2REPORTS_TEN99QUEUENAME).utf8(), queue);
    text = Str255::fromBytes(TotalText(Field1099Total(queue, field, last)));
}

void W2REPORTS_GETW3TEXTVALUE(SmallInt field, SmallInt last, Str255& text) {
    std::vector<W2QData> queue;
    ReadW2Queue(queue);
    const std::string first = W3FirstText(queue, field, last);
    if (!first.empty()) text = Str255::fromBytes(first);
}

bool W2REPORTS_MORETHANONESTATE() {
    std::vector<W2QData> queue;
    ReadW2Queue(queue);
    return MoreThanOneState(queue);
}

void W2REPORTS_GETMFSTATEIDS() {
    Str255 second;
    W2REPORTS_MFSTATEID1 = PStr<30>(UTILITIES_RETURNSTATEID(W2REPORTUTILS_MATCHSTATE1, second));
    W2REPORTS_MFSTATEID2 = PStr<30>(UTILITIES_RETURNSTATEID(W2REPORTUTILS_MATCHSTATE2, second));
    V11W2REPORTS_MFSTATEID1 = W2REPORTS_MFSTATEID1;
    V11W2REPORTS_MFSTATEID2 = W2REPORTS_MFSTATEID2;
}

void W2REPORTS_GETTHEW3FIELD(TemplateHndl item, Str255& text, SmallInt last) {
    text = Str255();
    if (!item) return;
    std::vector<W2QData> queue;
    ReadW2Queue(queue);
    text = Str255::fromBytes(W3W2FieldText((**item).rec, queue, last));
}

Str255 W2REPORTS_GETFIELD16SUBTOTALS() {
    std::string s;
    for (int k = 1; k <= 3; ++k) {
        if (W2REPORTUTILS_THESUBTOTALS[k] <= 0) continue;
        s += Str255(Box14Code(k)).bytes();
        s += ' ';
        s += TotalText(W2REPORTUTILS_THESUBTOTALS[k]);
        s += '\r';
    }
    return Str255::fromBytes(s);
}

void W2REPORTS_FILLONEW2SUMMARYPAGE(SmallInt copy, SmallInt last) {
    // The copy's per-copy texts: no state IDs, no employee address, no box
    // 12a; box 14 the code sums; the employer text stays as it is.
    if (copy >= 1 && copy <= 4) {
        W2REPORTS_STATEID[copy] = W2REPORTS_STATEID2[copy] = Str255();
        W2REPORTS_ENAME[copy] = W2REPORTS_FIELD17[copy] = Str255();
        W2REPORTS_FIELD16[copy] = W2REPORTS_GETFIELD16SUBTOTALS();
    }
    std::vector<W2QData> queue;
    ReadW2Queue(queue);
    for (TemplateHndl item = SummaryTemplate(); item; item = (**item).next) {
        TemplateRec& rec = (**item).rec;
        // VALIDINDEX: the last character of the format text is the copy digit.
        const std::string_view format = rec.label.bytes();
        if (format.empty() || format.back() != char('0' + copy)) continue;
        rec.nameText = PStr<50>::fromBytes(Cut50(W3W2FieldText(rec, queue, last)));
    }
}
