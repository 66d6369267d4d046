// The census of the refusals of typed numbers and dates: every message the
// program gives when a typed number or date is refused names what was typed
// or what may be typed (its range, or its form such as MM/DD/YY). The
// program's sources are read, each refusal found by its words, and a refusal
// that names neither is listed with its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#ifndef PAYROLL_SOURCE_DIR
#error "PAYROLL_SOURCE_DIR names the source tree"
#endif

namespace {

namespace fs = std::filesystem;

// The words of a refusal of a typed number or date.
const std::regex kRefusal(
    R"((is not|isn't) (a|an) (whole )?(number|date|amount)|must be (a|an) (whole )?(number|date|amount)|)"
    R"(must be (greater|less|more) than|couldn't be converted|can't (read|turn)[^"]*date|)"
    R"(not a valid (number|date)|must be between|is not a check number)",
    std::regex::icase);
// What the whole statement names: the value typed (quoted into the text), a
// range, or the form to type.
const std::regex kNamesValue(R"(\\"" *\+|\+ *"\\"|%s|\\"\^[0-9]|[Qq]uoted\(|to_string\()");
// A text that goes on with the value: "… you typed (" or "…: " and what follows.
const std::regex kValueFollows(R"re((\(|: )"$)re");
const std::regex kNamesRange(R"(from [-0-9$]|RangeText|" to "| to [0-9]|from " *\+|up to [a-z]+ digits)");
const std::regex kNamesForm(R"(MM/DD/YY|DDMMYY|such as|for example|or "DD")", std::regex::icase);

struct Found {
    std::string where;
    std::string statement;
};

// The statement around position at: from the end of the one before to its own end.
std::string StatementAround(const std::string& text, std::size_t at) {
    std::size_t begin = text.find_last_of(";{}", at);
    begin = begin == std::string::npos ? 0 : begin + 1;
    std::size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    return text.substr(begin, end - begin);
}

std::vector<Found> RefusalsNamingNeither(const fs::path& root, int& refusals) {
    std::vector<Found> out;
    const std::regex literal(R"("(?:[^"\\\n]|\\.)*")");
    for (const char* dir : {"app", "benefits", "calc", "company", "hr", "items", "layout", "ledgers", "links",
                            "payrun", "reports", "storage", "taxtables", "timecards", "ui", "yearend"}) {
        if (!fs::is_directory(root / dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
            if (entry.path().extension() != ".cpp") continue;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator();
                 ++it) {
                const std::string words = it->str();
                if (!std::regex_search(words, kRefusal)) continue;
                // Comments quoting a message are not messages.
                const std::size_t at = std::size_t(it->position());
                const std::size_t lineStart = text.rfind('\n', at) + 1;
                if (text.compare(lineStart, std::string::npos, "//", 0, 2) == 0 ||
                    text.substr(lineStart, at - lineStart).find("//") != std::string::npos)
                    continue;
                ++refusals;
                const std::string statement = StatementAround(text, at);
                if (std::regex_search(words, kValueFollows) || std::regex_search(statement, kNamesValue) ||
                    std::regex_search(statement, kNamesRange) || std::regex_search(statement, kNamesForm))
                    continue;
                const long line = long(std::count(text.begin(), text.begin() + long(at), '\n')) + 1;
                out.push_back({fs::relative(entry.path(), root).generic_string() + ":" + std::to_string(line), words});
            }
        }
    }
    return out;
}

TEST(RefusalCensus, EveryRefusalOfATypedNumberOrDateNamesTheValueOrWhatMayBeTyped) {
    int refusals = 0;
    const std::vector<Found> found = RefusalsNamingNeither(PAYROLL_SOURCE_DIR, refusals);
    EXPECT_GT(refusals, 30) << "the census found the program's refusals";
    for (const Found& f : found) ADD_FAILURE() << f.where << ": " << f.statement;
}

// The census tells a refusal that names neither from those that name one.
TEST(RefusalCensus, ItTellsTheRefusalsThatNameNothingApart) {
    const fs::path scratch = fs::temp_directory_path() / "refusal-census";
    fs::remove_all(scratch);
    fs::create_directories(scratch / "ui");
    std::ofstream(scratch / "ui" / "Sample.cpp")
        << "void A() { StopMessage(Str255(\"Your new rate couldn't be converted.  Please check it.\")); }\n"
           "void B() { StopMessage(Str255(\"The rate \\\"\" + typed + \"\\\" is not a number.\")); }\n"
           "void C() { StopMessage(Str255(\"The count must be a whole number from 1 to 5.\")); }\n"
           "void D() { StopMessage(Str255(\"Your date isn't a date that I recognize.  Please use MM/DD/YY.\")); }\n"
           "void E() { StopMessage(Str255(\"\\\"Amount\\\" must be greater than zero.  Please try again.\")); }\n"
           "// \"The rate is not a number.\" in a comment is no message\n";
    int refusals = 0;
    const std::vector<Found> found = RefusalsNamingNeither(scratch, refusals);
    fs::remove_all(scratch);
    EXPECT_EQ(refusals, 5);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].where, "ui/Sample.cpp:1");
    EXPECT_EQ(found[1].where, "ui/Sample.cpp:5");
}

}  // namespace
