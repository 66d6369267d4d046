// Link state, link-list files, the line reader and the chart readers.
#include "links/QuickBooksLink.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>

#include "app/GlobalVariables.h"
#include "company/CompanyWizard.h"
#include "company/EditCompInfo.h"
#include "items/V11VEAssistant.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/UnwrittenFiles.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "timecards/ImportEmployees.h"
#include "ui/OutsideText.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

Str32 QUICKBOOKSLINK_LINKTOAPPNAME;
OSType QUICKBOOKSLINK_LINKTYPES[4] = {kNoCreator, kNoCreator, kNoCreator, kNoCreator};
PStr<50> QUICKBOOKSLINK_BROVIKCONAME;
Str32 QUICKBOOKSLINK_BROVIKCASHACCT;
bool QUICKBOOKSLINK_QB_EXPORTISVALID = false;
bool QUICKBOOKSLINK_G_EXPORTEDLINKFILE = false;

namespace {

void ResetLinkState() {
    QUICKBOOKSLINK_LINKTOAPPNAME = Str32();
    for (OSType& t : QUICKBOOKSLINK_LINKTYPES) t = kNoCreator;
    QUICKBOOKSLINK_BROVIKCONAME = PStr<50>();
    QUICKBOOKSLINK_BROVIKCASHACCT = Str32();
    QUICKBOOKSLINK_QB_EXPORTISVALID = false;
    QUICKBOOKSLINK_G_EXPORTEDLINKFILE = false;
}
const GlobalReset kResetLinkState(&ResetLinkState);

constexpr const char* kChartListName = "Link Chart List";
constexpr OSType kPrefsCreator = FourCC("DivA");
constexpr OSType kPrefsType = FourCC("pref");
constexpr SmallInt kEmployeeFolderSlot = 1;

LongInt LinkFolder() { return GLOBALVARIABLES_ALTVREFS[links::kLinkListFolderSlot]; }
LongInt EmployeeFolder() { return GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot]; }

template <typename Node, typename Rec>
Node** LoadChain(const Str255& fileName, const char* typeName) {
    SmallInt ref = 0;
    if (fileName.empty() || HOpenDF(0, LinkFolder(), fileName, fsRdPerm, &ref) != noErr) return nullptr;
    Node** head = nullptr;
    Node** last = nullptr;
    for (;;) {
        Rec rec{};
        LongInt count = LongInt(sizeof(Rec));
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255(typeName)) != noErr || count != LongInt(sizeof(Rec)))
            break;
        rec.amount = 0;
        rec.next = 0;
        auto node = reinterpret_cast<Node**>(NewHandleClear(sizeof(Node)));
        if (!node) break;
        (**node).link = rec;
        (**node).next = nullptr;
        if (last)
            (**last).next = node;
        else
            head = node;
        last = node;
    }
    FSClose(ref);
    return head;
}

template <typename Node>
OSErr SaveChain(const Str255& fileName, Node** links, const char* typeName) {
    if (fileName.empty()) return bdNamErr;
    if (!links) {
        const OSErr err = HDelete(0, LinkFolder(), fileName);
        return err == fnfErr ? OSErr(noErr) : err;
    }
    OSErr err = HCreate(0, LinkFolder(), fileName, kPrefsCreator, kPrefsType);
    if (err != noErr && err != dupFNErr) return err;
    SmallInt ref = 0;
    if ((err = HOpenDF(0, LinkFolder(), fileName, fsRdWrPerm, &ref)) != noErr) return err;
    err = SetEOF(ref, 0);
    for (Node** n = links; n && err == noErr; n = (**n).next) {
        auto rec = (**n).link;
        rec.amount = 0;
        rec.next = 0;
        LongInt count = LongInt(sizeof(rec));
        err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255(typeName));
    }
    // The platform swaps the new contents in on closing, and only when every write went through.
    const OSErr closeErr = FSClose(ref);
    return err != noErr ? err : closeErr;
}

template <typename Node>
void DisposeChain(Node**& links) {
    while (links) {
        Node** next = (**links).next;
        DisposeHandle(reinterpret_cast<Handle>(links));
        links = next;
    }
}

