// The guide in docs/ is held to the code: every PAYROLL_ setting the code
// reads has its row in the settings table, every exit status the program
// returns has its row in the main job's table, and the README stays a short
// page that opens with the two commands and points at pages that exist.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#ifndef PAYROLL_SOURCE_DIR
#error "PAYROLL_SOURCE_DIR names the source tree"
#endif

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Every C and C++ file of the tree; the build folders and hidden ones are not sources.
std::vector<fs::path> SourceFiles(const fs::path& root) {
    std::vector<fs::path> out;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            if (name.rfind("build", 0) == 0 || name.rfind('.', 0) == 0) it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext == ".cpp" || ext == ".h" || ext == ".c") out.push_back(it->path());
    }
    return out;
}

bool IsNameChar(char c) { return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

struct Quoted {
    std::size_t at;    // where the opening quote stands
    std::string name;  // PAYROLL_... (a prefix when it ends in '_')
};

// The quoted setting names in a piece of code: "PAYROLL_NAME".
std::vector<Quoted> QuotedSettings(std::string_view text) {
    std::vector<Quoted> out;
    constexpr std::string_view kOpen = "\"PAYROLL_";
    for (std::size_t at = text.find(kOpen); at != std::string_view::npos; at = text.find(kOpen, at + 1)) {
        std::size_t end = at + 1;
        while (end < text.size() && IsNameChar(text[end])) ++end;
        if (end < text.size() && text[end] == '"') out.push_back({at, std::string(text.substr(at + 1, end - at - 1))});
    }
    return out;
}

std::string Trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// The settings the code reads from the environment: a name quoted in the
// argument of a getenv call, or held by the named constant it is given, and
// a quoted prefix ("PAYROLL_APP_") in a file that reads the environment.
std::set<std::string> SettingsTheCodeReads(const fs::path& root) {
    std::map<std::string, std::string> constants;  // kName -> the setting it holds
    std::vector<std::string> texts;
    // (This file is left out: its own examples are not settings.)
    for (const fs::path& file : SourceFiles(root))
        if (file.filename() != fs::path(__FILE__).filename()) texts.push_back(ReadText(file));
    for (const std::string& text : texts) {
        for (const Quoted& q : QuotedSettings(text)) {
            const std::size_t lineStart = text.rfind('\n', q.at) == std::string::npos ? 0 : text.rfind('\n', q.at) + 1;
            std::string before = Trimmed(std::string_view(text).substr(lineStart, q.at - lineStart));
            if (before.find("constexpr") == std::string::npos || before.empty() || before.back() != '=') continue;
            before = Trimmed(std::string_view(before).substr(0, before.size() - 1));
            if (before.size() >= 2 && before.compare(before.size() - 2, 2, "[]") == 0) before.resize(before.size() - 2);
            std::size_t start = before.size();
            while (start > 0 && IsIdentifierChar(before[start - 1])) --start;
            if (start < before.size()) constants[before.substr(start)] = q.name;
        }
    }
    std::set<std::string> read;
    for (const std::string& text : texts) {
        constexpr std::string_view kCall = "getenv(";
        const bool readsEnvironment = text.find(kCall) != std::string::npos || text.find("environ;") != std::string::npos;
        for (std::size_t at = text.find(kCall); at != std::string::npos; at = text.find(kCall, at + 1)) {
            const std::size_t open = at + kCall.size();
            std::size_t close = open;
            for (int depth = 1; close < text.size() && depth > 0; ++close) {
                if (text[close] == '(') ++depth;
                if (text[close] == ')') --depth;
            }
            const std::string argument = Trimmed(std::string_view(text).substr(open, close - 1 - open));
            for (const Quoted& q : QuotedSettings(argument)) read.insert(q.name);
            if (const auto named = constants.find(argument); named != constants.end()) read.insert(named->second);
        }
        if (readsEnvironment)
            for (const Quoted& q : QuotedSettings(text))
                if (q.name.back() == '_') read.insert(q.name);
    }
    return read;
}

// The table rows of a page of the guide: the cells of each line that starts with '|'.
std::vector<std::vector<std::string>> TableRows(const std::string& page) {
    std::vector<std::vector<std::string>> rows;
    std::size_t lineStart = 0;
    while (lineStart < page.size()) {
        std::size_t lineEnd = page.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = page.size();
        const std::string line = Trimmed(std::string_view(page).substr(lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;
        if (line.empty() || line.front() != '|') continue;
        std::vector<std::string> cells;
        std::size_t cellStart = 1;
        for (std::size_t bar = line.find('|', 1); bar != std::string::npos; bar = line.find('|', bar + 1)) {
            cells.push_back(Trimmed(std::string_view(line).substr(cellStart, bar - cellStart)));
            cellStart = bar + 1;
        }
        if (!cells.empty()) rows.push_back(cells);
    }
    return rows;
}

// The backticked names in the first cell of each row of the settings tables.
std::set<std::string> SettingsInTheTable(const std::string& page) {
    std::set<std::string> names;
    for (const auto& row : TableRows(page)) {
        const std::string& cell = row.front();
        for (std::size_t open = cell.find('`'); open != std::string::npos;) {
            const std::size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) break;
            names.insert(cell.substr(open + 1, close - open - 1));
            open = cell.find('`', close + 1);
        }
    }
    return names;
}

bool Documented(const std::string& setting, const std::set<std::string>& table) {
    if (setting.back() != '_') return table.count(setting) > 0;
    for (const std::string& name : table)  // a prefix: a row for the names it begins
        if (name.rfind(setting, 0) == 0 && name.size() > setting.size()) return true;
    return false;
}

int Number(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

// Every number after '=' in a piece of code ("kStatusOK = 0,").
std::set<int> AssignedNumbers(std::string_view code) {
    std::set<int> out;
    for (std::size_t at = code.find('='); at != std::string_view::npos; at = code.find('=', at + 1)) {
        std::size_t start = at + 1;
        while (start < code.size() && code[start] == ' ') ++start;
        std::size_t end = start;
        while (end < code.size() && std::isdigit(static_cast<unsigned char>(code[end]))) ++end;
        if (end > start) out.insert(Number(code.substr(start, end - start)));
    }
    return out;
}

// The exit statuses the program can end with: the values of the program's
// status list, the start-up's own exit constants, and a number that main
// returns as it is.
std::set<int> ExitStatusesOfTheProgram(const fs::path& root) {
    std::set<int> statuses;
    const std::string mainJob = ReadText(root / "app/MainJob.h");
    const std::size_t list = mainJob.find("enum Status {");
    if (list != std::string::npos) {
        const std::size_t end = mainJob.find("};", list);
        for (int n : AssignedNumbers(std::string_view(mainJob).substr(list, end - list))) statuses.insert(n);
    }
    for (const auto& entry : fs::directory_iterator(root / "app")) {
        if (entry.path().extension() != ".h") continue;
        const std::string text = ReadText(entry.path());
        constexpr std::string_view kExit = "constexpr int kExit";
        for (std::size_t at = text.find(kExit); at != std::string::npos; at = text.find(kExit, at + 1))
            for (int n : AssignedNumbers(std::string_view(text).substr(at, text.find(';', at) - at))) statuses.insert(n);
    }
    const std::string main = ReadText(root / "app/main.cpp");
    constexpr std::string_view kReturn = "return ";
    for (std::size_t at = main.find(kReturn); at != std::string::npos; at = main.find(kReturn, at + 1)) {
        std::size_t end = at + kReturn.size();
        while (end < main.size() && std::isdigit(static_cast<unsigned char>(main[end]))) ++end;
        if (end > at + kReturn.size() && main[end] == ';')
            statuses.insert(Number(std::string_view(main).substr(at + kReturn.size(), end - at - kReturn.size())));
    }
    return statuses;
}

std::set<int> StatusesInTheTable(const std::string& page) {
    std::set<int> out;
    for (const auto& row : TableRows(page)) {
        const std::string& cell = row.front();
        if (!cell.empty() && cell.size() < 4 &&
            cell.find_first_not_of("0123456789") == std::string::npos)
            out.insert(Number(cell));
    }
    return out;
}

TEST(GuideTest, EverySettingTheCodeReadsHasItsRowInTheSettingsTable) {
    const fs::path root = PAYROLL_SOURCE_DIR;
    const std::set<std::string> read = SettingsTheCodeReads(root);
    // The reading is found at all: settings read directly, through a named constant, and by a prefix.
    for (const char* known : {"PAYROLL_DISK_FLUSH", "PAYROLL_RUN_DATE", "PAYROLL_DEFAULT_PASSWORD", "PAYROLL_APP_",
                              "PAYROLL_BENCH_EMPLOYEES", "PAYROLL_TEST_DISPLAY"})
        EXPECT_TRUE(read.count(known)) << known << " is read by the code but was not found";
    // An X11 property of the same prefix is no setting.
    EXPECT_FALSE(read.count("PAYROLL_CLIPBOARD"));

    const std::set<std::string> table = SettingsInTheTable(ReadText(root / "docs/settings.md"));
    for (const std::string& setting : read)
        EXPECT_TRUE(Documented(setting, table)) << setting << " is read by the code and has no row in docs/settings.md";
}

TEST(GuideTest, EveryExitStatusOfTheProgramHasItsRowInTheMainJobsTable) {
    const fs::path root = PAYROLL_SOURCE_DIR;
    const std::set<int> statuses = ExitStatusesOfTheProgram(root);
    for (int known = 0; known <= 8; ++known) EXPECT_TRUE(statuses.count(known)) << "exit status " << known << " not found";
    const std::set<int> table = StatusesInTheTable(ReadText(root / "docs/main-job.md"));
    for (int status : statuses)
        EXPECT_TRUE(table.count(status)) << "exit status " << status << " has no row in docs/main-job.md";
    for (int row : table) EXPECT_TRUE(statuses.count(row)) << "docs/main-job.md has a row for exit status " << row << ", which the program never returns";
}

// The scanners themselves, on small pieces of code and pages.
TEST(GuideTest, TheScannersFindWhatTheyLookFor) {
    const std::string page =
        "| Name | Meaning |\n|---|---|\n| `PAYROLL_A` | a |\n|`PAYROLL_APP_<creator>`, `PAYROLL_B`|b|\n"
        "Text with `PAYROLL_C` outside a table.\n| 3 | three |\n| 12 | twelve |\n| 7a | not a status |\n";
    const std::set<std::string> table = SettingsInTheTable(page);
    EXPECT_TRUE(Documented("PAYROLL_A", table));
    EXPECT_TRUE(Documented("PAYROLL_B", table));
    EXPECT_TRUE(Documented("PAYROLL_APP_", table));
    EXPECT_FALSE(Documented("PAYROLL_C", table));  // named in the text, not in the table
    EXPECT_FALSE(Documented("PAYROLL_AP", table));
    EXPECT_EQ(StatusesInTheTable(page), (std::set<int>{3, 12}));
    EXPECT_EQ(AssignedNumbers("enum S { kA = 0, kB = 12,  kC = 3 };"), (std::set<int>{0, 3, 12}));
    const std::vector<Quoted> quoted = QuotedSettings(R"(f("PAYROLL_X"); g("PAYROLL_lower"); h("PAYROLL_Y_");)");
    ASSERT_EQ(quoted.size(), 2u);
    EXPECT_EQ(quoted[0].name, "PAYROLL_X");
    EXPECT_EQ(quoted[1].name, "PAYROLL_Y_");
}

TEST(GuideTest, TheReadmeIsShortOpensWithTheTwoCommandsAndItsLinksLead) {
    const fs::path root = PAYROLL_SOURCE_DIR;
    const std::string readme = ReadText(root / "README.md");
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < readme.size();) {
        std::size_t end = readme.find('\n', start);
        if (end == std::string::npos) end = readme.size();
        lines.push_back(readme.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_LT(lines.size(), 150u);
    std::string opening;
    for (std::size_t k = 0; k < lines.size() && k < 6; ++k) opening += lines[k] + "\n";
    EXPECT_NE(opening.find("bash scripts/run.sh"), std::string::npos);
    EXPECT_NE(opening.find("bash scripts/test.sh"), std::string::npos);
    EXPECT_NE(ReadText(root / ".ci/run").find("bash scripts/test.sh"), std::string::npos);
    int links = 0;
    constexpr std::string_view kLink = "](docs/";
    for (std::size_t at = readme.find(kLink); at != std::string::npos; at = readme.find(kLink, at + 1)) {
        const std::size_t close = readme.find_first_of(")#", at + 2);
        const std::string target = readme.substr(at + 2, close - at - 2);
        ++links;
        EXPECT_TRUE(fs::is_regular_file(root / target)) << "README.md links to " << target << ", which is not there";
    }
    EXPECT_GE(links, 9);
}

}  // namespace
