/*
 * Compiles a textual resource language into a Macintosh resource fork held in memory, with helpers
 * that write the fork to disk and list its input files for make. Source text passes through Lexer
 * (tokens), Parser (statements and nested blocks) and Args (the typed words of one statement) to
 * one encoder per resource type, which emits big-endian bytes. Errors travel as thrown Fault
 * values; Compiler catches them per statement or per resource, records them and goes on, so one
 * run can report several. Compiler also carries the state shared by the files of a run: errors,
 * dependencies, the include stack, the resources kept and their total size. Call finish() last,
 * because it moves that state into the result.
 */
#include "tools/rez/RezCompiler.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include "platform/MacTypes.h"

namespace fs = std::filesystem;

namespace rez {

// Gives the form "menus.r:12: error: message". A line of 0 stands for no particular line, as when
// a file cannot be opened at all, and is left out.
std::string SourceError::text() const {
    std::string where = file;
    if (line > 0) where += ":" + std::to_string(line);
    return where + ": error: " + message;
}

namespace {

// Compiler::error() drops messages past this number, and compileText() starts no further statement
// once it is reached.
constexpr std::size_t kMaxErrors = 50;
// Bounds the recursion of Parser::block(), and with it the stack that a long run of '{' could use.
constexpr int kMaxNesting = 16;
// The most resource data (with each resource's length word) that one
// resource file can address: every resource must start within the first
// kMaxDataOffset bytes of data, and none is longer than that.
constexpr std::size_t kMaxTotalData = 2 * platform::rfork::kMaxDataOffset + 4;

// A fault at a line of the file being compiled.
struct Fault {
    // Only the line is kept here: a Fault does not know its file, so whoever catches it in
    // Compiler adds the file name.
    int line;
    std::string message;
    bool fatal = false;      // nothing sane can be read after it in this file
    bool wholeToken = false;  // the faulty token was read to its end: reading goes on right after it
};

// The usual way to give up on the current construct. The Fault it throws has fatal and wholeToken
// false, so Lexer::run() skips to the end of the line and compileText() skips one statement; code
// that needs other handling throws its own Fault.
[[noreturn]] void Fail(int line, std::string message) { throw Fault{line, std::move(message)}; }

// ---------------------------------------------------------------------------
// Tokens

enum class Tok { Ident, Number, String, TypeCode, HexData, LBrace, RBrace, LParen, RParen, Comma, EndOfStatement, EndOfFile,
               // The lexer emits this instead of stopping, so that the fault is reported only if
               // and where the parser or an encoder meets the token, and the lines after it are
               // still read.
               Bad /* a token that could not be read; text holds the fault */ };

// The meaning of text depends on kind. String, TypeCode and HexData hold raw bytes that may
// include zeros, while a Bad token holds a finished message, so check kind before using it.
struct Token {
    Tok kind = Tok::EndOfFile;
    int line = 0;
    std::string text;  // identifier; MacRoman bytes of a string or type code; bytes of hex data
    int64_t number = 0;
};

std::string Describe(const Token& t) {
    switch (t.kind) {
        case Tok::Ident: return "'" + t.text + "'";
        case Tok::Number: return "number " + std::to_string(t.number);
        case Tok::String: return "a string";
        case Tok::TypeCode: return "a type code";
        case Tok::HexData: return "hex data";
        case Tok::LBrace: return "'{'";
        case Tok::RBrace: return "'}'";
        case Tok::LParen: return "'('";
        case Tok::RParen: return "')'";
        case Tok::Comma: return "','";
        case Tok::EndOfStatement: return "the end of the line";
        case Tok::EndOfFile: return "the end of the file";
        case Tok::Bad: return "an unreadable token";
    }
    return "?";
}

// A token that is not what was expected; an unreadable token reports its own fault.
[[noreturn]] void Unexpected(const Token& t, const std::string& expected) {
    // The lexer's own message says more than "expected X, found an unreadable token" would, so it
    // takes precedence.
    if (t.kind == Tok::Bad) Fail(t.line, t.text);
    Fail(t.line, "expected " + expected + ", found " + Describe(t));
}

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
// Returns -1 for anything that is not a hex digit, which lets callers use the sign as the test and
// the result as the value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// UTF-8 source text to MacRoman; a character MacRoman cannot hold is a fault.
std::string ToMacRoman(std::string_view utf8, int line) {
    // The test is a round trip: text that converts to MacRoman and back unchanged has lost
    // nothing. Any difference means that at least one character was replaced or dropped.
    std::string mac = Utf8ToMacRoman(utf8);
    if (MacRomanToUtf8(mac) != utf8) {
        // Find the first character that did not survive, to name it.
        std::size_t i = 0;
        while (i < utf8.size()) {
            // The length comes from the lead byte alone: 0xE2, for example, announces 3 bytes.
            // substr() clips at the end of the text, so a sequence cut short there is still
            // handled.
            std::size_t n = 1;
            unsigned char c = static_cast<unsigned char>(utf8[i]);
            if (c >= 0xF0) n = 4;
            else if (c >= 0xE0) n = 3;
            else if (c >= 0xC0) n = 2;
            std::string_view ch = utf8.substr(i, n);
            if (MacRomanToUtf8(Utf8ToMacRoman(ch)) != ch)
                Fail(line, "the character \"" + std::string(ch) + "\" has no MacRoman form (write its byte as \\xHH)");
            i += n;
        }
        // Reached when each piece survives by itself but the whole does not, so no single
        // character can be named.
        Fail(line, "text that is not valid UTF-8");
    }
    return mac;
}

// Turns a whole source text into tokens in one call to run(). The text is only viewed, not copied,
// so it must outlive the lexer; the tokens own their strings and may outlive both. The result ends
// with an EndOfStatement and an EndOfFile even for empty text, and Parser relies on that.
class Lexer {
public:
    explicit Lexer(std::string_view src) : s_(src) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        while (true) {
            skipSpaceAndComments();
            if (pos_ >= s_.size()) break;
            try {
                if (!token(out)) continue;
            } catch (const Fault& f) {
                // A fatal fault leaves run() without any tokens, so nothing in that file is
                // compiled. Other faults become a Bad token and reading continues.
                if (f.fatal) throw;
                // A token can note one fault and then fail outright, for instance a string with an
                // unknown escape that is also left open. Without this reset the noted fault would
                // be thrown again at the next token, which may be sound.
                pending_.reset();
                Token bad;
                bad.kind = Tok::Bad;
                bad.line = f.line;
                bad.text = f.message;
                out.push_back(std::move(bad));
                // When the token's end is unknown, the rest of the line is given up. The newline
                // itself stays, so that it still ends the statement and is counted.
                if (!f.wholeToken)
                    while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            }
        }
        // The extra end of statement closes a last line that has no newline, so code looking for
        // the end of a line needs no special case there.
        Token end;
        end.kind = Tok::EndOfStatement;
        end.line = line_;
        out.push_back(end);
        end.kind = Tok::EndOfFile;
        out.push_back(end);
        return out;
    }

private:
    // Reads one token into out; false when the characters made none.
    bool token(std::vector<Token>& out) {
        char c = s_[pos_];
        Token t;
        t.line = line_;
        if (c == '\n') {
            ++pos_;
            ++line_;
            t.kind = Tok::EndOfStatement;
        } else if (c == ';') {
            ++pos_;
            t.kind = Tok::EndOfStatement;
        } else if (c == '\\') {
            // The joined newline yields no token, which is what makes two source lines one
            // statement. Tokens after it still carry their own line number.
            continuation();
            return false;
        } else if (c == '{' || c == '}' || c == '(' || c == ')' || c == ',') {
            ++pos_;
            t.kind = c == '{'   ? Tok::LBrace
                     : c == '}' ? Tok::RBrace
                     : c == '(' ? Tok::LParen
                     : c == ')' ? Tok::RParen
                                : Tok::Comma;
        } else if (c == '"') {
            t.kind = Tok::String;
            t.text = quoted('"');
        } else if (c == '\'') {
            t.kind = Tok::TypeCode;
            t.text = quoted('\'');
            // Counted in MacRoman bytes after escapes are resolved. A wrong length turns the token
            // into Bad, so each TypeCode token that reaches the parser has four bytes, and the
            // code that indexes text[0] to text[3] depends on it.
            if (t.text.size() != 4) note(t.line, "a type code has exactly four characters");
        } else if (c == '$' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
            t.kind = Tok::HexData;
            t.text = hexData();
        } else if ((c >= '0' && c <= '9') ||
                   (c == '-' && pos_ + 1 < s_.size() && s_[pos_ + 1] >= '0' && s_[pos_ + 1] <= '9')) {
            t.kind = Tok::Number;
            t.number = number();
        } else if (IsIdentStart(c)) {
            t.kind = Tok::Ident;
            std::size_t start = pos_;
            while (pos_ < s_.size() && IsIdentChar(s_[pos_])) ++pos_;
            t.text = std::string(s_.substr(start, pos_ - start));
        } else {
            // Continuation bytes have the bit pattern 10xxxxxx. Gathering them keeps the message
            // from quoting half a character.
            std::size_t n = 1;  // the whole UTF-8 character, to name it
            while ((c & 0x80) && pos_ + n < s_.size() && (s_[pos_ + n] & 0xC0) == 0x80) ++n;
            Fail(line_, "unexpected character '" + std::string(s_.substr(pos_, n)) + "'");
        }
        // The token has been read to its end by now, so its noted fault can be thrown with
        // wholeToken set. run() then resumes right after it and the rest of the line is still
        // read, including a '{' that the block structure needs.
        if (pending_) {
            Fault f = *pending_;
            pending_.reset();
            f.wholeToken = true;
            throw f;
        }
        out.push_back(std::move(t));
        return true;
    }

