/*
 * Connects payroll with the tax engine: it calculates taxes and the credit, answers questions
 * about an item's rates and limits, and maintains the employee's tax choices. Those choices live
 * in GLOBALVARIABLES_G_TAXCONFIGSTRING as "name=value;" pairs; the popup routines read and rewrite
 * that string, and the tax calculation sends it to the engine with further pairs added.
 * Calculations need the start-up to have set RIVODADISUPPORT_G_RIVODADIVALID and give 0 without
 * it. Lists fetched from the engine are released here, so texts needed later are copied first.
 */
#include "taxtables/RivodadiSupportPayroll.h"

#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "calc/MoneyMath.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiLibraryWrapper.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "taxtables/engine/RivodadiEngine.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kItemFolderSlot = 18;  // the item files in the folder table
constexpr LongInt kItemRecordSize = 382;
inline constexpr const char* kFilingStatusTitle = "Filing Status";
inline constexpr const char* kRateRefusedText =
    "The new rate could not be applied to Rivodadi.  It may be locked from changes.";

std::vector<rivodadipayroll::ShownAlert> gAlerts;

// Alert id with the message as its parameter text ^0; every alert is also
// kept in the module's list.
void ShowStopAlert(SmallInt id, const std::string& text) {
    gAlerts.push_back({id, "stop", text});
    ParamText(Str255(text), Str255(), Str255(), Str255());
    StopAlert(id, nullptr);
}

void ResetModule() { gAlerts.clear(); }
GlobalReset gReset(&ResetModule);

Str255 Decimal(long n) { return Str255::fromBytes(std::to_string(n)); }

Str255 RealText(double value, SmallInt decimals) {
    Str255 text;
    UTILITIES_REALTOSTRING(value, text, decimals);
    return text;
}

// The value of the last entry named name of a configuration string: only
// entries ended by ";" count; names compare exactly.
bool ConfigValue(const Str255& name, const Str255& config, Str255& value) {
    // The same argument carries the name in and the value out. When the result is false, value
    // must not be used as a setting.
    value = name;
    return TAXSERVERRUNTIME_STRINGINCONFIGURE(value, config);
}

// A whole number at the start of a text ("12abc" is 12); 0 when none.
long LeadingNumber(std::string_view s) {
    long n = 0;
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool any = false;
    // Stops once n has six digits, which keeps long input from overflowing: "1234567" gives
    // 123456.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 100000) {
        n = n * 10 + (s[i] - '0');
        ++i;
        any = true;
    }
    return any ? n : 0;
}

bool IsIncomeTax(LongInt typeWord) {
    return BITCHECKER_DEDISFEDERAL(typeWord) || BITCHECKER_DEDISSTATE(typeWord) || BITCHECKER_DEDISLOCAL(typeWord);
}

}  // namespace

namespace rivodadipayroll {
const std::vector<ShownAlert>& AlertsShown() { return gAlerts; }
}  // namespace rivodadipayroll

// ---------------------------------------------------------------------------
// Computing a payroll tax.

Str255 RIVODADISUPPORT_GETPAYPERIOD() {
    // Without an employee record in memory the period is sent as "0".
    if (!GLOBALVARIABLES_MAINBLOCK) return Str255("0");
    const NewRecord& rec = **reinterpret_cast<NewRecord**>(GLOBALVARIABLES_MAINBLOCK);
    return Decimal(rec.payPeriod);
}

