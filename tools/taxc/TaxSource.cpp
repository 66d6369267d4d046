/*
 * Reads the text form of the tax tables into a model and verifies it before anything is built from
 * it. ReadTaxSource runs two stages over one Parser: parseFile reads the sources, following
 * includes, and stops at the first malformed line by throwing; check then walks the complete model
 * and gathers as many problems as it finds. Formulas are expanded while reading but set aside,
 * because they may name variables of taxes that come later. Constants and formula parts live in
 * the Parser, so they are shared across included files and must be defined before they are used.
 */
#include "tools/taxc/TaxSource.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/MacTypes.h"

namespace taxc {

std::string Diagnostic::text() const {
    if (pos.line > 0) return pos.file + ":" + std::to_string(pos.line) + ": " + message;
    return pos.file + ": " + message;
}

namespace {

// The jurisdictions in the engine's order: the index is the position, the
// code stored in a location is the index + 2.
const char* const kAbbreviations[53] = {
    "FE", "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI", "ID", "IL", "IN", "IA", "KS",
    "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND",
    "OH", "OK", "OR", "PA", "PR", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY"};

// "FE" is at index 0 of the table above, and stored codes are the index plus 2.
constexpr int32_t kFederalCode = 2;
// The months of the ten fixed holiday slots, as the holiday preferences keep them.
constexpr int kHolidaySlotMonths[10] = {1, 1, 2, 5, 7, 9, 10, 11, 11, 12};
// The longest value text of the engine's variable list, and the capacity of
// the employee's configuration string.
constexpr std::size_t kMaxValueText = 29;
constexpr std::size_t kConfigCapacity = 255;
// Width assumed for a typed value when the configuration string is budgeted.
constexpr std::size_t kTypedValueWidth = 9;
// Limits of the formula language.
constexpr std::size_t kMaxStatement = 999;
// Counted with both parentheses, as SplitIf measures it, so 47 characters remain for the text
// between them.
constexpr std::size_t kMaxIfPart = 49;
// Measured after blanks and parentheses have been removed, and applied to the left side of the
// comparison.
constexpr std::size_t kMaxConditionOperand = 6;
constexpr std::size_t kMaxName = 5;
// The payroll reads a tax's display name into a 31-character text.
constexpr std::size_t kMaxDisplayName = 31;
// A published bracket's tax may differ this much from what the bracket
// before it gives (the published tables round their edges).
constexpr double kBracketTolerance = 1.0;

// The statements of one formula line: "//" ends the line, ";" separates.
std::vector<std::string> Statements(const std::string& text);

// The parts of IF (condition) THEN (statement) [ELSE (statement)], without
// their parentheses; empty with a message when the statement has not that form.
struct IfParts {
    // In order the condition, the THEN statement and, if written, the ELSE statement. When error
    // is empty there are two or three entries, so callers may use the first two without testing.
    std::vector<std::string> parts;
    std::vector<std::string> overlong;  // parts over the engine's 49 characters
    std::string error;
};
IfParts SplitIf(const std::string& statement);

// Thrown for a problem that makes further reading pointless. It unwinds all nested parse calls and
// is turned into one diagnostic by ReadTaxSource, whereas the checks report through Parser::error
// and carry on.
struct ParseError {
    SourcePos pos;
    std::string message;
};

// A word or a quoted text. The quoted mark keeps the two apart once the quotes are gone, so that
// the text "end" does not close a block.
struct Token {
    std::string text;
    bool quoted = false;
};

// One source line with its position. The tokens are filled by Reader::next and left empty by
// Reader::nextRaw.
struct Line {
    SourcePos pos;
    std::string raw;
    std::vector<Token> tokens;
};

// A string of blanks gives an empty one: the first loop moves b up to e, and the second then has
// nothing to do.
std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Plain ASCII ranges, independent of the locale. Bytes of accented UTF-8 letters do not count, so
// they cannot get into variable names or labels.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// False for an empty string, so callers need no separate test for a missing name.
bool AllLetters(const std::string& s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsLetter); }

// Splits a line into tokens: words separated by blanks, texts in double
// quotes (with \" and \\), "#" outside a text starting a comment.
std::vector<Token> Tokenize(const std::string& text, const SourcePos& pos) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            Token t;
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < text.size()) {
                char d = text[i++];
                // A backslash escapes only a quote or another backslash. Before any other
                // character it is kept as it stands, so \n remains two characters and is no line
                // break.
                if (d == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\')) {
                    t.text += text[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    t.text += d;
                }
            }
            if (!closed) throw ParseError{pos, "a text in double quotes is not closed"};
            out.push_back(t);
        } else {
            Token t;
            // A word also ends at a quote or "#", without a blank between: the text name"x" gives
            // the word name and the quoted text x, and 5#note gives just 5.
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '#' &&
                   text[i] != '"')
                t.text += text[i++];
            out.push_back(t);
        }
    }
    return out;
}

// The lines of one source file.
class Reader {
public:
    Reader(std::string path, std::vector<std::string> lines) : path_(std::move(path)), lines_(std::move(lines)) {}

    // The next line that holds a token.
    bool next(Line& line) {
        // Blank and comment-only lines are passed over but still counted, so positions match the
        // file. A line that is returned holds at least one token, which is why the callers can
        // look at tokens[0] untested.
        while (index_ < lines_.size()) {
            line.pos = {path_, int(index_) + 1};
            line.raw = lines_[index_++];
            line.tokens = Tokenize(line.raw, line.pos);
            if (!line.tokens.empty()) return true;
        }
        return false;
    }
    // The next line as it stands.
    bool nextRaw(Line& line) {
        // Shares the index with next, so a parser can switch to raw lines for a formula body and
        // back again without losing or repeating a line. Blank lines are returned too.
        if (index_ >= lines_.size()) return false;
        line.pos = {path_, int(index_) + 1};
        line.raw = lines_[index_++];
        line.tokens.clear();
        return true;
    }
    SourcePos endPos() const { return {path_, int(lines_.size())}; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::vector<std::string> lines_;
    std::size_t index_ = 0;
};

// A line of a formula after expansion. The position is where the text was written: for a line that
// came from a defined part, it points into the definition and not to the place of use.
struct FormulaLine {
    SourcePos pos;
    std::string text;
};

// A formula as written, kept for the checks once every variable is known.
struct PendingFormula {
    // Index of the owning tax in the model. It is SIZE_MAX while that tax is still being read,
    // since the tax joins the model only at its "end"; parseTax then fills it in.
    std::size_t tax = 0;
    std::string phase;
    std::vector<FormulaLine> lines;
};

// Holds the state of one run over a source and its includes. The parse methods take the line that
// opened their block and read on to its "end"; a block left open is reported at that opening line,
// as the end of the file says little about where the mistake is.
class Parser {
public:
    Parser(TaxSource& out, std::vector<Diagnostic>& diagnostics) : out_(out), diagnostics_(diagnostics) {}

    void parseFile(const std::string& path, const SourcePos* from);
    void check();

private:
    // Records a problem and returns, so one run can list many. A caller that cannot go on with the
    // faulty value has to return by itself.
    void error(const SourcePos& pos, const std::string& message) { diagnostics_.push_back({pos, message}); }