template <typename Node, typename Rec>
Node** AppendToChain(Node**& links, const Rec& rec) {
    auto node = reinterpret_cast<Node**>(NewHandleClear(sizeof(Node)));
    if (!node) return nullptr;
    (**node).link = rec;
    (**node).next = nullptr;
    if (!links) {
        links = node;
    } else {
        Node** last = links;
        while ((**last).next) last = (**last).next;
        (**last).next = node;
    }
    return node;
}

// One byte of the open file; false at its end or on an error (err says which).
bool ReadByte(SmallInt file, uint8_t& byte, SmallInt& err) {
    LongInt count = 1;
    err = PAYROLLVARIABLES_ADJREAD(file, &count, &byte, Str255("raw data"));
    if (err == noErr && count != 1) err = eofErr;
    return err == noErr;
}

void ArrowCursor() {
    Cursor arrow;
    SetCursor(GetQDGlobalsArrow(&arrow));
}

std::string Field(const links::BuildingBlock& line, int n) { return std::string(line.fields[n - 1].bytes()); }
bool StartsWith(const links::BuildingBlock& line, char c) {
    return !line.fields[0].empty() && line.fields[0][1] == uint8_t(c);
}

}  // namespace

// ---- Account links ----------------------------------------------------------------------------------

namespace links {

Str255 LinkListFileName(SmallInt target) {
    switch (target) {
        case 1:
        case 4:
        case 99: return Str255("BrovikLinks");
        case 2: return Str255("Foresight Links");
        case 3: return Str255("QBLinks");
        case 5: return Str255("Quicken Links");
        case 6: return Str255("QB Accounts Links");
        case 7: return Str255("Zarb Links");
        case 98: return Str255("Big Business Links");
        default: return Str255();
    }
}

bool UsesBrovikLinks(SmallInt target) { return target == 1 || target == 4 || target == 99; }

QBLinkHndl LoadQBLinks(const Str255& fileName) { return LoadChain<QBLinkNode, QBLinkRec>(fileName, "QBLinkRec"); }
BrovikLinkHndl LoadBrovikLinks(const Str255& fileName) {
    return LoadChain<BrovikLinkNode, BrovikLinkRec>(fileName, "BrovikLinkRec");
}
OSErr SaveQBLinks(const Str255& fileName, QBLinkHndl links) { return SaveChain(fileName, links, "QBLinkRec"); }
OSErr SaveBrovikLinks(const Str255& fileName, BrovikLinkHndl links) {
    return SaveChain(fileName, links, "BrovikLinkRec");
}
void DisposeQBLinks(QBLinkHndl& links) { DisposeChain(links); }
void DisposeBrovikLinks(BrovikLinkHndl& links) { DisposeChain(links); }
QBLinkHndl AppendQBLink(QBLinkHndl& links, const QBLinkRec& link) { return AppendToChain<QBLinkNode>(links, link); }
BrovikLinkHndl AppendBrovikLink(BrovikLinkHndl& links, const BrovikLinkRec& link) {
    return AppendToChain<BrovikLinkNode>(links, link);
}

std::vector<PayrollVariable> PayrollVariables() {
    std::vector<PayrollVariable> out;
    out.push_back({kLinkKindTotals, 0, Str255("Net Pay")});
    out.push_back({kLinkKindTotals, 1, Str255("Gross Pay (Not assigned or all)")});
    std::vector<DivisionRecord> divisions;
    ReadCompanyDivisions(divisions);
    SmallInt department = 0;
    for (const DivisionRecord& d : divisions) {
        if (d.kind != 0) continue;
        ++department;
        Str255 name("Gross Pay - ");
        name += d.title;
        out.push_back({kLinkKindTotals, SmallInt(department + 1), name});
    }
    const char* const summary[] = {"Regular Pay", "Regular OT", "Regular DOT", "Regular Comm.", "Regular Bonus",
                                   "EIC Payment"};
    for (SmallInt code = 1; code <= 6; ++code)
        out.push_back({kLinkKindSummary, SmallInt(code - 2), Str255(summary[code - 1])});
    // The item files by the items' own numbering: 1 incomes, 2 deductions, 3 employer contributions.
    const SmallInt itemKinds[][2] = {{1, kLinkKindIncome}, {2, kLinkKindDeduction}, {3, kLinkKindEmployer}};
    for (const auto& kinds : itemKinds) {
        const SmallInt count = CountItemRecords(kinds[0]);
        for (SmallInt i = 0; i < count; ++i) {
            IncWithRec rec{};
            if (ReadItemRecord(kinds[0], i, rec) != noErr) break;
            out.push_back({kinds[1], i, Str255(rec.title)});
        }
    }
    return out;
}

bool LinkMatchesLine(SmallInt linkKind, SmallInt linkIndex, SmallInt lineKind, SmallInt itemNumber) {
    switch (lineKind) {
        case kLinkKindSummary: return linkKind == kLinkKindSummary && LongInt(linkIndex) + 2 == itemNumber;
        case kLinkKindDeduction:
        case kLinkKindEmployer: return linkKind == lineKind && linkIndex == itemNumber;
        default: return linkKind == kLinkKindIncome && linkIndex == itemNumber;
    }
}

bool LinkMatchesAllocation(SmallInt linkKind, SmallInt linkIndex, LongInt code) {
    if (code > 0) return linkKind == kLinkKindDeduction && code == LongInt(linkIndex) + 1;
    if (code < 0) return linkKind == kLinkKindEmployer && -code == LongInt(linkIndex) + 1;
    return false;
}

}  // namespace links