    // A fault inside a token that can still be read to its end.
    void note(int line, std::string message) {
        // Keeps the first fault only; later ones in the same token are often consequences of it.
        if (!pending_) pending_ = Fault{line, std::move(message)};
    }

    void skipSpaceAndComments() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '#' || (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/')) {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
                int startLine = line_;
                pos_ += 2;
                while (pos_ + 1 < s_.size() && !(s_[pos_] == '*' && s_[pos_ + 1] == '/')) {
                    if (s_[pos_] == '\n') ++line_;
                    ++pos_;
                }
                // There is no telling where an open comment was meant to end, so this is fatal. It
                // is reported at the line where the comment starts, since line_ has by now run on
                // to the end of the file.
                if (pos_ + 1 >= s_.size()) throw Fault{startLine, "comment not closed with */", true};
                pos_ += 2;
            } else {
                break;
            }
        }
    }

    // A backslash at the end of a line joins the next line to this statement.
    void continuation() {
        // After the backslash only blanks and a '#' comment may come before the newline. With
        // anything else there, the fault makes run() skip the rest of the line.
        ++pos_;
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r')) ++pos_;
        if (pos_ < s_.size() && s_[pos_] == '#')
            while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
        if (pos_ >= s_.size() || s_[pos_] != '\n') Fail(line_, "a backslash outside a string must end its line");
        ++pos_;
        ++line_;
    }

    // Reads a string or type code and returns its MacRoman bytes. Plain characters collect in run
    // and are converted together, because a multi-byte UTF-8 character cannot be converted byte by
    // byte. Escapes go straight to out, so \xHH can give a byte that is not valid UTF-8. A bad
    // escape is noted and reading goes on to the closing quote; a missing quote is thrown at once.
    std::string quoted(char quote) {
        int startLine = line_;
        ++pos_;
        std::string out;
        std::string run;  // UTF-8 waiting to be converted
        auto flush = [&] {
            try {
                out += ToMacRoman(run, startLine);
            } catch (const Fault& f) {
                note(f.line, f.message);
            }
            run.clear();
        };
        while (true) {
            if (pos_ >= s_.size() || s_[pos_] == '\n')
                Fail(startLine, quote == '"' ? "string not closed with \"" : "type code not closed with '");
            char c = s_[pos_++];
            if (c == quote) break;
            if (c != '\\') {
                run += c;
                continue;
            }
            if (pos_ >= s_.size() || s_[pos_] == '\n') continue;  // reported as not closed
            char e = s_[pos_++];
            // Text before the escape must be converted and appended first, or the escape's byte
            // would land ahead of it.
            flush();
            switch (e) {
                case '\\': out += '\\'; break;
                case '"': out += '"'; break;
                case '\'': out += '\''; break;
                case 'r': out += '\r'; break;
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case '0': out += '\0'; break;
                case 'x': {
                    int hi = pos_ < s_.size() ? HexValue(s_[pos_]) : -1;
                    int lo = pos_ + 1 < s_.size() ? HexValue(s_[pos_ + 1]) : -1;
                    if (hi < 0 || lo < 0) {
                        note(startLine, "\\x needs two hex digits");
                        break;
                    }
                    // For \x41, hi is 4 and lo is 1, giving 65. The byte skips the conversion and
                    // is stored as it is.
                    out += static_cast<char>(hi * 16 + lo);
                    pos_ += 2;
                    break;
                }
                default: note(startLine, std::string("unknown escape \\") + e);
            }
        }
        flush();
        return out;
    }

    // Pairs digits in order and ignores blanks, so $"4 1" and $"41" both give the byte 0x41. The
    // result may be empty. As in quoted(), a wrong character is noted and skipped, so the closing
    // quote is still found.
    std::string hexData() {
        int startLine = line_;
        pos_ += 2;
        std::string out;
        int pending = -1;
        while (true) {
            if (pos_ >= s_.size() || s_[pos_] == '\n') Fail(startLine, "hex data not closed with \"");
            char c = s_[pos_++];
            if (c == '"') break;
            if (c == ' ' || c == '\t') continue;
            int v = HexValue(c);
            if (v < 0) {
                note(startLine, std::string("'") + c + "' is not a hex digit");
                continue;
            }
            if (pending < 0) {
                pending = v;
            } else {
                out += static_cast<char>(pending * 16 + v);
                pending = -1;
            }
        }
        if (pending >= 0) note(startLine, "hex data has an odd number of digits");
        return out;
    }

    int64_t number() {
        bool negative = false;
        if (s_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        int64_t v = 0;
        bool any = false;
        // Adds one digit, so 0x1F becomes 1 and then 1 * 16 + 15 = 31.
        auto add = [&](int base, int digit) {
            v = v * base + digit;
            any = true;
            // Checked after each digit, before the value can grow enough to overflow 64 bits.
            // Going back to 0 lets any number of further digits be read without harm; the noted
            // fault discards the value anyway. Narrower ranges are checked later by
            // Args::integer().
            if (v > 0xFFFFFFFFLL) {
                note(line_, "number too large");
                v = 0;
            }
        };
        if (s_[pos_] == '0' && pos_ + 1 < s_.size() && (s_[pos_ + 1] == 'x' || s_[pos_ + 1] == 'X')) {
            pos_ += 2;
            while (pos_ < s_.size() && HexValue(s_[pos_]) >= 0) add(16, HexValue(s_[pos_++]));
        } else {
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') add(10, s_[pos_++] - '0');
        }
        // Catches "0x" without digits and digits that run into letters, as in 12ab. The letters
        // are swallowed so that they do not come back as a separate identifier.
        if (!any || (pos_ < s_.size() && IsIdentChar(s_[pos_]))) {
            note(line_, "malformed number");
            while (pos_ < s_.size() && IsIdentChar(s_[pos_])) ++pos_;
        }
        return negative ? -v : v;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    int line_ = 1;
    // Set by note() and consumed in token() or cleared in run(), so it never carries over from one
    // token to the next.
    std::optional<Fault> pending_;
};

// ---------------------------------------------------------------------------
// Statements: the words of one line, and the block a line may open.

struct Stmt {
    // The line of the first token. With continuations, later words can lie on later lines and keep
    // their own numbers.
    int line = 0;
    std::vector<Token> words;
    bool hasBlock = false;
    std::vector<Stmt> block;
};

// Walks the token list, which it only refers to: the list must outlive the parser and stay
// unchanged. In return, references from peek() and next() remain valid while reading moves on, and
// resource() in Compiler makes use of that.
class Parser {
public:
    explicit Parser(const std::vector<Token>& toks) : t_(toks) {}

    const Token& peek() const { return t_[i_]; }
    // Never moves past the final EndOfFile, so peek() is valid however often this is called.
    const Token& next() { return t_[i_ < t_.size() - 1 ? i_++ : i_]; }
    bool atEnd() const { return t_[i_].kind == Tok::EndOfFile; }
    void skipEnds() {
        while (t_[i_].kind == Tok::EndOfStatement) ++i_;
    }
    // After a fault: skip the rest of the statement, and a block it opens.
    void skipStatement() {
        // Line ends inside a block do not stop the skipping; only the matching '}' does. A stray
        // '}' outside any block stops it too, after being consumed, so the caller moves forward.
        int depth = 0;
        while (!atEnd()) {
            const Token& t = next();
            if (t.kind == Tok::LBrace) ++depth;
            if (t.kind == Tok::RBrace && --depth <= 0) break;
            if (t.kind == Tok::EndOfStatement && depth == 0) break;
        }
    }

    // Reads statements up to the '}' that closes the block (already opened),
    // which lies `depth` blocks deep.
    std::vector<Stmt> block(int openLine, int depth = 1) {
        // The language nests two deep (an icon's grid in its resource); far
        // deeper nesting is refused before it exhausts the stack.
        if (depth > kMaxNesting)
            Fail(openLine, "blocks nested more than " + std::to_string(kMaxNesting) + " deep");
        std::vector<Stmt> out;
        // Remembered so that, if the file ends first, the tokens of this block can be searched for
        // an unreadable one.
        const std::size_t start = i_;
        while (true) {
            skipEnds();
            const Token& t = peek();
            if (t.kind == Tok::EndOfFile) {
                // An unreadable token (such as a string left open) may have
                // swallowed the '}': its fault is the one to report.
                for (std::size_t k = start; k < i_; ++k)
                    if (t_[k].kind == Tok::Bad) Fail(t_[k].line, t_[k].text);
                Fail(openLine, "block opened here is not closed with '}'");
            }
            if (t.kind == Tok::RBrace) {
                next();
                return out;
            }
            Stmt s;
            s.line = t.line;
            while (true) {
                const Token& w = peek();
                // A '}' ends the statement but is left for the outer loop, so a block can be
                // closed on the same line as its last statement.
                if (w.kind == Tok::EndOfStatement || w.kind == Tok::RBrace || w.kind == Tok::EndOfFile) break;
                if (w.kind == Tok::LBrace) {
                    next();
                    s.hasBlock = true;
                    s.block = block(w.line, depth + 1);
                    const Token& after = peek();
                    if (after.kind != Tok::EndOfStatement && after.kind != Tok::RBrace)
                        Unexpected(after, "the end of the line after '}'");
                    break;
                }
                // Bad tokens are stored like other words. Args reports them when the encoder gets
                // to them, with the line they came from.
                s.words.push_back(next());
            }
            out.push_back(std::move(s));
        }
    }

private:
    const std::vector<Token>& t_;
    std::size_t i_ = 0;
};

// The words of one statement, read one by one.
class Args {
public:
    // An encoder makes one Args per statement, takes the words in order and finishes with end().
    // The statement is referred to and not copied, so it must outlive this object.
    explicit Args(const Stmt& s) : s_(s) {}

    const Stmt& stmt() const { return s_; }
    bool atEnd() const { return i_ >= s_.words.size(); }
    const Token* peek() const { return atEnd() ? nullptr : &s_.words[i_]; }
    // Read this before taking a word when its line is needed for a later message; afterwards it
    // gives the line of the word that follows.
    int line() const { return atEnd() ? s_.line : s_.words[i_].line; }
    std::string found() const { return atEnd() ? "the end of the line" : Describe(s_.words[i_]); }

    [[noreturn]] void failExpected(const std::string& what) const {
        if (atEnd()) Fail(line(), "expected " + what + ", found the end of the line");
        Unexpected(s_.words[i_], what);
    }
    const Token& take(Tok kind, const std::string& what) {
        if (atEnd() || s_.words[i_].kind != kind) failExpected(what);
        return s_.words[i_++];
    }
    std::string keyword(const std::string& what = "a field name") { return take(Tok::Ident, what).text; }
    // Consumes the word only when it matches, which makes it fit for optional words and for trying
    // several alternatives in turn.
    bool takeKeyword(std::string_view k) {
        if (!atEnd() && s_.words[i_].kind == Tok::Ident && s_.words[i_].text == k) {
            ++i_;
            return true;
        }
        return false;
    }
    bool nextIs(Tok kind) const { return !atEnd() && s_.words[i_].kind == kind; }

    // Takes a number or, if names is given, one of those names. The bounds apply to both, and both
    // ends are allowed. An unknown name fails with the list of known ones, in the alphabetical
    // order of the map.
    int64_t integer(int64_t lo, int64_t hi, const std::string& what,
                    const std::map<std::string, int64_t>* names = nullptr) {
        int ln = line();
        int64_t v;
        if (names && nextIs(Tok::Ident)) {
            const std::string& n = s_.words[i_].text;
            auto it = names->find(n);
            if (it == names->end()) {
                std::string known;
                for (const auto& [k, val] : *names) known += (known.empty() ? "" : ", ") + k;
                Fail(ln, "unknown " + what + " '" + n + "' (a number or one of: " + known + ")");
            }
            ++i_;
            v = it->second;
        } else {
            v = take(Tok::Number, what).number;
        }
        if (v < lo || v > hi)
            Fail(ln, what + " " + std::to_string(v) + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
        return v;
    }
    int64_t i16(const std::string& what, const std::map<std::string, int64_t>* names = nullptr) {
        return integer(-32768, 32767, what, names);
    }
    ResID resID(const std::string& what) { return static_cast<ResID>(integer(-32768, 32767, what)); }
    std::string string(const std::string& what) { return take(Tok::String, what).text; }
    // A string stored with a length byte.
    std::string pstring(const std::string& what) {
        // Length is counted in MacRoman bytes after escapes. Out::pstr() does not check it again,
        // so strings meant for it should be read here.
        int ln = line();
        std::string s = string(what);
        if (s.size() > 255)
            Fail(ln, what + " is " + std::to_string(s.size()) + " bytes long; at most 255 fit a length byte");
        return s;
    }
    bool boolean(const std::string& what) {
        int ln = line();
        std::string k = keyword(what + " (true or false)");
        if (k == "true") return true;
        if (k == "false") return false;
        Fail(ln, "expected true or false for " + what + ", found '" + k + "'");
    }
    // ordered: bottom not above top, right not left of left (false for raw record fields).
    Rect rect(bool ordered = true) {
        // Reads (top, left, bottom, right), the order in which Out::rect() writes them. Equal
        // edges pass, so an empty rectangle is allowed; only reversed ones such as (10, 0, 5, 20)
        // fail when ordered is set.
        int ln = line();
        take(Tok::LParen, "a rectangle (top, left, bottom, right)");
        SmallInt v[4];
        const char* names[4] = {"top", "left", "bottom", "right"};
        for (int k = 0; k < 4; ++k) {
            if (k) take(Tok::Comma, "','");
            v[k] = static_cast<SmallInt>(i16(names[k]));
        }
        take(Tok::RParen, "')'");
        if (ordered && (v[2] < v[0] || v[3] < v[1]))
            Fail(ln, "the rectangle's bottom is above its top or its right left of its left (top, left, bottom, right)");
        return Rect{v[0], v[1], v[2], v[3]};
    }
    Point point() {
        take(Tok::LParen, "a point (v, h)");
        SmallInt v = static_cast<SmallInt>(i16("v"));
        take(Tok::Comma, "','");
        SmallInt h = static_cast<SmallInt>(i16("h"));
        take(Tok::RParen, "')'");
        return Point{v, h};
    }
    std::string hexData() { return take(Tok::HexData, "hex data $\"...\"").text; }
    uint32_t typeCode() {
        const std::string& c = take(Tok::TypeCode, "a type code 'abcd'").text;
        // The first character becomes the highest byte, so 'DLOG' has 'D' in bits 24 to 31. Each
        // char goes through uint8_t first, because a MacRoman byte above 0x7F would otherwise
        // spread its sign over the other bytes.
        return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
               uint32_t(uint8_t(c[3]));
    }
    // Without this call, surplus words, unreadable tokens and a stray block would be silently
    // ignored. A statement that does take a block, such as an icon grid, must therefore not go
    // through it.
    void end() {
        if (!atEnd()) {
            if (s_.words[i_].kind == Tok::Bad) Fail(line(), s_.words[i_].text);
            Fail(line(), "unexpected " + found());
        }
        if (s_.hasBlock) Fail(s_.line, "this line takes no block");
    }

private:
    const Stmt& s_;
    std::size_t i_ = 0;
};

// Big-endian bytes.
struct Out {
    std::vector<uint8_t> b;
    // Keeps the low 8 bits and drops the rest, so a value has to be range-checked before it gets
    // here.
    void u8(int64_t v) { b.push_back(uint8_t(v)); }
    // Negative values come out in two's complement: -2 is written as FF FE. Signed and unsigned
    // values share this one function.
    void u16(int64_t v) {
        u8(v >> 8);
        u8(v);
    }
    void u32(int64_t v) {
        u16(v >> 16);
        u16(v);
    }
    void bytes(std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }
    // The length byte holds at most 255; a longer string would be written with a wrong length.
    void pstr(std::string_view s) {
        u8(s.size());
        bytes(s);
    }
    void rect(const Rect& r) {
        u16(r.top);
        u16(r.left);
        u16(r.bottom);
        u16(r.right);
    }
    // Pads relative to the start of this buffer: 23 bytes aligned to 4 become 24. n must not be 0.
    void align(std::size_t n) {
        while (b.size() % n) u8(0);
    }
};

// Fields that may each be given once.
class Once {
public:
    // emplace() leaves an existing entry alone, so the message can name the line where the field
    // was first given.
    void see(const std::string& name, int line) {
        auto [it, fresh] = seen_.emplace(name, line);
        if (!fresh) Fail(line, "'" + name + "' given twice (first on line " + std::to_string(it->second) + ")");
    }
    bool has(const std::string& name) const { return seen_.count(name) != 0; }

private:
    std::map<std::string, int> seen_;
};

[[noreturn]] void UnknownField(const Stmt& s, const std::string& field, const std::string& type, const std::string& known) {
    Fail(s.line, "unknown field '" + field + "' in " + type + " (expected one of: " + known + ")");
}

// ---------------------------------------------------------------------------
// Named constants

const std::map<std::string, int64_t> kWindowProcs = {
    {"documentProc", 0}, {"dBoxProc", 1},   {"plainDBox", 2},  {"altDBoxProc", 3}, {"noGrowDocProc", 4},
    {"movableDBoxProc", 5}, {"zoomDocProc", 8}, {"zoomNoGrow", 12}, {"rDocProc", 16},
};
const std::map<std::string, int64_t> kControlProcs = {
    {"pushButProc", 0}, {"checkBoxProc", 1}, {"radioButProc", 2}, {"useWFont", 8}, {"scrollBarProc", 16},
    {"popupMenuProc", 1008},
};
// Some of these values exceed 32767, which is why the encoders read a position with a range of 0
// to 0xFFFF and not with i16().
const std::map<std::string, int64_t> kPositions = {
    {"noAutoCenter", 0x0000},
    {"centerMainScreen", 0x280A},
    {"alertPositionMainScreen", 0x300A},
    {"staggerMainScreen", 0x380A},
    {"centerParentWindow", 0xA80A},
    {"alertPositionParentWindow", 0xB00A},
    {"staggerParentWindow", 0xB80A},
    {"centerParentWindowScreen", 0x680A},
    {"alertPositionParentWindowScreen", 0x700A},
    {"staggerParentWindowScreen", 0x780A},
};
// Bit values that are combined with OR: "purgeable locked" gives 32 | 16 = 48.
const std::map<std::string, int64_t> kResourceAttrs = {
    {"sysHeap", 64}, {"purgeable", 32}, {"locked", 16}, {"protected", 8}, {"preload", 4},
};

// ---------------------------------------------------------------------------
// Encoders, one per resource type.

struct Context {
    uint32_t type = 0;
    ResID id = 0;
    int line = 0;           // of the resource's header
    // The directory of the file in which the resource is written, so a name in an included file is
    // relative to that file and not to the one including it.
    fs::path baseDir;       // data files are found here
    // A callback keeps the encoders independent of Compiler while still letting them report the
    // data files they read.
    std::function<void(const std::string&)> addDependency;
};

std::string TypeName(uint32_t t) { return "'" + MacRomanToUtf8(FourCCToString(t)) + "'"; }

// Reads a whole file as bytes. The name was converted to MacRoman by the lexer and is turned back
// into UTF-8 to make a path. The file is recorded as a dependency only after it has been read.
std::string ReadDataFile(const Context& cx, const std::string& macName, int line) {
    fs::path p = fs::path(MacRomanToUtf8(macName));
    if (p.is_relative()) p = cx.baseDir / p;
    p = p.lexically_normal();
    std::ifstream in(p, std::ios::binary);
    if (!in) Fail(line, "cannot read the data file " + p.string());
    std::ostringstream ss;
    // An empty file sets the fail state on ss and not on in, so it passes the check below and
    // yields no bytes.
    ss << in.rdbuf();
    if (in.bad()) Fail(line, "cannot read the data file " + p.string());
    cx.addDependency(p.string());
    return ss.str();
}

// A resource too large for a resource file ends the compile (the compiler
// would otherwise go on making such resources, each as large, to no end).
[[noreturn]] void TooLarge(int line) { throw Fault{line, "resource too large", true}; }

// The generic form: a record built field by field, or raw bytes.
std::vector<uint8_t> EncodeFields(const std::vector<Stmt>& body, const Context& cx) {
    // Each statement appends to one buffer, and several kinds accept a list of values on one line.
    // No padding is added between fields; alignment has to be asked for with align.
    Out o;
    for (const Stmt& s : body) {
        Args a(s);
        int ln = a.line();
        std::string k = a.keyword("a field kind (I1, I2, I4, pstring, text, cstring, rect, point, ostype, bool, fill, align, hex, data, file)");
        if (k == "I1" || k == "I2" || k == "I4") {
            int width = k[1] - '0';
            // The range joins signed and unsigned use: for I1, 8 * 1 - 1 = 7 gives lo = -128, and
            // hi = 256 - 1 = 255. Both -1 and 255 are thus accepted and stored as FF.
            int64_t lo = -(int64_t(1) << (8 * width - 1)), hi = (int64_t(1) << (8 * width)) - 1;
            do {
                int64_t v = a.integer(lo, hi, k + " value");
                if (width == 1) o.u8(v);
                else if (width == 2) o.u16(v);
                else o.u32(v);
            } while (!a.atEnd());
        } else if (k == "pstring") {
            if (a.nextIs(Tok::Number)) {
                // With a capacity the field has a fixed size of capacity + 1 bytes: pstring 5 "ab"
                // gives 02 61 62 00 00 00. Without one it is as long as its text.
                int64_t cap = a.integer(1, 255, "pstring capacity");
                std::string s1 = a.pstring("pstring");
                if (int64_t(s1.size()) > cap)
                    Fail(ln, "text of " + std::to_string(s1.size()) + " bytes does not fit capacity " + std::to_string(cap));
                o.pstr(s1);
                for (int64_t n = s1.size(); n < cap; ++n) o.u8(0);
            } else {
                o.pstr(a.pstring("pstring"));
            }
        } else if (k == "text") {
            o.bytes(a.string("text"));
        } else if (k == "cstring") {
            std::string s1 = a.string("cstring");
            // A reader stops at the first zero byte, so one inside the text would cut the string
            // short.
            if (s1.find('\0') != std::string::npos) Fail(ln, "a cstring cannot hold a zero byte");
            o.bytes(s1);
            o.u8(0);
        } else if (k == "rect") {
            // Raw records may hold rectangles whose edges are out of order, so the ordering check
            // is turned off here.
            do o.rect(a.rect(false));
            while (!a.atEnd());
        } else if (k == "point") {
            do {
                Point p = a.point();
                o.u16(p.v);
                o.u16(p.h);
            } while (!a.atEnd());
        } else if (k == "ostype") {
            do o.u32(a.typeCode());
            while (!a.atEnd());
        } else if (k == "bool") {
            o.u8(a.boolean("bool") ? 1 : 0);
        } else if (k == "fill") {
            int64_t n = a.integer(0, 1 << 24, "fill count");
            // Refused before the zeros are made.
            if (o.b.size() + std::size_t(n) > platform::rfork::kMaxDataOffset) TooLarge(ln);
            o.b.insert(o.b.end(), std::size_t(n), 0);
        } else if (k == "align") {
            o.align(std::size_t(a.integer(1, 256, "alignment")));
        } else if (k == "hex" || k == "data") {
            do o.bytes(a.hexData());
            while (!a.atEnd());
        } else if (k == "file") {
            o.bytes(ReadDataFile(cx, a.string("a file name"), ln));
        } else {
            Fail(ln, "unknown field kind '" + k +
                         "' (expected I1, I2, I4, pstring, text, cstring, rect, point, ostype, bool, fill, align, hex, data, file)");
        }
        a.end();
        // Checked after each line, so a long body stops soon after passing the limit and does not
        // first grow to its full size.
        if (o.b.size() > platform::rfork::kMaxDataOffset) TooLarge(ln);
    }
    return o.b;
}

// Fields may come in any order, since they are collected first and written in record order
// afterwards. Only bounds and items are required; the rest keep the defaults set here.
std::vector<uint8_t> EncodeDLOG(const std::vector<Stmt>& body, const Context& cx) {
    Once once;
    Rect bounds{};
    // The -1 in position means "not given". Given positions lie in 0 to 0xFFFF, so even
    // noAutoCenter, which is 0, remains distinct from it.
    int64_t proc = 1, refCon = 0, items = 0, position = -1;
    bool visible = true, goAway = false;
    std::string title;
    for (const Stmt& s : body) {
        Args a(s);
        std::string k = a.keyword();
        once.see(k, s.line);
        if (k == "bounds") bounds = a.rect();
        else if (k == "proc") proc = a.i16("window kind", &kWindowProcs);
        else if (k == "visible") visible = a.boolean("visible");
        else if (k == "goAway") goAway = a.boolean("goAway");
        else if (k == "refCon") refCon = a.integer(INT32_MIN, UINT32_MAX, "refCon");
        else if (k == "items") items = a.i16("item list id");
        else if (k == "title") title = a.pstring("title");
        else if (k == "position") position = a.integer(0, 0xFFFF, "position", &kPositions);
        else UnknownField(s, k, "'DLOG'", "bounds, proc, visible, goAway, refCon, items, title, position");
        a.end();
    }
    if (!once.has("bounds")) Fail(cx.line, "'DLOG' needs 'bounds'");
    if (!once.has("items")) Fail(cx.line, "'DLOG' needs 'items' (the id of its 'DITL')");
    Out o;
    o.rect(bounds);
    o.u16(proc);
    o.u8(visible);
    o.u8(0);
    o.u8(goAway);
    o.u8(0);
    o.u32(refCon);
    o.u16(items);
    o.pstr(title);
    // The fixed part is 20 bytes, so the title "Hi" ends at 23 and one zero brings the record to
    // 24. The position word that may follow has to start at an even offset.
    o.align(2);
    if (position >= 0) o.u16(position);
    return o.b;
}

// Alert stages, one nibble each with stage 4 in the high nibble: bit 3 set
// makes Cancel (item 2) the default button instead of OK (item 1), bit 2 draws
// the alert, bits 1-0 the number of beeps.
std::vector<uint8_t> EncodeALRT(const std::vector<Stmt>& body, const Context& cx) {
    // Stages can be given as one number with 'stages' or as four 'stage' lines, but not both. The
    // two checks below cover either order of appearance.
    Once once;
    Rect bounds{};
    int64_t items = 0, position = -1;
    // The default when no stage is given: each nibble is 5, that is OK as default button, alert
    // drawn, one beep.
    uint16_t stages = 0x5555;
    bool anyStage = false;
    for (const Stmt& s : body) {
        Args a(s);
        std::string k = a.keyword();
        if (k == "stage") {
            int64_t n = a.integer(1, 4, "stage number");
            // The number is part of the key, so the four stages count as separate fields while the
            // same stage given twice is caught.
            once.see("stage " + std::to_string(n), s.line);
            if (once.has("stages")) Fail(s.line, "give either 'stages' or 'stage' lines, not both");
            // The first stage line clears the default; its bits would otherwise remain set under
            // the OR below.
            if (!anyStage) stages = 0;
            anyStage = true;
            int nibble = 0;
            int ln = a.line();
            std::string def = a.keyword("ok or cancel");
            if (def == "cancel") nibble |= 8;
            else if (def != "ok") Fail(ln, "expected ok or cancel (the default button), found '" + def + "'");
            ln = a.line();
            std::string vis = a.keyword("visible or invisible");
            if (vis == "visible") nibble |= 4;
            else if (vis != "invisible") Fail(ln, "expected visible or invisible, found '" + vis + "'");
            if (!a.takeKeyword("sound")) a.failExpected("'sound' and a number of beeps 0..3");
            nibble |= int(a.integer(0, 3, "sound"));
            // Stage n goes to nibble n - 1. For "stage 4 cancel visible sound 2" the nibble is 8 |
            // 4 | 2 = 14, shifted left by 12 to 0xE000.
            stages = uint16_t(stages | (nibble << (4 * (n - 1))));
        } else {
            once.see(k, s.line);
            if (k == "bounds") bounds = a.rect();
            else if (k == "items") items = a.i16("item list id");
            else if (k == "stages") {
                if (anyStage) Fail(s.line, "give either 'stages' or 'stage' lines, not both");
                stages = uint16_t(a.integer(0, 0xFFFF, "stages"));
            } else if (k == "position") position = a.integer(0, 0xFFFF, "position", &kPositions);
            else UnknownField(s, k, "'ALRT'", "bounds, items, stages, stage, position");
        }
        a.end();
    }
    if (!once.has("bounds")) Fail(cx.line, "'ALRT' needs 'bounds'");
    if (!once.has("items")) Fail(cx.line, "'ALRT' needs 'items' (the id of its 'DITL')");
    // The first stage line wiped the default, so a stage left out would end up as 0 without a word
    // from the user. All four are demanded instead.
    if (anyStage)
        for (int n = 1; n <= 4; ++n)
            if (!once.has("stage " + std::to_string(n))) Fail(cx.line, "'ALRT' gives some stages but not stage " + std::to_string(n));
    Out o;
    o.rect(bounds);
    o.u16(items);
    o.u16(stages);
    if (position >= 0) o.u16(position);
    return o.b;
}

struct ItemKind {
    const char* name;
    uint8_t code;
    // What follows the item's type byte: a counted text, a two-byte resource id, or just a zero
    // length.
    enum { Text, Id, None } data;
};
const ItemKind kItemKinds[] = {
    {"userItem", 0, ItemKind::None},  {"button", 4, ItemKind::Text},   {"checkBox", 5, ItemKind::Text},
    {"radioButton", 6, ItemKind::Text}, {"control", 7, ItemKind::Id},  {"staticText", 8, ItemKind::Text},
    {"editText", 16, ItemKind::Text}, {"icon", 32, ItemKind::Id},      {"picture", 64, ItemKind::Id},
};

std::vector<uint8_t> EncodeDITL(const std::vector<Stmt>& body, const Context&) {
    Out o;
    // The list starts with the number of items less one, so an empty body gives -1, stored as FF
    // FF.
    o.u16(int64_t(body.size()) - 1);
    int expected = 1;
    for (const Stmt& s : body) {
        Args a(s);
        int ln = a.line();
        std::string k = a.keyword("'item'");
        if (k != "item") Fail(ln, "expected 'item', found '" + k + "'");
        ln = a.line();
        int64_t number = a.integer(1, 32767, "item number");
        // Numbers are written out in the source but not stored; the position in the list is the
        // number. Checking them catches an item added or removed without renumbering the others.
        if (number != expected)
            Fail(ln, "item " + std::to_string(number) + " out of order: the next item is number " + std::to_string(expected));
        ++expected;
        ln = a.line();
        std::string kindName = a.keyword("an item kind");
        const ItemKind* kind = nullptr;
        for (const ItemKind& ik : kItemKinds)
            if (kindName == ik.name) kind = &ik;
        if (!kind) {
            std::string known;
            for (const ItemKind& ik : kItemKinds) known += (known.empty() ? "" : ", ") + std::string(ik.name);
            Fail(ln, "unknown item kind '" + kindName + "' (expected one of: " + known + ")");
        }
        Rect r = a.rect();
        bool disabled = false;
        // Either word may be left out, and an item is enabled by default. The result of the second
        // call does not matter, since it only steps over the word.
        if (a.takeKeyword("disabled")) disabled = true;
        else a.takeKeyword("enabled");
        o.u32(0);
        o.rect(r);
        // The high bit marks a disabled item: a disabled staticText is 8 | 0x80 = 0x88.
        o.u8(kind->code | (disabled ? 0x80 : 0));
        switch (kind->data) {
            case ItemKind::Text: {
                std::string text = a.atEnd() ? std::string() : a.pstring("item text");
                o.pstr(text);
                // Each item must start at an even offset. The fixed part is 13 bytes, so "Yes"
                // with its length byte ends at 17 and gets one zero. The other two cases add 3 and
                // 1 bytes and come out even by themselves.
                o.align(2);
                break;
            }
            case ItemKind::Id: {
                if (!a.takeKeyword("id")) a.failExpected("'id' and the resource id");
                o.u8(2);
                o.u16(a.resID("resource id"));
                break;
            }
            case ItemKind::None: o.u8(0); break;
        }
        a.end();
    }
    return o.b;
}

const std::map<std::string, int> kStyles = {
    {"plain", 0}, {"bold", 1}, {"italic", 2}, {"underline", 4}, {"outline", 8}, {"shadow", 16}, {"condense", 32}, {"extend", 64},
};

// Counts MacRoman bytes, so an accented letter that takes two bytes in UTF-8 is still one
// character here.
uint8_t SingleChar(Args& a, const std::string& what) {
    int ln = a.line();
    std::string s = a.string(what);
    if (s.size() != 1) Fail(ln, what + " is one character");
    return uint8_t(s[0]);
}

// Menu fields and items may be mixed freely: items go to a buffer of their own, in source order,
// and are appended after the header and title. The menu id defaults to the resource id.
std::vector<uint8_t> EncodeMENU(const std::vector<Stmt>& body, const Context& cx) {
    Once once;
    int64_t menuID = cx.id, proc = 0;
    bool enabled = true;
    std::string title;
    Out items;
    uint32_t enableFlags = 0;
    int count = 0;
    for (const Stmt& s : body) {
        Args a(s);
        std::string k = a.keyword();
        if (k == "item") {
            ++count;
            int ln = a.line();
            std::string text = a.pstring("item text");
            if (text.empty()) Fail(ln, "a menu item needs text (an empty text ends the item list)");
            bool itemEnabled = true;
            int64_t icon = 0, submenu = -1;
            uint8_t key = 0, mark = 0, style = 0;
            // Options already used for this item. It rejects repeats and also tells, further down,
            // whether a key or mark was given next to a submenu.
            std::set<std::string> given;
            while (!a.atEnd()) {
                ln = a.line();
                std::string opt = a.keyword("an item option (disabled, key, mark, style, icon, submenu)");
                if (!given.insert(opt).second) Fail(ln, "'" + opt + "' given twice for this item");
                if (opt == "disabled") itemEnabled = false;
                else if (opt == "enabled") itemEnabled = true;
                else if (opt == "key") key = SingleChar(a, "a key equivalent");
                else if (opt == "mark") {
                    if (a.takeKeyword("none")) mark = 0;
                    else if (a.takeKeyword("check")) mark = 0x12;
                    else if (a.takeKeyword("diamond")) mark = 0x13;
                    else if (a.takeKeyword("bullet")) mark = 0xA5;
                    else if (a.nextIs(Tok::String)) mark = SingleChar(a, "a mark");
                    else a.failExpected("a mark (none, check, diamond, bullet or a one-character string)");
                } else if (opt == "style") {
                    bool any = false;
                    // Looks at the word before taking it, because the style list has no end mark:
                    // the first word that is no style is the next option. Styles add up, so "bold
                    // italic" is 1 | 2 = 3.
                    while (a.peek() && a.peek()->kind == Tok::Ident && kStyles.count(a.peek()->text)) {
                        style = uint8_t(style | kStyles.at(a.keyword()));
                        any = true;
                    }
                    if (!any) a.failExpected("style words (plain, bold, italic, underline, outline, shadow, condense, extend)");
                } else if (opt == "icon") icon = a.integer(0, 255, "icon number");
                else if (opt == "submenu") submenu = a.integer(1, 255, "submenu id");
                else Fail(ln, "unknown item option '" + opt + "' (expected disabled, key, mark, style, icon, submenu)");
            }
            if (submenu >= 0) {
                if (given.count("key") || given.count("mark"))
                    Fail(s.line, "an item with a submenu has no key equivalent or mark (they hold the submenu)");
                // A submenu has no field of its own. The key byte 0x1B announces it and the mark
                // byte carries the submenu's id, hence the limit of 255 and the conflict with key
                // and mark.
                key = 0x1B;
                mark = uint8_t(submenu);
            }
            // Item n owns bit n, and bit 0 stands for the menu as a whole. In an enabled menu of
            // three items with only the second disabled, the flags are 2 | 8 | 1 = 0x0B. There is
            // no bit for item 32 and beyond.
            if (count <= 31) {
                if (itemEnabled) enableFlags |= uint32_t(1) << count;
            } else if (!itemEnabled) {
                Fail(s.line, "only items 1 to 31 can be stored disabled");
            }
            items.pstr(text);
            items.u8(icon);
            items.u8(key);
            items.u8(mark);
            items.u8(style);
        } else {
            once.see(k, s.line);
            if (k == "title") title = a.pstring("title");
            else if (k == "menuID") menuID = a.i16("menu id");
            else if (k == "proc") proc = a.i16("menu definition id");
            else if (k == "enabled") enabled = a.boolean("enabled");
            else UnknownField(s, k, "'MENU'", "title, menuID, proc, enabled, item");
        }
        a.end();
    }
    if (!once.has("title")) Fail(cx.line, "'MENU' needs 'title'");
    if (enabled) enableFlags |= 1;
    if (count > 31) enableFlags |= 0xFFFFFFFEu;  // beyond item 31 every item is enabled
    Out o;
    o.u16(menuID);
    o.u16(0);
    o.u16(0);
    o.u16(proc);
    o.u16(0);
    o.u32(enableFlags);
    o.pstr(title);
    o.bytes(std::string_view(reinterpret_cast<const char*>(items.b.data()), items.b.size()));
    // An empty text ends the item list, which is also why an item with empty text is refused
    // above.
    o.u8(0);
    return o.b;
}

// The ids are collected first because their count is written ahead of them. One line may list
// several ids, and the order given is the order stored.
std::vector<uint8_t> EncodeMBAR(const std::vector<Stmt>& body, const Context&) {
    Out ids;
    int64_t count = 0;
    for (const Stmt& s : body) {
        Args a(s);
        std::string k = a.keyword("'menu'");
        if (k != "menu") UnknownField(s, k, "'MBAR'", "menu");
        do {
            ids.u16(a.resID("menu id"));
            ++count;
        } while (!a.atEnd());
        a.end();
    }
    Out o;
    o.u16(count);
    o.bytes(std::string_view(reinterpret_cast<const char*>(ids.b.data()), ids.b.size()));
    return o.b;
}

std::vector<uint8_t> EncodeCNTL(const std::vector<Stmt>& body, const Context& cx) {
    Once once;
    Rect bounds{};
    int64_t value = 0, max = 0, min = 0, proc = 0, refCon = 0;
    bool visible = true;
    std::string title;
    for (const Stmt& s : body) {
        Args a(s);
        std::string k = a.keyword();
        once.see(k, s.line);
        if (k == "bounds") bounds = a.rect();
        else if (k == "value") value = a.i16("value");
        else if (k == "visible") visible = a.boolean("visible");
        else if (k == "max") max = a.i16("max");
        else if (k == "min") min = a.i16("min");
        else if (k == "proc") proc = a.i16("control definition id", &kControlProcs);
        else if (k == "refCon") refCon = a.integer(INT32_MIN, UINT32_MAX, "refCon");
        else if (k == "title") title = a.pstring("title");
        else UnknownField(s, k, "'CNTL'", "bounds, value, visible, max, min, proc, refCon, title");
        a.end();
    }
    // Only bounds is required; value, max, min, proc and refCon default to 0, visible to true and
    // the title to empty.
    if (!once.has("bounds")) Fail(cx.line, "'CNTL' needs 'bounds'");
    Out o;
    o.rect(bounds);
    o.u16(value);
    o.u8(visible);
    o.u8(0);
    o.u16(max);
    o.u16(min);
    o.u16(proc);
    o.u32(refCon);
    o.pstr(title);
    return o.b;
}

// A string may be preceded by its number, which is only checked and not stored. Numbered and plain
// lines can be mixed, since count goes up for both.
std::vector<uint8_t> EncodeSTRList(const std::vector<Stmt>& body, const Context&) {
    Out strs;
    int64_t count = 0;
    for (const Stmt& s : body) {
        Args a(s);
        ++count;
        if (a.nextIs(Tok::Number)) {
            int ln = a.line();
            int64_t n = a.integer(1, 32767, "string number");
            if (n != count)
                Fail(ln, "string " + std::to_string(n) + " out of order: the next string is number " + std::to_string(count));
        }
        strs.pstr(a.pstring("a string"));
        a.end();
    }
    if (count > 32767) Fail(body.back().line, "too many strings");
    Out o;
    o.u16(count);
    o.bytes(std::string_view(reinterpret_cast<const char*>(strs.b.data()), strs.b.size()));
    return o.b;
}

std::vector<uint8_t> EncodeSTR(const std::vector<Stmt>& body, const Context& cx) {
    // An empty body has no statement to point at, so the resource's own line is reported; with too
    // many strings, the second one is.
    if (body.size() != 1) Fail(body.empty() ? cx.line : body[1].line, "'STR ' holds exactly one string");
    Args a(body[0]);
    Out o;
    o.pstr(a.pstring("the string"));
    a.end();
    return o.b;
}

// Icons: 1-bit with or without a mask, 4-bit and 8-bit colour.
struct IconKind {
    // The entry found by type drives the reading of grids, the size check of hex data and whether
    // a mask follows the image. Kinds with a mask have a depth of 1, and the mask code in
    // EncodeIcon() depends on that.
    uint32_t type;
    int size;
    int depth;
    bool mask;
};
const IconKind kIconKinds[] = {
    {FourCC("ICN#"), 32, 1, true}, {FourCC("ics#"), 16, 1, true}, {FourCC("ICON"), 32, 1, false},
    {FourCC("icl4"), 32, 4, false}, {FourCC("ics4"), 16, 4, false}, {FourCC("icl8"), 32, 8, false},
    {FourCC("ics8"), 16, 8, false},
};

using Pixels = std::vector<int>;  // size*size values, row by row

// Reads one quoted string per row and returns a value per pixel, each within the icon's depth.
// Blank lines between rows do not count, as the parser drops them. Rows are measured in MacRoman
// bytes, so one character is one pixel.
Pixels ReadGrid(const Stmt& s, const IconKind& kind, const std::map<uint8_t, int>& palette) {
    if (int(s.block.size()) != kind.size)
        Fail(s.line, "the grid has " + std::to_string(s.block.size()) + " rows; this icon has " + std::to_string(kind.size));
    Pixels px;
    int maxValue = (1 << kind.depth) - 1;
    for (const Stmt& row : s.block) {
        Args a(row);
        int ln = a.line();
        std::string text = a.string("a grid row in quotes");
        a.end();
        if (int(text.size()) != kind.size)
            Fail(ln, "the row has " + std::to_string(text.size()) + " pixels; this icon is " + std::to_string(kind.size) + " wide");
        for (char ch : text) {
            uint8_t c = uint8_t(ch);
            int v = -1;
            // The palette comes first and can therefore redefine any character, even '.' and '#'.
            // By default '#' is the highest value, which is 1, 15 or 255 depending on depth. At
            // depth 4 a hex digit stands for itself; at depth 8 other values need a palette entry.
            if (auto it = palette.find(c); it != palette.end()) v = it->second;
            else if (c == '.' || c == ' ') v = 0;
            else if (c == '#') v = maxValue;
            else if (kind.depth == 1 && (c == 'X' || c == '@' || c == '*' || c == '1')) v = 1;
            else if (kind.depth == 1 && c == '0') v = 0;
            else if (kind.depth == 4 && HexValue(char(c)) >= 0) v = HexValue(char(c));
            if (v < 0)
                Fail(ln, "no value for the pixel character '" + MacRomanToUtf8(std::string(1, char(c))) + "' (give it with 'palette')");
            px.push_back(v);
        }
    }
    return px;
}

// The leftmost pixel goes to the highest bits: at depth 4 the values 10 and 3 give 0xA3. Bits
// short of a full byte would be lost, but rows of 16 or 32 pixels at depth 1, 4 or 8 fill whole
// bytes.
std::string PackPixels(const Pixels& px, int depth) {
    std::string out;
    int acc = 0, bits = 0;
    for (int v : px) {
        acc = (acc << depth) | v;
        bits += depth;
        if (bits == 8) {
            out += char(acc);
            acc = 0;
            bits = 0;
        }
    }
    return out;
}

// The mask of a 1-bit icon's silhouette: every pixel not reachable from the
// border through clear pixels.
Pixels FilledMask(const Pixels& icon, int size) {
    // A flood fill from the four edges marks the clear pixels that lie outside; the rest, holes
    // included, is the mask. An explicit list replaces recursion. Pixels are marked when they are
    // added, so none is added twice, not even a corner, which belongs to two edges.
    std::vector<bool> outside(icon.size(), false);
    std::vector<int> todo;
    for (int i = 0; i < size; ++i)
        for (int idx : {i, (size - 1) * size + i, i * size, i * size + size - 1})
            if (!icon[idx] && !outside[idx]) {
                outside[idx] = true;
                todo.push_back(idx);
            }
    while (!todo.empty()) {
        int idx = todo.back();
        todo.pop_back();
        int r = idx / size, c = idx % size;
        // Only the four direct neighbours count. An outline whose pixels touch just at their
        // corners is therefore still closed, and its inside belongs to the mask.
        const int dr[4] = {-1, 1, 0, 0}, dc[4] = {0, 0, -1, 1};
        for (int d = 0; d < 4; ++d) {
            int nr = r + dr[d], nc = c + dc[d];
            if (nr < 0 || nc < 0 || nr >= size || nc >= size) continue;
            int n = nr * size + nc;
            if (!icon[n] && !outside[n]) {
                outside[n] = true;
                todo.push_back(n);
            }
        }
    }
    Pixels mask(icon.size());
    for (std::size_t i = 0; i < icon.size(); ++i) mask[i] = outside[i] ? 0 : 1;
    return mask;
}

// Makes two passes over the body: the first collects the palette and the second reads the images,
// so palette lines may follow the grid that uses them. Types with a mask get the mask plane
// directly after the icon plane.
std::vector<uint8_t> EncodeIcon(const std::vector<Stmt>& body, const Context& cx, const IconKind& kind) {
    // One image in bytes: 32 * 32 * 1 / 8 = 128 for 'ICN#', and 32 * 32 * 8 / 8 = 1024 for 'icl8'.
    std::size_t planeBytes = std::size_t(kind.size) * kind.size * kind.depth / 8;
    std::map<uint8_t, int> palette;
    for (const Stmt& s : body) {
        Args a(s);
        if (!a.takeKeyword("palette")) continue;
        uint8_t c = SingleChar(a, "a pixel character");
        palette[c] = int(a.integer(0, (1 << kind.depth) - 1, "pixel value"));
        a.end();
    }
    Once once;
    std::optional<Pixels> icon;
    std::string iconBytes, maskBytes;
    std::string maskMode;
    // Reads one image, either as a grid in a block or as hex data of the exact size. Pixels are
    // handed back through px only for a grid; after hex data px stays empty, and the filled mask
    // has to unpack the bytes itself.
    auto plane = [&](Args& a, const Stmt& s, const std::string& what, Pixels* px) -> std::string {
        if (s.hasBlock && a.atEnd()) {
            Pixels p = ReadGrid(s, kind, palette);
            if (px) *px = p;
            return PackPixels(p, kind.depth);
        }
        int ln = a.line();
        std::string bytes = a.hexData();
        a.end();
        if (bytes.size() != planeBytes)
            Fail(ln, what + " has " + std::to_string(bytes.size()) + " bytes; it takes " + std::to_string(planeBytes));
        return bytes;
    };
    for (const Stmt& s : body) {
        Args a(s);
        std::string k = a.keyword("icon or mask");
        if (k == "palette") continue;
        once.see(k, s.line);
        if (k == "icon") {
            Pixels p;
            iconBytes = plane(a, s, "the icon", &p);
            if (!p.empty()) icon = p;
        } else if (k == "mask" && kind.mask) {
            if (a.takeKeyword("filled")) maskMode = "filled";
            else if (a.takeKeyword("solid")) maskMode = "solid";
            else if (a.takeKeyword("same")) maskMode = "same";
            else {
                maskMode = "given";
                maskBytes = plane(a, s, "the mask", nullptr);
                // The statement has been checked in full by plane(). Going on to a.end() would
                // reject a mask given as a grid, because end() refuses a statement with a block.
                continue;
            }
            a.end();
        } else {
            UnknownField(s, k, TypeName(kind.type), kind.mask ? "icon, mask, palette" : "icon, palette");
        }
    }
    if (!once.has("icon")) Fail(cx.line, TypeName(kind.type) + " needs 'icon'");
    std::vector<uint8_t> out(iconBytes.begin(), iconBytes.end());
    if (!kind.mask) return out;
    // Without a mask line the mask is the filled silhouette of the icon.
    if (maskMode.empty()) maskMode = "filled";
    if (maskMode == "solid") {
        maskBytes.assign(planeBytes, char(0xFF));
    } else if (maskMode == "same") {
        maskBytes = iconBytes;
    } else if (maskMode == "filled") {
        if (!icon) {
            // From hex: unpack the 1-bit plane first.
            Pixels p;
            // Highest bit first, the reverse of PackPixels(): the byte 0xA0 gives the pixels 1, 0,
            // 1, 0, 0, 0, 0, 0.
            for (char b : iconBytes)
                for (int bit = 7; bit >= 0; --bit) p.push_back((uint8_t(b) >> bit) & 1);
            icon = p;
        }
        maskBytes = PackPixels(FilledMask(*icon, kind.size), 1);
    }
    out.insert(out.end(), maskBytes.begin(), maskBytes.end());
    return out;
}

std::vector<uint8_t> EncodePICT(const std::vector<Stmt>& body, const Context& cx) {
    std::vector<uint8_t> bytes = EncodeFields(body, cx);
    if (bytes.size() < 10) Fail(cx.line, "a picture has at least 10 bytes (its size word and frame)");
    return bytes;
}

// The first word of the body decides first: data, hex or file selects the generic form even for a
// type that has its own encoder, and later lines may then use any generic field. Otherwise the
// type decides, and types unknown here get the generic form as well.
std::vector<uint8_t> Encode(const std::vector<Stmt>& body, const Context& cx) {
    // Any type may be given as raw bytes.
    if (!body.empty() && !body[0].words.empty() && body[0].words[0].kind == Tok::Ident) {
        const std::string& first = body[0].words[0].text;
        if (first == "data" || first == "hex" || first == "file") return EncodeFields(body, cx);
    }
    for (const IconKind& ik : kIconKinds)
        if (cx.type == ik.type) return EncodeIcon(body, cx, ik);
    switch (cx.type) {
        case FourCC("DLOG"): return EncodeDLOG(body, cx);
        case FourCC("DITL"): return EncodeDITL(body, cx);
        case FourCC("ALRT"): return EncodeALRT(body, cx);
        case FourCC("MENU"): return EncodeMENU(body, cx);
        case FourCC("MBAR"): return EncodeMBAR(body, cx);
        case FourCC("CNTL"): return EncodeCNTL(body, cx);
        case FourCC("STR#"): return EncodeSTRList(body, cx);
        case FourCC("STR "): return EncodeSTR(body, cx);
        case FourCC("PICT"): return EncodePICT(body, cx);
        default: return EncodeFields(body, cx);
    }
}

// ---------------------------------------------------------------------------
// The compiler: files, includes, resources, duplicates.

struct Compiled {
    // A resource that was kept, with the place where it was defined so that a later duplicate can
    // point to it.
    platform::rfork::Resource res;
    std::string file;
    int line;
};

// Holds one compile. Resources from all its files go into one set, so duplicates are found across
// files. compileFile() and compileText() record errors and do not throw a Fault, which is why the
// callers look only at the result.
class Compiler {
public:
    // Moves the members out, so it can serve only once and as the last call. Types and ids come
    // out in ascending order, whatever their order in the sources. Resources that compiled are
    // returned even when there are errors; the caller has to look at errors before using the fork.
    CompileResult finish() {
        CompileResult r;
        r.errors = std::move(errors_);
        r.dependencies = std::move(deps_);
        for (auto& [type, byId] : resources_) {
            platform::rfork::Type t;
            t.type = type;
            for (auto& [id, c] : byId) t.resources.push_back(std::move(c.res));
            r.fork.types.push_back(std::move(t));
        }
        return r;
    }

    // fromFile and fromLine name the include line, and errors about opening the file are reported
    // there. For a file named by the caller they are empty and the file itself is blamed.
    void compileFile(const std::string& path, const std::string& fromFile = {}, int fromLine = 0) {
        fs::path p = fs::path(path).lexically_normal();
        std::error_code ec;
        // Paths are compared in canonical form, so a loop is found even when the file is reached
        // by another spelling or a symbolic link. If the path cannot be resolved, the normalised
        // one has to do.
        fs::path canon = fs::weakly_canonical(p, ec);
        if (ec) canon = p;
        // Only files still being compiled are on the stack. Including the same file twice in a row
        // is no loop, though its resources will then be reported as duplicates.
        if (std::find(stack_.begin(), stack_.end(), canon) != stack_.end()) {
            error(fromFile, fromLine, "including " + path + " again makes a loop");
            return;
        }
        std::ifstream in(p, std::ios::binary);
        if (!in) {
            if (fromFile.empty()) error(path, 0, "cannot read the file");
            else error(fromFile, fromLine, "cannot read the included file " + p.string());
            return;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        addDependency(p.string());
        stack_.push_back(canon);
        compileText(ss.str(), p.string());
        // Always paired with the push above, because compileText() catches each Fault itself.
        stack_.pop_back();
    }

    void compileText(std::string_view text, const std::string& fileName) {
        std::vector<Token> toks;
        try {
            toks = Lexer(text).run();
        } catch (const Fault& f) {
            error(fileName, f.line, f.message);
            return;
        }
        Parser ps(toks);
        while (true) {
            ps.skipEnds();
            // full_ is tested here at each level, so after an oversized resource the including
            // files stop at their next statement too.
            if (ps.atEnd() || errors_.size() >= kMaxErrors || full_) return;
            try {
                topLevel(ps, fileName);
            } catch (const Fault& f) {
                error(fileName, f.line, f.message);
                // Ends this file only. A file that includes it goes on with its next statement.
                if (f.fatal) return;
                ps.skipStatement();
            }
        }
    }

private:
    void topLevel(Parser& ps, const std::string& fileName) {
        // Nothing is consumed before this check, so after a fault skipStatement() starts at the
        // offending token.
        const Token& t = ps.peek();
        if (t.kind != Tok::Ident || (t.text != "resource" && t.text != "include"))
            Unexpected(t, "'resource' or 'include'");
        int line = t.line;
        if (ps.next().text == "include") {
            const Token& name = ps.next();
            if (name.kind != Tok::String) Unexpected(name, "a file name in quotes after 'include'");
            expectEnd(ps);
            fs::path p = fs::path(MacRomanToUtf8(name.text));
            // Relative to the including file's directory. Names therefore keep working when the
            // compiler is started from elsewhere.
            if (p.is_relative()) p = fs::path(fileName).parent_path() / p;
            compileFile(p.string(), fileName, line);
            return;
        }
        resource(ps, fileName, line);
    }

    void expectEnd(Parser& ps) {
        const Token& t = ps.peek();
        if (t.kind != Tok::EndOfStatement && t.kind != Tok::EndOfFile)
            Unexpected(t, "the end of the line");
    }

    // Reads the header and the body, encodes it and files the result. Faults in the header are
    // thrown to compileText(), which skips the statement with its block. Once the body is read,
    // errors are recorded here, with the resource named in the message, and parsing goes on after
    // the closing brace.
    void resource(Parser& ps, const std::string& fileName, int line) {
        const Token& type = ps.next();
        if (type.kind != Tok::TypeCode) Unexpected(type, "a type code such as 'DLOG' after 'resource'");
        const Token& idTok = ps.next();
        if (idTok.kind != Tok::Number) Unexpected(idTok, "the resource id after the type");
        // Checked on the full 64-bit number, before the cast below could wrap it: 32768 would
        // become -32768.
        if (idTok.number < -32768 || idTok.number > 32767)
            Fail(idTok.line, "resource id " + std::to_string(idTok.number) + " is out of range -32768..32767");
        platform::rfork::Resource res;
        res.id = ResID(idTok.number);
        if (ps.peek().kind == Tok::String) {
            const Token& n = ps.next();
            if (n.text.size() > 255) Fail(n.line, "a resource name has at most 255 bytes");
            res.hasName = true;
            res.name = n.text;
        }
        while (ps.peek().kind == Tok::Ident) {
            const Token& at = ps.next();
            auto it = kResourceAttrs.find(at.text);
            if (it == kResourceAttrs.end())
                Fail(at.line, "unknown resource attribute '" + at.text + "' (expected sysHeap, purgeable, locked, protected, preload)");
            res.attrs = uint8_t(res.attrs | it->second);
        }
        const Token& open = ps.peek();
        if (open.kind != Tok::LBrace) Unexpected(open, "'{' to open the resource");
        ps.next();
        uint32_t code = (uint32_t(uint8_t(type.text[0])) << 24) | (uint32_t(uint8_t(type.text[1])) << 16) |
                        (uint32_t(uint8_t(type.text[2])) << 8) | uint32_t(uint8_t(type.text[3]));
        std::vector<Stmt> body;
        try {
            body = ps.block(open.line);
        } catch (const Fault& f) {
            // The braces do not balance: the rest of the file cannot be trusted.
            throw Fault{f.line, f.message + " (in " + TypeName(code) + " " + std::to_string(res.id) + ")", true};
        }
        std::string where = " (in " + TypeName(code) + " " + std::to_string(res.id) + ")";
        if (ps.peek().kind != Tok::EndOfStatement && ps.peek().kind != Tok::EndOfFile) {
            const Token& t = ps.peek();
            error(fileName, t.line,
                  (t.kind == Tok::Bad ? t.text : "expected the end of the line after '}', found " + Describe(t)) + where);
            ps.skipStatement();
            return;
        }
        Context cx;
        cx.type = code;
        cx.id = res.id;
        cx.line = line;
        cx.baseDir = fs::path(fileName).parent_path();
        // The callback captures this; it lives only as long as cx, which does not outlast this
        // call.
        cx.addDependency = [this](const std::string& d) { addDependency(d); };
        try {
            // The whole body has been parsed already, so a fault in it costs this resource alone.
            // It also ends the encoding, which means one error per resource at most from here.
            res.data = Encode(body, cx);
        } catch (const Fault& f) {
            error(fileName, f.line, f.message + where);
            if (f.fatal) full_ = true;
            return;
        }
        // EncodeFields() checks the size as it goes; the other encoders do not, so their result is
        // checked here.
        if (res.data.size() > platform::rfork::kMaxDataOffset) {
            error(fileName, line, "resource too large" + where);
            full_ = true;
            return;
        }
        auto& byId = resources_[code];
        // The first definition stays and the later one is dropped without counting towards
        // totalData_.
        if (auto it = byId.find(res.id); it != byId.end()) {
            error(fileName, line, "duplicate resource " + TypeName(code) + " " + std::to_string(res.id) + " (first at " +
                                      it->second.file + ":" + std::to_string(it->second.line) + ")");
            return;
        }
        // Resources that no resource file could hold are not kept either, and
        // the compile ends there: nothing after them could be kept.
        if (totalData_ + 4 + res.data.size() > kMaxTotalData) {
            error(fileName, line, "the resources together are too large for one resource file" + where);
            full_ = true;
            return;
        }
        // Has to come before the next line, which moves res away and leaves no reliable size. The
        // 4 is the length word stored with each resource.
        totalData_ += 4 + res.data.size();
        byId.emplace(res.id, Compiled{std::move(res), fileName, line});
    }

    // Messages beyond the limit are dropped in silence; the list then holds the first kMaxErrors
    // in order.
    void error(const std::string& file, int line, const std::string& message) {
        if (errors_.size() < kMaxErrors) errors_.push_back(SourceError{file, line, message});
    }
    void addDependency(const std::string& path) {
        std::error_code ec;
        fs::path abs = fs::absolute(path, ec);
        // Stored as absolute, normalised paths, so one file reached by two relative names is
        // listed once. The order of first use is kept.
        std::string s = ec ? path : abs.lexically_normal().string();
        if (std::find(deps_.begin(), deps_.end(), s) == deps_.end()) deps_.push_back(s);
    }

    std::vector<SourceError> errors_;
    std::vector<std::string> deps_;
    std::vector<fs::path> stack_;
    std::map<uint32_t, std::map<ResID, Compiled>> resources_;
    std::size_t totalData_ = 0;
    // Once set it stays set, and compileText() starts no further statement in any file of this
    // compile.
    bool full_ = false;
};

}  // namespace

// The files form one compile, in the order given. A file that cannot be read adds an error and
// does not stop the others. No paths give an empty result.
CompileResult CompileFiles(const std::vector<std::string>& paths) {
    Compiler c;
    for (const std::string& p : paths) c.compileFile(p);
    return c.finish();
}

// Compiles text already in memory. The name is used in messages, and its directory is the base for
// relative includes and data files; the text itself is not listed as a dependency.
CompileResult CompileText(std::string_view text, const std::string& fileName) {
    Compiler c;
    c.compileText(text, fileName);
    return c.finish();
}

// Writes the whole fork to a scratch file and then renames it over the target. A failure at any
// step returns false with a message in error and leaves a previous target as it was.
bool WriteResourceFile(const platform::rfork::Fork& fork, const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (OSErr e = platform::rfork::Serialize(fork, bytes); e != noErr) {
        error = "the resources do not fit a resource fork (error " + std::to_string(e) + ")";
        return false;
    }
    fs::path target(path);
    // Lies in the target's own directory, because a rename cannot cross file systems. The process
    // id keeps two runs that write the same target from sharing a scratch file.
    fs::path scratch = target.parent_path() / ("." + target.filename().string() + ".tmp-" + std::to_string(getpid()));
    {
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.flush();
        // One test covers failures to open, to write and to flush, as the stream keeps its error
        // state. A full disk is thus noticed before the target is replaced.
        if (!out) {
            std::error_code ec;
            fs::remove(scratch, ec);
            error = "cannot write " + scratch.string();
            return false;
        }
    }
    std::error_code ec;
    // The inner scope has closed the stream by now, so the file is complete when it takes the
    // target's name. Readers see either the old file or the new one.
    fs::rename(scratch, target, ec);
    if (ec) {
        std::error_code ec2;
        fs::remove(scratch, ec2);
        error = "cannot rename " + scratch.string() + " to " + target.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// Builds a make rule with one dependency per continued line. With no dependencies the result is
// just the target and a colon.
std::string DependencyText(const std::string& target, const std::vector<std::string>& dependencies) {
    auto escape = [](const std::string& s) {
        std::string o;
        for (char c : s) {
            if (c == ' ' || c == '#' || c == '\\') o += '\\';
            if (c == '$') o += '$';
            o += c;
        }
        return o;
    };
    std::string out = escape(target) + ":";
    for (const std::string& d : dependencies) out += " \\\n  " + escape(d);
    return out + "\n";
}

}  // namespace rez
