#include "taxtables/engine/RBFormula.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "calc/MoneyMath.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "storage/PayrollVariables.h"
#include "taxtables/engine/RBCalculate.h"
#include "taxtables/engine/RBConversions.h"
#include "taxtables/engine/RBTaxFile.h"

namespace {

constexpr std::size_t kNameLength = 5;
constexpr std::size_t kValueLength = 29;
constexpr std::size_t kStatementLength = 999;
constexpr std::size_t kExpressionLength = 994;
constexpr std::size_t kOperandLength = 49;
constexpr std::size_t kIfPartLength = 49;
constexpr std::size_t kSubstitutedNameLength = 20;
constexpr std::size_t kConditionLeftLength = 6;
// A formula run never executes more statements than this, whatever its text.
constexpr long kMaxStatements = 1000000;
// The caller's variable text is read up to its zero byte, never further than this.
constexpr std::size_t kMaxVariableText = 4096;

// ---- The variable list ---------------------------------------------------------
std::vector<std::pair<std::string, std::string>> gVars;
// The last list emptied while it held entries (for tests).
std::vector<std::pair<std::string, std::string>> gLastCleared;

// ---- The trace -----------------------------------------------------------------
std::vector<std::string>* gCapture = nullptr;

// ---- Interpreter state of one formula run -----------------------------------------
struct FormulaRun {
    const char* text = nullptr;
    std::size_t length = 0;
    std::size_t pos = 0;
    std::size_t loopStart = 0;
    int loopCounter = 0;
    bool skipping = false;
    std::string label;
    bool functionCall = false;
    bool failed = false;  // the run ends: a malformed statement
    RBTaxCalculation* block = nullptr;
};
FormulaRun gRun;

void ResetFormulaModule() {
    gVars.clear();
    gLastCleared.clear();
    gRun = FormulaRun{};
}
const GlobalReset kReset(ResetFormulaModule);

bool Tracing() { return RBTraceOutput(); }

void Trace(const std::string& text) {
    if (Tracing()) AddToTrace(text);
}

// An error of the formula text: always written.
void TraceError(const std::string& text) {
    AddToTrace("trace error: " + text);
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }
bool IsCompare(char c) { return c == '=' || c == '!' || c == '<' || c == '>'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string RemoveChars(const std::string& s, const char* chars) {
    bool drop[256] = {};
    drop[0] = true;  // a zero byte goes as well
    for (const char* p = chars; *p != 0; ++p) drop[static_cast<unsigned char>(*p)] = true;
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (!drop[static_cast<unsigned char>(c)]) out.push_back(c);
    return out;
}

bool StartsWithWord(const std::string& s, const char* word) {
    const std::size_t n = std::strlen(word);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = s[i] >= 'a' && s[i] <= 'z' ? char(s[i] - 'a' + 'A') : s[i];
        if (c != word[i]) return false;
    }
    return true;
}

// Digits, ",", "-" and "." only (filler spaces of number texts allowed).
bool RBLContainsNothingButNumbers(const std::string& s) {
    for (char c : s)
        if (!IsDigit(c) && c != ',' && c != '-' && c != '.' && c != ' ') return false;
    return true;
}

bool ParenthesesBalanced(const std::string& s) {
    int depth = 0;
    for (char c : s) {
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) return false;
    }
    return depth == 0;
}

std::string NumberText(double v) {
    Str255 s;
    RBLRealToString(v, s);
    return std::string(s.bytes());
}

double ReadNumber(const std::string& s) { return RBLCharPointerToReal(s.c_str()); }

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return EqualString(Str255::fromBytes(a), Str255::fromBytes(b), false, false);
}

std::string Cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// A default text read as the whole number of an option line. A value that
// no line can have (below 1, or beyond what a LongInt counts) names no line.
LongInt OptionLineNumber(const std::string& text) {
    double n = std::trunc(ReadNumber(text));
    if (!(n >= 1.0 && n <= double(std::numeric_limits<LongInt>::max()))) return 0;
    return LongInt(n);
}

// ---- Statements --------------------------------------------------------------------