Str255 BROVIKLINK_RETURNQBNETACCT(QBLinkHndl links) {
    Str255 account;
    for (QBLinkHndl n = links; n; n = (**n).next)
        if ((**n).link.kind == kLinkKindTotals && (**n).link.index == 0) account = Str255((**n).link.account);
    return account;
}

// ---- The line reader ---------------------------------------------------------------------------------

namespace {

// One line of tab-separated text into block, from a source of bytes:
// next(byte, err) gives the next byte (false at the end or on an error, err
// says which), unread() gives back the byte just read. A field keeps at most
// 255 characters; a longer one is marked cut (and no more of it is held).
template <typename Next, typename Unread>
SmallInt ReadLine(Next next, Unread unread, links::BuildingBlock& block) {
    for (Str255& f : block.fields) f = Str255();
    block.cut = false;
    block.ended = true;
    std::string gathered;
    int field = 0;
    bool anything = false;  // a byte of this line was read
    auto store = [&]() {
        if (gathered.size() > 255) block.cut = true;
        block.fields[field] = Str255::fromBytes(gathered);
        gathered.clear();
        if (field < links::kBuildingBlockFields - 1) ++field;
    };
    for (;;) {
        uint8_t byte = 0;
        SmallInt err = noErr;
        if (!next(byte, err)) {
            // The end of the file ends a last line that has no line end.
            if (err == eofErr && anything) {
                store();
                block.ended = false;
                return noErr;
            }
            return err;
        }
        anything = true;
        switch (byte) {
            case 9: store(); break;
            case 13: {
                store();
                // CR LF is one line end.
                uint8_t following = 0;
                SmallInt nextErr = noErr;
                if (next(following, nextErr) && following != 10) unread();
                return noErr;
            }
            case 3:
            case 10: store(); return noErr;
            default:
                if (gathered.size() <= 255) gathered.push_back(char(byte));
                break;
        }
    }
}

}  // namespace

SmallInt QUICKBOOKSLINK_READBUILDINGBLOCK(SmallInt file, links::BuildingBlock& block) {
    return ReadLine([file](uint8_t& byte, SmallInt& err) { return ReadByte(file, byte, err); },
                    [file] { SetFPos(file, fsFromMark, -1); }, block);
}

namespace links {

SmallInt ReadBuildingBlock(std::string_view text, std::size_t& at, BuildingBlock& block) {
    return ReadLine(
        [text, &at](uint8_t& byte, SmallInt& err) {
            if (at >= text.size()) {
                err = eofErr;
                return false;
            }
            byte = uint8_t(text[at++]);
            return true;
        },
        [&at] { --at; }, block);
}

}  // namespace links

// ---- Chart formats ---------------------------------------------------------------------------------