    // Token access.
    static void expectCount(const Line& line, std::size_t min, std::size_t max, const char* form) {
        // The keyword counts as a token: a statement with one value needs exactly 2. Calling this
        // first is what makes the later accesses by index valid.
        if (line.tokens.size() < min || line.tokens.size() > max)
            throw ParseError{line.pos, std::string("expected: ") + form};
    }
    std::string text(const Line& line, std::size_t i) const {
        const Token& t = line.tokens[i];
        if (!t.quoted) throw ParseError{line.pos, "\"" + t.text + "\" should be a text in double quotes"};
        return t.text;
    }
    // Replaces a token that is a constant's name in braces as a whole; braces within a longer word
    // are left alone here, unlike in formula lines. The name between the braces must not be empty
    // for the look-up to happen.
    std::string resolve(const Line& line, const Token& t) const {
        if (t.text.size() > 2 && t.text.front() == '{' && t.text.back() == '}') {
            auto it = constants_.find(t.text.substr(1, t.text.size() - 2));
            if (it == constants_.end()) throw ParseError{line.pos, "no constant named " + t.text};
            return it->second;
        }
        return t.text;
    }
    // Thousands commas are dropped, so 1,234.50 reads as 1234.5, and a constant in braces is
    // looked up first. The scan by hand admits just a leading minus, digits and one point;
    // from_chars alone would also take forms such as 1e5 or inf.
    double number(const Line& line, std::size_t i) const {
        const Token& t = line.tokens[i];
        if (t.quoted) throw ParseError{line.pos, "a number is written without quotes"};
        std::string s = resolve(line, t);
        std::string digits;
        for (char c : s)
            if (c != ',') digits += c;
        bool ok = !digits.empty();
        std::size_t k = 0;
        if (k < digits.size() && digits[k] == '-') ++k;
        bool seenDigit = false, seenPoint = false;
        for (; k < digits.size() && ok; ++k) {
            if (std::isdigit(static_cast<unsigned char>(digits[k]))) seenDigit = true;
            else if (digits[k] == '.' && !seenPoint) seenPoint = true;
            else ok = false;
        }
        double v = 0;
        if (ok && seenDigit) {
            auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            // The whole text must be consumed and the value must fit a double; a number that is
            // right only at its beginning is refused.
            ok = r.ec == std::errc() && r.ptr == digits.data() + digits.size();
        } else {
            ok = false;
        }
        if (!ok) throw ParseError{line.pos, "\"" + s + "\" is not a number"};
        return v;
    }
    // Goes through number, so commas and constants work here as well, and 12.0 passes as 12 while
    // 12.5 does not. The limits must lie within 32 bits, because the cast at the end relies on the
    // range test.
    int32_t integer(const Line& line, std::size_t i, int64_t min, int64_t max) const {
        double v = number(line, i);
        if (v != std::floor(v) || v < double(min) || v > double(max))
            throw ParseError{line.pos, "\"" + line.tokens[i].text + "\" should be a whole number from " +
                                           std::to_string(min) + " to " + std::to_string(max)};
        return int32_t(v);
    }
    bool yesNo(const Line& line, std::size_t i) const {
        std::string s = line.tokens[i].text;
        if (s == "yes") return true;
        if (s == "no") return false;
        throw ParseError{line.pos, "expected yes or no"};
    }
    // A quoted first token gives an empty keyword, which matches no statement and so ends in the
    // "unknown" error of the block being read.
    std::string keyword(const Line& line) const { return line.tokens[0].quoted ? std::string() : line.tokens[0].text; }

    void parseDefine(Reader& r, const Line& head);
    std::vector<FormulaLine> readFormula(Reader& r, const Line& head);
    void expandFormulaLine(const FormulaLine& line, std::vector<FormulaLine>& out, int depth);
    void parseSettings(Reader& r, const Line& head);
    void parseHolidays(Reader& r, const Line& head);
    void parseLocation(Reader& r, const Line& head);
    void parseTax(Reader& r, const Line& head);
    void parseSimple(Reader& r, const Line& head, Tax& tax);
    void parseComplex(Reader& r, const Line& head, Tax& tax);
    void parseTable(Reader& r, const Line& head, Tax& tax);
    void parseVariable(Reader& r, const Line& head, Tax& tax);

    // Checks.
    void checkFormula(const PendingFormula& f, const std::set<std::string>& names);
    void checkStatement(const FormulaLine& line, const std::string& statement, const std::set<std::string>& names,
                        std::vector<std::pair<std::string, SourcePos>>& gotos);
    void checkAssignment(const FormulaLine& line, const std::string& statement, const std::set<std::string>& names);
    void checkCondition(const FormulaLine& line, const std::string& condition, const std::set<std::string>& names);
    void checkNames(const FormulaLine& line, const std::string& expression, const std::set<std::string>& names);

    TaxSource& out_;
    std::vector<Diagnostic>& diagnostics_;
    // Values are stored as text with any reference already resolved, so one look-up is enough. The
    // same constant can serve as a number, a default text or a piece of a formula.
    std::map<std::string, std::string> constants_;
    // Formula parts by name, stored as their expanded lines.
    std::map<std::string, std::vector<FormulaLine>> defines_;
    // In the order of reading. Entries at the tail whose tax is still SIZE_MAX belong to the tax
    // being read at the moment.
    std::vector<PendingFormula> formulas_;
    // The files being read right now, outermost first, under their canonical paths. A file leaves
    // the list when it is finished, so including it a second time later on is no cycle.
    std::vector<std::string> openFiles_;
    // Set once a variable with an id of its own has been completed. From then on no variable is
    // numbered automatically, because a counted number could meet a written one.
    bool nextVariableIdGiven_ = false;
};

// Called for the main file with no position and for an include with the position of its statement,
// so that an unreadable include is reported where it was asked for. Nested includes recurse at the
// point of the statement, which makes their definitions available to the lines after it.
void Parser::parseFile(const std::string& path, const SourcePos* from) {
    // Different spellings of one path, such as a/../b.txt and b.txt, must compare equal for the
    // cycle test. The weak form also accepts a file that does not exist, which is reported a
    // little further down.
    std::string canonical = std::filesystem::weakly_canonical(path).string();
    if (std::find(openFiles_.begin(), openFiles_.end(), canonical) != openFiles_.end())
        throw ParseError{from ? *from : SourcePos{path, 0}, "\"" + path + "\" includes itself"};
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ParseError{from ? *from : SourcePos{path, 0}, "cannot read \"" + path + "\""};
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(in, l)) {
        // Sources with Windows line ends are accepted: the one carriage return before the line
        // feed is dropped here, ahead of the test for stray ones.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        // The engine ends a formula's statements at a carriage return and its
        // texts at a zero byte: inside a line either would compile to
        // something other than what was checked.
        if (l.find('\r') != std::string::npos || l.find('\0') != std::string::npos)
            throw ParseError{{path, int(lines.size()) + 1}, "a carriage return or a zero byte inside a line"};
        lines.push_back(l);
    }
    openFiles_.push_back(canonical);
    Reader r(path, lines);
    Line line;
    while (r.next(line)) {
        std::string k = keyword(line);
        if (k == "include") {
            expectCount(line, 2, 2, "include \"file\"");
            // An include is relative to the directory of the file that holds it, not to the
            // working directory. An absolute path replaces the directory altogether.
            std::filesystem::path p = std::filesystem::path(path).parent_path() / text(line, 1);
            parseFile(p.string(), &line.pos);
        } else if (k == "const") {
            expectCount(line, 3, 3, "const NAME value");
            const std::string& name = line.tokens[1].text;
            if (constants_.count(name)) throw ParseError{line.pos, "constant " + name + " is defined twice"};
            // Resolved at the time of definition: after "const A 5" and "const B {A}", B holds the
            // text 5. A constant can therefore refer only to ones defined above it.
            constants_[name] = resolve(line, line.tokens[2]);
        } else if (k == "define") {
            parseDefine(r, line);
        } else if (k == "settings") {
            parseSettings(r, line);
        } else if (k == "holidays") {
            parseHolidays(r, line);
        } else if (k == "location") {
            parseLocation(r, line);
        } else if (k == "tax") {
            parseTax(r, line);
        } else {
            throw ParseError{line.pos, "unknown statement \"" + line.tokens[0].text + "\""};
        }
    }
    // Reached on normal completion only. After an exception the list keeps its entries, which does
    // no harm because the Parser is then given up.
    openFiles_.pop_back();
}

void Parser::parseDefine(Reader& r, const Line& head) {
    expectCount(head, 2, 2, "define NAME");
    const std::string& name = head.tokens[1].text;
    if (defines_.count(name)) throw ParseError{head.pos, "formula part " + name + " is defined twice"};
    // The name is entered only after the body has been read, so a part that inserts itself is
    // refused as an unknown name instead of recursing.
    defines_[name] = readFormula(r, head);
}

