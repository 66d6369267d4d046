// The whole values of a check form's fields, kept beside the layout's value
// texts, which hold 50 characters.
#pragma once

#include "layout/TemplateFiles.h"
#include "platform/MacTypes.h"

namespace setprintunit {
// The whole value that SETPRINTUNIT_GETTHEVAR last gave the field: a value
// longer than the field's value text (a company address of up to 100
// characters) is printed whole; otherwise the value text.
Str255 FieldValue(TemplateHndl field);
}  // namespace setprintunit