namespace links {

namespace {

// The account types of QuickBooks' interchange files.
bool KnownAccountType(const Str255& type) {
    static const char* const kTypes[] = {"AP",     "AR",       "BANK",   "CCARD",      "COGS",   "EQUITY",
                                         "EXEXP",  "EXINC",    "EXP",    "FIXASSET",   "INC",    "LTLIAB",
                                         "OASSET", "OCASSET",  "OCLIAB", "NONPOSTING"};
    return std::any_of(std::begin(kTypes), std::end(kTypes),
                       [&type](const char* t) { return EqualString(type, Str255(t), false, true); });
}

// A QuickBooks chart: its "!ACCNT" heading names the columns, the account's
// name first, and every account line after a heading with an ACCNTTYPE
// column gives a type QuickBooks knows. A heading that names columns but not
// those, or none at all (a bare heading: its list would have no types), is
// damaged: the accounts of its list cannot be trusted, so they are left out
// (a heading of names alone checks no type), as are accounts before any
// heading (a chart without its types). A line of its list that is no
// account line (another kind, a line garbled) is named.
std::string QuickBooksRefuses(const BuildingBlock& line, bool taken, ChartState& state) {
    ++state.line;
    const Str255& kind = line.fields[0];
    if (kind == "!ACCNT") {
        state.typeColumn = -1;
        int columns = 0;
        for (int k = 1; k < kBuildingBlockFields; ++k) {
            if (line.fields[k] == "ACCNTTYPE") state.typeColumn = k;
            columns += line.fields[k].empty() ? 0 : 1;
        }
        state.headingDamage.clear();
        if (columns > 0 && !(line.fields[1] == "NAME"))
            state.headingDamage = "its first column is \"" + MacRomanToUtf8(line.fields[1].bytes().substr(0, 20)) +
                                  "\", not NAME";
        else if (state.typeColumn < 0 && columns != 1)
            state.headingDamage = "it names no ACCNTTYPE column";
        state.headingLine = state.line;
        state.inAccounts = true;
        return {};
    }
    if (!kind.empty() && kind[1] == '!') {
        state.inAccounts = false;
        return {};
    }
    const std::string heading = "the \"!ACCNT\" heading of line " + std::to_string(state.headingLine);
    if (!taken) {
        const bool blank = std::all_of(std::begin(line.fields), std::end(line.fields),
                                       [](const Str255& f) { return f.empty(); });
        if (!state.inAccounts || blank) return {};
        return "it is no account line of the list that " + heading + " begins (it starts \"" +
               MacRomanToUtf8(kind.bytes().substr(0, 20)) + "\")";
    }
    // Without a heading (none, or one refused) the columns, and so the types, are unknown.
    if (state.headingLine == 0) return "it lies before any \"!ACCNT\" heading, in a chart without its types";
    if (!state.headingDamage.empty()) return heading + " is damaged (" + state.headingDamage + ")";
    if (state.typeColumn < 0) return {};  // no type to check by
    const Str255& type = line.fields[state.typeColumn];
    if (type.empty()) return "it gives no account type";
    if (!KnownAccountType(type)) return "its account type \"" + type.utf8() + "\" is none that QuickBooks knows";
    return {};
}

// A Quicken list: a "!Type:" or "!Account" line starts a list, and only the
// names of a list of categories or of accounts are accounts; in other lists
// an "N" line is a check number or the like, and names before any such line
// are in a list without its type line (refused, each named).
std::string QuickenRefuses(const BuildingBlock& line, bool taken, ChartState& state) {
    const std::string first(line.fields[0].bytes());
    auto startsWith = [&first](std::string_view head) {
        return first.size() >= head.size() &&
               EqualString(Str255::fromBytes(first.substr(0, head.size())), Str255::fromBytes(head), false, true);
    };
    if (startsWith("!Type:")) {
        state.list = first;
        state.listTakes = EqualString(Str255::fromBytes(first.substr(6)), Str255("Cat"), false, true);
    } else if (startsWith("!Account")) {
        state.list = first;
        state.listTakes = true;
    } else if (!first.empty() && first[0] == '!' && !startsWith("!Option:") && !startsWith("!Clear:")) {
        state.list = first;
        state.listTakes = false;
    }
    if (!taken) return {};
    // A list must say what it is: names before any list line are in no list of categories.
    if (state.list.empty()) return "it lies before any \"!Type:Cat\" or \"!Account\" line, in a list without its type line";
    if (state.listTakes) return {};
    return "it lies in a \"" + MacRomanToUtf8(state.list) + "\" list, which holds no categories";
}

std::string Shown(const std::string& account) {
    std::string shown = account.substr(0, 40);
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    for (char& c : shown)
        if (uint8_t(c) < 32 || c == 127) c = '?';
    return MacRomanToUtf8(shown) + (account.size() > 40 ? "..." : "");
}

// Splits a message over the four texts of alert 1045 (255 characters each).
void ShowChartMessage(utilities::MessageIcon icon, const std::string& utf8) {
    const std::string bytes = Utf8ToMacRoman(utf8);
    Str255 pieces[4];
    for (std::size_t k = 0; k < 4 && k * 255 < bytes.size(); ++k)
        pieces[k] = Str255::fromBytes(std::string_view(bytes).substr(k * 255, 255));
    ArrowCursor();
    ParamText(pieces[0], pieces[1], pieces[2], pieces[3]);
    if (icon == utilities::MessageIcon::Stop)
        StopAlert(utilities::kMessageAlert, nullptr);
    else
        NoteAlert(utilities::kMessageAlert, nullptr);
}

// The lines left out that the Payroll Log names one by one; the rest are counted.
constexpr std::size_t kLoggedLines = 200;

// "line 7: why; line 9: why" for the first lines refused, then how many more.
std::string RefusedLines(const std::vector<std::string>& refused) {
    std::string text;
    std::size_t shown = 0;
    for (; shown < refused.size() && text.size() < 120; ++shown) text += (shown ? "; " : "") + refused[shown];
    if (shown < refused.size()) text += "; and " + std::to_string(refused.size() - shown) + " more";
    return text;
}

}  // namespace

const ChartFormat kQuickBooksChart{
    3, [](const BuildingBlock& l) { return l.fields[0] == "ACCNT"; },
    [](const BuildingBlock& l) { return Field(l, 2); }, &QuickBooksRefuses};
const ChartFormat kBigBusinessChart{1, [](const BuildingBlock&) { return true; },
                                    [](const BuildingBlock& l) { return Field(l, 2); }};
const ChartFormat kQuickenChart{0, [](const BuildingBlock& l) { return StartsWith(l, 'N'); },
                                [](const BuildingBlock& l) { return Field(l, 1).substr(1); }, &QuickenRefuses};
const ChartFormat kForesightChart{
    0, [](const BuildingBlock& l) { return StartsWith(l, 'A') || StartsWith(l, 'E') || StartsWith(l, 'L'); },
    [](const BuildingBlock& l) { return Field(l, 2) + "\t" + Field(l, 3); }};
const ChartFormat kBrovikChart{1, [](const BuildingBlock&) { return true; },
                               [](const BuildingBlock& l) { return Field(l, 1) + "\t" + Field(l, 2); }};
const ChartFormat kZeruvuAcctChart{1, [](const BuildingBlock&) { return true; },
                                   [](const BuildingBlock& l) { return Field(l, 2) + "\t" + Field(l, 3); }};

namespace {

// The accounts of a chart, from its lines as the reader of outside text hands
// them on; the lines it refuses (a record split by quotes, bytes that are no
// text) are left out and named with the others.
class ChartReading {
public:
    ChartReading(const ChartFormat& format, std::size_t maxLength, std::vector<std::string>& accounts,
                 std::vector<std::string>& refused, std::vector<std::string>* types = nullptr)
        : format_(format), maxLength_(maxLength), accounts_(accounts), refused_(refused), types_(types) {
        accounts_.clear();
        refused_.clear();
        if (types_) types_->clear();
        damage.onAdd = [this](long first, long last, const std::string& why) {
            refused_.push_back(outsidetext::LinesText(first, last) + ": " + why);
        };
    }
    // One line: cut at an ETX too, as the line reader cuts a file.
    bool Take(const outsidetext::Line& line) {
        std::string text(line.text);
        if (line.ended) text += '\r';
        std::size_t at = 0;
        BuildingBlock block;
        while (ReadBuildingBlock(text, at, block) == noErr) Block(block, line.number);
        return true;
    }
    // What the chart gave: false with message when no account.
    bool Finish(std::string& message) const {
        if (accounts_.empty()) {
            message = refused_.empty() ? "No accounts were found in this file. Please choose the chart of accounts "
                                         "that the accounting program exported."
                                       : "No account of this file could be taken, so the chart was not read: " +
                                             RefusedLines(refused_) + ".";
            return false;
        }
        if (!refused_.empty())
            message = std::to_string(accounts_.size()) + (accounts_.size() == 1 ? " account was" : " accounts were") +
                      " read; " + std::to_string(refused_.size()) +
                      (refused_.size() == 1 ? " line was" : " lines were") + " left out: " + RefusedLines(refused_) +
                      ".";
        return true;
    }
    outsidetext::Damage damage;

private:
    void Block(const BuildingBlock& line, long number) {
        const std::string lineName = "line " + std::to_string(number);
        // A line needs its line end: one the end of the text cut off may be any part of a line.
        if (!line.ended) {
            refused_.push_back(lineName + ": the file ends inside it, before its line end");
            return;
        }
        state_.line = number - 1;  // (the format counts the lines it sees; refused ones it never sees)
        const bool taken = number > format_.skipLines && format_.takes(line);
        std::string why = format_.refuses ? format_.refuses(line, taken, state_) : std::string();
        if (!taken) {
            if (!why.empty() && number > format_.skipLines) refused_.push_back(lineName + ": " + why);
            return;
        }
        std::string account = format_.account(line);
        // A blank line of a chart that takes every line names no account.
        if (account.find_first_not_of('\t') == std::string::npos) return;
        // A field cut at 255 characters is longer than any account kept, so it is refused here too.
        if (account.size() > maxLength_)
            why = "the account \"" + Shown(account) + "\" is longer than " + std::to_string(maxLength_) + " characters";
        else if (std::any_of(account.begin(), account.end(), [](char c) { return uint8_t(c) < 32 ? c != '\t' : c == 127; }))
            why = "the account \"" + Shown(account) + "\" holds characters that are no text";
        if (why.empty()) {
            Str255 key = Str255::fromBytes(account);
            UpperString(key, true);
            const auto [earlier, fresh] = seen_.emplace(std::string(key.bytes()), number);
            if (!fresh) why = "it repeats the account \"" + Shown(account) + "\" of line " + std::to_string(earlier->second);
        }
        if (!why.empty()) {
            refused_.push_back(lineName + ": " + why);
            return;
        }
        accounts_.push_back(std::move(account));
        if (types_)
            types_->push_back(state_.typeColumn >= 0 ? std::string(line.fields[state_.typeColumn].bytes()) : "");
    }