// Formula lines up to "end": "#" comments and blank lines are dropped,
// "@NAME" inserts a defined part, {NAME} a constant.
std::vector<FormulaLine> Parser::readFormula(Reader& r, const Line& head) {
    // Works on raw lines because formulas are not made of tokens. The lines come back already
    // expanded, which means that the constants and parts they mention have to exist at this point.
    std::vector<FormulaLine> lines;
    Line line;
    while (r.nextRaw(line)) {
        std::string t = line.raw;
        // Everything from the first "#" is dropped, with no exception for quotes. The "//"
        // comments of the formula language remain in the text and are handled by Statements.
        if (auto hash = t.find('#'); hash != std::string::npos) t.erase(hash);
        t = Trim(t);
        if (t.empty()) continue;
        if (t == "end") return lines;
        // Inside a statement the engine passes over spaces only.
        if (t.find_first_of("\t\v\f") != std::string::npos)
            throw ParseError{line.pos, "a formula line holds a tab; separate with spaces"};
        // The position of this line travels with its text, so later checks can point at it even
        // after the lines of several parts have been put together.
        expandFormulaLine({line.pos, t}, lines, 0);
    }
    throw ParseError{head.pos, "\"" + head.tokens[0].text + "\" has no \"end\""};
}

// Appends one line, or all lines of a part when the text begins with "@". The rest of an "@" line
// is taken as the name, so a part cannot be inserted in the middle of a statement.
void Parser::expandFormulaLine(const FormulaLine& line, std::vector<FormulaLine>& out, int depth) {
    if (line.text[0] == '@') {
        auto it = defines_.find(line.text.substr(1));
        if (it == defines_.end()) throw ParseError{line.pos, "no formula part named " + line.text.substr(1)};
        if (depth > 8) throw ParseError{line.pos, "formula parts nest too deeply"};
        // The part's own lines carry their positions along, so an error in a shared part is shown
        // at its definition.
        for (const FormulaLine& d : it->second) expandFormulaLine(d, out, depth + 1);
        return;
    }
    std::string t;
    for (std::size_t i = 0; i < line.text.size(); ++i) {
        if (line.text[i] == '{') {
            std::size_t close = line.text.find('}', i);
            if (close == std::string::npos) throw ParseError{line.pos, "\"{\" without \"}\""};
            std::string name = line.text.substr(i + 1, close - i - 1);
            auto it = constants_.find(name);
            if (it == constants_.end()) throw ParseError{line.pos, "no constant named {" + name + "}"};
            // The value is pasted as text and not scanned again. With RATE defined as 0.05, the
            // line X={RATE}*A becomes X=0.05*A. No parentheses are added, so a value that is
            // itself an expression needs its own.
            t += it->second;
            i = close;
        } else {
            t += line.text[i];
        }
    }
    out.push_back({line.pos, t});
}

void Parser::parseSettings(Reader& r, const Line& head) {
    expectCount(head, 1, 1, "settings");
    if (out_.haveSettings) throw ParseError{head.pos, "the file settings are given twice"};
    // Set on entry, so a second settings block is refused wherever it appears, included files too.
    // The check stage uses the same mark to report sources that have none.
    out_.haveSettings = true;
    Settings& s = out_.settings;
    s.pos = head.pos;
    bool year = false, build = false;
    Line line;
    while (r.next(line)) {
        std::string k = keyword(line);
        if (k == "end") {
            if (!year) throw ParseError{head.pos, "the settings need a tax-year"};
            if (!build) throw ParseError{head.pos, "the settings need a build"};
            return;
        }
        expectCount(line, 2, 2, (k + " value").c_str());
        // The comma operator marks the field as given only after its value has been accepted,
        // since a bad value throws first. A field written twice keeps the later value.
        if (k == "tax-year") s.taxYear = integer(line, 1, 1904, 2100), year = true;
        else if (k == "build") s.build = integer(line, 1, 1, 0x7FFFFFFF), build = true;
        else if (k == "flags") s.flags = integer(line, 1, 0, 0x7FFFFFFF);
        else if (k == "description") s.description = text(line, 1);
        else if (k == "note") s.note = text(line, 1);
        else if (k == "copyright") s.copyright = text(line, 1);
        else if (k == "reserved-text") s.reserved = text(line, 1);
        else throw ParseError{line.pos, "unknown setting \"" + line.tokens[0].text + "\""};
    }
    throw ParseError{head.pos, "\"settings\" has no \"end\""};
}

// Only the form of the dates is tested here. Whether a date exists depends on the tax year, and
// the settings may come later in the sources, so that is left to check.
void Parser::parseHolidays(Reader& r, const Line& head) {
    expectCount(head, 1, 1, "holidays");
    Line line;
    while (r.next(line)) {
        std::string k = keyword(line);
        if (k == "end") return;
        if (k != "holiday") throw ParseError{line.pos, "expected: holiday SLOT MM/DD \"name\""};
        expectCount(line, 4, 4, "holiday SLOT MM/DD \"name\"");
        Holiday h;
        h.pos = line.pos;
        h.slot = integer(line, 1, 1, 15);
        const std::string& date = line.tokens[2].text;
        int month = 0, day = 0;
        char slash = 0;
        std::istringstream ds(date);
        // The length of 5 forces two digits on both sides of the slash: 01/15 is accepted and 1/15
        // is not.
        if (date.size() != 5 || !(ds >> month >> slash >> day) || slash != '/')
            throw ParseError{line.pos, "the date should read MM/DD"};
        h.month = month;
        h.day = day;
        h.name = text(line, 3);
        out_.holidays.push_back(h);
    }
    throw ParseError{head.pos, "\"holidays\" has no \"end\""};
}

void Parser::parseLocation(Reader& r, const Line& head) {
    expectCount(head, 3, 3, "location ID \"name\"");
    Location loc;
    loc.pos = head.pos;
    // The bound leaves room for the 1024 that the writer adds to a parent's id: the largest id
    // allowed gives exactly 0x7FFFFFFF.
    loc.id = integer(head, 1, 1, 0x7FFFFFFF - 1024);
    loc.name = text(head, 2);
    Line line;
    while (r.next(line)) {
        std::string k = keyword(line);
        if (k == "end") {
            // Code 0 doubles as "not given", which works because JurisdictionCode returns 0 for
            // nothing but an unknown abbreviation.
            if (loc.jurisdictionCode == 0) throw ParseError{head.pos, "the location needs a jurisdiction"};
            out_.locations.push_back(loc);
            return;
        }
        expectCount(line, 2, 2, (k + " value").c_str());
        if (k == "jurisdiction") {
            loc.jurisdictionCode = JurisdictionCode(line.tokens[1].text);
            if (loc.jurisdictionCode == 0)
                throw ParseError{line.pos, "\"" + line.tokens[1].text + "\" is no jurisdiction (FE or a state's two letters)"};
        } else if (k == "parent") {
            // Ids start at 1, so 0 is free to mean no parent. The parent may be defined further
            // down; check looks it up when all locations are known.
            loc.parent = line.tokens[1].text == "none" ? 0 : integer(line, 1, 1, 0x7FFFFFFF - 1024);
        } else {
            throw ParseError{line.pos, "unknown location field \"" + line.tokens[0].text + "\""};
        }
    }
    throw ParseError{head.pos, "\"location\" has no \"end\""};
}

