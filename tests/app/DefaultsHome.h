// A scratch home with the payroll folder set found and the program's
// defaults loaded, as the program has them after the first steps of its
// start (passwords hashed at the smallest cost, no default password set
// from outside), and the scripted user at hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/InitUtils.h"
#include "app/NewPrefsPasswords.h"
#include "platform/ScriptedUser.h"
#include "tests/support/ScratchHome.h"

class DefaultsHome : public ScratchHome {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    void SetUp() override {
        ScratchHome::SetUp();
        unsetenv(newprefs::kDefaultPasswordVariable);
        newprefs::SetFastPasswordHashingForTesting(true);
        std::filesystem::create_directories(home() + "/Documents/Zeruvu Varezev/Defaults ƒ");
        // The forms program's folder, so that the start does not ask for it.
        std::filesystem::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
    }
};
