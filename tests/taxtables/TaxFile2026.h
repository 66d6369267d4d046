// A fixture that starts the tax tables the way the program does, with the
// tax-table file the build compiled for 2026: the file is delivered in the
// program's "Tax Tables ƒ" folder, the start-up installs it into the user's
// folder and loads it, on the layer's clock (12 December 2026).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "taxtables/engine/RivodadiEngine.h"
#include "tests/support/ScratchHome.h"

#ifndef PAYROLL_TAX_FILE
#error "PAYROLL_TAX_FILE names the compiled tax-table file (tools/taxc/CMakeLists.txt)"
#endif

namespace taxtest {

// The resource fork of the compiled "Zeruvu Rivodadi.tax".
inline std::vector<uint8_t> TaxFile2026Bytes() {
    std::ifstream in(PAYROLL_TAX_FILE, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A folder of the home folder (the one there is, when it exists).
inline LongInt MakeFolder(const char* name) {
    LongInt dirID = 0;
    if (DirCreate(kVolumeRefNum, fsRtDirID, Str255(name), &dirID) == dupFNErr) {
        CatInfo info;
        GetCatInfo(kVolumeRefNum, fsRtDirID, 0, Str255(name), &info);
        dirID = info.dirID;
    }
    return dirID;
}

// Delivers the 2026 file in the program's "Tax Tables" folder and starts the
// tax tables as the program's start-up does; userFile: the installed file.
inline void StartTaxTables2026(FSSpec& userFile) {
    std::vector<uint8_t> bytes = TaxFile2026Bytes();
    ASSERT_FALSE(bytes.empty()) << "no tax-table file at " PAYROLL_TAX_FILE;
    LongInt delivered = MakeFolder("Program Tax Tables");
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, delivered, Str255(kRivodadiFileName), &spec);
    ASSERT_EQ(FSpCreate(&spec, FourCC("DivA"), FourCC("RBtx"), 0), noErr);
    ASSERT_EQ(platform::WriteResourceFork(spec, bytes), noErr);
    GLOBALVARIABLES_G_TAXTABLESAPPFDISK = kVolumeRefNum;
    GLOBALVARIABLES_G_TAXTABLESAPPFDIRID = delivered;
    CARBONSUPPORT_ORIGINALVOLUME = kVolumeRefNum;
    GLOBALVARIABLES_ALTVREFS[kRivodadiFolderSlot] = MakeFolder("Tax Tables ƒ");
    // At start-up the check date is today.
    unsigned long now = 0;
    GetDateTime(&now);
    GLOBALVARIABLES_TODAYSDATE = LongWord(now);
    // The note that the tax tables were updated for 2026 is answered.
    platform::ScriptedUser::Get().alertButton(1);
    bool installed = false;
    RIVODADISUPPORT_INITIALIZERIVODADI(installed);
    EXPECT_TRUE(platform::ScriptedUser::Get().finished());
    ASSERT_TRUE(installed);
    ASSERT_TRUE(RIVODADISUPPORT_G_RIVODADIVALID);
    FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[kRivodadiFolderSlot], Str255(kRivodadiFileName),
                 &userFile);
}

class TaxFile2026 : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        StartTaxTables2026(userFile_);
    }
    void TearDown() override {
        RBCloseRivodadi();
        if (GLOBALVARIABLES_MAINBLOCK) DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
        GLOBALVARIABLES_MAINBLOCK = nullptr;
        ScratchHome::TearDown();
    }

    // The loaded employee: pay period and tax configuration.
    void employee(SmallInt payPeriod, const char* config) {
        if (!GLOBALVARIABLES_MAINBLOCK) GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
        (**reinterpret_cast<NewRecord**>(GLOBALVARIABLES_MAINBLOCK)).payPeriod = payPeriod;
        GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255(config);
    }

    static LongInt MakeFolder(const char* name) { return taxtest::MakeFolder(name); }

    FSSpec userFile_{};
};

}  // namespace taxtest