void Parser::parseTax(Reader& r, const Line& head) {
    expectCount(head, 3, 3, "tax ID \"name\"");
    Tax tax;
    tax.pos = head.pos;
    tax.id = integer(head, 1, 1, 0x7FFFFFFF);
    tax.name = text(head, 2);
    bool haveMethod = false, haveLocation = false, haveDisplay = false;
    // The place this tax will take in the model. It holds because no other tax can be added before
    // this one reaches its "end".
    std::size_t index = out_.taxes.size();
    Line line;
    while (r.next(line)) {
        std::string k = keyword(line);
        if (k == "end") {
            if (!haveMethod) throw ParseError{head.pos, "the tax needs a simple or a complex method"};
            if (!haveLocation) throw ParseError{head.pos, "the tax needs a location"};
            // The full name stands in when no display name is given, and it then falls under the
            // display name's shorter limit of 31 characters in check.
            if (!haveDisplay) tax.display = tax.name;
            out_.taxes.push_back(tax);
            return;
        }
        if (k == "simple" || k == "complex") {
            if (haveMethod) throw ParseError{line.pos, "the tax has a method already"};
            haveMethod = true;
            if (k == "simple") {
                tax.isSimple = true;
                parseSimple(r, line, tax);
            } else {
                parseComplex(r, line, tax);
                // Walks back from the end over the formulas just read and gives them their tax. It
                // stops at the first one that already has an owner, so formulas of earlier taxes
                // are not touched.
                for (std::size_t i = formulas_.size(); i > 0 && formulas_[i - 1].tax == SIZE_MAX; --i)
                    formulas_[i - 1].tax = index;
            }
        } else if (k == "table") {
            parseTable(r, line, tax);
        } else if (k == "variable") {
            parseVariable(r, line, tax);
        } else {
            expectCount(line, 2, 2, (k + " value").c_str());
            if (k == "display") tax.display = text(line, 1), haveDisplay = true;
            else if (k == "location") tax.location = integer(line, 1, 1, 0x7FFFFFFF), haveLocation = true;
            else if (k == "income-subtype") tax.subtype[kSideIncome] = integer(line, 1, 0, 1000);
            else if (k == "employee-subtype") tax.subtype[kSideEmployee] = integer(line, 1, 0, 1000);
            else if (k == "employer-subtype") tax.subtype[kSideEmployer] = integer(line, 1, 0, 1000);
            else if (k == "forms-item") tax.formsItem = integer(line, 1, 0, 65535);
            else throw ParseError{line.pos, "unknown tax field \"" + line.tokens[0].text + "\""};
        }
    }
    throw ParseError{head.pos, "\"tax\" has no \"end\""};
}

void Parser::parseSimple(Reader& r, const Line& head, Tax& tax) {
    expectCount(head, 1, 1, "simple");
    SimpleMethod& m = tax.simple;
    Line line;
    while (r.next(line)) {
        std::string k = keyword(line);
        if (k == "end") return;
        expectCount(line, 2, 2, (k + " value").c_str());
        // Handled ahead of the others because its value is yes or no, which number below would
        // refuse.
        if (k == "rate-changeable") {
            m.changeable = yesNo(line, 1);
            continue;
        }
        double v = number(line, 1);
        // One test covers the rates and limits alike, since all fields below this line are amounts
        // or rates.
        if (v < 0) throw ParseError{line.pos, "rates and limits are not negative"};
        if (k == "employee-rate") m.rate[kEmployee] = v;
        else if (k == "employer-rate") m.rate[kEmployer] = v;
        else if (k == "employee-limit") m.limit[kEmployee] = v;
        else if (k == "employer-limit") m.limit[kEmployer] = v;
        else if (k == "employee-rate-above") m.rateAbove[kEmployee] = v;
        else if (k == "employer-rate-above") m.rateAbove[kEmployer] = v;
        else throw ParseError{line.pos, "unknown simple-method field \"" + line.tokens[0].text + "\""};
    }
    throw ParseError{head.pos, "\"simple\" has no \"end\""};
}

void Parser::parseComplex(Reader& r, const Line& head, Tax& tax) {
    expectCount(head, 1, 1, "complex");
    static const std::map<std::string, int32_t> kFlags = {
        {"tax-is-zero", kCmZero},
        {"base-is-gross", kCmBaseIsGross},
        {"annualize", kCmAnnualize},
        {"percent-of-base", kCmPercentOfBase},
        {"percent-of-federal", kCmPercentOfFederal},
        {"percent-of-state", kCmPercentOfState},
        {"lookup-table", kCmLookupTable},
        {"calculation-formula", kCmCalcFormula},
        {"de-annualize", kCmDeannualize},
        {"round-to-dollars", kCmRoundDollars},
    };
    ComplexMethod& m = tax.complex;
    Line line;
    while (r.next(line)) {
        std::string k = keyword(line);
        if (k == "end") {
            // Reading a calc-formula sets its flag, so this can fail only when the flag was
            // written out and no formula came with it. The test waits for "end" because the two
            // may come in either order.
            if ((m.flags & kCmCalcFormula) && !m.calc)
                throw ParseError{head.pos, "flag calculation-formula needs a calc-formula"};
            return;
        }
        if (k == "pre-formula" || k == "calc-formula" || k == "post-formula") {
            expectCount(line, 1, 1, k.c_str());
            std::optional<std::string>& slot = k == "pre-formula" ? m.pre : k == "calc-formula" ? m.calc : m.post;
            if (slot) throw ParseError{line.pos, "the method has a " + k + " already"};
            // The owner is not known at this level; SIZE_MAX marks the entry until parseTax claims
            // it.
            PendingFormula f{SIZE_MAX, k, readFormula(r, line)};
            // The formula is kept in two forms: this single text with carriage returns between the
            // lines, which the writer stores, and the list of lines with positions, which the
            // checks use.
            std::string joined;
            for (const FormulaLine& fl : f.lines) {
                if (!joined.empty()) joined += '\r';
                joined += fl.text;
            }
            slot = joined;
            // The engine runs a calculation formula only under its flag.
            if (k == "calc-formula") m.flags |= kCmCalcFormula;
            formulas_.push_back(std::move(f));
            continue;
        }
        expectCount(line, 2, 2, (k + " value").c_str());
        if (k == "flag") {
            auto it = kFlags.find(line.tokens[1].text);
            if (it == kFlags.end()) throw ParseError{line.pos, "unknown flag \"" + line.tokens[1].text + "\""};
            m.flags |= it->second;
        } else if (k == "base-percent") {
            m.percentOfBase = number(line, 1);
        } else if (k == "federal-percent") {
            m.percentOfFederal = number(line, 1);
        } else if (k == "state-percent") {
            m.percentOfState = number(line, 1);
        } else {
            throw ParseError{line.pos, "unknown complex-method field \"" + line.tokens[0].text + "\""};
        }
    }
    throw ParseError{head.pos, "\"complex\" has no \"end\""};
}