// wages goes in as the applicable wages and comes back as the engine leaves them. When the
// function returns 0 early, wages and rerun keep the caller's values, so rerun must be set before
// the call.
double RIVODADISUPPORT_CALCULATEFROMRIVODADI(LongInt taxItemID, bool deduction, double& wages, double gross,
                                             double ytdWages, LongInt typeWord, SmallInt claims, double extra,
                                             std::string_view vars, bool& rerun) {
    (void)extra;  // the deductions pass adds the extra withholding to the check line itself
    if (!RIVODADISUPPORT_G_RIVODADIVALID) return 0.0;

    // The whole text goes to the engine, however long: a pair cut off at 255
    // characters would silently fall back on its default.
    std::string text(GLOBALVARIABLES_G_TAXCONFIGSTRING.bytes());
    // The caller's pairs must end with ";", or the "PP=" that follows would run into the last of
    // them. With a pay period of 3 and 2 claims on an income tax the text ends in "PP=3;C=2;".
    text += vars;
    text += "PP=";
    text += RIVODADISUPPORT_GETPAYPERIOD().bytes();
    text += ';';
    // The claims belong to an income tax, which only a deduction's type word marks.
    if (deduction && IsIncomeTax(typeWord)) text += "C=" + std::to_string(claims) + ";";

    if (!RBTaxItemIsSupported(taxItemID)) return 0.0;

    RBTaxCalculation block;
    // The block is initialized before its fields are filled, and released below once the results
    // have been taken from it.
    RBInitCalcVarList(&block);
    block.taxItemID = taxItemID;
    block.side = deduction ? kRBSideDeduction : kRBSideEmployer;
    block.appWages = wages;
    block.grossPay = gross;
    block.ytdWages = ytdWages;
    // The block holds a pointer into text, so text must not change or go out of scope before
    // RBCalculateTax has returned.
    block.variableText = text.c_str();
    double result = RBCalculateTax(&block);
    wages = block.appWages;
    rerun = block.needsRerun;
    RBCleanUpCalcVarList(&block);
    return result;
}

// Finds the federal income item that stands for the credit, has the engine calculate it and
// returns cents, where the tax calculation returns dollars.
LongInt RIVODADISUPPORT_CALCULATEEIC(double wages, std::string_view config) {
    if (!RIVODADISUPPORT_G_RIVODADIVALID) return 0;
    std::string text(config);
    text += "PP=";
    text += RIVODADISUPPORT_GETPAYPERIOD().bytes();
    text += ';';

    LongInt federal = RBReturnLocationFromStateID(RBReturnStateID("FE")) + 1;
    LongInt creditID = -1;
    RBTaxItemHndl items = nullptr;
    // The head of the list stays in items for RBClearTaxList while i walks along it. If several
    // items match, the last one is used.
    RBLocationReturnTaxItems(federal, false, &items);
    for (RBTaxItemHndl i = items; i; i = (**i).next)
        if ((**i).hasIncome && (**i).incomeType == 1) creditID = (**i).taxItemID;
    RBClearTaxList(&items);
    // Without a credit item there is no credit (the engine would answer the
    // id -1 with its failure value, -2.00, which is no credit either).
    if (creditID == -1) return 0;

    RBTaxCalculation block;
    RBInitCalcVarList(&block);
    block.taxItemID = creditID;
    block.side = kRBSideIncome;
    // The same wages serve as applicable and gross pay, and the year to date is 0, so earlier pay
    // has no part in this credit.
    block.appWages = wages;
    block.grossPay = wages;
    block.ytdWages = 0.0;
    block.variableText = text.c_str();
    double result = RBCalculateTax(&block);
    RBCleanUpCalcVarList(&block);
    // The engine's result is in dollars: 12.34 is returned as 1234.
    return money::CentsOf(result);
}

// Makes pairs for the variable text of a calculation. Federal cents of 12345 go in as 123.45,
// while Social Security cents of 6200 go in as 6200. Each pair closes with ";", as the text needs
// before more pairs are added.
std::string RivodadiWithholdingPairs(LongInt federalCents, LongInt stateCents, LongInt socialSecurityCents,
                                     LongInt medicareCents, LongInt socialSecurityYTDCents, LongInt medicareYTDCents) {
    auto pair = [](const char* name, double value) {
        return std::string(name) + "=" + std::string(RealText(value, 2).bytes()) + ";";
    };
    // The engine takes the income taxes as dollars (its percentages of them
    // give dollars) and the Social Security and Medicare amounts as cents.
    return pair("F", federalCents / 100.0) + pair("S", stateCents / 100.0) + pair("O", socialSecurityCents) +
           pair("M", medicareCents) + pair("Oy", socialSecurityYTDCents) + pair("My", medicareYTDCents);
}

// ---------------------------------------------------------------------------
// Item-to-tax queries.

