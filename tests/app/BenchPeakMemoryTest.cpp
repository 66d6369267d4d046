// The peak memory the pay-run benchmarks report for a pass is the pass's own
// process's (bench/ChildPass.h), not the harness's: the pass is this test
// program started again, and the memory the harness holds beyond it does
// not show in its figure (a child's maximum resident set as wait4 gives it
// would have the harness's in it).
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ChildPass.h"

namespace {

constexpr std::size_t kHarnessHolds = std::size_t(96) << 20;
const char* const kPassSetting = "PAYROLL_PEAK_MEMORY_PASS";

// A block of memory mapped and made resident, unmapped when it goes.
class Resident {
public:
    explicit Resident(std::size_t bytes) : bytes_(bytes) {
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return;
        block_ = static_cast<char*>(p);
        std::memset(block_, 1, bytes_);
    }
    ~Resident() {
        if (block_) ::munmap(block_, bytes_);
    }
    Resident(const Resident&) = delete;
    Resident& operator=(const Resident&) = delete;
    bool made() const { return block_ != nullptr; }

private:
    std::size_t bytes_;
    char* block_ = nullptr;
};

TEST(BenchPeakMemory, IsThePassProcessOwnNotTheHarness) {
    if (std::getenv(kPassSetting)) {
        // The pass (this test program started again on this test alone).
        childpass::Send("peak_bytes", childpass::PeakResidentBytes());
        return;
    }
    const Resident held(kHarnessHolds);
    ASSERT_TRUE(held.made());
    const double harnessPeak = childpass::PeakResidentBytes();
    ASSERT_GT(harnessPeak, double(kHarnessHolds));
    // The pass runs this test alone, whatever shard of the tests this is.
    std::vector<std::string> environment;
    for (const std::string& e : childpass::CurrentEnvironment())
        if (e.rfind("GTEST_", 0) != 0) environment.push_back(e);
    environment.push_back(std::string(kPassSetting) + "=1");
    const childpass::Outcome out =
        childpass::Run({"/proc/self/exe", "--gtest_filter=BenchPeakMemory.IsThePassProcessOwnNotTheHarness"},
                       environment);
    ASSERT_EQ(out.error, "");
    ASSERT_TRUE(out.figures.contains("peak_bytes"));
    const double peak = out.figures.at("peak_bytes");
    EXPECT_GT(peak, 0);
    // (The same program, so about the same memory but the harness's block.)
    EXPECT_LT(peak, harnessPeak - double(kHarnessHolds) / 2) << "the harness's memory counted in the pass's peak";
}

}  // namespace