// Both notations end up as rows. Rows are taken as written, while brackets are collected first and
// converted after "end", because a bracket's upper edge is the lower edge of the next one.
void Parser::parseTable(Reader& r, const Line& head, Tax& tax) {
    expectCount(head, 3, 3, "table NUMBER \"name\"");
    Table t;
    t.pos = head.pos;
    t.number = integer(head, 1, 1, 32767);
    t.name = text(head, 2);
    // A bracket as published: the tax already due at its lower edge and the percentage for the
    // part above it.
    struct Bracket {
        double over, tax, rate;
        SourcePos pos;
    };
    std::vector<Bracket> brackets;
    Line line;
    bool ended = false;
    while (!ended && r.next(line)) {
        std::string k = keyword(line);
        if (k == "end") {
            ended = true;
        } else if (k == "reverse-add") {
            expectCount(line, 2, 2, "reverse-add yes|no");
            t.reverseAdd = yesNo(line, 1);
        } else if (k == "bracket") {
            expectCount(line, 4, 4, "bracket OVER TAX RATE-PERCENT");
            if (!t.rows.empty()) throw ParseError{line.pos, "a table is written in brackets or in rows, not both"};
            brackets.push_back({number(line, 1), number(line, 2), number(line, 3), line.pos});
        } else if (k == "row") {
            expectCount(line, 6, 6, "row FROM THROUGH|open SUBTRACT MULTIPLY ADD");
            if (!brackets.empty()) throw ParseError{line.pos, "a table is written in brackets or in rows, not both"};
            TableRow row;
            row.from = number(line, 1);
            // A through of 0 stands for "no upper edge" in the stored row. That is why a literal 0
            // is refused below: it would turn into an open row unnoticed.
            row.through = line.tokens[2].text == "open" ? 0 : number(line, 2);
            row.subtract = number(line, 3);
            row.multiply = number(line, 4);
            row.add = number(line, 5);
            if (line.tokens[2].text != "open" && row.through == 0)
                throw ParseError{line.pos, "a row through 0 is open-ended: write \"open\""};
            t.rows.push_back(row);
        } else {
            throw ParseError{line.pos, "unknown table field \"" + line.tokens[0].text + "\""};
        }
    }
    if (!ended) throw ParseError{head.pos, "\"table\" has no \"end\""};
    for (std::size_t i = 0; i < brackets.size(); ++i) {
        const Bracket& b = brackets[i];
        if (b.over < 0 || b.tax < 0 || b.rate < 0 || b.rate > 100)
            throw ParseError{b.pos, "a bracket is over an amount, a tax and a rate from 0 to 100 percent"};
        TableRow row;
        row.from = b.over;
        row.subtract = b.over;
        // The source gives a percentage and the row holds a factor, so 12 becomes 0.12. The
        // bracket's lower edge serves both as the start of the row and as the amount to subtract.
        row.multiply = b.rate / 100.0;
        row.add = b.tax;
        if (i + 1 < brackets.size()) {
            const Bracket& n = brackets[i + 1];
            if (n.over <= b.over) throw ParseError{n.pos, "brackets go up: this one starts below the one before"};
            row.through = n.over;
            // The tax at the next edge must follow from this bracket. With 10,000 / 1,000 / 12
            // percent and a next edge of 40,000 the result is 1,000 + 0.12 * 30,000 = 4,600; a
            // next tax of 4,601 is within the tolerance of 1 and 4,602 is not. This catches
            // mistyped amounts, rates and edges.
            double expected = b.tax + b.rate / 100.0 * (n.over - b.over);
            if (std::fabs(expected - n.tax) > kBracketTolerance) {
                std::ostringstream m;
                m.setf(std::ios::fixed);
                m.precision(2);
                m << "the tax " << n.tax << " does not follow from the bracket before (which gives " << expected << ")";
                throw ParseError{n.pos, m.str()};
            }
        } else {
            // The last bracket has no next edge, so its row is the open one the look-up ends with.
            row.through = 0;  // open-ended
        }
        t.rows.push_back(row);
    }
    if (t.rows.empty()) throw ParseError{head.pos, "the table has no rows"};
    // Matters for hand-written rows; converted brackets meet the rule by construction. An open row
    // further up would hide the rows after it.
    for (std::size_t i = 0; i + 1 < t.rows.size(); ++i)
        if (t.rows[i].through == 0)
            throw ParseError{head.pos, "only the last row of a table may be open-ended; the look-up stops at it"};
    // Table numbers need to be unique within one tax only; another tax may use the same number.
    for (const Table& other : tax.tables)
        if (other.number == t.number)
            throw ParseError{head.pos, "the tax has a table " + std::to_string(t.number) + " already"};
    tax.tables.push_back(t);
}

void Parser::parseVariable(Reader& r, const Line& head, Tax& tax) {
    expectCount(head, 3, 3, "variable NAME \"title\"");
    Variable v;
    v.pos = head.pos;
    v.name = head.tokens[1].text;
    v.title = text(head, 2);
    bool haveId = false;
    Line line;
    while (r.next(line)) {
        std::string k = keyword(line);
        if (k == "end") {
            if (!haveId) {
                if (nextVariableIdGiven_) throw ParseError{head.pos, "give every variable an id, or none"};
                // Counts the variables read so far: one more than those of all finished taxes and
                // of this one. With 3 and 2 variables in two finished taxes and 1 in the current
                // tax, the id is 1 + 5 + 1 = 7. The current tax is added separately because it is
                // not in the model yet. Inserting a variable therefore renumbers those after it.
                int32_t id = 1;
                for (const Tax& t : out_.taxes) id += int32_t(t.variables.size());
                id += int32_t(tax.variables.size());
                v.id = id;
            } else {
                nextVariableIdGiven_ = true;
            }
            tax.variables.push_back(v);
            return;
        }
        if (k == "option") {
            expectCount(line, 2, 3, "option \"title\" [\"NAME=value;...\"]");
            std::string title = text(line, 1);
            // The semicolon is what separates the title from the value pairs in the stored line.
            if (title.find(';') != std::string::npos) throw ParseError{line.pos, "an option's title holds no \";\""};
            std::string opt = title;
            if (line.tokens.size() == 3) {
                std::string value = text(line, 2);
                // The value text must be whole pairs, each ended by ";".
                std::size_t p = 0;
                // Takes one pair per round and requires text on both sides of "=" and a closing
                // ";". For "X=1;" the equals sign is at 1 and the semicolon at 3, and p moves to
                // 4, the end. "X=1" without the semicolon, "=1;" and "X=;" are refused.
                while (p < value.size()) {
                    std::size_t semi = value.find(';', p);
                    std::size_t eq = value.find('=', p);
                    if (semi == std::string::npos || eq == std::string::npos || eq > semi || eq == p || eq + 1 == semi)
                        throw ParseError{line.pos, "an option's value is pairs, each NAME=value;"};
                    p = semi + 1;
                }
                // The client passes over the first character of a value
                // text when it stores the pairs: a ";" is put there.
                opt += ";;" + value;
            }
            v.options.push_back(opt);
            continue;
        }
        expectCount(line, 2, 2, (k + " value").c_str());
        if (k == "prompt") {
            v.prompt = text(line, 1);
        } else if (k == "default") {
            // Without quotes the default may be a constant in braces; in quotes it is taken
            // literally, braces included.
            v.defaultText = line.tokens[1].quoted ? line.tokens[1].text : resolve(line, line.tokens[1]);
        } else if (k == "kind") {
            const std::string& s = line.tokens[1].text;
            if (s == "text") v.kind = kKindText;
            else if (s == "checkboxes") v.kind = kKindCheckBoxes;
            else if (s == "radio") v.kind = kKindRadio;
            else if (s == "popup") v.kind = kKindPopup;
            else throw ParseError{line.pos, "kind is text, checkboxes, radio or popup"};
        } else if (k == "client-value") {
            v.clientValue = int16_t(integer(line, 1, -32768, 32767));
        } else if (k == "id") {
            // Covers the first written id after variables of this tax that were numbered
            // automatically. The opposite order is caught at "end", and two equal ids are found by
            // check.
            if (!haveId && !tax.variables.empty() && !nextVariableIdGiven_)
                throw ParseError{line.pos, "give every variable an id, or none"};
            v.id = integer(line, 1, 1, 0x7FFFFFFF);
            haveId = true;
        } else {
            throw ParseError{line.pos, "unknown variable field \"" + line.tokens[0].text + "\""};
        }
    }
    throw ParseError{head.pos, "\"variable\" has no \"end\""};
}

// ---------------------------------------------------------------------------
// Checks of the whole file.

std::size_t MacRomanLength(const std::string& utf8) { return Utf8ToMacRoman(utf8).size(); }

// Relies on the conversion putting "?" for a character it cannot express: more question marks
// after it than before mean that something was lost. Those the author wrote appear in both counts
// and do not matter.
bool HasMacRomanForm(const std::string& utf8) {
    std::string mac = Utf8ToMacRoman(utf8);
    return std::count(mac.begin(), mac.end(), '?') == std::count(utf8.begin(), utf8.end(), '?');
}