Str255 RIVODADISUPPORT_GETRIVODADITITLEFROMID(LongInt taxItemID) {
    RBShortString name = {};
    // An id of 0 or less names no tax and is not passed to the engine; it gets the same
    // placeholder as an id the engine has no name for.
    if (taxItemID <= 0 || !RBTaxItemReturnName(taxItemID, name, sizeof(name))) return Str255("<unknown>");
    Str255 title;
    RIVODADILIBRARYWRAPPER_RBW_CONVERTFROMSHORTSTRING(name, title);
    return title;
}

// An item tied to a tax takes the engine's limit and ignores its own; an item without one keeps
// ownLimit.
double RivodadiItemLimit(LongInt taxItemID, bool employee, double ownLimit) {
    return taxItemID > 0 ? RBReturnTaxItemLimit(taxItemID, employee) : ownLimit;
}

double RivodadiRateAboveLimit(LongInt taxItemID, bool employee) {
    if (taxItemID <= 0 || RivodadiItemLimit(taxItemID, employee, 0.0) == 0.0) return 0.0;
    const double rate = RBReturnTaxItemRate(taxItemID, employee);
    const double above = RBReturnTaxItemRateAbove(taxItemID, employee);
    return above > rate ? above - rate : 0.0;
}

// A limit of 0 means that there is none and shows the caller's text. A step of 0.90 gives a text
// of the form "0.90% more over" followed by the limit; otherwise the limit stands alone.
Str255 RivodadiLimitText(LongInt taxItemID, bool employee, const char* none) {
    const double limit = RivodadiItemLimit(taxItemID, employee, 0.0);
    if (limit == 0.0) return Str255(none);
    // The limit is where a higher rate begins, not where the tax ends.
    if (const double more = RivodadiRateAboveLimit(taxItemID, employee); more > 0.0)
        return Str255::fromBytes(std::string(RealText(more, 2).bytes()) + "% more over " +
                                 std::string(RealText(limit, 2).bytes()));
    return RealText(limit, 2);
}

Str255 RIVODADISUPPORT_GETRIVODADILIMITFROMID(LongInt taxItemID, bool deduction) {
    return RivodadiLimitText(taxItemID, deduction, "---");
}

Str255 RIVODADISUPPORT_GETRIVODADIRATEFROMID(LongInt taxItemID, bool deduction) {
    // Rates are shown with five decimals, where limits get two, since a rate can differ in its
    // later digits.
    return RealText(RBReturnTaxItemRate(taxItemID, deduction), 5);
}

void RIVODADISUPPORT_SETRIVODADIRATEFORID(LongInt taxItemID, bool deduction, double rate) {
    // The rate comes before the side flag in the engine's call, unlike in this function. A refusal
    // is shown to the user but not returned, so the caller has to read the rate again to learn
    // what is in force.
    if (!RBChangeTaxItemRate(taxItemID, rate, deduction)) ShowStopAlert(1045, kRateRefusedText);
}

Str255 RIVODADISUPPORT_GETPIMIDFROMID(LongInt taxItemID) { return Decimal(RBReturnTaxItemPIMID(taxItemID)); }

// True means that the type does not fit a tax of this kind. A federal deduction gives false, a
// deduction of none of the five types gives true, and so does any kind other than deduction or
// employer contribution.
bool RIVODADISUPPORT_NOTAREASONABLERBTYPE(LongInt typeWord, SmallInt kind) {
    if (kind == kItemDeduction)
        return !(BITCHECKER_DEDISFEDERAL(typeWord) || BITCHECKER_DEDISSS(typeWord) ||
                 BITCHECKER_DEDISMEDICARE(typeWord) || BITCHECKER_DEDISSTATE(typeWord) ||
                 BITCHECKER_DEDISLOCAL(typeWord));
    if (kind == kItemEmployer)
        return !(BITCHECKER_CONTISFUTA(typeWord) || BITCHECKER_CONTISSS(typeWord) ||
                 BITCHECKER_CONTISMEDICARE(typeWord) || BITCHECKER_CONTISSUTA(typeWord));
    return true;
}