// The next statement of the run's text; false at the end of the text.
bool RBGetNextLine(std::string& statement) {
    FormulaRun& r = gRun;
    while (r.pos < r.length) {
        statement.clear();
        while (r.pos < r.length && r.text[r.pos] == ' ') ++r.pos;
        while (r.pos < r.length) {
            char c = r.text[r.pos];
            if (IsLineEnd(c)) {
                ++r.pos;
                if (c == '\r' && r.pos < r.length && r.text[r.pos] == '\n') ++r.pos;
                break;
            }
            if (c == ';') {
                ++r.pos;
                if (r.pos < r.length && r.text[r.pos] == '\r') ++r.pos;
                if (r.pos < r.length && r.text[r.pos] == '\n') ++r.pos;
                break;
            }
            if (c == '/' && r.pos + 1 < r.length && r.text[r.pos + 1] == '/') {
                // RBScanToEndOfLine: the comment runs to the end of its line.
                while (r.pos < r.length && !IsLineEnd(r.text[r.pos])) ++r.pos;
                if (r.pos < r.length) {
                    char end = r.text[r.pos++];
                    if (end == '\r' && r.pos < r.length && r.text[r.pos] == '\n') ++r.pos;
                }
                break;
            }
            if (statement.size() < kStatementLength) statement += c;
            ++r.pos;
        }
        if (!statement.empty()) return true;
    }
    return false;
}

// Names replaced by their value texts; CalcTable marks a function call.
std::string RBLSubstituteValues(const std::string& text) {
    gRun.functionCall = false;
    std::string out;
    std::string name;
    bool inName = false;
    auto flush = [&]() {
        if (!inName) return;
        if (name == "CalcTable")
            gRun.functionCall = true;
        else
            out += GetVariableValueAsText(name.c_str());
        name.clear();
        inName = false;
    };
    for (char c : text) {
        if (IsLetter(c)) {
            inName = true;
            if (name.size() < kSubstitutedNameLength) name += c;
            continue;
        }
        flush();
        if (c != ' ') out += c;
    }
    flush();
    return out;
}

// Arithmetic on a text without parentheses, strictly left to right.
std::string RBLEvaluateFormula(const std::string& text) {
    bool hasLeft = false;
    double left = 0.0;
    std::string leftText;
    char pending = 0;
    bool applied = false;
    std::string operand;
    auto apply = [&](double right) {
        double result = left;
        switch (pending) {
            case '+':
            case '-':
            case '*': result = money::RoundedStep(left, pending, right, 2); break;
            case '/':
                if (right == 0.0)
                    Trace("trace  Divide by Zero in '" + text + "'");
                else
                    result = money::RoundedStep(left, pending, right, 2);
                break;
            default: break;
        }
        // Every intermediate result is held to two places: the exact
        // decimal result, rounded half up.
        left = ReadNumber(NumberText(result));
        applied = true;
    };
    for (char c : text) {
        if (IsDigit(c) || c == '.' || c == ',') {
            if (operand.size() < kOperandLength) operand += c;
        } else if (IsOperator(c)) {
            if (!operand.empty()) {
                if (!hasLeft) {
                    hasLeft = true;
                    left = ReadNumber(operand);
                    leftText = operand;
                } else {
                    apply(ReadNumber(operand));
                }
                operand.clear();
                pending = c;
            } else if (!hasLeft) {
                Trace("trace  SYNTAX ERROR in '" + text + "'");
            } else {
                pending = c;
            }
        }
    }
    if (!operand.empty()) {
        if (!hasLeft) return operand;
        apply(ReadNumber(operand));
    }
    if (applied) return NumberText(left);
    if (hasLeft) return leftText;
    return text;
}

std::string RBLGetArgument(const std::string& s) { return RemoveChars(s, " "); }

