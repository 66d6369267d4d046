// Makes the seeds of the help-file harness: a version-2 file with one set
// whose pages carry a good link, hostile links and a hostile movie name.
//   HelpFileSeeds <seed folder>
#include <string>

#include "fuzz/FuzzSupport.h"

namespace {

std::string BigEndian(unsigned value, int bytes) {
    std::string out;
    for (int k = bytes - 1; k >= 0; --k) out.push_back(char((value >> (8 * k)) & 0xFF));
    return out;
}

std::string Pascal(const std::string& s, std::size_t capacity) {
    std::string out(1, char(s.size()));
    out += s;
    out.resize(capacity + 1, '\0');
    return out;
}

// One resource of the harness's input.
std::string Resource(int type, unsigned id, const std::string& bytes) {
    return std::string(1, char(type)) + BigEndian(id, 2) + char(bytes.size()) + bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: HelpFileSeeds <seed folder>");
    const std::string folder = argv[1];
    std::string set = Pascal("Topic", 255) + Pascal("::.bashrc", 255) + Pascal("", 255) + BigEndian(7, 2) +
                      BigEndian(200, 2) + std::string(4, '\0');
    std::string input = BigEndian(unsigned(set.size()), 2) + set;
    input += Resource(0, 128, BigEndian(2, 4));
    std::string list;
    for (unsigned page = 1; page <= 3; ++page) list += BigEndian(page, 2) + std::string(4, '\0');
    input += Resource(1, 200, list);
    const char* const links[3] = {"12;https://www.example.com/help", "file:///etc/passwd", "javascript:x"};
    for (unsigned page = 1; page <= 3; ++page) {
        input += Resource(2, page, std::string(1, char(5)) + "Title");
        input += Resource(3, page, "The page's text.");
        const std::string link = links[page - 1];
        input += Resource(4, page, std::string(1, char(link.size())) + link);
        input += Resource(5, page, BigEndian(page & 1, 4));
    }
    if (!fuzz::WriteFile(folder + "/help-1", input)) fuzz::Fail("cannot write a seed");
    return 0;
}
