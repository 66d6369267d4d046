// Exported items and the state and local records of a forms-exchange export.
#include "yearend/ExchangeItems.h"

#include <algorithm>
#include <string>

#include "app/GlobalVariables.h"
#include "items/BitChecker.h"
#include "platform/MacText.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "taxtables/engine/RBQueries.h"
#include "ui/Utilities.h"
#include "yearend/ExchangeExport.h"
#include "yearend/W2Links.h"

// Numbers the items of an export and gathers the state and local tax records of employees and
// company. The steps depend on their order through the global lists below:
// RFUNIVERSALEXPORTER_DLPIMIDS loads the state code rows, and RFUNIVERSALEXPORTER_WRITEPIMLINES
// uses them and gives each item its sequence number. RFUNIVERSALEXPORTER_CHECKOUFESIELI then turns
// check lines into employee records carrying those numbers, and RFUNIVERSALEXPORTER_SETMAGICWAGES
// completes them. Last, RFUNIVERSALEXPORTER_ADDTOCSIHANDLES adds them to the company totals, and
// the write functions send out both kinds.
std::vector<PIMIDRec> RFUNIVERSALEXPORTER_G_PIMIDS;
std::vector<PIMListRec> RFUNIVERSALEXPORTER_G_PIMLIST;
OUFIncludes RFUNIVERSALEXPORTER_G_OUFINCLUDES;
// RFUNIVERSALEXPORTER_ADDTOCSIHANDLES adds the whole of this list and the next at each call, so
// records left over from an earlier call would be counted again.
std::vector<OUFESIRec> RFUNIVERSALEXPORTER_G_FIRSTOUFESI;
std::vector<OUFESIRec> RFUNIVERSALEXPORTER_G_FIRSTOUFELI;
std::vector<OUFCSIRec> RFUNIVERSALEXPORTER_G_FIRSTOUFCSI;
std::vector<OUFCSIRec> RFUNIVERSALEXPORTER_G_FIRSTOUFCLI;

namespace {

GlobalReset g_reset([] {
    RFUNIVERSALEXPORTER_G_PIMIDS.clear();
    RFUNIVERSALEXPORTER_G_PIMLIST.clear();
    RFUNIVERSALEXPORTER_G_OUFINCLUDES = OUFIncludes{};
    RFUNIVERSALEXPORTER_G_FIRSTOUFESI.clear();
    RFUNIVERSALEXPORTER_G_FIRSTOUFELI.clear();
    RFUNIVERSALEXPORTER_G_FIRSTOUFCSI.clear();
    RFUNIVERSALEXPORTER_G_FIRSTOUFCLI.clear();
});

// Deduction types of the "PIM" lines.
bool IsTaxDeduction(LongInt t) {
    return BITCHECKER_DEDISFEDERAL(t) || BITCHECKER_DEDISSS(t) || BITCHECKER_DEDISMEDICARE(t) ||
           BITCHECKER_DEDISSTATE(t) || BITCHECKER_DEDISDISABILITY(t) || BITCHECKER_DEDISUNEMP(t) ||
           BITCHECKER_DEDISTRAINING(t) || BITCHECKER_DEDISLOCAL(t);
}
// There is no local test on the employer side, so employer items never lead to a local record
// unless this changes.
bool IsTaxContribution(LongInt t) {
    return BITCHECKER_CONTISFUTA(t) || BITCHECKER_CONTISSS(t) || BITCHECKER_CONTISMEDICARE(t) ||
           BITCHECKER_CONTISSUTA(t) || BITCHECKER_CONTISDISABILITY(t) || BITCHECKER_CONTISTRAINING(t);
}
// These types get the code "FE" and produce employee records only in W-2 mode or when linked to a
// W-2 box.
bool IsFederalDeduction(LongInt t) {
    return BITCHECKER_DEDISFEDERAL(t) || BITCHECKER_DEDISSS(t) || BITCHECKER_DEDISMEDICARE(t);
}
bool IsFederalContribution(LongInt t) {
    return BITCHECKER_CONTISFUTA(t) || BITCHECKER_CONTISSS(t) || BITCHECKER_CONTISMEDICARE(t);
}

// Text shorter than n is returned whole.
Str255 FirstChars(std::string_view s, std::size_t n) { return Str255::fromBytes(s.substr(0, n)); }

void WritePIMLine(SmallInt refNum, const Str255& name, SmallInt sequence, const Str255& itemCode, const Str255& code,
                  const Str255& account) {
    const std::string n(name.bytes());
    yearend::WriteExchangeRecord(refNum, {"PIM", n, std::to_string(sequence), n, std::string(itemCode.bytes()),
                                          std::string(code.bytes()), "", std::string(account.bytes()), "0"});
}

// The state's withholding id (first) or unemployment id (second).
Str255 StateID(const Str255& state, bool unemployment) {
    Str255 second;
    // One call yields both ids, the second through its output argument, so it has to run before
    // the choice is made.
    const Str255 first = UTILITIES_RETURNSTATEID(state, second);
    return unemployment ? second : first;
}

void AddAmounts(OUFCSIRec& c, const OUFESIRec& e) {
    c.subjectWages += e.subjectWages;
    c.grossWages += e.grossWages;
    c.tips += e.tips;
    c.tax += e.tax;
    c.hours += e.hours;
    c.zero1 += e.zero1;
    c.zero2 += e.zero2;
    // The rate is not summed. The first one that is not zero stays: 0, 0.027 and 0.03 leave 0.027.
    if (c.rate == 0) c.rate = e.rate;
}

void AddToCompany(std::vector<OUFCSIRec>& company, const OUFESIRec& e, bool stateLevel) {
    for (OUFCSIRec& c : company) {
        if (c.sequence == e.sequence && c.payDate == e.payDate) {
            AddAmounts(c, e);
            return;
        }
    }
    OUFCSIRec c;
    c.code = e.code;
    c.payDate = e.payDate;
    c.sequence = e.sequence;
    c.periodStart = e.periodStart;
    c.payDate2 = e.payDate2;
    if (stateLevel) c.account = PStr<30>(StateID(Str255(e.code), e.unemployment));
    // A new total starts at zero and takes its first amounts the same way as later ones, so the
    // first record is counted once and its rate is taken over.
    AddAmounts(c, e);
    company.push_back(c);
}

}  // namespace