// CalcTable(number, amount).
std::string RBLEvaluateFunction(const std::string& inner) {
    std::size_t comma = inner.find(',');
    if (comma == std::string::npos) return inner;
    std::string first = RBLGetArgument(inner.substr(0, comma));
    std::string second = RBLGetArgument(inner.substr(comma + 1));
    long number = 0;
    std::size_t digits = 0;
    while (digits < first.size() && IsDigit(first[digits]) && digits < 9)
        number = number * 10 + (first[digits++] - '0');
    if (digits == 0 || second.empty()) return inner;
    double amount = ReadNumber(second);
    // Table numbers are 16-bit: a larger number names no table (and never
    // another table's number cut to 16 bits).
    if (number > std::numeric_limits<SmallInt>::max()) {
        Trace("trace Lookup table not found (Tn invalid?)");
        return NumberText(0.0);
    }
    double r = RBCalculateTableDirectly(gRun.block, SmallInt(number), amount);
    return NumberText(r);
}

// Substitutes and reduces an expression; nothing when it cannot be reduced.
std::optional<std::string> EvaluateExpression(const std::string& expression) {
    std::string text = RBLSubstituteValues(expression);
    // Every step removes a "(" or reduces the whole text, so this is a bound.
    std::size_t limit = 2;
    for (char c : text)
        if (c == '(') ++limit;
    for (std::size_t step = 0; step <= limit; ++step) {
        // RBLProcessStatement
        std::size_t open = text.rfind('(');
        std::size_t close = open == std::string::npos ? std::string::npos : text.find(')', open);
        if (open != std::string::npos && close != std::string::npos) {
            std::string inner = text.substr(open + 1, close - open - 1);
            std::string value = gRun.functionCall ? RBLEvaluateFunction(inner) : RBLEvaluateFormula(inner);
            text = text.substr(0, open) + value + text.substr(close + 1);
            if (gRun.functionCall) return text;
            continue;
        }
        if (text.empty()) return text;
        std::string value = RBLEvaluateFormula(text);
        if (RBLContainsNothingButNumbers(value)) return value;
        if (value == text) break;
        text = value;
    }
    TraceError("cannot reduce '" + text + "'");
    return std::nullopt;
}

void StoreAssignment(const std::string& name, const std::string& value) {
    std::string v = Cut(value, kValueLength);
    AddToVariableList(name.c_str(), v.c_str());
    if (Tracing()) Trace("trace   [" + Cut(name, kNameLength) + " = " + v + "]");
}

void StartGoto(const std::string& rest) {
    gRun.label = RemoveChars(rest, " ") + ":";
    gRun.skipping = true;
}

// name=expression (spaces already removed).
void ExecuteAssignment(const std::string& statement, bool branch) {
    std::string t = RemoveChars(statement, " ");
    std::size_t op = t.find_first_of("=!<>");
    std::string name = Cut(op == std::string::npos ? t : t.substr(0, op), kNameLength);
    std::string expression =
        op == std::string::npos ? std::string() : Cut(RemoveChars(t.substr(op + 1), "=!<>"), kExpressionLength);
    if (!ParenthesesBalanced(expression)) {
        TraceError("unbalanced parentheses in '" + statement + "'");
        gRun.failed = true;
        return;
    }
    if (branch && !expression.empty() && RBLContainsNothingButNumbers(expression)) {
        StoreAssignment(name, expression);
        return;
    }
    std::optional<std::string> value = EvaluateExpression(expression);
    if (!value) {
        gRun.failed = true;
        return;
    }
    StoreAssignment(name, *value);
}

enum class Compare { Equal, NotEqual, Greater, GreaterEqual, Less, LessEqual, Error };

Compare RBLReturnCompareType(const std::string& op) {
    if (op == "=" || op == "==") return Compare::Equal;
    if (op == "!=" || op == "<>") return Compare::NotEqual;
    if (op == ">") return Compare::Greater;
    if (op == ">=" || op == "=>") return Compare::GreaterEqual;
    if (op == "<") return Compare::Less;
    if (op == "<=" || op == "=<") return Compare::LessEqual;
    return Compare::Error;
}

// Runs a branch of an IF (its parentheses removed).
void RunBranch(const std::string& part) {
    std::string branch = RemoveChars(part, "()");
    std::size_t b = branch.find_first_not_of(' ');
    if (b == std::string::npos) return;
    branch = branch.substr(b);
    if (StartsWithWord(branch, "GOTO")) {
        StartGoto(branch.substr(4));
        return;
    }
    ExecuteAssignment(branch, true);
}