bool RIVODADISUPPORT_RECORDHASRIVODADIID(OtherRecord& rec) {
    if (rec.kind != kItemDeduction && rec.kind != kItemEmployer) return false;
    Str255 fileName(rec.kind == kItemDeduction ? kDeductionTypesName : kEmployerContributionsName);
    SmallInt ref = 0;
    // The tax id in the item file replaces the one in the record, so a changed item takes effect.
    // If the file cannot be opened or read, the record's own id is judged instead.
    if (CARBONSUPPORT_FSOPEN(fileName, GLOBALVARIABLES_ALTVREFS[kItemFolderSlot], &ref) == noErr) {
        IncWithRec item{};
        LongInt count = kItemRecordSize;
        // Records have a fixed size and are counted from 0: item 2 begins at byte 764.
        if (SetFPos(ref, fsFromStart, LongInt(rec.itemIndex) * kItemRecordSize) == noErr &&
            PAYROLLVARIABLES_ADJREAD(ref, &count, &item, Str255("IncWithRec")) == noErr)
            rec.taxItemID = item.taxTableID;
        FSClose(ref);
    }
    // Comes after the id was refreshed, so rec.taxItemID may have changed even when the answer is
    // false.
    if (RIVODADISUPPORT_NOTAREASONABLERBTYPE(rec.typeWord, rec.kind)) return false;
    // Only an id above 0 names a tax: both -1 and 0 stand for none.
    return rec.taxItemID > 0;
}

// ---------------------------------------------------------------------------
// The employee's tax configuration.

void RIVODADISUPPORT_INSERTINTOVARLIST(const Str255& name, const Str255& value) {
    // Rebuilds the whole string from a copy. From "A=1;B=2;", setting B to 3 gives "A=1;B=3;" and
    // setting C to 3 gives "A=1;B=2;C=3;". The name and value passed in must not be the
    // configuration string itself, which is emptied before they are used.
    Str255& config = GLOBALVARIABLES_G_TAXCONFIGSTRING;
    Str255 copy = config;
    config = Str255();
    bool matched = false;
    std::string pairName, pairValue;
    bool inValue = false;
    auto appendPair = [&](std::string_view n, std::string_view v) {
        config.append(n);
        config.append("=");
        config.append(v);
        config.append(";");
    };
    for (char c : copy.bytes()) {
        // A pair is written back when its ";" is met, so text after the last ";" is dropped.
        if (c == ';') {
            // Names match here without regard to case or accents, and the pair takes the caller's
            // spelling. Each matching pair gets the new value, so duplicates stay in agreement.
            if (EqualString(Str255::fromBytes(pairName), name, false, false)) {
                appendPair(name.bytes(), value.bytes());
                matched = true;
            } else {
                appendPair(pairName, pairValue);
            }
            pairName.clear();
            pairValue.clear();
            inValue = false;
        } else if (c == '=') {
            inValue = true;  // a further "=" is dropped
        } else {
            (inValue ? pairValue : pairName) += c;
        }
    }
    if (!matched) appendPair(name.bytes(), value.bytes());
}

// On entry, position is the last character already used, so the scan begins one further on. With
// ";A=1;B=2" and position 1, the first call gives A and 1 and stops at 5, the second gives B and 2
// and stops at 8.
bool RIVODADISUPPORT_GETNEXTVARSPLIT(const Str255& text, SmallInt& position, Str255& name, Str255& value) {
    SmallInt length = SmallInt(text.size());
    ++position;
    if (position > length) return false;
    std::string n, v;
    bool inValue = false;
    while (position <= length) {
        char c = char(text[std::size_t(position)]);
        if (c == ';') break;
        if (c == '=') inValue = true;
        else (inValue ? v : n) += c;
        // Position stays on the last character, so the next call steps past the end and returns
        // false.
        if (position == length) break;
        ++position;
    }
    name = Str255::fromBytes(n);
    value = Str255::fromBytes(v);
    // An incomplete pair such as "A=" also gives false, although position has moved on. False
    // therefore does not mean that the text is finished.
    return !n.empty() && !v.empty();
}

