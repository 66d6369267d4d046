#include "payrun/MicrLine.h"

#include <cstring>

#include "app/GlobalVariables.h"
#include "company/EditCompInfo.h"
#include "payrun/CheckFormValues.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "storage/CarbonSupport.h"

namespace {

// The company's bank record, copied out of the byte array that holds it.
MICRBankInfoRec BankInfo() {
    MICRBankInfoRec info{};
    static_assert(sizeof info == sizeof GLOBALVARIABLES_G_MICRBANKINFO);
    std::memcpy(&info, GLOBALVARIABLES_G_MICRBANKINFO, sizeof info);
    return info;
}

// A number between two control symbols.
Str255 Framed(std::string_view number, char symbol) {
    std::string s(1, symbol);
    s.append(number);
    s.push_back(symbol);
    return Str255::fromBytes(s);
}

// The framing of a transit or account number by the option word: frameBit on
// frames it with transit symbols (transitBit), else amount symbols
// (amountBit), else on-us symbols.
Str255 FramedNumber(std::string_view number, LongInt options, SmallInt frameBit, SmallInt transitBit,
                    SmallInt amountBit) {
    if (!CARBONSUPPORT_BTST(options, frameBit)) return Str255::fromBytes(number);
    if (CARBONSUPPORT_BTST(options, transitBit)) return Framed(number, 'A');
    if (CARBONSUPPORT_BTST(options, amountBit)) return Framed(number, 'B');
    return Framed(number, 'C');
}

}  // namespace

namespace checkform {
bool CurrentCompany(NewCompRec& company) { return CopyOfHandle(GLOBALVARIABLES_CURRENTCOMPANY, company); }
bool Version10CompInfo(version10CompInfoRec& info) { return CopyOfHandle(GLOBALVARIABLES_G_VERSION10COMPINFO, info); }
}  // namespace checkform

Str255 returnMICRValue(SmallInt variable) {
    const MICRBankInfoRec bank = BankInfo();
    NewCompRec company{};
    checkform::CurrentCompany(company);
    switch (variable) {
    case 1: {
        // A number below 1 marks a payment without a check (-111 a direct
        // deposit, -1 an unnumbered payment): the line carries no number.
        if (GLOBALVARIABLES_CHECKNUMBER < 1) return Str255();
        Str255 digits;
        NumToString(GLOBALVARIABLES_CHECKNUMBER, digits);
        return CARBONSUPPORT_BTST(bank.flags, micrFrameCheckNumber) ? Framed(digits.bytes(), 'C') : digits;
    }
    case 2:
        return FramedNumber(bank.text358.bytes(), bank.flags, micrFrameTransit, micrTransitWithTransit,
                            micrTransitWithAmount);
    case 3: {
        Str255 account = FramedNumber(bank.text374.bytes(), bank.flags, micrFrameAccount, micrAccountWithTransit,
                                      micrAccountWithAmount);
        for (std::size_t i = 1; i <= account.size(); ++i)
            if (account[i] == '-') account[i] = 'D';
        return account;
    }
    case 5:
        return Str255(company.name);
    case 6:
        return Str255(company.address);
    case 7: {
        version10CompInfoRec more{};
        checkform::Version10CompInfo(more);
        return Str255(more.address2);
    }
    case 8:
        return Str255(company.city);
    case 9:
        return Str255(company.state);
    case 10:
        return Str255(company.zip);
    case 12:
        return Str255(bank.text0);
    case 13:
        return Str255(bank.text102);
    case 15:
        return Str255(bank.text358);
    case 16:
        return Str255(bank.text374);
    default:  // 4, 11, 14 and every variable outside 1 to 16
        return Str255();
    }
}
