// The front end in use (FrontEnd.h): the scripted user unless a live one is installed.
#include "platform/FrontEnd.h"

#include "platform/ScriptedUser.h"

namespace platform {

namespace {
FrontEnd* gInstalled = nullptr;
}

FrontEnd& CurrentFrontEnd() {
    if (gInstalled) return *gInstalled;
    return ScriptedUser::Get();
}

void SetFrontEnd(FrontEnd* frontEnd) { gInstalled = frontEnd; }

}  // namespace platform