    const ChartFormat& format_;
    const std::size_t maxLength_;
    std::vector<std::string>& accounts_;
    std::vector<std::string>& refused_;
    std::vector<std::string>* types_;  // each account's type, when asked for
    ChartState state_;
    std::map<std::string, long> seen_;  // each account upper-cased, with its line
};

}  // namespace

bool ReadChartAccounts(std::string_view text, const ChartFormat& format, std::size_t maxLength,
                       std::vector<std::string>& accounts, std::string& message, std::vector<std::string>* leftOut) {
    message.clear();
    std::vector<std::string> ownList;
    ChartReading reading(format, maxLength, accounts, leftOut ? *leftOut : ownList);
    const outsidetext::Result result =
        outsidetext::ReadBytes(text, outsidetext::kChartFile, "The chart of accounts", reading.damage,
                               [&reading](const outsidetext::Line& line) { return reading.Take(line); });
    if (result.ending != outsidetext::Ending::Read) {
        accounts.clear();
        message = result.message + ", so it was not read.";
        return false;
    }
    return reading.Finish(message);
}

bool ReadChartFile(const FSSpec& file, const ChartFormat& format, std::size_t maxLength,
                   std::vector<std::string>& accounts, std::string& message, std::vector<std::string>* leftOut,
                   std::vector<std::string>* types) {
    message.clear();
    std::vector<std::string> ownList;
    ChartReading reading(format, maxLength, accounts, leftOut ? *leftOut : ownList, types);
    const std::string what = "The chart of accounts \"" + file.name.utf8() + "\"";
    const outsidetext::Result result =
        outsidetext::ReadFile(file.parID, Str255(file.name), outsidetext::kChartFile, what, reading.damage,
                              [&reading](const outsidetext::Line& line) { return reading.Take(line); });
    if (result.ending == outsidetext::Ending::Unreadable) {
        KeepTheErr(result.err);
        accounts.clear();
        message = "The chart of accounts \"" + file.name.utf8() + "\" could not be opened (error #" +
                  std::to_string(result.err) + ").";
        return false;
    }
    if (result.ending != outsidetext::Ending::Read) {
        accounts.clear();
        message = result.message + ", so it was not read.";
        return false;
    }
    return reading.Finish(message);
}

bool ReadChartOrTell(const FSSpec& file, const ChartFormat& format, std::size_t maxLength,
                     std::vector<std::string>& accounts, std::vector<std::string>* types) {
    std::string message;
    std::vector<std::string> leftOut;
    const bool read = ReadChartFile(file, format, maxLength, accounts, message, &leftOut, types);
    // Every line left out goes to the open company's Payroll Log (the message
    // names the first few); with no company open the message is all.
    const bool logging = EmployeeFolder() != 0;
    std::size_t logged = 0;
    for (const std::string& why : leftOut) {
        if (!logging) break;
        if (++logged > kLoggedLines) {
            V11LOGGER_ADDTOLOGFILE(Str255("Chart of accounts \"" + file.name.utf8() + "\": " +
                                          std::to_string(leftOut.size() - kLoggedLines) + " more lines left out"));
            break;
        }
        V11LOGGER_ADDTOLOGFILE(Str255("Chart of accounts \"" + file.name.utf8() + "\" left out " + why));
    }
    if (logging && !leftOut.empty()) message += "  The Payroll Log names every line left out.";
    // Every message names the file it speaks of.
    const std::string named = "The chart of accounts \"" + file.name.utf8() + "\"";
    if (!message.empty() && message.rfind(named, 0) != 0) message = "From \"" + file.name.utf8() + "\": " + message;
    if (!read) {
        ReportChartFailure(message);
        return false;
    }
    if (!message.empty()) ShowChartMessage(utilities::MessageIcon::Note, message);
    return true;
}

OSErr WriteChartList(const std::vector<std::string>& accounts) {
    for (const std::string& account : accounts)
        if (account.size() > kChartAccountMax) return KeepTheErr(paramErr);
    const Str255 name(kChartListName);
    OSErr err = HCreate(0, EmployeeFolder(), name, kPrefsCreator, kPrefsType);
    if (err != noErr && err != dupFNErr) return KeepTheErr(err);
    SmallInt ref = 0;
    if ((err = HOpenDF(0, EmployeeFolder(), name, fsRdWrPerm, &ref)) != noErr) return KeepTheErr(err);
    err = SetEOF(ref, 0);
    for (const std::string& account : accounts) {
        if (err != noErr) break;
        ChartOfAcctRec rec{};
        rec.account.assignBytes(account);
        LongInt count = LongInt(sizeof rec);
        err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("string data"));
    }
    // A failed write spoils the new copy: the close throws it away and the old list stands.
    const OSErr closeErr = FSClose(ref);
    if (err == noErr && closeErr == noErr)
        platform::NoteFileWritten(platform::PathOfDirID(EmployeeFolder()) + "/" + kChartListName);
    return KeepTheErr(err != noErr ? err : closeErr);
}