bool RivodadiFillChoiceMenu(MenuRef menu, LongInt taxItemID, const Str255& title, SmallInt& choice) {
    choice = 0;
    if (!menu) return false;
    // Deleted from the last item backwards, because removing an item renumbers those after it. The
    // menu is left empty if no definitions are found below.
    for (SmallInt n = CountMenuItems(menu); n > 0; --n) DeleteMenuItem(menu, n);
    RBVarDefHndl defs = nullptr;
    if (taxItemID <= 0 || !RBGetVariableDefinitions(taxItemID, &defs)) return false;
    bool found = false;
    Str255 shortName, defaultText;
    for (RBVarDefHndl d = defs; d; d = (**d).next) {
        Str255 defTitle = RIVODADILIBRARYWRAPPER_RBW_CONVERTFROMRAWPOINTERFUNCTION((**d).title);
        // Titles are compared without regard to case or accents. If several definitions match,
        // their options are put together in the menu, and the last one supplies the name and
        // default.
        if (!EqualString(defTitle, title, false, false)) continue;
        for (RBVarOptionHndl o = (**d).options; o; o = (**o).next) {
            // A placeholder first, so that characters with a meaning in menu
            // definitions show as they are.
            AppendMenu(menu, Str255("deruvud"));
            SetMenuItemText(menu, CountMenuItems(menu), RIVODADILIBRARYWRAPPER_RBW_CONVERTFROMRAWPOINTERFUNCTION((**o).title));
        }
        shortName = RIVODADILIBRARYWRAPPER_RBW_CONVERTFROMRAWPOINTERFUNCTION((**d).name);
        defaultText = RIVODADILIBRARYWRAPPER_RBW_CONVERTFROMRAWPOINTERFUNCTION((**d).defaultValue);
        found = true;
    }
    RBClearVarDefList(&defs);
    if (!found) return false;
    Str255 stored;
    // The stored value is the number of the option in the menu, as RivodadiStoreConfigChoice
    // writes it; the definition's default is used when nothing is stored.
    long n = ConfigValue(shortName, GLOBALVARIABLES_G_TAXCONFIGSTRING, stored) ? LeadingNumber(stored.bytes())
                                                                                 : LeadingNumber(defaultText.bytes());
    SmallInt count = CountMenuItems(menu);
    // A number outside the menu falls back on the first option: with four options, a stored 7
    // becomes 1.
    if (n < 1 || n > count) n = 1;
    choice = SmallInt(n);
    CheckMenuItem(menu, choice, true);
    return true;
}

void RivodadiStoreConfigChoice(SmallInt choice, LongInt taxItemID, const Str255& title) {
    RBVarDefHndl defs = nullptr;
    if (taxItemID <= 0 || !RBGetVariableDefinitions(taxItemID, &defs)) return;
    bool found = false;
    Str255 shortName, optionValue;
    for (RBVarDefHndl d = defs; d; d = (**d).next) {
        Str255 defTitle = RIVODADILIBRARYWRAPPER_RBW_CONVERTFROMRAWPOINTERFUNCTION((**d).title);
        if (!EqualString(defTitle, title, false, false)) continue;
        shortName = RIVODADILIBRARYWRAPPER_RBW_CONVERTFROMRAWPOINTERFUNCTION((**d).name);
        optionValue = Str255();
        // Options are counted from 1 to agree with menu item numbers. A choice beyond the list
        // leaves optionValue empty.
        SmallInt k = 1;
        for (RBVarOptionHndl o = (**d).options; o; o = (**o).next, ++k)
            if (k == choice) optionValue = RIVODADILIBRARYWRAPPER_RBW_CONVERTFROMRAWPOINTERFUNCTION((**o).value);
        // With neither a name nor a value text there is nothing to store, so the configuration
        // stays unchanged; the list still has to be released on this way out.
        if (shortName.empty() && optionValue.empty()) {
            RBClearVarDefList(&defs);
            return;
        }
        found = true;
    }
    RBClearVarDefList(&defs);
    if (!found) return;
    RIVODADISUPPORT_INSERTINTOVARLIST(shortName, Decimal(choice));
    // An option's value text sets further variables along with the choice.
    // Its first character is passed over: the file puts a ";" there.
    SmallInt position = 1;
    Str255 name, value;
    // The loop goes by position and not by the result, so an incomplete pair is passed over and
    // the pairs after it are still stored.
    while (position < SmallInt(optionValue.size()))
        if (RIVODADISUPPORT_GETNEXTVARSPLIT(optionValue, position, name, value))
            RIVODADISUPPORT_INSERTINTOVARLIST(name, value);
}

