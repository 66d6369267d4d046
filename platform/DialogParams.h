// The parameter texts ("^0" … "^3") of a dialog's static texts.
#pragma once

#include "platform/Dialogs.h"

namespace platform {

// Gives a dialog's static texts the parameter texts of now for good, so that
// the ParamText of a question or message shown over it later does not show
// in them.
void FreezeParamTexts(DialogPtr dialog);

}  // namespace platform
