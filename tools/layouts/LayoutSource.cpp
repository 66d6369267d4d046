#include "tools/layouts/LayoutSource.h"

#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/QuickDraw.h"

namespace layoutsource {
namespace {

struct Token {
    enum Kind { Word, Number, Text } kind = Word;
    std::string text;  // the word, or the text's UTF-8 contents
    long number = 0;
};

struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<Token> Tokens(const std::string& line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            Token t{Token::Text, {}, 0};
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\') {
                    if (i >= line.size()) break;
                    d = line[i++];
                    if (d != '"' && d != '\\') throw Fault(std::string("unknown escape \\") + d);
                }
                t.text.push_back(d);
            }
            if (!closed) throw Fault("a text is not closed");
            tokens.push_back(t);
        } else {
            std::size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) && line[j] != '"' &&
                   line[j] != '#')
                ++j;
            Token t{Token::Word, line.substr(i, j - i), 0};
            const std::string& w = t.text;
            const std::size_t digits = (w[0] == '-' || w[0] == '+') ? 1 : 0;
            if (w.size() > digits && w.find_first_not_of("0123456789", digits) == std::string::npos) {
                if (w.size() > 11) throw Fault("the number " + w + " is too large");
                t.kind = Token::Number;
                t.number = std::stol(w);
            }
            tokens.push_back(t);
            i = j;
        }
    }
    return tokens;
}

// Reads the tokens of one statement in order.
class Reader {
public:
    explicit Reader(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}
    bool done() const { return at_ >= tokens_.size(); }
    const Token* peek() const { return done() ? nullptr : &tokens_[at_]; }
    bool peekWord(const char* word) const {
        const Token* t = peek();
        return t && t->kind == Token::Word && t->text == word;
    }
    std::string word(const char* what) {
        const Token& t = next(what);
        if (t.kind != Token::Word) throw Fault(std::string("expected ") + what);
        return t.text;
    }
    void expect(const char* word) {
        if (!peekWord(word)) throw Fault(std::string("expected \"") + word + "\"");
        ++at_;
    }
    long number(const char* what, long low, long high) {
        const Token& t = next(what);
        if (t.kind != Token::Number) throw Fault(std::string("expected ") + what + " (a number)");
        if (t.number < low || t.number > high)
            throw Fault(std::string(what) + " " + std::to_string(t.number) + " is outside " + std::to_string(low) +
                        " to " + std::to_string(high));
        return t.number;
    }
    std::string text(const char* what) {
        const Token& t = next(what);
        if (t.kind != Token::Text) throw Fault(std::string("expected ") + what + " in double quotes");
        return t.text;
    }
    void end() {
        if (!done()) throw Fault("unexpected \"" + tokens_[at_].text + "\"");
    }

private:
    const Token& next(const char* what) {
        if (done()) throw Fault(std::string("expected ") + what);
        return tokens_[at_++];
    }
    std::vector<Token> tokens_;
    std::size_t at_ = 0;
};

// A text into a string field of capacity N; a longer text is a fault.
template <std::size_t N>
PStr<N> Fixed(const std::string& utf8, const char* what) {
    const std::string macRoman = Utf8ToMacRoman(utf8);
    if (macRoman.size() > N)
        throw Fault(std::string(what) + " \"" + utf8 + "\" is longer than " + std::to_string(N) + " characters");
    return PStr<N>::fromBytes(macRoman);
}

struct FontChoice {
    PStr<20> name;
    SmallInt size = 10;
    int8_t style = 0;
};

int8_t StyleBit(const std::string& word) {
    static const struct {
        const char* name;
        int bit;
    } kStyles[] = {{"plain", 0},    {"bold", bold},       {"italic", italic},     {"underline", underline},
                   {"outline", outline}, {"shadow", shadow}, {"condense", condense}, {"extend", extend}};
    for (const auto& s : kStyles)
        if (word == s.name) return int8_t(s.bit);
    return -1;
}

