// Income slots of a check form: fields placed one by one that show the
// check's first nine income lines, a grouped slot for the rest, and the
// explanation texts that say which income each slot letter stands for.
#include <cstdint>
#include <string>

#include "app/GlobalVariables.h"
#include "layout/TemplateFiles.h"
#include "payrun/CheckFormValues.h"
#include "payrun/SetPrintUnit.h"
#include "payrun/SetPrintUtils.h"
#include "storage/CarbonSupport.h"

Str255 SETPRINTUTILS_INCEXPLAINSSTR;
Str255 SETPRINTUTILS_INCEXPLAINSSTR2;

namespace {

void ResetIncomeExplanations() {
    SETPRINTUTILS_INCEXPLAINSSTR = Str255();
    SETPRINTUTILS_INCEXPLAINSSTR2 = Str255();
}
const GlobalReset kResetIncomeExplanations(&ResetIncomeExplanations);

// Income-slot fields are class 11: variables 1 to 9 the slots, 10 the
// grouped slot, 11 and 12 the explanation fields.
constexpr SmallInt kClassIncomeSlot = 11;
constexpr LongInt kGroupedSlot = 10;
constexpr LongInt kExplanation = 11;
constexpr LongInt kExplanationWithRates = 12;
constexpr int kSlots = 10;
constexpr std::size_t kLabelTitleLength = 11;
// The employee item flag bit of an income paid by the hour.
constexpr SmallInt kHourlyFlagBit = 1;
constexpr const char* kZero = "0.00";

using checkform::TotalAmount;
using checkform::TotalHours;

std::string Fixed(int64_t value, SmallInt decimals) { return std::string(checkform::Fixed(value, decimals).bytes()); }

bool IsSlotField(const TemplateRec& rec) { return rec.group == kClassIncomeSlot; }

void SetText(TemplateHndl field, std::string_view text) { (**field).rec.nameText = PStr<50>::fromBytes(text); }

// The figures of a slot's line (or of the grouped lines): a value per field kind.
struct SlotFigures {
    int64_t amount = 0;
    int64_t ytdAmount = 0;
    int64_t fytdAmount = 0;
    int64_t hours = 0;
    int64_t ytdHours = 0;
    int64_t fytdHours = 0;

    void add(const YTDRecinMem& line) {
        amount += TotalAmount(line.rec);
        ytdAmount += line.ytdAmount;
        fytdAmount += line.fytdAmount;
        hours += TotalHours(line.rec);
        ytdHours += line.ytdHours;
        fytdHours += line.fytdHours;
    }
    // The value of a slot field of this kind and its decimals; false for a
    // kind that shows nothing.
    bool value(SmallInt kind, int64_t& v, SmallInt& decimals) const {
        decimals = 2;
        switch (kind) {
        case kTemplateCurrent: v = amount; return true;
        case kTemplateYTD: v = ytdAmount + amount; return true;
        case kTemplateFYTD: v = fytdAmount + amount; return true;
        case kTemplateHours: v = hours; break;
        case 10: v = ytdHours + hours; break;
        case 11: v = fytdHours + hours; break;
        default: return false;
        }
        decimals = 3;
        return true;
    }
};

}  // namespace

void SETPRINTUTILS_GETINCOMES(TemplateHndl fillList) {
    std::string labels[kSlots + 1];       // slot labels, slots 1 to 10
    std::string ratedLabels[kSlots + 1];  // the same with the hourly rates
    SETPRINTUTILS_INCEXPLAINSSTR = Str255();
    SETPRINTUTILS_INCEXPLAINSSTR2 = Str255();
    SlotFigures grouped;
    bool explain = false;

    for (TemplateHndl f = fillList; f; f = (**f).next) {
        const TemplateRec& rec = (**f).rec;
        if (!IsSlotField(rec)) continue;
        if (rec.itemNumber == kExplanation || rec.itemNumber == kExplanationWithRates)
            explain = true;
        else
            SetText(f, kZero);
    }

    // Each slot's current-amount field looks for its line: the income lines
    // before the first deduction or employer-paid line, numbered from 1,
    // those without a base amount left out.
    bool firstWalk = true;
    for (TemplateHndl slot = fillList; slot; slot = (**slot).next) {
        const TemplateRec slotRec = (**slot).rec;
        if (!IsSlotField(slotRec) || slotRec.itemNumber >= kGroupedSlot || slotRec.kind != kTemplateCurrent) continue;
        int n = 0;
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
            const YTDRecinMem& line = **h;
            const YTDRecord& r = line.rec;
            if (r.kind == ytdDeduction || r.kind == ytdEmployer) break;
            ++n;
            if (firstWalk && n > 9) {
                grouped.add(line);
                continue;
            }
            if (r.amount == 0) {
                --n;
                continue;
            }
            if (n != slotRec.itemNumber || !((**slot).rec.nameText == kZero)) continue;
            SlotFigures figures;
            figures.add(line);
            const std::string amount = Fixed(figures.amount, 2);
            const std::string letter(1, char('a' + n - 1));
            const std::string prefix = letter + ") ";
            if (!explain) {
                SetText(slot, amount);
            } else {
                SetText(slot, prefix + amount);
                const std::string_view title = line.title.bytes();
                std::string label = letter + ")" + std::string(title.substr(0, kLabelTitleLength));
                std::string rated = label;
                if (CARBONSUPPORT_BTST(r.empFlags, kHourlyFlagBit) && r.hours > 0 && figures.hours != 0) {
                    rated += "[" + Fixed(checkform::RateOf(figures.amount, figures.hours), 2) + "/hr]";
                }
                const std::string separator = n != 1 ? ";" : "";
                labels[n] = separator + label;
                ratedLabels[n] = separator + rated;
            }
            // The slot's other fields show their columns of the same line,
            // with the slot letter whether or not the form explains it.
            for (TemplateHndl g = fillList; g; g = (**g).next) {
                const TemplateRec& other = (**g).rec;
                if (g == slot || !IsSlotField(other) || other.itemNumber != n) continue;
                int64_t v = 0;
                SmallInt decimals = 2;
                if (figures.value(other.kind, v, decimals)) SetText(g, prefix + Fixed(v, decimals));
            }
        }
        firstWalk = false;
    }

    for (int i = 1; i <= kSlots; ++i) {
        SETPRINTUTILS_INCEXPLAINSSTR.append(labels[i] + '\t');
        SETPRINTUTILS_INCEXPLAINSSTR2.append(ratedLabels[i] + '\t');
    }

    // The grouped slot. Its year-to-date and hours columns of the fiscal year
    // (kinds 7 and 11) and its year-to-date hours (kind 10) follow the single
    // slots. A zero value shows as zero money, which the renderer leaves out,
    // and does not name the grouped slot in the explanation.
    bool groupedNamed = false;
    for (TemplateHndl g = fillList; g; g = (**g).next) {
        const TemplateRec& rec = (**g).rec;
        if (!IsSlotField(rec) || (rec.itemNumber != kGroupedSlot && rec.itemNumber != kExplanation)) continue;
        int64_t v = 0;
        SmallInt decimals = 2;
        if (!grouped.value(rec.kind, v, decimals) || v == 0) {
            SetText(g, kZero);
            continue;
        }
        const std::string text = Fixed(v, decimals);
        if (!explain) {
            SetText(g, text);
            continue;
        }
        SetText(g, "j) " + text);
        if (!groupedNamed) {
            SETPRINTUTILS_INCEXPLAINSSTR.append(";j)GROUPED");
            SETPRINTUTILS_INCEXPLAINSSTR2.append(";j)GROUPED");
            groupedNamed = true;
        }
    }
}
