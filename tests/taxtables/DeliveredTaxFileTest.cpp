// The tax-table file delivered with the program as the build makes it: the
// file "Zeruvu Rivodadi.tax" beside the program, whose bytes are the
// tax-table file's resource fork. Start-up installs it when the user's copy
// is missing or older, exactly as a copy in the program's own "Tax Tables ƒ"
// folder, and leaves nothing behind in the temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Launch.h"
#include "platform/Folders.h"
#include "platform/ResourceFork.h"
#include "platform/ScriptedUser.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "taxtables/engine/RivodadiEngine.h"
#include "tests/support/ScratchHome.h"
#include "tests/taxtables/TaxFileBuilder.h"
#include "ui/GroupedCount.h"

using taxtest::TaxFileBuilder;

namespace {

namespace fs = std::filesystem;

class DeliveredTaxFile : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        userDir_ = taxtest::Folder("Tax Tables \xC6\x92");
        GLOBALVARIABLES_ALTVREFS[kRivodadiFolderSlot] = userDir_;
        // The program lies outside the volume, as an installed one does.
        install_ = home() + "/../" + fs::path(home()).filename().string() + "-install";
        fs::create_directories(install_);
        initutils::SetInstallationFolderForTesting(install_);
        GLOBALVARIABLES_G_TAXTABLESAPPFDIRID = 0;
        platform::ResetLaunchForTesting();
    }
    void TearDown() override {
        EXPECT_EQ(platform::ScriptedUser::Get().pendingSteps(), 0u);
        initutils::SetInstallationFolderForTesting(std::string());
        fs::remove_all(install_);
        ScratchHome::TearDown();
    }
    FSSpec user(const char* name = kRivodadiFileName) const { return taxtest::Spec(userDir_, name); }

    static TaxFileBuilder File(LongInt build, const std::vector<const char*>& overrides = {}) {
        TaxFileBuilder b;
        b.simple(128, 11, 6.2, 6.2);
        b.baseTax(128, 11, "Social Security", 1, true);
        b.settings(2026, build);
        ResID id = 128;
        double rate = 1.0;
        for (const char* ein : overrides) b.userOverride(id++, ein, 11, rate++, 0.5);
        return b;
    }
    // The file beside the program: the fork's bytes of a tax-table file.
    std::vector<uint8_t> deliver(const TaxFileBuilder& file) {
        const FSSpec work = taxtest::Spec(taxtest::Folder("Work"), kRivodadiFileName);
        file.write(work);
        std::vector<uint8_t> fork;
        EXPECT_EQ(platform::ReadResourceFork(work, fork), noErr);
        FSpDelete(&work);
        std::ofstream(install_ + "/" + kRivodadiFileName, std::ios::binary)
            .write(reinterpret_cast<const char*>(fork.data()), std::streamsize(fork.size()));
        return fork;
    }
    std::vector<uint8_t> userFork() const {
        std::vector<uint8_t> fork;
        const FSSpec spec = user();
        EXPECT_EQ(platform::ReadResourceFork(spec, fork), noErr);
        return fork;
    }
    std::vector<std::string> alertTexts() const {
        std::vector<std::string> texts;
        for (const auto& a : rivodadisupport::AlertsShown()) texts.push_back(a.kind + ": " + a.text);
        return texts;
    }
    // The temporary folder holds nothing (when it exists at all).
    bool temporaryFolderEmpty() const {
        SmallInt vol = 0;
        LongInt temp = 0;
        if (FindFolder(kUserDomain, kTemporaryFolderType, kDontCreateFolder, &vol, &temp) != noErr) return true;
        return fs::is_empty(platform::PathOfDirID(temp));
    }

    LongInt userDir_ = 0;
    std::string install_;
};

// The user's copy is gone (removed, or never installed): the program's own
// copy takes its place, as it is, and is loaded.
TEST_F(DeliveredTaxFile, AMissingUserCopyIsInstalledFromBesideTheProgram) {
    const std::vector<uint8_t> delivered = deliver(File(6));
    bool installed = false;
    platform::ScriptedUser::Get().alertButton(1);
    RIVODADISUPPORT_INITIALIZERIVODADI(installed);
    EXPECT_TRUE(installed);
    EXPECT_TRUE(RIVODADISUPPORT_G_RIVODADIVALID);
    EXPECT_EQ(RIVODADISUPPORT_GETRIVODADIBUILD(), 6);
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"note: Your tax tables have been updated for the year 2026"}));
    EXPECT_EQ(userFork(), delivered);
    FInfo info{};
    const FSSpec spec = user();
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("RBtx"));
    EXPECT_EQ(info.fdCreator, FourCC("DivA"));
    EXPECT_TRUE(temporaryFolderEmpty());
    EXPECT_TRUE(fs::exists(install_ + "/" + kRivodadiFileName));
}