// Runs once, when all files have been read, and does not change the model. The pointers it keeps
// into the lists of locations and variables stay valid for that reason. Locations come before
// taxes because the tax checks look them up, and formulas come last because they need all names.
void Parser::check() {
    // The limit is that of a 256-byte field with its length byte. Length is measured in MacRoman,
    // and only if the text converts, so one text does not give two messages here.
    auto text255 = [&](const SourcePos& pos, const std::string& what, const std::string& s) {
        if (!HasMacRomanForm(s)) error(pos, what + " has a character that MacRoman cannot hold");
        else if (MacRomanLength(s) > 255) error(pos, what + " is longer than 255 characters");
    };

    if (!out_.haveSettings) {
        error({"", 0}, "the sources have no settings (tax-year and build)");
    } else {
        const Settings& s = out_.settings;
        text255(s.pos, "the description", s.description);
        text255(s.pos, "the note", s.note);
        text255(s.pos, "the copyright", s.copyright);
        text255(s.pos, "the reserved text", s.reserved);
    }

    // Holidays.
    std::set<int> slots;
    for (const Holiday& h : out_.holidays) {
        // A repeated slot would overwrite the earlier day in the stored record, which has one
        // place per slot.
        if (!slots.insert(h.slot).second) error(h.pos, "holiday slot " + std::to_string(h.slot) + " is given twice");
        // Indexed by month, with entry 0 unused. February has 29 here; the leap-year test removes
        // that day in other years.
        static const int kDays[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        int year = out_.settings.taxYear;
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        // The month is tested before it is used as an index. With tax year 2023, 02/29 is refused;
        // with 2024 it passes. Slots 1 to 10 must also match their fixed month, so slot 4 takes
        // dates in May only, while slots 11 to 15 are free.
        if (h.month < 1 || h.month > 12 || h.day < 1 || h.day > kDays[h.month] || (h.month == 2 && h.day == 29 && !leap))
            error(h.pos, "no such date");
        else if (h.slot <= 10 && h.month != kHolidaySlotMonths[h.slot - 1])
            error(h.pos, "holiday slot " + std::to_string(h.slot) + " is a holiday of month " +
                             std::to_string(kHolidaySlotMonths[h.slot - 1]));
    }

    // Locations.
    std::map<int32_t, const Location*> locations;
    const Location* firstFederal = nullptr;
    // A first pass over all locations, so that the second can look up parents that are defined
    // below their children. For a repeated id the map keeps the first location.
    for (const Location& loc : out_.locations) {
        text255(loc.pos, "the location's name", loc.name);
        if (!locations.emplace(loc.id, &loc).second) error(loc.pos, "location " + std::to_string(loc.id) + " is given twice");
        if (!firstFederal && loc.jurisdictionCode == kFederalCode) firstFederal = &loc;
    }
    for (const Location& loc : out_.locations) {
        if (loc.parent == 0) continue;
        if (!locations.count(loc.parent)) {
            error(loc.pos, "the parent location " + std::to_string(loc.parent) + " is not in the file");
            continue;
        }
        // No location may be its own ancestor.
        int32_t p = loc.parent;
        // Follows the parents upwards until there are none. The limit on steps ends the walk when
        // it enters a loop that does not contain this location: if 1 is below 2, and 2 and 3 are
        // each other's parent, the walk from 1 never meets 1. The loop is then reported for 2 and
        // for 3.
        for (std::size_t steps = 0; p != 0 && steps <= out_.locations.size(); ++steps) {
            if (p == loc.id) {
                error(loc.pos, "the location is its own ancestor");
                break;
            }
            auto it = locations.find(p);
            p = it == locations.end() ? 0 : it->second->parent;
        }
        // The program finds the states below the location after the first
        // federal one.
        const Location* parent = locations[loc.parent];
        // With the first federal location numbered 1, states must have location 2 as their parent.
        // Only a non-federal location directly below a federal one is tested; a location below a
        // state is not concerned.
        if (loc.jurisdictionCode != kFederalCode && parent->jurisdictionCode == kFederalCode &&
            (!firstFederal || loc.parent != firstFederal->id + 1))
            error(loc.pos, "a state belongs to the location after the first federal one (" +
                               std::to_string(firstFederal ? firstFederal->id + 1 : 0) + "), where the program looks for states");
    }

    // Taxes, their tables and variables.
    std::set<int32_t> taxIds, variableIds;
    std::map<std::string, const Variable*> variableNames;  // upper-cased names
    static const std::set<std::string> kFixedNames = {"A",  "F",  "S",  "O",  "M",  "Oy", "My",
                                                      "PP", "C",  "Pc", "Fr", "Sr", "Tn"};
    std::size_t configBudget = 0;
    for (const Tax& tax : out_.taxes) {
        text255(tax.pos, "the tax's name", tax.name);
        text255(tax.pos, "the tax's display name", tax.display);
        // A tighter limit than the 255 of the stored field, so a name between 32 and 255
        // characters gives this message alone.
        if (MacRomanLength(tax.display) > kMaxDisplayName)
            error(tax.pos, "a display name is at most 31 characters (the payroll reads it into a 31-character text): " +
                               tax.display);
        if (!taxIds.insert(tax.id).second) error(tax.pos, "tax " + std::to_string(tax.id) + " is given twice");
        // The federal test that follows uses firstFederal without a null test. It can, since a
        // federal location found in the map was also seen by the pass that set firstFederal.
        auto loc = locations.find(tax.location);
        if (loc == locations.end()) {
            error(tax.pos, "location " + std::to_string(tax.location) + " is not in the file");
        } else if (loc->second->jurisdictionCode == kFederalCode && tax.location != firstFederal->id + 1) {
            error(tax.pos, "a federal tax belongs to the location after the first federal one (" +
                               std::to_string(firstFederal->id + 1) + "), where the program looks for federal taxes");
        }
        // A negative subtype means that the tax does not have that side; 0 is a valid subtype.
        if (tax.subtype[0] < 0 && tax.subtype[1] < 0 && tax.subtype[2] < 0)
            error(tax.pos, "the tax has no income, employee or employer side");
        if (tax.isSimple && (!tax.tables.empty() || !tax.variables.empty()))
            error(tax.pos, "a tax of the simple method has no tables or variables");
        if (!tax.isSimple && (tax.complex.flags & kCmLookupTable) && tax.tables.empty())
            error(tax.pos, "flag lookup-table needs a table");
        for (const Table& t : tax.tables) text255(t.pos, "the table's name", t.name);
        // Names, ids and the configuration budget are shared by the whole file, so the sets and
        // the sum live outside the loop over the taxes.
        for (const Variable& v : tax.variables) {
            if (!AllLetters(v.name) || v.name.size() > kMaxName)
                error(v.pos, "a variable's name is 1 to 5 letters (formulas read letters only)");
            if (kFixedNames.count(v.name)) error(v.pos, "\"" + v.name + "\" is a name the engine gives itself");
            // Compared without regard to case, so Abc and ABC clash even though the formula checks
            // tell them apart. The comparison with the engine's own names above is exact.
            if (!variableNames.emplace(Upper(v.name), &v).second)
                error(v.pos, "variable " + v.name + " is defined twice (names are shared by every tax of the file)");
            if (!variableIds.insert(v.id).second) error(v.pos, "variable id " + std::to_string(v.id) + " is given twice");
            text255(v.pos, "the variable's title", v.title);
            text255(v.pos, "the variable's prompt", v.prompt);
            if (MacRomanLength(v.defaultText) > kMaxValueText)
                error(v.pos, "a default is at most 29 characters (the engine's value texts)");
            std::string optionText;
            for (const std::string& o : v.options) {
                if (MacRomanLength(o) > 255) error(v.pos, "an option line is longer than 255 characters");
                if (!HasMacRomanForm(o)) error(v.pos, "an option has a character that MacRoman cannot hold");
                optionText += o;
            }
            // The width this variable may need in the configuration string: its default at least,
            // and more where the user can choose or type something longer.
            std::size_t width = v.defaultText.size();
            if (v.kind > 1) {
                // A number of any length: one beyond a long names no option line.
                long n = 0;
                bool whole = !v.defaultText.empty() && std::all_of(v.defaultText.begin(), v.defaultText.end(),
                                                                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
                if (whole) {
                    const char* end = v.defaultText.data() + v.defaultText.size();
                    // Digits too many for a long leave n at 0, which the range test below refuses.
                    if (std::from_chars(v.defaultText.data(), end, n).ec != std::errc()) n = 0;
                }
                if (v.options.empty()) error(v.pos, "a variable chosen from options needs options");
                else if (!whole || n < 1 || n > long(v.options.size()))
                    error(v.pos, "the default of a variable chosen from options is the number of an option line");
                // The value of a chosen variable is the number of an option line, so what counts
                // is the widest number: with 12 options, 2 characters.
                width = std::max(width, std::to_string(v.options.size()).size());
            } else {
                if (!v.options.empty()) error(v.pos, "only a variable chosen from options (popup, radio) has options");
                width = std::max(width, kTypedValueWidth);
            }
            // The name, two further characters and the value. FSFE with three options and default
            // 1 takes 4 + 2 + 1 = 7; a typed variable with a name of three letters takes at least
            // 3 + 2 + 9 = 14.
            configBudget += v.name.size() + 2 + width;
            if (Upper(v.title) == "FILING STATUS" && v.kind <= 1)
                error(v.pos, "a \"Filing Status\" variable is chosen from options (kind popup)");
            if (v.name == "FSFE" && (v.title != "Filing Status" || v.kind <= 1 || v.options.size() != 3))
                error(v.pos, "FSFE is the federal \"Filing Status\" with three options: 1 single, 2 married, 3 head of household");
        }
    }
    if (configBudget > kConfigCapacity)
        error({out_.taxes.empty() ? std::string() : out_.taxes.back().pos.file, 0},
              "the variables need " + std::to_string(configBudget) +
                  " characters of an employee's configuration string, which holds 255");

    // Formulas.
    std::set<std::string> fileNames(kFixedNames.begin(), kFixedNames.end());
    // Names that formulas of any tax may use: those of the engine, the variables of all taxes and,
    // for each location, its abbreviation followed by Tn, so a location in CA adds CATn.
    for (const Tax& tax : out_.taxes)
        for (const Variable& v : tax.variables) fileNames.insert(v.name);
    for (const Location& loc : out_.locations) fileNames.insert(JurisdictionAbbreviation(loc.jurisdictionCode) + "Tn");
    // Keyed by the tax's index, so a name assigned in one phase of a tax is known in its other
    // phases but not in another tax. Where in the formulas the assignment stands is not
    // considered.
    std::map<std::size_t, std::set<std::string>> assigned;  // per tax
    // The left side of an assignment: "X = A+B" gives X. Text without an operator comes back
    // whole, which is harmless because checkStatement reports such a statement.
    auto target = [](const std::string& statement) {
        std::string t;
        for (char c : statement)
            if (c != ' ') t += c;
        return t.substr(0, t.find_first_of("=!<>"));
    };
    // A pass that only collects assigned names, before any formula is checked. Checking in the
    // same pass would refuse a name whose assignment stands in a later line.
    for (const PendingFormula& f : formulas_)
        for (const FormulaLine& l : f.lines)
            for (const std::string& st : Statements(l.text)) {
                std::string up = Upper(st);
                // Keywords are recognised as prefixes, with or without a blank after them, so a
                // name that begins with IF or GOTO is read as the keyword. Statements returns no
                // empty strings, which makes back() valid here.
                if (up.rfind("GOTO", 0) == 0 || up.rfind("REPEAT", 0) == 0 || up.rfind("UNTIL", 0) == 0 ||
                    st.back() == ':')
                    continue;
                if (up.rfind("IF", 0) == 0) {
                    IfParts ip = SplitIf(st);
                    // Starts at 1 because part 0 is the condition, which assigns nothing. A
                    // malformed IF has no parts and is passed over here; the second pass reports
                    // it.
                    for (std::size_t k = 1; k < ip.parts.size(); ++k)
                        if (Upper(Trim(ip.parts[k])).rfind("GOTO", 0) != 0) assigned[f.tax].insert(target(ip.parts[k]));
                } else {
                    assigned[f.tax].insert(target(st));
                }
            }
    for (const PendingFormula& f : formulas_) {
        std::set<std::string> names = fileNames;
        names.insert(assigned[f.tax].begin(), assigned[f.tax].end());
        checkFormula(f, names);
    }
}

void Parser::checkFormula(const PendingFormula& f, const std::set<std::string>& names) {
    // Jumps still waiting for their label, in the order of the text. Whatever is left at the end
    // of the formula has none after it. The list is new for each formula, so a jump cannot lead
    // from one phase into another.
    std::vector<std::pair<std::string, SourcePos>> gotos;
    for (const FormulaLine& line : f.lines)
        for (const std::string& statement : Statements(line.text)) checkStatement(line, statement, names, gotos);
    for (const auto& g : gotos)
        error(g.second, "no label " + g.first + ": follows this GOTO (a GOTO jumps forward only)");
}

void Parser::checkStatement(const FormulaLine& line, const std::string& statement, const std::set<std::string>& names,
                            std::vector<std::pair<std::string, SourcePos>>& gotos) {
    if (statement.size() > kMaxStatement) {
        error(line.pos, "a statement is at most 999 characters");
        return;
    }
    // The upper-cased copy serves to recognise keywords. Conditions and assignments are checked in
    // the original spelling, because names are compared exactly.
    std::string up = Upper(statement);
    // Removes all blanks, so GOTO DONE and GOTODONE name the same label. Labels are kept in upper
    // case and thus match in any case.
    auto addGoto = [&](const std::string& rest) {
        std::string label;
        for (char c : rest)
            if (c != ' ') label += c;
        if (!AllLetters(label)) error(line.pos, "a GOTO names a label of letters");
        else gotos.emplace_back(Upper(label), line.pos);
    };
    if (up.rfind("GOTO", 0) == 0) {
        addGoto(statement.substr(4));
    } else if (up.rfind("REPEAT", 0) == 0) {
        if (Trim(statement.substr(6)) != "") error(line.pos, "REPEAT stands alone");
    } else if (up.rfind("UNTIL", 0) == 0) {
        // The text after UNTIL still has its parentheses; checkCondition strips them.
        checkCondition(line, statement.substr(5), names);
    } else if (up.rfind("IF", 0) == 0) {
        IfParts ip = SplitIf(statement);
        if (!ip.error.empty()) {
            error(line.pos, ip.error);
            return;
        }
        // An overlong part is reported but still checked, so its other problems show in the same
        // run.
        for (const std::string& o : ip.overlong) error(line.pos, "a part of IF is at most 49 characters: " + o);
        const std::vector<std::string>& parts = ip.parts;
        checkCondition(line, parts[0], names);
        for (std::size_t k = 1; k < parts.size(); ++k) {
            std::string branch = Trim(parts[k]);
            // A branch is either a jump or an assignment; REPEAT, UNTIL or a nested IF ends in the
            // error for a statement that is no assignment. An empty branch, as in THEN (), is
            // allowed.
            if (Upper(branch).rfind("GOTO", 0) == 0) addGoto(branch.substr(4));
            else if (!branch.empty()) checkAssignment(line, branch, names);
        }
    } else if (statement.back() == ':' && AllLetters(statement.substr(0, statement.size() - 1))) {
        std::string label = Upper(statement.substr(0, statement.size() - 1));
        // A label settles all jumps to it that came before. Jumps that come after it are not in
        // the list yet and so stay open, which is how a backward GOTO gets reported.
        gotos.erase(std::remove_if(gotos.begin(), gotos.end(), [&](const auto& g) { return g.first == label; }),
                    gotos.end());
    } else {
        checkAssignment(line, statement, names);
    }
}

void Parser::checkAssignment(const FormulaLine& line, const std::string& statement, const std::set<std::string>& names) {
    std::string s;
    for (char c : statement)
        if (c != ' ') s += c;
    std::size_t op = s.find_first_of("=!<>");
    // The first operator in the statement has to be "=". For X<5 it is "<", so the text is refused
    // as no assignment.
    if (op == std::string::npos || s[op] != '=') {
        error(line.pos, "\"" + statement + "\" is no statement (NAME=expression)");
        return;
    }
    std::string target = s.substr(0, op);
    if (!AllLetters(target) || target.size() > kMaxName) error(line.pos, "a variable's name is 1 to 5 letters: " + target);
    std::string expr = s.substr(op + 1);
    if (expr.empty()) {
        error(line.pos, "\"" + statement + "\" assigns nothing");
        return;
    }
    // For X==1 the expression starts after the first "=" and reads =1, so the second sign is found
    // here. The checks from this point on do not stop at the first problem.
    if (expr.find_first_of("=!<>") != std::string::npos) error(line.pos, "a comparison cannot be assigned");
    if (expr[0] == '-' || expr[0] == '+')
        error(line.pos, "an expression cannot begin with a sign (the engine drops it)");
    if (expr.find("CalcTable") != std::string::npos) {
        std::size_t comma = expr.find(',');
        // Position 10 is just behind "CalcTable(". From there the first of the characters "(", ")"
        // and "," must be the comma, and after it only the closing parenthesis at the very end may
        // follow. CalcTable(1,O) passes; CalcTable(1,(O)) and CalcTable(1,O)+5 do not.
        bool ok = expr.rfind("CalcTable(", 0) == 0 && expr.back() == ')' && comma != std::string::npos &&
                  expr.find_first_of("(),", 10) == comma && expr.find_first_of("(,", comma + 1) == std::string::npos &&
                  expr.find(')') == expr.size() - 1;
        if (!ok) error(line.pos, "CalcTable(table,amount) is the whole expression of its assignment");
        // Skips the nine letters of CalcTable and leaves the arguments, so that a name used as the
        // amount is checked like any other.
        checkNames(line, expr.substr(9), names);
        return;
    }
    int depth = 0;
    for (char c : expr) {
        if (c == '(') ++depth;
        // Leaves the loop at a closing parenthesis without an opening one, with depth at -1. Going
        // on would let A)+(B return to 0 and pass as balanced.
        if (c == ')' && --depth < 0) break;
    }
    if (depth != 0) error(line.pos, "the parentheses of \"" + statement + "\" do not match");
    checkNames(line, expr, names);
}

// Shared by IF, whose part arrives without its outer parentheses, and UNTIL, whose text still has
// them; both forms are reduced to the bare comparison.
void Parser::checkCondition(const FormulaLine& line, const std::string& condition, const std::set<std::string>& names) {
    std::string s;
    for (char c : condition)
        if (c != ' ' && c != '(' && c != ')') s += c;
    std::size_t op = s.find_first_of("=!<>");
    if (op == std::string::npos) {
        error(line.pos, "a condition compares two values: " + condition);
        return;
    }
    // Takes a second operator character if there is one: A>=10 splits into A, >= and 10. An odd
    // pair such as =! is cut the same way and then refused because it is not in the list.
    std::size_t end = op + 1;
    if (end < s.size() && std::string("=!<>").find(s[end]) != std::string::npos) ++end;
    static const std::set<std::string> kOperators = {"==", "=", "!=", "<>", ">", ">=", "=>", "<", "<=", "=<"};
    std::string left = s.substr(0, op), oper = s.substr(op, end - op), right = s.substr(end);
    if (!kOperators.count(oper)) error(line.pos, "\"" + oper + "\" is no comparison");
    if (left.size() > kMaxConditionOperand) error(line.pos, "the left side of a condition is at most 6 characters");
    // Letters only or a number only. An empty side fails both tests, so a condition with nothing
    // after the operator is reported here.
    auto operand = [&](const std::string& o) {
        bool name = AllLetters(o);
        bool num = !o.empty() && std::all_of(o.begin(), o.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == ',';
        });
        if (!name && !num) error(line.pos, "a condition compares a name or a number, without arithmetic: " + o);
    };
    operand(left);
    operand(right);
    // Joined with a plus sign so that the two names do not run together: A and B without it would
    // be looked up as AB.
    checkNames(line, left + "+" + right, names);
}

// Picks out the runs of letters and looks them up with exact case; digits, operators and
// parentheses just separate them. A name that is too long gets the message about its length and is
// not looked up as well.
void Parser::checkNames(const FormulaLine& line, const std::string& expression, const std::set<std::string>& names) {
    std::size_t i = 0;
    while (i < expression.size()) {
        if (!IsLetter(expression[i])) {
            ++i;
            continue;
        }
        std::size_t b = i;
        while (i < expression.size() && IsLetter(expression[i])) ++i;
        std::string name = expression.substr(b, i - b);
        if (name == "CalcTable") continue;
        if (name.size() > kMaxName) error(line.pos, "\"" + name + "\" is longer than a variable's 5 letters");
        else if (!names.count(name)) error(line.pos, "\"" + name + "\" is never given a value");
    }
}

std::vector<std::string> Statements(const std::string& text) {
    std::string t = text;
    // The comment is cut off before splitting, so a semicolon inside it starts no statement. "A=1;
    // B=2 // x; y" gives A=1 and B=2.
    if (auto c = t.find("//"); c != std::string::npos) t.erase(c);
    std::vector<std::string> out;
    std::size_t p = 0;
    // The bound includes the end of the text: after a closing ";" p equals the size, and substr
    // then gives an empty piece, which is dropped.
    while (p <= t.size()) {
        std::size_t semi = t.find(';', p);
        std::string statement = Trim(t.substr(p, semi == std::string::npos ? std::string::npos : semi - p));
        if (!statement.empty()) out.push_back(statement);
        if (semi == std::string::npos) break;
        p = semi + 1;
    }
    return out;
}

IfParts SplitIf(const std::string& statement) {
    IfParts r;
    std::vector<std::string> words;
    // Starts behind the two letters of IF; callers have tested for them. From here, parts in
    // parentheses alternate with the words between them, and words[k] is what stood before
    // parts[k]. "IF (A>1) THEN (B=2)" gives the parts A>1 and B=2 and the words "" and THEN.
    std::size_t i = 2;
    std::string word;
    while (i < statement.size()) {
        char c = statement[i];
        if (c == '(') {
            std::size_t close = statement.find(')', i);
            if (close == std::string::npos) {
                r.error = "a part of IF is not closed by \")\"";
                break;
            }
            std::string part = statement.substr(i, close - i + 1);
            // The search starts behind the part's own opening parenthesis. The part ends at the
            // first ")", so nested ones could not be matched anyway; expressions with parentheses
            // have to be computed in a statement before the IF.
            if (part.find('(', 1) != std::string::npos) {
                r.error = "a part of IF holds no parentheses of its own";
                break;
            }
            // The engine passes over one space after a part's ")"; a second
            // would make THEN or ELSE a part of the branch.
            if (!r.parts.empty() && word.rfind("  ", 0) == 0) {
                r.error = "at most one space between \")\" and THEN or ELSE";
                break;
            }
            if (part.size() > kMaxIfPart) r.overlong.push_back(part);
            r.parts.push_back(part.substr(1, part.size() - 2));
            words.push_back(Upper(Trim(word)));
            word.clear();
            i = close + 1;
        } else {
            word += c;
            ++i;
        }
    }
    // Text left in word means something follows the last part. The number of parts is tested
    // before words[0] and words[1] are read, so the order of these conditions keeps the accesses
    // in range.
    if (r.error.empty() && (!Trim(word).empty() || r.parts.size() < 2 || r.parts.size() > 3 || words[0] != "" ||
                            words[1] != "THEN" || (r.parts.size() == 3 && words[2] != "ELSE")))
        r.error = "write IF (condition) THEN (statement) ELSE (statement)";
    // Callers see either a complete IF or no parts at all, never the first half of a broken one.
    if (!r.error.empty()) r.parts.clear();
    return r;
}

}  // namespace