std::string FileNotWritten(LongInt folder, const std::string& name, OSErr err) {
    const std::string path = folder != 0 ? platform::PathOfDirID(folder) : std::string();
    if (!path.empty()) platform::NoteFileNotWritten(path + "/" + name, err);
    const std::string file = "\"" + name + "\" could not be written";
    if (utilities::DiskWasFull(err)) return std::string(utilities::kDiskFullWords) + ": " + file;
    return file + " (error #" + std::to_string(err) + ")";
}

std::string ChartListNotWritten(OSErr err) { return FileNotWritten(EmployeeFolder(), kChartListName, err); }

bool ReadChartList(std::vector<std::string>& accounts) {
    accounts.clear();
    SmallInt ref = 0;
    if (HOpenDF(0, EmployeeFolder(), Str255(kChartListName), fsRdPerm, &ref) != noErr) return false;
    for (;;) {
        ChartOfAcctRec rec{};
        LongInt count = LongInt(sizeof rec);
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("string data")) != noErr || count != LongInt(sizeof rec))
            break;
        accounts.emplace_back(rec.account.bytes());
    }
    FSClose(ref);
    return true;
}

void FillAccountList(ListHandle list, const std::vector<std::string>& accounts, bool emptyFirst) {
    if (!list) return;
    if (emptyFirst && LRowCount(list) > 0) LDelRow(0, 0, list);
    for (const std::string& account : accounts)
        UTILITIES_SETSTRINGINLIST(list, Cell{0, 0}, Str255::fromBytes(account), true);
}