// Evaluates a condition and runs the branch it picks; the condition's truth
// (a syntax error counts as true and runs no branch).
bool RBLProcessIfThenElse(const std::string& condition, const std::string& thenPart, const std::string& elsePart) {
    std::string c = RemoveChars(condition, " ()");
    std::size_t op = c.find_first_of("=!<>");
    std::string left, oper, right;
    if (op != std::string::npos) {
        left = Cut(c.substr(0, op), kConditionLeftLength);
        std::size_t n = (op + 1 < c.size() && IsCompare(c[op + 1])) ? 2 : 1;
        oper = c.substr(op, n);
        right = c.substr(op + n);
    }
    Compare kind = RBLReturnCompareType(oper);
    if (kind == Compare::Error) {
        Trace("trace   (SYNTAX ERROR)");
        return true;
    }
    double l = ReadNumber(RBLSubstituteValues(left));
    double r = ReadNumber(RBLSubstituteValues(right));
    bool result = false;
    switch (kind) {
        case Compare::Equal: result = l == r; break;
        case Compare::NotEqual: result = l != r; break;
        case Compare::Greater: result = l > r; break;
        case Compare::GreaterEqual: result = l >= r; break;
        case Compare::Less: result = l < r; break;
        case Compare::LessEqual: result = l <= r; break;
        case Compare::Error: break;
    }
    Trace(result ? "trace   (resolved to TRUE)" : "trace   (resolved to FALSE)");
    RunBranch(result ? thenPart : elsePart);
    return result;
}

// IF (cond) THEN (x) ELSE (y): three parts, each ending at its first ")".
// False when the condition is not closed.
bool RBLParseIfThenElse(const std::string& statement, std::string parts[3]) {
    int part = 0;
    bool skippingKeyword = true;
    bool closed[3] = {false, false, false};
    std::size_t i = 0;
    while (i < statement.size() && part < 3) {
        char c = statement[i];
        if (skippingKeyword) {
            ++i;
            if (IsLetter(c)) continue;
            // The first non-letter after the keyword is dropped.
            skippingKeyword = false;
            continue;
        }
        if (parts[part].size() < kIfPartLength) parts[part] += c;
        ++i;
        if (c == ')') {
            closed[part] = true;
            ++part;
            if (i < statement.size() && statement[i] == ' ') ++i;
            skippingKeyword = true;
        }
    }
    return closed[0];
}

void IfThenStatement(const std::string& statement) {
    if (!ParenthesesBalanced(statement)) {
        TraceError("unbalanced parentheses in '" + statement + "'");
        gRun.failed = true;
        return;
    }
    std::string parts[3];
    if (!RBLParseIfThenElse(statement, parts)) {
        TraceError("condition not closed in '" + statement + "'");
        gRun.failed = true;
        return;
    }
    RBLProcessIfThenElse(parts[0], parts[1], parts[2]);
}

void LoopEvaluate(const std::string& statement) {
    std::string condition = statement.size() > 5 ? statement.substr(5) : std::string();
    if (!ParenthesesBalanced(condition)) {
        TraceError("unbalanced parentheses in '" + statement + "'");
        gRun.failed = true;
        return;
    }
    if (RBLProcessIfThenElse(condition, std::string(), std::string())) return;
    ++gRun.loopCounter;
    if (gRun.loopCounter <= c_LoopLimit)
        gRun.pos = gRun.loopStart;
    else
        Trace(" ** ABORTING INIFINITE LOOP **");
}

void ExecuteStatement(const std::string& statement) {
    if (StartsWithWord(statement, "GOTO")) {
        StartGoto(statement.substr(4));
    } else if (StartsWithWord(statement, "REPEAT")) {
        gRun.loopStart = gRun.pos;  // LoopStart
    } else if (StartsWithWord(statement, "UNTIL")) {
        LoopEvaluate(statement);
    } else if (StartsWithWord(statement, "IF")) {
        IfThenStatement(statement);
    } else {
        ExecuteAssignment(statement, false);
    }
}