bool RIVODADISUPPORT_CHECKRIVODADIFILINGSTATUS(DialogPtr dialog, ControlRef popup, SmallInt item, LongInt taxItemID,
                                               bool show) {
    MenuRef menu = popup ? GetControlPopupMenuHandle(popup) : nullptr;
    SmallInt choice = 0;
    // Without a menu or a matching definition the popup is hidden, whatever show says, and false
    // tells the caller that this tax has no filing status to ask for.
    if (!menu || !RivodadiFillChoiceMenu(menu, taxItemID, Str255(kFilingStatusTitle), choice)) {
        if (menu) SetControlMaximum(popup, CountMenuItems(menu));
        HideDialogItem(dialog, item);
        return false;
    }
    // The maximum is set before the value because a control limits its value to its range; a
    // higher choice would be cut down to the old maximum.
    SetControlMaximum(popup, CountMenuItems(menu));
    // A false show leaves the item's visibility as it is; it does not hide it.
    if (show) ShowDialogItem(dialog, item);
    SetControlValue(popup, choice);
    Str255 title;
    GetMenuItemText(menu, choice, title);
    SetControlTitle(popup, title);
    return true;
}

void RIVODADISUPPORT_DOWNLOADCONFIGCHANGES(ControlRef popup, LongInt taxItemID, const Str255& title) {
    if (!popup) return;
    // The popup's value is the menu item number, which is the numbering that the stored choice
    // uses.
    RivodadiStoreConfigChoice(GetControlValue(popup), taxItemID, title);
}

// ---------------------------------------------------------------------------
// The older calculator's configuration records.

PIConfigHndl RIVODADISUPPORT_CONVERTNEWRBCONFIGTOOLD(LongInt taxItemID) {
    // The previous chain is freed first, so a pointer kept from an earlier call is no longer
    // valid. The new chain stays in TAXSERVERRUNTIME_FIRSTCONFIG, and the caller must not dispose
    // the one returned.
    for (PIConfigHndl h = TAXSERVERRUNTIME_FIRSTCONFIG; h;) {
        PIConfigHndl next = (**h).next;
        DisposeHandle(reinterpret_cast<Handle>(h));
        h = next;
    }
    TAXSERVERRUNTIME_FIRSTCONFIG = nullptr;

    RBVarDefHndl defs = nullptr;
    if (taxItemID <= 0 || !RBGetVariableDefinitions(taxItemID, &defs)) return nullptr;
    auto text = [](const char* s) { return RIVODADILIBRARYWRAPPER_RBW_CONVERTFROMRAWPOINTERFUNCTION(s); };
    PIConfigHndl last = nullptr;
    for (RBVarDefHndl d = defs; d; d = (**d).next) {
        auto node = reinterpret_cast<PIConfigHndl>(NewHandleClear(sizeof(PIConfigNode)));
        // When memory runs out, the records made so far are kept and returned as a shorter chain.
        if (!node) break;
        PIConfigRec& r = (**node).rec;
        // The texts are copied into the record's own fields, so the chain stays usable after the
        // engine's definitions are released below.
        r.title = PStr<30>(text((**d).title));
        r.name = PStr<5>(text((**d).name));
        r.prompt = text((**d).text2);
        r.value16 = (**d).value;
        r.kind = (**d).entryKind;
        r.defaultValue = text((**d).defaultValue);
        // The record holds 15 options; further ones are left out.
        int k = 0;
        for (RBVarOptionHndl o = (**d).options; o && k < 15; o = (**o).next, ++k) {
            r.optionTitles[k] = PStr<50>(text((**o).title));
            r.optionValues[k] = PStr<50>(text((**o).value));
        }
        r.value32 = 0;
        (**node).next = nullptr;
        // Adding at the end keeps the records in the order of the engine's definitions.
        if (last) (**last).next = node;
        else TAXSERVERRUNTIME_FIRSTCONFIG = node;
        last = node;
    }
    RBClearVarDefList(&defs);
    return TAXSERVERRUNTIME_FIRSTCONFIG;
}