// An older user's copy is replaced with its overrides carried over; a copy of
// the same build stays as it is. Either way nothing is left behind.
TEST_F(DeliveredTaxFile, AnOlderUserCopyIsUpdatedAndTheSameBuildIsKept) {
    struct Case {
        LongInt userBuild;
        bool installed;
    };
    for (const Case c : {Case{5, true}, Case{6, false}}) {
        SCOPED_TRACE(c.userBuild);
        RIVODADISUPPORT_RESETOPENGLOBALS();
        platform::ResetDialogsForTesting();
        File(c.userBuild, {"11-1111111", "22-2222222"}).write(user());
        deliver(File(6));
        bool installed = !c.installed;
        if (c.installed) platform::ScriptedUser::Get().alertButton(1);
        RIVODADISUPPORT_INITIALIZERIVODADI(installed);
        EXPECT_EQ(installed, c.installed);
        EXPECT_TRUE(RIVODADISUPPORT_G_RIVODADIVALID);
        EXPECT_EQ(RIVODADISUPPORT_GETRIVODADIBUILD(), 6);
        EXPECT_EQ(taxtest::ResourceIDs(user(), kRBUserOverrideType), (std::vector<ResID>{128, 129}));
        RIVODADISUPPORT_REGISTEREIN(Str255("22-2222222"));
        EXPECT_DOUBLE_EQ(RBReturnTaxItemRate(11, true), 2.0);
        EXPECT_EQ(alertTexts().size(), c.installed ? 1u : 0u);
        EXPECT_TRUE(temporaryFolderEmpty());
        RIVODADISUPPORT_SHUTDOWNRIVODADI();
    }
}

// A user's copy whose fork is damaged (a companion cut short, one that is no
// companion, a fork whose map is gone, 100 MB of junk after it) is named as
// damaged (the one too long by its length and bound, unread) before the
// program's copy replaces it, and is kept beside it, not deleted.
TEST_F(DeliveredTaxFile, ADamagedUserCopyIsNamedAndKeptBeforeItIsReplaced) {
    const std::string companionPath = platform::CompanionPathOfSpec(user());
    const uint64_t junk = uint64_t(100) << 20;
    for (const char* damage : {"cut short", "no companion", "no map", "100 MB of junk"}) {
        SCOPED_TRACE(damage);
        RIVODADISUPPORT_RESETOPENGLOBALS();
        platform::ResetDialogsForTesting();
        File(6, {"11-1111111"}).write(user());
        std::string companion;
        {
            std::ifstream in(companionPath, std::ios::binary);
            companion.assign(std::istreambuf_iterator<char>(in), {});
        }
        if (std::string(damage) == "cut short") companion.resize(companion.size() / 2);
        else if (std::string(damage) == "no companion") companion = "damaged";
        else if (std::string(damage) == "no map") companion.resize(companion.size() - 40);
        std::ofstream(companionPath, std::ios::binary | std::ios::trunc) << companion;
        const bool tooLong = std::string(damage) == "100 MB of junk";
        if (tooLong) std::filesystem::resize_file(companionPath, companion.size() + junk);  // (zeros)
        const std::vector<uint8_t> delivered = deliver(File(6));
        bool installed = false;
        platform::ScriptedUser::Get().alertButton(1);  // the damage
        platform::ScriptedUser::Get().alertButton(1);  // the new copy
        RIVODADISUPPORT_INITIALIZERIVODADI(installed);
        EXPECT_TRUE(installed);
        EXPECT_TRUE(RIVODADISUPPORT_G_RIVODADIVALID);
        const std::vector<std::string> told = alertTexts();
        ASSERT_EQ(told.size(), 2u);
        EXPECT_NE(told[0].find("stop: The tax-table file \"Zeruvu Rivodadi.tax\""), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(tooLong ? "folder holds " + utilities::GroupedCount(int64_t(companion.size() + junk)) +
                                             " bytes, more than the 67,108,864 bytes it may hold and cannot be read"
                                       : std::string("is damaged")),
                  std::string::npos)
            << told[0];
        EXPECT_NE(told[0].find("It is replaced by the program's copy"), std::string::npos) << told[0];
        EXPECT_EQ(userFork(), delivered);
        // The damaged file is kept as it was.
        const FSSpec kept = taxtest::Spec(userDir_, "Damaged Zeruvu Rivodadi.tax");
        const std::string keptPath = platform::CompanionPathOfSpec(kept);
        if (tooLong) {
            EXPECT_EQ(std::filesystem::file_size(keptPath), companion.size() + junk);
        } else {
            std::ifstream in(keptPath, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), companion);
        }
        RIVODADISUPPORT_SHUTDOWNRIVODADI();
    }
}