void WriteLogLine(const std::string& line) {
    // The diagnostic log takes lines of at most 255 characters at a time.
    std::size_t at = 0;
    while (line.size() - at > 255) {
        PAYROLLVARIABLES_CONSOLEWRITENONEWLINE(Str255::fromBytes(line.substr(at, 255)));
        at += 255;
    }
    PAYROLLVARIABLES_CONSOLEWRITE(Str255::fromBytes(line.substr(at)));
}

}  // namespace

// ---------------------------------------------------------------------------
// Formulas.

double RBCalculateFormula(RBTaxCalculation* block, Handle formula) {
    gRun = FormulaRun{};
    if (formula == nullptr || *formula == nullptr) return 0.0;
    gRun.text = *formula;
    gRun.length = std::size_t(GetHandleSize(formula));
    gRun.block = block;
    Trace("trace Formula applied:");
    std::string statement;
    long executed = 0;
    while (!gRun.failed && RBGetNextLine(statement)) {
        if (++executed > kMaxStatements) {
            TraceError("formula stopped after too many statements");
            gRun.failed = true;
            break;
        }
        if (gRun.skipping) {
            if (EqualIgnoringCase(RemoveChars(statement, " "), gRun.label)) {
                gRun.skipping = false;
                gRun.label.clear();
                if (Tracing()) Trace("trace   [" + statement + "]");
            }
            continue;
        }
        if (Tracing()) Trace("trace   [" + statement + "]");
        ExecuteStatement(statement);
    }
    if (!gRun.failed && gRun.skipping) TraceError("label '" + gRun.label + "' not found");
    gRun = FormulaRun{};
    return 0.0;
}

// ---------------------------------------------------------------------------
// The variable list.

Boolean ExtractVariableList(const char* text) {
    if (text == nullptr) return false;
    std::string name, collected;
    bool havePending = false;
    for (std::size_t i = 0; i < kMaxVariableText && text[i] != 0; ++i) {
        char c = text[i];
        if (c == '=') {
            name = Cut(collected, kNameLength);
            havePending = true;
            collected.clear();
        } else if (c == ';') {
            if (havePending) AddToVariableList(name.c_str(), Cut(collected, kValueLength).c_str());
            havePending = false;
            collected.clear();
        } else {
            collected += c;
        }
    }
    if (havePending && !collected.empty()) AddToVariableList(name.c_str(), Cut(collected, kValueLength).c_str());
    return true;
}

Boolean RBGetLineFromOptions(Handle options, LongInt lineNumber, SmallInt* count, std::string& line) {
    line.clear();
    if (count) *count = 0;
    if (options == nullptr || *options == nullptr || lineNumber < 1) return false;
    const char* text = *options;
    std::size_t length = std::size_t(GetHandleSize(options));
    LongInt current = 1;
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '\n' && i > 0 && text[i - 1] == '\r') continue;
        if (IsLineEnd(c)) {
            if (current == lineNumber) break;
            ++current;
            continue;
        }
        if (current == lineNumber && line.size() < 255) line += c;
    }
    if (current != lineNumber) {
        line.clear();
        return false;
    }
    if (count) {
        SmallInt n = 0;
        for (char c : line)
            if (c == ';') ++n;
        *count = n;
    }
    return true;
}

void RBGetVariableAt(const std::string& line, std::string& name, std::string& value, SmallInt field) {
    name.clear();
    value.clear();
    // The field'th ";"-separated part, counted from 1.
    std::size_t start = 0;
    for (SmallInt f = 1; f < field; ++f) {
        std::size_t semi = line.find(';', start);
        if (semi == std::string::npos) return;
        start = semi + 1;
    }
    std::size_t end = line.find(';', start);
    std::string part = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::size_t eq = part.find('=');
    if (eq == std::string::npos) return;
    name = part.substr(0, eq);
    std::size_t eq2 = part.find('=', eq + 1);
    value = part.substr(eq + 1, eq2 == std::string::npos ? std::string::npos : eq2 - eq - 1);
}