namespace yearend {
LongInt LineAmount(const YTDRecord& line) { return line.amount + line.amount2 + line.amount3; }
LongInt LineHours(const YTDRecord& line) { return line.hours + line.hours2 + line.hours3; }
}  // namespace yearend

// Splits at semicolons: "CA;11;12" gives the state "CA", codes[0] "11" and codes[1] "12". The row
// is reset first, so codes missing from the text are empty. Parts beyond pimCodeCount are ignored.
void RFUNIVERSALEXPORTER_GETPARTS(const Str255& text, PIMIDRec& row) {
    row = PIMIDRec{};
    int part = 0;
    std::string current;
    auto store = [&row](int p, const std::string& s) {
        if (p == 0)
            row.state = PStr<8>::fromBytes(s);
        else if (p <= pimCodeCount)
            row.codes[p - 1] = PStr<8>::fromBytes(s);
    };
    for (char c : text.bytes()) {
        if (c == ';') {
            store(part++, current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last part has no semicolon after it, so the loop has not stored it yet.
    store(part, current);
}

void RFUNIVERSALEXPORTER_DLPIMIDS() {
    RFUNIVERSALEXPORTER_G_PIMIDS.clear();
    for (SmallInt i = 1;; ++i) {
        Str255 s;
        GetIndString(s, kStateItemCodeListID, i);
        // The first empty string ends the list, so an empty entry in the middle would hide the
        // rows after it.
        if (s.empty()) break;
        PIMIDRec row;
        RFUNIVERSALEXPORTER_GETPARTS(s, row);
        RFUNIVERSALEXPORTER_G_PIMIDS.push_back(row);
    }
}

// Afterwards RFUNIVERSALEXPORTER_LOOKUPPIMID returns 0 for every line, so this belongs after the
// last record has been built.
void RFUNIVERSALEXPORTER_KILLPIMIDS() {
    RFUNIVERSALEXPORTER_G_PIMIDS.clear();
    RFUNIVERSALEXPORTER_G_PIMLIST.clear();
}

// The search ignores case and marks on letters, and the last matching row wins. The pointer leads
// into RFUNIVERSALEXPORTER_G_PIMIDS and is invalid once that list is cleared or loaded again. Null
// means that the state has no row.
const PIMIDRec* RFUNIVERSALEXPORTER_RETURNSTATEPIM(const Str255& stateCode) {
    const PIMIDRec* found = nullptr;
    for (const PIMIDRec& row : RFUNIVERSALEXPORTER_G_PIMIDS)
        if (EqualString(Str255(row.state), stateCode, false, false)) found = &row;
    return found;
}

void RFUNIVERSALEXPORTER_GETPIMIDFROMRIVODADIID(LongInt taxItemID, Str255& code) {
    code = RIVODADISUPPORT_GETPIMIDFROMID(taxItemID);
    PAYROLLVARIABLES_CONSOLEWRITE(Str255::fromBytes("Found PIM ID \"" + std::string(code.bytes()) + "\" for \"" +
                                                    std::to_string(taxItemID) + "\""));
}

void RFUNIVERSALEXPORTER_LOOKUPPIMTAXTYPE(const IncWithRec& item, SmallInt kind, Str255& stateCode, Str255& code) {
    stateCode = FirstChars(item.title.bytes(), 2);
    RFUNIVERSALEXPORTER_GETPIMIDFROMRIVODADIID(item.taxTableID, code);
    // A code with a nonzero numeric value is final; only otherwise does the state's row decide.
    if (UTILITIES_TOREAL(code) != 0) return;
    // Cleared so that a state without a row gives an empty code instead of the one just rejected.
    code = Str255();
    const PIMIDRec* row = RFUNIVERSALEXPORTER_RETURNSTATEPIM(stateCode);
    if (!row) return;
    const LongInt t = item.typeWord;
    if (kind == kItemDeduction) {
        // The tests are not exclusive: if an item has several type bits, the last match in this
        // order decides. An item that is both state withholding and training gets the training
        // code.
        if (BITCHECKER_DEDISSTATE(t)) code = Str255(row->codes[pimStateWithholding]);
        if (BITCHECKER_DEDISDISABILITY(t)) code = Str255(row->codes[pimEmployeeDisability]);
        if (BITCHECKER_DEDISUNEMP(t)) code = Str255(row->codes[pimEmployeeUnemployment]);
        if (BITCHECKER_DEDISTRAINING(t)) code = Str255(row->codes[pimTraining]);
    } else {
        if (BITCHECKER_CONTISSUTA(t)) code = Str255(row->codes[pimEmployerSUTA]);
        if (BITCHECKER_CONTISDISABILITY(t)) code = Str255(row->codes[pimEmployerDisability]);
        if (BITCHECKER_CONTISTRAINING(t)) code = Str255(row->codes[pimTraining]);
    }
}

void RFUNIVERSALEXPORTER_GETSUGGESTEDNAMEFROMVARIABLE(const IncWithRec& item, SmallInt /*kind*/, Str255& name) {
    char engineName[64] = {};
    if (item.taxTableID > 0 && RBTaxItemReturnName(item.taxTableID, engineName, sizeof engineName))
        name = Str255(engineName);
    else
        name = Str255(item.title);
}

// Records the number under which an item was written. Kind and index together are the key by which
// RFUNIVERSALEXPORTER_LOOKUPPIMID finds it again for check lines.
void RFUNIVERSALEXPORTER_ADDTOPIMLIST(SmallInt kind, SmallInt sequence, const Str255& accountText,
                                      const Str255& codeText, SmallInt index) {
    PIMListRec r;
    r.kind = kind;
    r.index = index;
    r.sequence = sequence;
    r.account = PStr<5>(accountText);
    r.codeText = codeText;
    RFUNIVERSALEXPORTER_G_PIMLIST.push_back(r);
}

SmallInt RFUNIVERSALEXPORTER_WRITEPIMLINES(SmallInt refNum) {
    RFUNIVERSALEXPORTER_G_PIMLIST.clear();
    // One count runs through W-2 links, deductions and employer items. It starts at 1, which
    // leaves 0 free to mean "not found". Skipped items use no number: with two links and two tax
    // deductions, the employer items start at 5.
    SmallInt sequence = 1;
    for (const OUFW2MatchingRec& link : RFUNIVERSALEXPORTER_G_OUFW2MATCHES) {
        WritePIMLine(refNum, RFUNIVERSALEXPORTER_GETW2PIMTITLE(link), sequence,
                     Str255::fromBytes(std::to_string(link.code)), Str255("W2"), Str255());
        RFUNIVERSALEXPORTER_ADDTOPIMLIST(link.kind, sequence, Str255(), Str255(), link.index);
        ++sequence;
    }
    const SmallInt deductions = CountItemRecords(kItemDeduction);
    for (SmallInt i = 0; i < deductions; ++i) {
        IncWithRec item{};
        // An unreadable item is passed over like one that is not a tax, and the export goes on.
        if (ReadItemRecord(kItemDeduction, i, item) != noErr || !IsTaxDeduction(item.typeWord)) continue;
        const bool local = BITCHECKER_DEDISLOCAL(item.typeWord);
        Str255 name(item.title), stateCode, itemCode;
        if (local) RFUNIVERSALEXPORTER_GETSUGGESTEDNAMEFROMVARIABLE(item, kItemDeduction, name);
        RFUNIVERSALEXPORTER_LOOKUPPIMTAXTYPE(item, kItemDeduction, stateCode, itemCode);
        const Str255 code = BITCHECKER_DEDISFEDERAL(item.typeWord) ? Str255("FE") : FirstChars(item.title.bytes(), 2);
        // Only state withholding takes the withholding id; every other deduction type takes the
        // unemployment id.
        const Str255 account = StateID(code, !BITCHECKER_DEDISSTATE(item.typeWord));
        WritePIMLine(refNum, name, sequence, itemCode, code, account);
        // The list keeps the item's index i, not its place among the tax items, because check
        // lines refer to items by index. Local items store their full name as code text, the
        // others the two-letter start of the title.
        RFUNIVERSALEXPORTER_ADDTOPIMLIST(kItemDeduction, sequence, account, local ? name : stateCode, i);
        ++sequence;
    }
    const SmallInt contributions = CountItemRecords(kItemEmployer);
    for (SmallInt i = 0; i < contributions; ++i) {
        IncWithRec item{};
        if (ReadItemRecord(kItemEmployer, i, item) != noErr || !IsTaxContribution(item.typeWord)) continue;
        Str255 stateCode, itemCode;
        RFUNIVERSALEXPORTER_LOOKUPPIMTAXTYPE(item, kItemEmployer, stateCode, itemCode);
        const Str255 code = BITCHECKER_CONTISFUTA(item.typeWord) ? Str255("FE") : FirstChars(item.title.bytes(), 2);
        const Str255 account = StateID(code, true);
        WritePIMLine(refNum, Str255(item.title), sequence, itemCode, code, account);
        RFUNIVERSALEXPORTER_ADDTOPIMLIST(kItemEmployer, sequence, account, stateCode, i);
        ++sequence;
    }
    return 0;
}

// The loop does not stop at a match, so the last entry for an item wins. Without a match the
// result is 0 and codeText keeps what the caller put in it.
SmallInt RFUNIVERSALEXPORTER_LOOKUPPIMID(const YTDRecord& line, Str255& codeText) {
    SmallInt sequence = 0;
    for (const PIMListRec& r : RFUNIVERSALEXPORTER_G_PIMLIST) {
        if (r.kind == line.kind && r.index == line.item) {
            sequence = r.sequence;
            codeText = r.codeText;
        }
    }
    return sequence;
}

bool RFUNIVERSALEXPORTER_ITEMAPPLIESTOEXPORT(const YTDRecord& line, bool& w2Linked) {
    w2Linked = false;
    // The links are checked before the include settings, so that w2Linked is right even when all
    // items are included.
    for (const OUFW2MatchingRec& link : RFUNIVERSALEXPORTER_G_OUFW2MATCHES) {
        if (link.kind == line.kind && link.index == line.item) {
            w2Linked = true;
            return true;
        }
    }
    const OUFIncludes& inc = RFUNIVERSALEXPORTER_G_OUFINCLUDES;
    if (inc.all) return true;
    for (const auto& pair : inc.pairs)
        if (pair[0] == line.kind && pair[1] == line.item) return true;
    return false;
}

// Any kind other than a deduction is read as an employer item. The item's own amount takes
// precedence, and the tax table's rate is used only when that amount is zero. An unreadable item
// gives 0.
double RFUNIVERSALEXPORTER_RFGETITEMRATE(SmallInt kind, SmallInt index) {
    IncWithRec item{};
    if (ReadItemRecord(kind == kItemDeduction ? kItemDeduction : kItemEmployer, index, item) != noErr) return 0;
    if (item.amount != 0) return item.amount;
    return UTILITIES_TOREAL(RIVODADISUPPORT_GETRIVODADIRATEFROMID(item.taxTableID, true));
}

// The result says whether the line belongs to the export, not whether a record was added. It is
// false only for an item that is not included; an included line without a relevant tax type
// returns true and adds nothing.
bool RFUNIVERSALEXPORTER_CHECKOUFESIELI(const YTDRecord& line, LongWord checkDate, bool w2Mode, LongInt hoursSoFar) {
    bool w2Linked = false;
    if (!RFUNIVERSALEXPORTER_ITEMAPPLIESTOEXPORT(line, w2Linked)) return false;
    const LongInt t = line.typeWord;
    bool local = false, relevant = false, unemployment = false, federal = false;
    if (line.kind == ytdDeduction) {
        local = BITCHECKER_DEDISLOCAL(t);
        relevant = local || BITCHECKER_DEDISSTATE(t) || BITCHECKER_DEDISDISABILITY(t) || BITCHECKER_DEDISTRAINING(t) ||
                   BITCHECKER_DEDISUNEMP(t) || (w2Mode && IsFederalDeduction(t));
        unemployment = BITCHECKER_DEDISUNEMP(t);
        federal = IsFederalDeduction(t);
    } else if (line.kind == ytdEmployer) {
        relevant = BITCHECKER_CONTISSUTA(t) || BITCHECKER_CONTISDISABILITY(t) || BITCHECKER_CONTISTRAINING(t) ||
                   (w2Mode && IsFederalContribution(t));
        unemployment = BITCHECKER_CONTISSUTA(t);
        federal = IsFederalContribution(t);
    } else {
        return true;
    }
    if (!relevant && !w2Linked) return true;
    // A local tax normally goes to the local list, but a W-2 link moves it to the state-level one.
    const bool stateLevel = !local || w2Linked;
    OUFESIRec r;
    r.payDate = r.payDate2 = checkDate;
    r.rate = RFUNIVERSALEXPORTER_RFGETITEMRATE(line.kind, line.item);
    Str255 codeText;
    r.sequence = RFUNIVERSALEXPORTER_LOOKUPPIMID(line, codeText);
    r.unemployment = unemployment;
    // State-level records keep two characters of the code text, local ones up to eight. The link
    // is tested before the federal type, so a linked federal item is coded "W2" and not "FE".
    r.code = PStr<8>::fromBytes(codeText.bytes().substr(0, stateLevel ? 2 : 8));
    if (w2Linked)
        r.code = PStr<8>("W2");
    else if (federal)
        r.code = PStr<8>("FE");
    const LongInt tips = LineTips(line);
    // line.rate serves as a wage amount here: 400.00 with 50.00 of tips gives 450.00 in both
    // columns.
    r.subjectWages = r.grossWages = tips + line.rate;
    // A line without tips of its own shows the shared tips amount in this column, but that amount
    // is not added to the wages above.
    r.tips = tips != 0 ? tips : RFUNIVERSALEXPORTER_G_OUFTIPS;
    r.tax = yearend::LineAmount(line);
    // Converts thousandths to hundredths and drops the rest: 40505 becomes 4050.
    r.hours = hoursSoFar / 10;
    r.periodStart = RFUNIVERSALEXPORTER_GETPAYPERIODSTART(checkDate);
    (stateLevel ? RFUNIVERSALEXPORTER_G_FIRSTOUFESI : RFUNIVERSALEXPORTER_G_FIRSTOUFELI).push_back(r);
    return true;
}

// Adds a record with zero amounts and no pay date; RFUNIVERSALEXPORTER_SETMAGICWAGES dates it
// later. The check line built here is only a key for the lookup.
void RFUNIVERSALEXPORTER_ADDZEROVALUEESI(const OtherRecord& other) {
    YTDRecord line{};
    line.kind = other.kind;
    line.item = other.itemIndex;
    Str255 codeText;
    OUFESIRec r;
    r.sequence = RFUNIVERSALEXPORTER_LOOKUPPIMID(line, codeText);
    r.code = PStr<8>(codeText);
    r.unemployment =
        other.kind == kItemDeduction ? BITCHECKER_DEDISUNEMP(other.typeWord) : BITCHECKER_CONTISSUTA(other.typeWord);
    r.rate = RFUNIVERSALEXPORTER_RFGETITEMRATE(other.kind, other.itemIndex);
    RFUNIVERSALEXPORTER_G_FIRSTOUFESI.push_back(r);
}

// startCount must be the length of the state-level list before this check's lines were added.
// Unemployment records from there on get the check's wage base in place of the subject wages they
// had.
void RFUNIVERSALEXPORTER_SETMAGICWAGES(std::size_t startCount, LongInt wageBase, LongWord checkDate) {
    auto& chain = RFUNIVERSALEXPORTER_G_FIRSTOUFESI;
    bool found = false;
    for (std::size_t i = startCount; i < chain.size(); ++i) {
        if (!chain[i].unemployment) continue;
        chain[i].subjectWages = wageBase;
        found = true;
    }
    const LongWord periodStart = RFUNIVERSALEXPORTER_GETPAYPERIODSTART(checkDate);
    // Goes through the whole list, since undated records may stand before startCount. Once dated,
    // a record is not changed by later checks.
    for (OUFESIRec& r : chain) {
        if (r.payDate != 0) continue;
        r.payDate = r.payDate2 = checkDate;
        r.periodStart = periodStart;
    }
    if (found) return;
    // No unemployment line in this check: the last unemployment record is
    // repeated for it, dated with the check and carrying its wage base.
    for (std::size_t i = chain.size(); i-- > 0;) {
        if (!chain[i].unemployment) continue;
        // A copy and not a reference, because push_back may move the list's storage.
        OUFESIRec copy = chain[i];
        copy.payDate = copy.payDate2 = checkDate;
        copy.periodStart = periodStart;
        copy.subjectWages = wageBase;
        // The copy keeps code, sequence and rate, so it joins the right company total, where it
        // adds nothing but its wage base.
        copy.grossWages = copy.tips = copy.tax = copy.hours = copy.zero1 = copy.zero2 = 0;
        chain.push_back(copy);
        break;
    }
}

// Call this once for each filled set of employee records, after RFUNIVERSALEXPORTER_SETMAGICWAGES
// has dated them, because totals are kept per pay date.
void RFUNIVERSALEXPORTER_ADDTOCSIHANDLES() {
    for (const OUFESIRec& e : RFUNIVERSALEXPORTER_G_FIRSTOUFESI)
        AddToCompany(RFUNIVERSALEXPORTER_G_FIRSTOUFCSI, e, true);
    for (const OUFESIRec& e : RFUNIVERSALEXPORTER_G_FIRSTOUFELI)
        AddToCompany(RFUNIVERSALEXPORTER_G_FIRSTOUFCLI, e, false);
}

// Leaves the records in place, so they can still be added to the company totals after writing.
SmallInt RFUNIVERSALEXPORTER_WRITEOUFESI(SmallInt refNum, bool stateLevel) {
    for (const OUFESIRec& r : stateLevel ? RFUNIVERSALEXPORTER_G_FIRSTOUFESI : RFUNIVERSALEXPORTER_G_FIRSTOUFELI)
        yearend::WriteESILine(refNum, r, stateLevel);
    return 0;
}

SmallInt RFUNIVERSALEXPORTER_WRITEOUFCSI(SmallInt refNum) {
    for (const OUFCSIRec& r : RFUNIVERSALEXPORTER_G_FIRSTOUFCSI) yearend::WriteCSILine(refNum, r, true);
    for (const OUFCSIRec& r : RFUNIVERSALEXPORTER_G_FIRSTOUFCLI) yearend::WriteCSILine(refNum, r, false);
    // Totals are dropped once written, so a second call writes nothing and the next export starts
    // from zero.
    RFUNIVERSALEXPORTER_G_FIRSTOUFCSI.clear();
    RFUNIVERSALEXPORTER_G_FIRSTOUFCLI.clear();
    return 0;
}

bool RFUNIVERSALEXPORTER_INCISEIC(const YTDRecord& line) {
    // Both tests are needed: for other kinds, item is an index into the item records, which could
    // equal this code by chance.
    return line.kind == ytdGeneral && line.item == ytdCodeEICPayment;
}
