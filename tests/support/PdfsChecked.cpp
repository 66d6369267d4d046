// Every PDF a test program prints is read by qpdf --check, a reader nobody in
// this project wrote, as it takes its name: a file it finds damaged or
// repairs fails the test that printed it. scripts/deps.sh installs qpdf.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/Printing.h"
#include "tests/platform/PdfProbe.h"

namespace {
// qpdf as found on PATH when the program starts (a test may change PATH
// while it prints); "qpdf" when it is found nowhere.
std::string QpdfProgram() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t at = 0; at <= folders.size();) {
        std::size_t end = folders.find(':', at);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(at, end - at);
        if (!folder.empty() && folder[0] == '/' && ::access((folder + "/qpdf").c_str(), X_OK) == 0)
            return folder + "/qpdf";
        at = end + 1;
    }
    return "qpdf";
}

[[maybe_unused]] const bool kPdfsChecked = [] {
    platform::SetPrintedPDFWatcher([program = QpdfProgram()](const std::string& path) {
        const std::optional<std::string> refusal = pdfprobe::QpdfRefusal(path, program);
        if (!refusal)
            ADD_FAILURE() << "qpdf is not installed (scripts/deps.sh installs it): the PDF " << path
                          << " was not checked";
        else if (!refusal->empty())
            ADD_FAILURE() << "qpdf refuses the PDF " << path << ": " << *refusal;
    });
    return true;
}();
}  // namespace
