// Seeds of the Records harness: each record type's and each handle type's
// zero record, and records of the sample company in the starting data, each
// after the byte that picks its type.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/Zip.h"
#include "storage/PayrollVariables.h"

namespace fs = std::filesystem;

namespace {

// Set by main before the first call of Seed, which puts it in front of each seed's name.
std::string g_dir;

// The pick becomes the single byte the harness reads first. It has to stay below the number of
// record and handle types together, since a byte from there on makes the harness look the type up
// by its name in capitals.
void Seed(const std::string& name, std::size_t pick, const std::string& bytes) {
    if (!fuzz::WriteFile(g_dir + "/" + name, std::string(1, char(pick)) + bytes)) fuzz::Fail("a seed cannot be written");
}

// The index serves directly as the pick, because the harness counts record types from 0, ahead of
// the handle types. The name must match in case too.
std::size_t RecordPick(std::string_view name) {
    const auto types = recordstore::RecordTypes();
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i].name == name) return i;
    fuzz::Fail("no such record type");
}

// `size` bytes of a sample file from `offset` ("" when the file is shorter).
std::string Sample(const fs::path& file, std::size_t offset, std::size_t size) {
    const std::string bytes = fuzz::ReadFile(file.string());
    // A record cut off by the end of the file is refused whole: at offset 806 the file needs at
    // least 806 + size bytes.
    return bytes.size() >= offset + size ? bytes.substr(offset, size) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED-FOLDER\n", argv[0]);
        return 2;
    }
    g_dir = argv[1];
    const auto records = recordstore::RecordTypes();
    const auto handles = recordstore::HandleTypes();
    for (std::size_t i = 0; i < records.size(); ++i)
        Seed("zero-" + std::string(records[i].name), i, std::string(std::size_t(records[i].size), '\0'));
    // Handle types follow the record types in the harness's numbering, so the first one has the
    // pick records.size().
    for (std::size_t i = 0; i < handles.size(); ++i)
        Seed("zero-" + std::string(handles[i].name), records.size() + i, std::string(std::size_t(handles[i].size), '\0'));

    // Records of the sample company.
    const std::string& home = fuzz::ScratchHome();
    std::string why;
    if (platform::zip::Unpack(PAYROLL_STARTING_DATA, home, nullptr, &why) != noErr) {
        std::fprintf(stderr, "the starting data cannot be unpacked: %s\n", why.c_str());
        return 1;
    }
    const fs::path data = fs::path(home) / "Starting Data";
    const fs::path employees = data / "Sample Company" / "Employee Files \xC6\x92";
    struct Sampled {
        const char* seed;
        std::string_view type;
        fs::path file;
        std::size_t offset;
    } samples[] = {
        {"sample-DefaultBlock", "DefaultBlock", data / "Defaults \xC6\x92" / "Pay Defaults", 0},
        {"sample-NewRecord", "NewRecord", employees / "Carter, James", 0},
        {"sample-OtherRecord", "OtherRecord", employees / "Carter, James", 806},
        {"sample-IncWithRec", "IncWithRec", employees / "Deduction Types", 0},
        {"sample-V9Register", "V9Register", data / "Sample Company" / "Registers \xC6\x92" / "Check Register", 0},
    };
    // The length comes from the type's entry in the record store, so a sample is exactly one whole
    // record and the harness expects its bytes back unchanged.
    for (const Sampled& s : samples) {
        const std::size_t pick = RecordPick(s.type);
        const std::string bytes = Sample(s.file, s.offset, std::size_t(records[pick].size));
        if (bytes.empty()) {
            std::fprintf(stderr, "no sample record in %s\n", s.file.c_str());
            return 1;
        }
        Seed(s.seed, pick, bytes);
    }
    // The folder has to be emptied first, since fs::remove deletes a directory only when nothing
    // is left in it and throws otherwise.
    fuzz::ClearScratchHome();
    fs::remove(home);
    return 0;
}
