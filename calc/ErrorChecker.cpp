#include "calc/ErrorChecker.h"

#include "payrun/SetPrintUnit.h"
#include "ui/Updateer.h"

void ERRORCHECKER_GETGROSSNET(LongInt& gross, LongInt& net, LongInt& deductions, LongInt& employerPaid) {
    UPDATEER_GETGROSSNET(gross, net, deductions, employerPaid);
    SETPRINTUNIT_GROSSPAY = gross;
    SETPRINTUNIT_NETPAY = net;
}