void AppendAccountsToChain(COARec**& head, const std::vector<std::string>& accounts) {
    COARec** last = head;
    while (last && (**last).next) last = (**last).next;
    for (const std::string& account : accounts) {
        auto entry = reinterpret_cast<COARec**>(NewHandleClear(sizeof(COARec)));
        if (!entry) return;
        (**entry).name.assignBytes(account);
        (**entry).value = 0;
        (**entry).next = nullptr;
        if (last)
            (**last).next = entry;
        else
            head = entry;
        last = entry;
    }
}

void ReportChartFailure(const std::string& message) { ShowChartMessage(utilities::MessageIcon::Stop, message); }

bool ChooseChartFile(FSSpec& file) {
    const OSType types[] = {FourCC("TEXT")};
    return CARBONSUPPORT_MYGETFILE(0, types, 1, Str255("Select the chart of accounts:"), file);
}

bool ReadListForm(ListHandle& list, bool useSaved, const ChartFormat& format, const OSType (&types)[4]) {
    std::vector<std::string> accounts;
    if (useSaved && ReadChartList(accounts)) {
        FillAccountList(list, accounts, false);
        return true;
    }
    std::copy(std::begin(types), std::end(types), QUICKBOOKSLINK_LINKTYPES);
    FSSpec file{};
    if (!ChooseChartFile(file)) return false;
    if (!ReadChartOrTell(file, format, kChartAccountMax, accounts)) return false;
    const OSErr err = WriteChartList(accounts);
    if (err != noErr) {
        ReportChartFailure("The accounts could not be saved: " + ChartListNotWritten(err) +
                           ".  The accounts read before are kept.");
        return false;
    }
    FillAccountList(list, accounts, true);
    ArrowCursor();
    return true;
}

}  // namespace links