void RBExpandDefaults() {
    for (Handle h = RBFirstVariable(); h != nullptr; h = (**reinterpret_cast<RBVariableHndl>(h)).nextNode) {
        const RBVariableNode& node = **reinterpret_cast<RBVariableHndl>(h);
        char nameBuf[6];
        std::memcpy(nameBuf, node.rec.name, 6);
        nameBuf[5] = 0;
        std::string defaultText(node.rec.defaultValue.bytes());
        if (!RBAlreadyExistsInVarList(nameBuf)) AddToVariableList(nameBuf, Cut(defaultText, kValueLength).c_str());
        if (node.rec.entryKind <= 1 || node.options == nullptr) continue;
        LongInt lineNumber = OptionLineNumber(defaultText);
        SmallInt count = 0;
        std::string line;
        if (!RBGetLineFromOptions(node.options, lineNumber, &count, line)) continue;
        for (SmallInt field = 2; field <= count; ++field) {
            std::string name, value;
            RBGetVariableAt(line, name, value, field);
            name = Cut(name, kNameLength);
            if (!RBAlreadyExistsInVarList(name.c_str())) AddToVariableList(name.c_str(), Cut(value, kValueLength).c_str());
        }
    }
}

void AddToVariableList(const char* name, const char* value) {
    std::string n = Cut(name ? name : "", kNameLength);
    std::string v = Cut(value ? value : "", kValueLength);
    for (auto& entry : gVars) {
        if (entry.first == n) {
            entry.second = v;
            return;
        }
    }
    gVars.emplace_back(n, v);
}

Boolean RBAlreadyExistsInVarList(const char* name) {
    std::string n = Cut(name ? name : "", kNameLength);
    for (const auto& entry : gVars)
        if (entry.first == n) return true;
    return false;
}

void ClearVariableList() {
    if (!gVars.empty()) gLastCleared = gVars;
    gVars.clear();
}

namespace {
const std::string* FindVariable(const std::string& name) {
    if (name.size() > kNameLength) return nullptr;
    for (const auto& entry : gVars)
        if (entry.first == name) return &entry.second;
    return nullptr;
}
bool IsRerunVariable(const std::string& name) { return name == "F" || name == "S" || name == "O" || name == "M"; }
}  // namespace

double GetVariableValue(const char* name, Boolean noRerun) {
    std::string n(name ? name : "");
    if (!noRerun && IsRerunVariable(n)) RBSetNeedsRerun();
    if (const std::string* v = FindVariable(n)) return ReadNumber(*v);
    std::string d = RBLGetDefaultVariable(n.c_str());
    if (!d.empty()) return ReadNumber(d);
    Trace("Variable '" + n + "' not found!");
    return 0.0;
}

std::string GetVariableValueAsText(const char* name) {
    std::string n(name ? name : "");
    if (IsRerunVariable(n)) RBSetNeedsRerun();
    if (const std::string* v = FindVariable(n)) {
        std::string t = RemoveChars(*v, ",");
        return t.empty() ? std::string("0.00") : t;
    }
    std::string d = RBLGetDefaultVariable(n.c_str());
    if (!d.empty()) return RemoveChars(d, ",");
    Trace("Variable '" + n + "' not found!");
    return "0.00";
}

std::string RBLGetDefaultVariable(const char* name) {
    std::string n(name ? name : "");
    for (Handle h = RBFirstVariable(); h != nullptr; h = (**reinterpret_cast<RBVariableHndl>(h)).nextNode) {
        const RBVariableNode& node = **reinterpret_cast<RBVariableHndl>(h);
        if (EqualIgnoringCase(std::string(node.rec.title.bytes()), n)) return std::string(node.rec.defaultValue.bytes());
    }
    return std::string();
}

std::vector<std::pair<std::string, std::string>> RBVariableListEntries() { return gVars; }

// ---------------------------------------------------------------------------
// The trace.

void AddToTrace(const std::string& text) {
    if (gCapture != nullptr) gCapture->push_back(text);
    WriteLogLine("RBLibrary: '" + text + "'");
}

void AddToTrace(const char* text) { AddToTrace(std::string(text ? text : "")); }

void AddVariableListToTrace() {
    for (const auto& entry : gVars) AddToTrace(entry.first + "=" + entry.second);
}

namespace rbengine {
void CaptureTraceForTesting(std::vector<std::string>* lines) { gCapture = lines; }
std::vector<std::pair<std::string, std::string>> LastClearedVariableList() { return gLastCleared; }
}  // namespace rbengine
