#include "reports/framework/ReportPicker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "items/BitChecker.h"
#include "payrun/CheckFormValues.h"
#include "payrun/LedgerUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "reports/framework/ReportCriteria.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

WhereMode REPORTUTILS_REPWHEREMODE = Printer;
SmallInt REPORTUTILS_RCURRENTLINE = 0;
SmallInt REPORTUTILS_BOTOPAGE = 0;
SmallInt REPORTUTILS_RCPAPERHEIGHT = 0;
SmallInt REPORTUTILS_PAGENUMBER = 1;
SmallInt REPORTUTILS_PAGECOUNTER = 0;
bool REPORTUTILS_WENTTHROUGHONCE = false;
bool REPORTUTILS_RHEADEREXISTS = false;
bool REPORTUTILS_RFOOTEREXISTS = false;
SmallInt REPORTUTILS_FURTHESTRIGHT = 0;
bool REPORTUTILS_NEEDSOMENUMBERS = false;
bool REPORTUTILS_NEEDSOMEYTDS = false;
bool REPORTUTILS_DIDNTFINDANY = true;
SmallInt REPORTUTILS_TEXTFILEREFNUM = 0;
bool REPORTPICKER_WASANERROR = false;

namespace {

constexpr SmallInt kMissingFilesDialog = 1219;
constexpr SmallInt kClassCheck = 4;
constexpr SmallInt kClassReport = 8;
constexpr SmallInt kNoFile = -666;
constexpr uint8_t kKeepAnswer = 0x1B;

DialogPtr gErrorsDialog = nullptr;
ListHandle gErrorsList = nullptr;
std::vector<bool> gPageUsed;  // per recorded page: something was drawn on it

void ResetPicker() {
    REPORTUTILS_REPWHEREMODE = Printer;
    REPORTUTILS_RCURRENTLINE = REPORTUTILS_BOTOPAGE = REPORTUTILS_RCPAPERHEIGHT = 0;
    REPORTUTILS_PAGENUMBER = 1;
    REPORTUTILS_PAGECOUNTER = 0;
    REPORTUTILS_WENTTHROUGHONCE = REPORTUTILS_RHEADEREXISTS = REPORTUTILS_RFOOTEREXISTS = false;
    REPORTUTILS_FURTHESTRIGHT = 0;
    REPORTUTILS_NEEDSOMENUMBERS = REPORTUTILS_NEEDSOMEYTDS = false;
    REPORTUTILS_DIDNTFINDANY = true;
    REPORTUTILS_TEXTFILEREFNUM = 0;
    REPORTPICKER_WASANERROR = false;
    gErrorsDialog = nullptr;
    gErrorsList = nullptr;
    gPageUsed.clear();
}
const GlobalReset kResetPicker(&ResetPicker);

bool TextRun() { return REPORTUTILS_TEXTFILEREFNUM != kNoFile && REPORTUTILS_TEXTFILEREFNUM != 0; }

SmallInt BandHeight() {
    return SmallInt(std::clamp(std::trunc(66.0 * GLOBALVARIABLES_PAGEHT), 0.0, 20000.0));
}

using checkform::Clamped;

// A raw figure (a plain decimal integer) or, for any other text, the text read as money.
int64_t Raw(std::string_view text) {
    std::size_t i = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (i < text.size() && std::all_of(text.begin() + long(i), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const std::string s(text.substr(0, std::min<std::size_t>(text.size(), 18)));
        return std::strtoll(s.c_str(), nullptr, 10);
    }
    return UTILITIES_STRINGTODOLLAR(Str255::fromBytes(text), 2) / 100;
}
template <std::size_t N>
void SetRaw(PStr<N>& text, int64_t value) {
    text = PStr<N>(std::to_string(value));
}
template <std::size_t N>
void AddRaw(PStr<N>& text, int64_t value) {
    SetRaw(text, Raw(text.bytes()) + value);
}

bool NeedsYTD(const TemplateRec& r) {
    return reportpicker::IsNumberField(r) && (r.kind == 2 || r.kind == 7 || r.kind == 10 || r.kind == 11);
}
bool IsHoursKind(SmallInt kind) { return kind == 3 || kind == 10 || kind == 11; }

// ---- Pay-history figures ------------------------------------------------------------------------

int64_t Amount(const YTDRecord& l) { return int64_t(l.amount) + l.amount2 + l.amount3; }
int64_t Hours(const YTDRecord& l) { return int64_t(l.hours) + l.hours2 + l.hours3; }
bool IsIncomeKind(SmallInt kind) { return kind == 1 || kind == 4 || kind == 5 || kind == 8; }

// The bit of a deduction type's type word that a class-10 field's number selects.
SmallInt DeductionTypeBit(LongInt number) {
    static const SmallInt kBits[] = {0, 1, 6, 3, 4, 5, 12, 13, 14, 11, 2, 7, 8, 9, 10};
    return number >= 1 && number <= 15 ? kBits[number - 1] : SmallInt(-1);
}

bool TypeMatches(const TemplateRec& r, const YTDRecord& line) {
    if (r.group == 10) {
        const SmallInt bit = DeductionTypeBit(r.itemNumber);
        return line.kind == 2 && bit >= 0 && CARBONSUPPORT_BTST(line.typeWord, bit);
    }
    if (r.group == 18)
        return line.kind == 3 && r.itemNumber >= 1 && r.itemNumber <= 12 &&
               CARBONSUPPORT_BTST(line.typeWord, SmallInt(r.itemNumber - 1));
    return false;
}

bool ItemMatches(const TemplateRec& r, const YTDRecord& line) {
    const SmallInt group = line.kind >= 1 && line.kind <= 3 ? SmallInt(line.kind + 4) : SmallInt(line.kind + 1);
    const LongInt number = line.kind == 8 ? LongInt(line.item) : LongInt(line.item) + 1;
    return (r.group == 5 || r.group == 6 || r.group == 7 || r.group == 9) && r.group == group && r.itemNumber == number;
}

// Adds a quantity to both strings of the field.
void Add(TemplateHndl f, int64_t value) {
    AddRaw((**f).rec.nameText, value);
    AddRaw((**f).rec.valueText, value);
}

void ApplyInLimit(TemplateHndl f, const YTDRecord& line) {
    const TemplateRec& r = (**f).rec;
    if (ItemMatches(r, line)) {
        switch (r.kind) {
            case 1: Add(f, line.amount); break;
            case 2: case 7: Add(f, Amount(line)); break;
            case 3: case 14: case 10: case 11: Add(f, Hours(line)); break;
            case 13: Add(f, line.rate); break;
            case 9:
                AddRaw((**f).rec.valueText, Amount(line));
                AddRaw((**f).rec.nameText, Hours(line));
                break;
            default: break;
        }
    } else if (TypeMatches(r, line)) {
        switch (r.kind) {
            case 1: case 2: case 7: Add(f, Amount(line)); break;
            case 3: case 14: Add(f, Hours(line)); break;
            case 13: Add(f, line.rate); break;
            default: break;
        }
    }
}

void ApplyInYear(TemplateHndl f, const YTDRecord& line) {
    const TemplateRec& r = (**f).rec;
    if (ItemMatches(r, line)) {
        if (r.kind == 2 || r.kind == 7) Add(f, Amount(line));
        if ((r.kind == 10 || r.kind == 11) && line.kind != 2 && line.kind != 3) Add(f, Hours(line));
    } else if (TypeMatches(r, line) && r.kind == 2) {
        Add(f, Amount(line));
    }
}

// ---- Formulas ------------------------------------------------------------------------------------

TemplateHndl FieldOf(const reportpicker::Term& t) {
    for (TemplateHndl f = GLOBALVARIABLES_FIRSTTEMPLATE; f; f = (**f).next)
        if ((**f).rec.kind == t.kind && (**f).rec.group == t.group && (**f).rec.itemNumber == t.item) return f;
    return nullptr;
}

// The sum of the formula's terms over one string of each term's field;
// hours: a term was an hours field.
int64_t SumTerms(TemplateHndl accumulator, bool forTotals, bool totalsText, bool onlyKind3, bool& hours) {
    int64_t sum = 0;
    hours = false;
    for (const reportpicker::Term& t : reportpicker::FormulaTerms(accumulator, forTotals)) {
        TemplateHndl f = FieldOf(t);
        if (!f) continue;
        const TemplateRec& r = (**f).rec;
        sum += Raw(totalsText ? r.valueText.bytes() : r.nameText.bytes());
        if (onlyKind3 ? r.kind == 3 : IsHoursKind(r.kind)) hours = true;
    }
    return sum;
}

// ---- The working list -----------------------------------------------------------------------------

// Copies of the accumulator and prompt fields (in reverse layout order), a
// separator, then the layout's fields. The copies own nothing of the layout's.
struct WorkingList {
    TemplateHndl first = nullptr;
    std::vector<TemplateHndl> copies;
    TemplateHndl separator = nullptr;

    WorkingList() {
        first = GLOBALVARIABLES_FIRSTTEMPLATE;
        for (TemplateHndl f = GLOBALVARIABLES_FIRSTTEMPLATE; f; f = (**f).next) {
            const SmallInt kind = (**f).rec.kind;
            if (kind != kTemplateAccumulator && kind != kTemplatePrompt) continue;
            if (!separator) {
                separator = TypedHandle<TemplateNode>(NewHandleClear(sizeof(TemplateNode)));
                if (!separator) return;
                (**separator).rec.kind = kTemplateSentinel;
                (**separator).next = GLOBALVARIABLES_FIRSTTEMPLATE;
                first = separator;
            }
            auto copy = TypedHandle<TemplateNode>(NewHandleClear(sizeof(TemplateNode)));
            if (!copy) continue;
            (**copy).rec = (**f).rec;
            (**copy).formula = (**f).formula;  // borrowed: the layout keeps it
            (**copy).picture = nullptr;
            (**copy).next = first;
            first = copy;
            copies.push_back(copy);
        }
    }
    ~WorkingList() {
        for (TemplateHndl c : copies) {
            // An answer kept for the rest of the run goes to the layout's prompt.
            const TemplateRec& r = (**c).rec;
            if (r.kind == kTemplatePrompt && !r.valueText.empty() && uint8_t(r.valueText.bytes()[0]) == kKeepAnswer)
                for (TemplateHndl f = GLOBALVARIABLES_FIRSTTEMPLATE; f; f = (**f).next)
                    if ((**f).rec.nameText == r.nameText && (**f).rec.top == r.top && (**f).rec.left == r.left)
                        (**f).rec.valueText = r.valueText;
            DisposeHandle(reinterpret_cast<Handle>(c));
        }
        if (separator) DisposeHandle(reinterpret_cast<Handle>(separator));
    }
    WorkingList(const WorkingList&) = delete;
    WorkingList& operator=(const WorkingList&) = delete;
};

// ---- Drawing ---------------------------------------------------------------------------------------

void UseFont(const TemplateRec& r) {
    SmallInt font = 0;
    GetFNum(Str255(r.fontName), &font);
    TextFont(font);
    TextSize(r.fontSize > 0 ? r.fontSize : 12);
    TextFace(StyleParameter(uint8_t(r.fontStyle)));
}

SmallInt SectionOffset(const TemplateRec& r) {
    switch (r.band) {
        case 1: return 0;
        case 2: return SmallInt(REPORTUTILS_RCPAPERHEIGHT - 72);
        default: return SmallInt(REPORTUTILS_RCURRENTLINE + (REPORTUTILS_RHEADEREXISTS ? 72 : 0));
    }
}

void DrawText(TemplateHndl f, const Str255& text) {
    const TemplateRec r = (**f).rec;
    UseFont(r);
    FontInfo info{};
    GetFontInfo(&info);
    const SmallInt top = SmallInt(r.top + SectionOffset(r));
    SmallInt h = r.left;
    if (SETPRINTUNIT_ITSANUMBER(f)) h = SmallInt(r.left + StringWidth(Str255(r.label)) - StringWidth(text));
    MoveTo(h, SmallInt(top + info.ascent + info.leading));
    DrawString(text);
}

void DrawShapeOrPicture(TemplateHndl f) {
    const TemplateRec r = (**f).rec;
    const SmallInt dv = SectionOffset(r);
    if (r.kind == kTemplatePicture) {
        if (PicHandle pic = (**f).picture) {
            Rect frame{};
            CARBONSUPPORT_QDGETPICTUREBOUNDS(reinterpret_cast<Handle>(pic), &frame);
            Rect at{SmallInt(r.top + dv), r.left, SmallInt(r.top + dv + frame.bottom - frame.top),
                    SmallInt(r.left + frame.right - frame.left)};
            DrawPicture(pic, &at);
        }
        return;
    }
    long bottom = 0, right = 0;
    StringToNum(Str255(r.label), &bottom);
    StringToNum(Str255(r.valueText), &right);
    Rect box{SmallInt(r.top + dv), r.left, SmallInt(std::clamp<long>(bottom + dv, -32000, 32000)),
             SmallInt(std::clamp<long>(right, -32000, 32000))};
    const SmallInt pen = SmallInt(std::clamp<LongInt>(r.itemNumber & 0xFFFF, 0, 100));
    PenSize(pen, pen);
    if (r.kind == kTemplateBox) FrameRect(&box);
    if (r.kind == kTemplateOval) FrameOval(&box);
    if (r.kind == kTemplateLine) {
        MoveTo(box.left, box.top);
        LineTo(box.right, box.bottom);
    }
    PenNormal();
}

void MarkPageUsed() {
    if (!gPageUsed.empty()) gPageUsed.back() = true;
}

// Whether a field of a header or footer is passed over now.
bool PassOver(const TemplateRec& r) {
    return (r.band == 1 || r.band == 2) && (REPORTUTILS_WENTTHROUGHONCE || TextRun());
}

void Advance() {
    REPORTUTILS_RCURRENTLINE = SmallInt(std::min(REPORTUTILS_RCURRENTLINE + BandHeight(), 32000));
    REPORTUTILS_WENTTHROUGHONCE = true;
    MarkPageUsed();
}

// ---- Pages -----------------------------------------------------------------------------------------

bool gTotalsOnlyPicture = false;

void StartPage() {
    reportutils::StartReportPage();
    gPageUsed.push_back(false);
}

void BreakPage() {
    if (!TextRun() && !gTotalsOnlyPicture) {
        reportutils::EndReportPage();
        StartPage();
    }
    REPORTUTILS_PAGENUMBER = SmallInt(std::min(REPORTUTILS_PAGENUMBER + 1, 32000));
    REPORTUTILS_RCURRENTLINE = 0;
    REPORTUTILS_WENTTHROUGHONCE = false;
}

// Takes the pages on which nothing was drawn out of the chain.
void DropUnusedPages() {
    PreviewHndl* link = &GLOBALVARIABLES_FIRSTPREVIEW;
    std::size_t i = 0;
    while (*link) {
        PreviewHndl p = *link;
        const bool used = i < gPageUsed.size() && gPageUsed[i];
        ++i;
        if (used) {
            link = &(**p).next;
            continue;
        }
        *link = (**p).next;
        if ((**p).picture) KillPicture((**p).picture);
        DisposeHandle(reinterpret_cast<Handle>(p));
    }
}

Str255 LimitText() {
    Str255 text;
    UTILITIES_GETLIMITSTRING(text);
    return text;
}

}  // namespace

namespace reportpicker {

bool IsNumberField(const TemplateRec& r) {
    if (r.group == 5 || r.group == 6 || r.group == 7 || r.group == 9 || r.group == 10 || r.group == 18) return true;
    return r.group == kClassCheck && (r.itemNumber == 1 || r.itemNumber == 5 || r.itemNumber == 6 || r.itemNumber == 7);
}

std::vector<Term> FormulaTerms(TemplateHndl accumulator, bool forTotals) {
    std::vector<Term> terms;
    if (!accumulator) return terms;
    const TemplateRec& r = (**accumulator).rec;
    if (DigitsOnly(r.nameText.bytes())) {
        const AccumulatorRec* formula = LoadedFormula(accumulator);
        if (!formula) return terms;
        for (int i = 0; i < 50 && formula->termGroup[i] != 0; ++i) {
            Term t{formula->termKind[i], formula->termGroup[i], formula->termItem[i]};
            if (forTotals)
                for (const Term& e : terms)
                    if (e.kind == t.kind && e.group == t.group && e.item == t.item) t = Term{-1, -1, -1};
            terms.push_back(t);
        }
        return terms;
    }
    std::string text(r.nameText.bytes());
    text += r.valueText.bytes();
    std::vector<SmallInt> numbers;
    std::string digits;
    for (char c : text) {
        if (c == ',') {
            long n = 0;
            StringToNum(Str255::fromBytes(digits), &n);
            numbers.push_back(SmallInt(std::clamp<long>(n, -32768, 32767)));
            digits.clear();
        } else {
            digits += c;
        }
    }
    for (std::size_t i = 0; i + 2 < numbers.size() && terms.size() < 50; i += 3) {
        if (numbers[i + 1] == 0) break;
        terms.push_back({numbers[i], numbers[i + 1], numbers[i + 2]});
    }
    return terms;
}

}  // namespace reportpicker

bool REPORTPICKER_WENEEDNUMBERS(TemplateHndl first) {
    for (TemplateHndl f = first; f; f = (**f).next)
        if (reportpicker::IsNumberField((**f).rec)) return true;
    return false;
}

bool REPORTPICKER_WENEEDYTDS(TemplateHndl first) {
    for (TemplateHndl f = first; f; f = (**f).next)
        if (NeedsYTD((**f).rec)) return true;
    return false;
}

bool REPORTPICKER_NOTHOURLY(LongInt flags) {
    return !CARBONSUPPORT_BTST(flags, 1) && !CARBONSUPPORT_BTST(flags, 18) && !CARBONSUPPORT_BTST(flags, 19);
}

void REPORTPICKER_ACCESSYTDINFO(const Str255& name, LongInt dirID) {
    DISKUTILS_CHECKRECSFILE(name, dirID);
    const DateFormat& limit = GLOBALVARIABLES_THEDATEMODE;
    // Whole lines inside each check's span only: a span that is no multiple
    // of the line size never reaches the next check's lines.
    for (const setprintunit::PostedCheck& check : setprintunit::ReadPayHistory(name, dirID)) {
        if (check.index.start >= check.index.end) continue;
        DateTimeRec d{};
        SecondsToDate(check.index.postingDate, &d);
        const bool inLimit = thisDateIncluded(check.index.postingDate);
        const bool inYear = !inLimit && REPORTUTILS_NEEDSOMEYTDS && limit.mode != DateMode::YTD && d.year == limit.year;
        if (!inLimit && !inYear) continue;
        int64_t gross = 0, hours = 0, sheltered = 0, net = 0;
        for (const YTDRecord& line : check.rows) {
            const bool reimbursement = BITCHECKER_INCISANYREIMBURSEMENT(line.typeWord);
            if (IsIncomeKind(line.kind)) {
                net += Amount(line);
                if (!reimbursement) {
                    gross += Amount(line);
                    sheltered += Amount(line);
                    if (!CARBONSUPPORT_BTST(line.empFlags, 18) && !CARBONSUPPORT_BTST(line.empFlags, 19))
                        hours += Hours(line);
                }
            }
            if (line.kind == 2 && line.exemption != 0) sheltered -= Amount(line);
            if (line.kind == 2 || line.kind == 4) net -= Amount(line);
            for (TemplateHndl f = GLOBALVARIABLES_FIRSTTEMPLATE; f; f = (**f).next) {
                const SmallInt kind = (**f).rec.kind;
                if (kind == kTemplateAccumulator || kind == kTemplatePrompt) continue;
                inLimit ? ApplyInLimit(f, line) : ApplyInYear(f, line);
            }
        }
        for (TemplateHndl f = GLOBALVARIABLES_FIRSTTEMPLATE; f; f = (**f).next) {
            const TemplateRec& r = (**f).rec;
            if (r.group != kClassCheck || (r.itemNumber != 1 && r.itemNumber != 6 && r.itemNumber != 7)) continue;
            if (!inLimit && r.kind != 2) continue;
            int64_t value = r.itemNumber == 1 ? sheltered : r.itemNumber == 6 ? gross : net;
            if (r.kind == 3) value = hours;
            Add(f, value);
        }
    }
    // Average rates: the amount over the hours, in cents per hour.
    for (TemplateHndl f = GLOBALVARIABLES_FIRSTTEMPLATE; f; f = (**f).next) {
        TemplateRec& r = (**f).rec;
        if (r.kind != 9 || (r.group != 5 && r.group != 9 && r.group != 11)) continue;
        const int64_t a = Raw(r.valueText.bytes()), h = Raw(r.nameText.bytes());
        const int64_t rate =
            h == 0 ? a : int64_t(std::trunc(std::clamp(100.0 * ((double(a) / 100.0) / (double(h) / 1000.0)), -2e9, 2e9)));
        SetRaw(r.nameText, rate);
        SetRaw(r.valueText, rate);
    }
}

void REPORTPICKER_FIGRACCUM(TemplateHndl accumulator) {
    bool hours = false;
    const int64_t sum = SumTerms(accumulator, false, false, false, hours);
    if (hours) (**accumulator).rec.kind = 15;
    Str255 text;
    UTILITIES_DOLLARTOSTRING(sum, text, hours ? 3 : 2);
    (**accumulator).rec.nameText = PStr<50>(text);
}

void REPORTPICKER_FIGTACCUM(TemplateHndl accumulator) {
    bool hours = false;
    const int64_t sum = SumTerms(accumulator, false, true, true, hours);
    if (hours) (**accumulator).rec.kind = 15;
    (**accumulator).total = hours ? sum : sum * 10;
    (**accumulator).rec.itemNumber = Clamped((**accumulator).total);
}

void REPORTUTILS_FIGRTACCUM(TemplateHndl accumulator) {
    bool hours = false;
    const int64_t sum = SumTerms(accumulator, true, true, false, hours);
    // A total of hours stays in thousandths; money gets a third decimal.
    (**accumulator).total = hours ? sum : sum * 10;
    (**accumulator).rec.itemNumber = Clamped((**accumulator).total);
}

void REPORTUTILS_MDOLLARTOSTRING(int64_t value, Str255& text, SmallInt decimals) {
    if (value == 0 && decimals != 0) {
        text = Str255("0.00");
        return;
    }
    const bool negative = value < 0;
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    std::string digits = std::to_string(magnitude);
    if (digits.size() < std::size_t(decimals + 1)) digits.insert(0, std::size_t(decimals + 1) - digits.size(), '0');
    std::string whole = decimals > 0 ? digits.substr(0, digits.size() - std::size_t(decimals)) : digits;
    const std::string fraction = decimals > 0 ? digits.substr(digits.size() - std::size_t(decimals)) : "";
    const bool separators =
        !(GLOBALVARIABLES_THEDEFAULTS && (TheDefaults().prefFlags & (LongInt(1) << pfNoThousandsSeparators)));
    if (separators)
        for (int at = int(whole.size()) - 3; at > 0; at -= 3) whole.insert(std::size_t(at), ",");
    text = Str255((negative ? "-" : "") + whole + (decimals > 0 ? "." + fraction : ""));
}

// ---- A band and a totals line ---------------------------------------------------------------------

void REPORTUTILS_PRINTREPORT(TemplateHndl first) {
    bool afterSeparator = false;
    for (TemplateHndl f = first; f; f = (**f).next) {
        const TemplateRec r = (**f).rec;
        if (r.kind == kTemplateSentinel) {
            afterSeparator = true;
            continue;
        }
        if (PassOver(r)) continue;
        if (r.kind >= 0 && r.kind < 200) {
            if (afterSeparator && (r.kind == kTemplateAccumulator || r.kind == kTemplatePrompt || r.kind == 15))
                continue;
            Str255 text(r.nameText);
            if (r.kind == kTemplatePrompt) {
                std::string_view answer = r.valueText.bytes();
                if (!answer.empty() && uint8_t(answer[0]) == kKeepAnswer) answer.remove_prefix(1);
                text = Str255::fromBytes(answer);
            }
            if (TextRun())
                PutLine(text, REPORTUTILS_TEXTFILEREFNUM, false);
            else
                DrawText(f, text);
        } else if (!TextRun() && (r.kind == kTemplateBox || r.kind == kTemplateOval || r.kind == kTemplateLine ||
                                  r.kind == kTemplatePicture)) {
            DrawShapeOrPicture(f);
        }
    }
    Advance();
}

void REPORTUTILS_PRINTTOTALS(TemplateHndl) {
    WorkingList work;
    for (TemplateHndl c : work.copies) {
        if ((**c).rec.kind == kTemplateAccumulator) REPORTUTILS_FIGRTACCUM(c);
        const PStr<50>& answer = (**c).rec.valueText;
        if ((**c).rec.kind == kTemplatePrompt && (answer.empty() || uint8_t(answer.bytes()[0]) != kKeepAnswer))
            LEDGERUTILS_GETPROMPT(c);
    }
    REPORTUTILS_FURTHESTRIGHT = SmallInt(CARBONSUPPORT_RETURNPRINTERPAGERECTRIGHT() - 10);
    const SmallInt y = SmallInt(REPORTUTILS_RCURRENTLINE + (REPORTUTILS_RHEADEREXISTS ? 72 : 0));
    if ((GLOBALVARIABLES_PAGEFLAG & kFreeFormContinuous) && (GLOBALVARIABLES_PAGEFLAG & kFreeFormBandsAndTotals) &&
        !TextRun()) {
        MoveTo(10, y);
        LineTo(REPORTUTILS_FURTHESTRIGHT, y);
    }
    REPORTUTILS_RCURRENTLINE = SmallInt(std::min(REPORTUTILS_RCURRENTLINE + 3, 32000));
    bool afterSeparator = false;
    for (TemplateHndl f = work.first; f; f = (**f).next) {
        TemplateRec& r = (**f).rec;
        if (r.kind == kTemplateSentinel) {
            afterSeparator = true;
            continue;
        }
        if (PassOver(r)) continue;
        if (r.kind >= 0 && r.kind < 200) {
            if (afterSeparator && (r.kind == kTemplateAccumulator || r.kind == kTemplatePrompt)) continue;
            Str255 text;
            bool show = true;
            if (r.kind == kTemplateAccumulator) {
                REPORTUTILS_MDOLLARTOSTRING((**f).total, text, 3);
            } else if (reportpicker::IsNumberField(r) || SETPRINTUNIT_ITSANUMBER(f)) {
                if (r.kind == 9 || r.valueText == "<NA>") {
                    text = Str255("<NA>");
                } else {
                    UTILITIES_DOLLARTOSTRING(Raw(r.valueText.bytes()), text, IsHoursKind(r.kind) ? 3 : 2);
                }
                r.valueText = PStr<50>("0");
            } else if (r.kind == 1 && r.group == 3 && r.itemNumber == 11) {
                text = TextRun() ? Str255() : Str255("Total:");
            } else if (r.group == kClassReport || r.kind == kTemplateFixedText || r.kind == kTemplateFixedText2) {
                text = Str255(r.nameText);
            } else {
                show = false;
            }
            if (TextRun())
                PutLine(show ? text : Str255(), REPORTUTILS_TEXTFILEREFNUM, false);
            else if (show)
                DrawText(f, text);
        } else if (!TextRun() && (r.kind == kTemplateBox || r.kind == kTemplateOval || r.kind == kTemplateLine ||
                                  r.kind == kTemplatePicture)) {
            DrawShapeOrPicture(f);
        }
    }
    Advance();
    if (TextRun()) PutLine(Str255(), REPORTUTILS_TEXTFILEREFNUM, true);
}

// ---- One employee ----------------------------------------------------------------------------------

void REPORTPICKER_DOWNLOADDATA(const Str255& name, LongInt dirID) {
    NewRecord employee{};
    {
        SmallInt ref = 0;
        if (HOpenDF(CARBONSUPPORT_ORIGINALVOLUME, dirID, name, fsRdPerm, &ref) != noErr) return;
        LongInt count = sizeof employee;
        PAYROLLVARIABLES_ADJREAD(ref, &count, &employee, Str255("NewRecord"));
        FSClose(ref);
    }
    if (!MeetsCriteria(name)) return;
    REPORTUTILS_DIDNTFINDANY = false;
    for (TemplateHndl f = GLOBALVARIABLES_FIRSTTEMPLATE; f; f = (**f).next) {
        TemplateRec& r = (**f).rec;
        if (r.kind == 9 && (r.group == 5 || r.group == 9 || r.group == 11)) {
            r.nameText = PStr<50>("0");
            r.valueText = PStr<50>("0");
        }
    }
    if (REPORTUTILS_NEEDSOMENUMBERS || REPORTUTILS_NEEDSOMEYTDS) REPORTPICKER_ACCESSYTDINFO(name, dirID);

    // The employee's master record stands for the variables meanwhile.
    Handle saved = GLOBALVARIABLES_MAINBLOCK;
    Handle copy = NewHandle(sizeof employee);
    if (copy) std::memcpy(*copy, &employee, sizeof employee);
    GLOBALVARIABLES_MAINBLOCK = copy;
    {
        WorkingList work;
        for (TemplateHndl c : work.copies) {
            if ((**c).rec.kind == kTemplateAccumulator) REPORTPICKER_FIGRACCUM(c);
            const PStr<50>& answer = (**c).rec.valueText;
            if ((**c).rec.kind == kTemplatePrompt && (answer.empty() || uint8_t(answer.bytes()[0]) != kKeepAnswer))
                LEDGERUTILS_GETPROMPT(c);
        }
        for (TemplateHndl f = GLOBALVARIABLES_FIRSTTEMPLATE; f; f = (**f).next) {
            TemplateRec& r = (**f).rec;
            if (r.kind == kTemplateAccumulator || r.kind == kTemplatePrompt || r.kind >= 198) continue;
            if (reportpicker::IsNumberField(r)) continue;
            if (r.group == kClassReport && r.itemNumber == 11) {
                r.nameText = PStr<50>(std::to_string(REPORTUTILS_PAGENUMBER));
            } else if (r.group == kClassReport && r.itemNumber == 12) {
                r.nameText = PStr<50>(LimitText());
                GLOBALVARIABLES_REPDATESTRING = Str255(r.nameText);
            } else {
                SETPRINTUNIT_GETTHEVAR(f);
            }
        }
        for (TemplateHndl f = work.first; f; f = (**f).next) {
            TemplateRec& r = (**f).rec;
            if (r.kind == 15) {
                r.kind = 3;
                continue;
            }
            if (r.kind == kTemplateAccumulator || r.kind == kTemplatePrompt || !reportpicker::IsNumberField(r) ||
                r.kind >= 200)
                continue;
            Str255 text;
            UTILITIES_DOLLARTOSTRING(Raw(r.nameText.bytes()), text, IsHoursKind(r.kind) ? 3 : 2);
            r.nameText = PStr<50>(text);
        }
        GLOBALVARIABLES_MAINBLOCK = saved;
        if (copy) DisposeHandle(copy);
        if (GLOBALVARIABLES_PAGEFLAG & (kFreeFormBands | kFreeFormBandsAndTotals)) REPORTUTILS_PRINTREPORT(work.first);
        for (TemplateHndl f = GLOBALVARIABLES_FIRSTTEMPLATE; f; f = (**f).next) {
            TemplateRec& r = (**f).rec;
            if (r.band == 1) REPORTUTILS_RHEADEREXISTS = true;
            if (r.band == 2) REPORTUTILS_RFOOTEREXISTS = true;
            if (reportpicker::IsNumberField(r) && r.kind < 200 && r.kind != kTemplateAccumulator &&
                r.kind != kTemplatePrompt)
                r.nameText = PStr<50>("0");
        }
    }
}

void REPORTPICKER_DLTOTALSTUFF() {
    for (TemplateHndl f = GLOBALVARIABLES_FIRSTTEMPLATE; f; f = (**f).next) {
        TemplateRec& r = (**f).rec;
        if (r.kind == 9) {
            r.nameText = PStr<50>("<NA>");
            r.valueText = PStr<50>("<NA>");
        } else if (r.kind == kTemplateAccumulator) {
            REPORTPICKER_FIGTACCUM(f);
        } else if (r.kind == kTemplatePrompt) {
            if (r.valueText.empty() || uint8_t(r.valueText.bytes()[0]) != kKeepAnswer) LEDGERUTILS_GETPROMPT(f);
        } else if (!reportpicker::IsNumberField(r) && r.kind < 198) {
            if (r.group == kClassReport && r.itemNumber == 11)
                r.nameText = PStr<50>(std::to_string(REPORTUTILS_PAGENUMBER));
            else if (r.group == kClassReport && r.itemNumber == 12)
                r.nameText = PStr<50>(LimitText());
            else
                SETPRINTUNIT_GETTHEVAR(f);
        }
    }
}

// Item 3 of the missing-files dialog: the list of what was not found, drawn
// with the dialog whenever it is drawn.
static void DrawErrorsList(DialogPtr dialog, DialogItemIndex) {
    if (dialog == gErrorsDialog && gErrorsList) UTILITIES_UPDATESMALLLIST(gErrorsList);
}

bool REPORTPICKER_REPORTERRORS() {
    if (!gErrorsDialog) return true;
    ShowWindow(GetDialogWindow(gErrorsDialog));
    SelectWindow(GetDialogWindow(gErrorsDialog));
    DialogItemIndex hit = 0;
    while (hit != 1 && hit != 2) hit = utilities::NextModalDialogItem(gErrorsDialog);
    HideWindow(GetDialogWindow(gErrorsDialog));
    return hit == 1;
}

// ---- The run ---------------------------------------------------------------------------------------

void REPORTPICKER_READYTHEREPORT(const FSSpec& employees, const FSSpec&, PMPrintSettings) {
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    const Str255 savedEmployee = GLOBALVARIABLES_G_CURRENTFILENAME;
    REPORTPICKER_WASANERROR = false;
    gErrorsDialog = GetNewDialog(kMissingFilesDialog, nullptr, kFirstWindowOfClass);
    if (gErrorsDialog) {
        SetDialogDefaultItem(gErrorsDialog, 1);
        HideDialogItem(gErrorsDialog, 2);
        gErrorsList = UTILITIES_CREATESMALLLIST(gErrorsDialog, 3, 0, 0);
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect box{};
        GetDialogItem(gErrorsDialog, 3, &type, &h, &box);
        SetDialogItem(gErrorsDialog, 3, userItem | itemDisable, UserItemHandle(NewUserItemUPP(&DrawErrorsList)), &box);
        for (const char* line : {"The following file(s) could not be found and are not included:", ""}) {
            if (!gErrorsList) break;
            const SmallInt row = LAddRow(1, LRowCount(gErrorsList), gErrorsList);
            LSetCell(line, SmallInt(std::strlen(line)), Cell{row, 0}, gErrorsList);
        }
    }
    auto disposeErrors = [] {
        if (gErrorsDialog) DisposeDialog(gErrorsDialog);
        gErrorsDialog = nullptr;
        gErrorsList = nullptr;
    };
    REPORTUTILS_RHEADEREXISTS = REPORTUTILS_RFOOTEREXISTS = false;
    REPORTUTILS_DIDNTFINDANY = true;
    REPORTUTILS_NEEDSOMENUMBERS = REPORTPICKER_WENEEDNUMBERS(GLOBALVARIABLES_FIRSTTEMPLATE);
    REPORTUTILS_NEEDSOMEYTDS = REPORTPICKER_WENEEDYTDS(GLOBALVARIABLES_FIRSTTEMPLATE);
    for (TemplateHndl f = GLOBALVARIABLES_FIRSTTEMPLATE; f; f = (**f).next) {
        TemplateRec& r = (**f).rec;
        if (r.band == 1) REPORTUTILS_RHEADEREXISTS = true;
        if (r.band == 2) REPORTUTILS_RFOOTEREXISTS = true;
        if (reportpicker::IsNumberField(r) && r.kind < 200 && r.kind != kTemplateAccumulator &&
            r.kind != kTemplatePrompt) {
            r.nameText = PStr<50>("0");
            r.valueText = PStr<50>("0");
        }
    }
    const Rect page = CARBONSUPPORT_RETURNPRINTERPAGERECT();
    REPORTUTILS_FURTHESTRIGHT = SmallInt(page.right - 10);

    // A printer request runs as a screen run whose pages are printed at the end.
    const bool printerRequest = REPORTUTILS_REPWHEREMODE == Printer;
    if (printerRequest) REPORTUTILS_REPWHEREMODE = Screen;
    REPORTUTILS_TEXTFILEREFNUM = kNoFile;
    if (REPORTUTILS_REPWHEREMODE == TextFile) {
        SmallInt ref = 0;
        if (!reportutils::AskForTextReportFile(Str255("Untitled"), ref)) {
            disposeErrors();
            GLOBALVARIABLES_G_CURRENTFILENAME = savedEmployee;
            if (printerRequest) REPORTUTILS_REPWHEREMODE = Printer;
            return;
        }
        REPORTUTILS_TEXTFILEREFNUM = ref;
    }
    GrafPtr port = reportutils::NewReportDrawingPort();
    ClipRect(&page);
    if (TextRun() || !(GLOBALVARIABLES_PAGEFLAG & kFreeFormContinuous)) {
        // A text run has no page height; without continuous bands every band ends its page.
        REPORTUTILS_BOTOPAGE = 0;
        REPORTUTILS_RCPAPERHEIGHT = 828;
    } else {
        REPORTUTILS_BOTOPAGE = SmallInt(page.bottom - 20 - (REPORTUTILS_RHEADEREXISTS ? 72 : 0) -
                                        (REPORTUTILS_RFOOTEREXISTS ? 72 : 0));
        REPORTUTILS_RCPAPERHEIGHT = SmallInt(page.bottom - page.top);
    }
    REPORTUTILS_WENTTHROUGHONCE = false;
    REPORTUTILS_PAGECOUNTER = 0;
    REPORTUTILS_RCURRENTLINE = 0;
    REPORTUTILS_PAGENUMBER = 1;

    // The employees: a list file of the employee folder, or one employee file.
    std::vector<EZEntryRec> list;
    {
        FInfo info{};
        const Str255 file(employees.name);
        if (HGetFInfo(CARBONSUPPORT_ORIGINALVOLUME, employees.parID, file, &info) == noErr &&
            (info.fdType == FourCC("PrEz") || info.fdType == FourCC("temp"))) {
            EZReadList(file, list);
        } else {
            EZEntryRec entry{};
            entry.name = PStr<32>(file);
            list.push_back(entry);
        }
    }

    reportutils::DisposePreviewChain();
    gPageUsed.clear();
    gTotalsOnlyPicture = false;
    const SmallInt band = BandHeight();
    StartPage();
    if (GLOBALVARIABLES_PAGEFLAG & kFreeFormTotalsOnly) gTotalsOnlyPicture = true;
    std::size_t next = 0;
    bool done = false;
    while (!done) {
        for (;;) {
            // The next employee that can be read and passes the criteria.
            Str255 name;
            bool found = false;
            while (next < list.size()) {
                name = Str255(list[next++].name);
                SmallInt ref = 0;
                if (HOpenDF(CARBONSUPPORT_ORIGINALVOLUME, employees.parID, name, fsRdPerm, &ref) != noErr) {
                    if (gErrorsList) {
                        const SmallInt row = LAddRow(1, LRowCount(gErrorsList), gErrorsList);
                        LSetCell(name.bytes().data(), SmallInt(name.size()), Cell{row, 0}, gErrorsList);
                    }
                    REPORTPICKER_WASANERROR = true;
                    continue;
                }
                FSClose(ref);
                if (!MeetsCriteria(name)) continue;
                found = true;
                break;
            }
            if (!found) {
                REPORTUTILS_BOTOPAGE = -1;
                done = true;
                break;
            }
            MarkPageUsed();
            REPORTPICKER_DOWNLOADDATA(name, employees.parID);
            if (TextRun()) PutLine(Str255(), REPORTUTILS_TEXTFILEREFNUM, true);
            REPORTUTILS_PAGECOUNTER = SmallInt(REPORTUTILS_PAGECOUNTER + 1);
            if ((GLOBALVARIABLES_PAGEFLAG & kFreeFormPeriodicTotals) &&
                REPORTUTILS_PAGECOUNTER == GLOBALVARIABLES_TOTALON) {
                if (REPORTUTILS_RCURRENTLINE + band > REPORTUTILS_BOTOPAGE) BreakPage();
                REPORTUTILS_PAGECOUNTER = 0;
                REPORTUTILS_PRINTTOTALS(GLOBALVARIABLES_FIRSTTEMPLATE);
            }
            if (REPORTUTILS_RCURRENTLINE + band > REPORTUTILS_BOTOPAGE) break;
        }
        if (!done) BreakPage();
    }

    bool abandoned = false;
    if (REPORTPICKER_WASANERROR && !REPORTPICKER_REPORTERRORS()) abandoned = true;
    if (!abandoned && (GLOBALVARIABLES_PAGEFLAG & (kFreeFormTotalsOnly | kFreeFormBandsAndTotals))) {
        if (!(GLOBALVARIABLES_PAGEFLAG & kFreeFormContinuous) && REPORTUTILS_WENTTHROUGHONCE) BreakPage();
        if (REPORTUTILS_RCURRENTLINE + band > REPORTUTILS_RCPAPERHEIGHT - 20 - (REPORTUTILS_RHEADEREXISTS ? 72 : 0) -
                                                  (REPORTUTILS_RFOOTEREXISTS ? 72 : 0))
            BreakPage();
        REPORTPICKER_DLTOTALSTUFF();
        REPORTUTILS_PRINTTOTALS(GLOBALVARIABLES_FIRSTTEMPLATE);
    }
    reportutils::EndReportPage();
    reportutils::DisposeReportDrawingPort(port);
    SetPort(savedPort);
    if (TextRun()) {
        reportutils::DisposePreviewChain();
        if (abandoned) {
            reportutils::DiscardTextReport(REPORTUTILS_TEXTFILEREFNUM);
        } else {
            bool unused = false;
            reportutils::DeliverReport(TextFile, unused, REPORTUTILS_TEXTFILEREFNUM);
        }
    } else {
        DropUnusedPages();
        if (!abandoned) {
            if (REPORTUTILS_DIDNTFINDANY) {
                utilities::NoteMessage(Str255("Sorry, but nothing matched your search criteria."));
            } else if (printerRequest) {
                PrintthePicts(true);
            } else {
                bool unused = false;
                HandlePreview(unused);
            }
        }
        reportutils::DisposePreviewChain();
    }
    gPageUsed.clear();
    gTotalsOnlyPicture = false;
    REPORTUTILS_TEXTFILEREFNUM = kNoFile;
    GLOBALVARIABLES_G_CURRENTFILENAME = Str255(PStr<32>(savedEmployee));
    if (printerRequest) REPORTUTILS_REPWHEREMODE = Printer;
    disposeErrors();
    InitCursor();
}