// ---- Charts of accounts -------------------------------------------------------------------------

bool ReadQuickBooksList(ListHandle& list, DialogPtr, bool useSaved) {
    return links::ReadListForm(list, useSaved, links::kQuickBooksChart,
                               {FourCC("QBKS"), FourCC("QB40"), kNoCreator, kNoCreator});
}

bool ReadForesightList(ListHandle& list, DialogPtr, bool useSaved) {
    return links::ReadListForm(list, useSaved, links::kForesightChart,
                               {FourCC("4D06"), FourCC("K702"), FourCC("4D+6"), kNoCreator});
}

bool QUICKBOOKSLINK_QBREADCOA(const FSSpec& file) {
    std::vector<std::string> accounts;
    if (!links::ReadChartOrTell(file, links::kQuickBooksChart, links::kChartAccountMax, accounts)) return false;
    const OSErr err = links::WriteChartList(accounts);
    if (err != noErr) {
        links::ReportChartFailure("The accounts sent by QuickBooks could not be saved: " +
                                  links::ChartListNotWritten(err) + ".  The accounts read before are kept.");
        return false;
    }
    // The hand-off file has been taken in whole: it is not needed any more.
    // Only hand-off files are deleted; a chart anywhere else is the user's.
    SmallInt volume = 0;
    LongInt handOff = 0;
    if (FindFolder(kOnSystemDisk, kChewableItemsFolderType, kDontCreateFolder, &volume, &handOff) == noErr &&
        file.parID == handOff)
        FSpDelete(&file);
    return true;
}

bool QBReadCOA(const Str255& name) {
    SmallInt volume = 0;
    LongInt folder = 0;
    if (FindFolder(kOnSystemDisk, kChewableItemsFolderType, kCreateFolder, &volume, &folder) != noErr) return false;
    FSSpec file{};
    if (FSMakeFSSpec(volume, folder, name, &file) != noErr) return false;
    return QUICKBOOKSLINK_QBREADCOA(file);
}

bool QBReadCOAIntoMemory(const FSSpec& file, COARec**& head) {
    std::vector<std::string> accounts;
    if (!links::ReadChartOrTell(file, links::kQuickBooksChart, links::kChainAccountMax, accounts)) return false;
    links::AppendAccountsToChain(head, accounts);
    return true;
}

bool ReadForesightListIntoMemory(const FSSpec& file, COARec**& head) {
    std::vector<std::string> accounts;
    if (!links::ReadChartOrTell(file, links::kForesightChart, links::kChainAccountMax, accounts)) return false;
    links::AppendAccountsToChain(head, accounts);
    return true;
}