bool IsStyleWord(const Reader& r) {
    const Token* t = r.peek();
    return t && t->kind == Token::Word && StyleBit(t->text) >= 0;
}

FontChoice ReadFont(Reader& r) {
    FontChoice f;
    f.name = Fixed<20>(r.text("a font name"), "the font name");
    f.size = SmallInt(r.number("the font size", 1, 255));
    while (IsStyleWord(r)) f.style = int8_t(f.style | StyleBit(r.word("a style")));
    return f;
}

constexpr long kCoordinateLimit = 32767;

class Parser {
public:
    Parser(Form& form, std::vector<std::string>& errors) : form_(form), errors_(errors) {}

    void line(int number, const std::string& text) {
        try {
            std::vector<Token> tokens = Tokens(text);
            if (tokens.empty()) return;
            Reader r(std::move(tokens));
            statement(r);
        } catch (const Fault& f) {
            errors_.push_back(std::to_string(number) + ": " + f.what());
        }
    }

    void finish() {
        if (!haveName_) errors_.push_back("the form has no name (name \"…\")");
    }

private:
    void statement(Reader& r) {
        const std::string keyword = r.word("a statement");
        LayoutPage& page = form_.doc.page;
        if (keyword == "name") {
            const std::string name = r.text("the form's name");
            const std::string macRoman = Utf8ToMacRoman(name);
            if (macRoman.empty() || macRoman.size() > 31) throw Fault("a form's name has 1 to 31 characters");
            form_.name = Str255::fromBytes(macRoman);
            haveName_ = true;
            r.end();
        } else if (keyword == "type") {
            const std::string type = r.word("PrLo or PyRP");
            if (type == "PrLo")
                form_.fileType = kFormLayoutType;
            else if (type == "PyRP")
                form_.fileType = kReportLayoutType;
            else
                throw Fault("the type is PrLo or PyRP");
            r.end();
        } else if (keyword == "page") {
            while (!r.done()) {
                const std::string what = r.word("height, width, flags or total-after");
                if (what == "height")
                    page.pageHeight = LongInt(r.number("the height", 1, 100000));
                else if (what == "width")
                    page.pageWidth = LongInt(r.number("the width", 1, 100000));
                else if (what == "flags")
                    page.pageFlags = LongInt(r.number("the flags", 0, 0x7FFFFFFF));
                else if (what == "total-after")
                    page.totalAfter = SmallInt(r.number("the total-after count", 0, 255));
                else
                    throw Fault("unknown page setting \"" + what + "\"");
            }
        } else if (keyword == "default-font") {
            const FontChoice f = ReadFont(r);
            page.defaultFontName = Str31(f.name);
            page.defaultFontSize = f.size;
            page.defaultFontStyle = f.style;
            r.end();
        } else if (keyword == "variable") {
            TemplateRec rec = fresh();
            rec.group = SmallInt(r.number("the variable class", -32768, 32767));
            rec.itemNumber = LongInt(r.number("the variable number", -2147483647L, 2147483647L));
            rec.kind = kTemplateCurrent;
            if (r.peekWord("kind")) {
                r.expect("kind");
                rec.kind = SmallInt(r.number("the kind", -32768, 32767));
            }
            position(r, rec);
            options(r, rec);
            add(rec);
        } else if (keyword == "text") {
            TemplateRec rec = fresh();
            rec.kind = rec.group = kTemplateFixedText;
            rec.nameText = Fixed<50>(r.text("the text"), "the text");
            position(r, rec);
            options(r, rec);
            add(rec);
        } else if (keyword == "line" || keyword == "box" || keyword == "oval") {
            TemplateRec rec = fresh();
            rec.kind = rec.group = keyword == "line" ? kTemplateLine : keyword == "box" ? kTemplateBox : kTemplateOval;
            r.expect("from");
            rec.top = SmallInt(r.number("the top", -kCoordinateLimit, kCoordinateLimit));
            rec.left = SmallInt(r.number("the left", -kCoordinateLimit, kCoordinateLimit));
            r.expect("to");
            const long bottom = r.number("the bottom", -kCoordinateLimit, kCoordinateLimit);
            const long right = r.number("the right", -kCoordinateLimit, kCoordinateLimit);
            rec.label = PStr<20>(std::to_string(bottom));
            rec.valueText = PStr<50>(std::to_string(right));
            rec.itemNumber = 1;
            while (!r.done()) {
                const std::string what = r.word("pen or band");
                if (what == "pen")
                    rec.itemNumber = LongInt(r.number("the pen size", 0, 255));
                else if (what == "band")
                    rec.band = SmallInt(r.number("the band", 0, 2));
                else
                    throw Fault("unknown shape setting \"" + what + "\"");
            }
            add(rec);
        } else if (keyword == "field") {
            TemplateRec rec = fresh();
            rec.kind = SmallInt(r.number("the kind", -32768, 32767));
            rec.group = rec.kind;
            position(r, rec);
            options(r, rec);
            add(rec);
        } else {
            throw Fault("unknown statement \"" + keyword + "\"");
        }
    }