// The compiled file's tables carry a checksum. The copy as compiled loads
// without a word; one byte changed in a rate (the fork still reads) is found
// when the file is opened, named, kept aside and replaced by the program's
// copy. A file the engine is asked to load directly is refused the same way.
TEST_F(DeliveredTaxFile, TablesThatFailTheirChecksumAreNamedAndReplaced) {
    std::vector<uint8_t> compiled;
    {
        std::ifstream in(PAYROLL_TAX_FILE, std::ios::binary);
        compiled.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(compiled.empty());
    std::ofstream(install_ + "/" + kRivodadiFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(compiled.data()), std::streamsize(compiled.size()));
    bool installed = false;
    platform::ScriptedUser::Get().alertButton(1);  // the first copy
    RIVODADISUPPORT_INITIALIZERIVODADI(installed);
    ASSERT_TRUE(installed);
    RIVODADISUPPORT_SHUTDOWNRIVODADI();

    for (const bool damage : {false, true}) {
        SCOPED_TRACE(damage);
        RIVODADISUPPORT_RESETOPENGLOBALS();
        platform::ResetDialogsForTesting();
        if (damage) {
            platform::rfork::Fork fork;
            ASSERT_EQ(platform::rfork::Parse(userFork(), fork), noErr);
            for (auto& type : fork.types)
                if (type.type == FourCC("SMts")) type.resources.at(0).data.at(1) ^= 0x01;
            std::vector<uint8_t> bytes;
            ASSERT_EQ(platform::rfork::Serialize(fork, bytes), noErr);
            const FSSpec spec = user();
            ASSERT_EQ(platform::WriteResourceFork(spec, bytes), noErr);
            EXPECT_EQ(RBInitRivodadi(nullptr, &spec), ioErr);
            platform::ScriptedUser::Get().alertButton(1);  // the damage
            platform::ScriptedUser::Get().alertButton(1);  // the new copy
        }
        const std::vector<uint8_t> before = userFork();
        installed = !damage;
        RIVODADISUPPORT_INITIALIZERIVODADI(installed);
        EXPECT_EQ(installed, damage);
        EXPECT_TRUE(RIVODADISUPPORT_G_RIVODADIVALID);
        EXPECT_EQ(userFork(), compiled);
        const std::vector<std::string> told = alertTexts();
        if (damage) {
            ASSERT_EQ(told.size(), 2u);
            EXPECT_NE(told[0].find("stop: The tax-table file \"Zeruvu Rivodadi.tax\""), std::string::npos) << told[0];
            EXPECT_NE(told[0].find("is damaged"), std::string::npos) << told[0];
            std::vector<uint8_t> kept;
            const FSSpec keptSpec = taxtest::Spec(userDir_, "Damaged Zeruvu Rivodadi.tax");
            EXPECT_EQ(platform::ReadResourceFork(keptSpec, kept), noErr);
            EXPECT_EQ(kept, before);
        } else {
            EXPECT_TRUE(told.empty());
        }
        RIVODADISUPPORT_SHUTDOWNRIVODADI();
    }
}

// A copy in the program's own "Tax Tables ƒ" folder on the volume comes first.
TEST_F(DeliveredTaxFile, TheProgramsTaxTablesFolderComesFirst) {
    deliver(File(7));
    GLOBALVARIABLES_G_TAXTABLESAPPFDISK = kVolumeRefNum;
    GLOBALVARIABLES_G_TAXTABLESAPPFDIRID = taxtest::Folder("Program Tax Tables");
    File(8).write(taxtest::Spec(GLOBALVARIABLES_G_TAXTABLESAPPFDIRID, kRivodadiFileName));
    bool installed = false;
    platform::ScriptedUser::Get().alertButton(1);
    RIVODADISUPPORT_INITIALIZERIVODADI(installed);
    EXPECT_TRUE(installed);
    EXPECT_EQ(RIVODADISUPPORT_GETRIVODADIBUILD(), 8);
    EXPECT_TRUE(temporaryFolderEmpty());
}

// Neither place has one: the user is told and the updater is started after
// the login (a login with full access); an updater that is not installed is
// named too.
TEST_F(DeliveredTaxFile, NoneBesideTheProgramStartsTheUpdater) {
    bool installed = true;
    platform::ScriptedUser::Get().alertButton(1).alertButton(1);
    RIVODADISUPPORT_INITIALIZERIVODADI(installed);
    EXPECT_FALSE(installed);
    EXPECT_FALSE(RIVODADISUPPORT_G_RIVODADIVALID);
    ASSERT_EQ(alertTexts().size(), 1u);
    EXPECT_EQ(alertTexts()[0].rfind("stop: Error #-43 accessing new Zeruvu Rivodadi.tax file.", 0), 0u);
    EXPECT_EQ(rivodadisupport::UpdaterStarts(), 0);
    EXPECT_TRUE(rivodadisupport::AfterLogin());
    EXPECT_EQ(rivodadisupport::UpdaterStarts(), 1);
    ASSERT_EQ(platform::Launches().size(), 1u);
    EXPECT_EQ(platform::Launches()[0].result, kNotInstalledErr);
    ASSERT_EQ(platform::ShownAlerts().size(), 2u);
    ASSERT_FALSE(platform::ShownAlerts()[1].texts.empty());
    EXPECT_EQ(platform::ShownAlerts()[1].texts[0],
              "Sorry, but the application \"Zeruvu Updater\" must be in the same folder as payroll to run updates.");
    EXPECT_TRUE(temporaryFolderEmpty());
}

}  // namespace