// The match is exact, so lower-case letters are not found. FE gives 2, AL gives 3 and WY, at index
// 52, gives 54. The result 0 means unknown.
int32_t JurisdictionCode(const std::string& abbreviation) {
    for (int i = 0; i < 53; ++i)
        if (abbreviation == kAbbreviations[i]) return i + 2;
    return 0;
}

// The inverse of JurisdictionCode for 2 to 54, with 1 accepted as federal too. Any other code
// gives an empty string.
std::string JurisdictionAbbreviation(int32_t code) {
    if (code == 1) return "FE";
    if (code >= 2 && code < 55) return kAbbreviations[code - 2];
    return {};
}

// Returns true only if this call added no diagnostic. Since the caller's list may already hold
// entries, its size at the start is compared and not whether it is empty. The model is cleared
// first; after a failure it may be partly filled and should not be used.
bool ReadTaxSource(const std::string& path, TaxSource& out, std::vector<Diagnostic>& diagnostics) {
    out = TaxSource();
    std::size_t before = diagnostics.size();
    Parser parser(out, diagnostics);
    try {
        parser.parseFile(path, nullptr);
    } catch (const ParseError& e) {
        // A syntax error ends the run without the checks: on a model cut off in the middle they
        // would report missing locations and names that merely had not been read yet.
        diagnostics.push_back({e.pos, e.message});
        return false;
    }
    parser.check();
    return diagnostics.size() == before;
}

}  // namespace taxc
