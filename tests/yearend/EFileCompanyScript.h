// The company dialog of the electronic filing file (13501, its first field
// current) completed by the scripted user with what the sample company lacks
// for the file: an EIN that is one (five tabs from the name), the submitter's
// user ID and a contact with telephone and e-mail.
#pragma once

#include "platform/ScriptedUser.h"

namespace yearendtest {

inline void CompleteEFileCompany(platform::ScriptedUser& user) {
    for (int i = 0; i < 5; ++i) user.key("tab");  // name, address, city, state, ZIP, EIN
    // After the user ID: the vendor code beside it, the other EIN, then the contact.
    user.type("36-1234567").key("tab").type("ABCD1234").key("tab").key("tab").key("tab").type("Pat Payroll");
    user.key("tab").type("(217) 555-0100").key("tab").key("tab").type("pat@example.com");
}

}  // namespace yearendtest