    TemplateRec fresh() const {
        TemplateRec rec{};
        rec.fontName = PStr<20>(form_.doc.page.defaultFontName);
        rec.fontSize = form_.doc.page.defaultFontSize;
        rec.fontStyle = form_.doc.page.defaultFontStyle;
        return rec;
    }

    static void position(Reader& r, TemplateRec& rec) {
        r.expect("at");
        rec.top = SmallInt(r.number("the top", -kCoordinateLimit, kCoordinateLimit));
        rec.left = SmallInt(r.number("the left", -kCoordinateLimit, kCoordinateLimit));
    }

    static void options(Reader& r, TemplateRec& rec) {
        while (!r.done()) {
            const std::string what = r.word("an option");
            if (what == "font") {
                const FontChoice f = ReadFont(r);
                rec.fontName = f.name;
                rec.fontSize = f.size;
                rec.fontStyle = f.style;
            } else if (what == "sample") {
                rec.label = Fixed<20>(r.text("the sample text"), "the sample text");
            } else if (what == "answer") {
                rec.valueText = Fixed<50>(r.text("the answer text"), "the answer text");
            } else if (what == "value") {
                rec.nameText = Fixed<50>(r.text("the value text"), "the value text");
            } else if (what == "band") {
                rec.band = SmallInt(r.number("the band", 0, 2));
            } else if (what == "options") {
                rec.options = LongInt(r.number("the options", -2147483647L, 2147483647L));
            } else if (what == "class") {
                rec.group = SmallInt(r.number("the variable class", -32768, 32767));
            } else if (what == "number") {
                rec.itemNumber = LongInt(r.number("the variable number", -2147483647L, 2147483647L));
            } else {
                throw Fault("unknown option \"" + what + "\"");
            }
        }
    }

    void add(const TemplateRec& rec) {
        LayoutField field;
        field.rec = rec;
        form_.doc.fields.push_back(field);
    }

    Form& form_;
    std::vector<std::string>& errors_;
    bool haveName_ = false;
};

}  // namespace

bool Parse(const std::string& text, Form& form, std::vector<std::string>& errors) {
    form = Form{};
    const std::size_t before = errors.size();
    Parser parser(form, errors);
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) parser.line(++number, line);
    parser.finish();
    return errors.size() == before;
}

bool ParseFile(const std::string& path, Form& form, std::vector<std::string>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(path + ": error: cannot read the file");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> found;
    const bool ok = Parse(text.str(), form, found);
    for (const std::string& e : found) {
        const std::size_t colon = e.find(": ");
        const bool numbered = colon != std::string::npos && e.find_first_not_of("0123456789") == colon;
        errors.push_back(numbered ? path + ":" + e.substr(0, colon) + ": error: " + e.substr(colon + 2)
                                  : path + ": error: " + e);
    }
    return ok;
}

}  // namespace layoutsource
