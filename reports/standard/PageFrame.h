// The page frame of the list reports (liabilities, tax payments, departments,
// job cost detail): the destination, the recorded pages, the header drawn at
// the top of every page, the page break after a line, the employees of a
// list with their pay history, and the end of the run.
#pragma once

#include <functional>
#include <vector>

#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "items/V11VEAssistant.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "reports/framework/ReportUtils.h"
#include "reports/standard/ReportFrame.h"

namespace pageframe {

// The header's date-limit line: at the left with the page number at the
// right (Numbered), or centred without a page number (Centred).
enum class LimitLine { Numbered, Centred };

class PageRun {
public:
    // The report's title, also its text file's default name unless fileName
    // is given.
    PageRun(WhereMode where, const Str255& title, LimitLine layout, const Str255& fileName = Str255());
    ~PageRun();
    PageRun(const PageRun&) = delete;
    PageRun& operator=(const PageRun&) = delete;

    // Asks for the text file (text mode), opens the drawing port and the
    // first page and draws its header. False when the user cancelled the save
    // dialog: nothing was made.
    bool Start();
    // Drawn under the header on every page (column titles); called by Start
    // and by each page break.
    std::function<void()> afterHeader;
    // A report's own page header in place of the standard one; with
    // headerAtStart false, Start leaves the first page without it.
    std::function<void()> header;
    bool headerAtStart = true;
    // Advances the pen by lines; when it is then past the page bottom, a new
    // page begins with its header.
    void NewLine(int lines = 1);
    // Closes the last page and hands the report to its destination (preview,
    // printer, text program); the pages are released and the port restored.
    void Finish();
    // Closes the page being drawn and begins the next one with its header.
    void NewPage();

    reportframe::Pen pen;
    bool text() const { return where_ == TextFile; }
    SmallInt pageBottom() const { return pageBottom_; }
    SmallInt pageNumber() const { return pageNumber_; }

private:
    void Header();

    WhereMode where_;
    Str255 title_, fileName_;
    LimitLine layout_;
    bool started_ = false;
    GrafPtr saved_ = nullptr;
    GrafPtr port_ = nullptr;
    SmallInt pageNumber_ = 1;
    SmallInt pageBottom_ = 0;
    reportutils::PreviewName named_;  // the preview's title names the report by its title
};

// The end of a run: closes the last page, gives the drawing port up and the
// saved port back, hands the pages (or the text file fileRef) to where and
// releases them.
void FinishRun(WhereMode where, GrafPtr port, GrafPtr saved, SmallInt fileRef);
// The small body font of some reports (9 points); its line height.
SmallInt SetBodyFont();
// The records of an item file of the item folder (none when it cannot be
// read), and the title of one of them (empty when there is none).
std::vector<IncWithRec> ReadItemFile(const Str255& name);
Str255 ItemTitle(const Str255& file, SmallInt index);
// The departments and groups of the company file, in file order (none when
// it cannot be read).
std::vector<DivisionRecord> ReadDivisions();
// The open company's record (empty when none is open) and its second
// street-address line.
NewCompRec CurrentCompany();
Str255 CompanyAddress2();
// The employee file names of an employee-list file, in order.
std::vector<Str255> ReadListNames(const FSSpec& list);

// The employees of a list file (or the one employee of an employee file,
// type 'Pr01'), in list order: for each whose file opens, visit gets the
// entry's name and its NewRecord. With criteria, employees who fail the
// report criteria are skipped.
void ForEachListEmployee(const FSSpec& list, bool criteria,
                         const std::function<void(const Str255& name, const NewRecord& employee)>& visit);

// Every row of every posted check of the employee whose posting date passes
// the report's date limit, in check order and file order.
void ForEachRowInLimit(const Str255& employee, const std::function<void(const YTDRecord& row)>& visit);

// A row's full amount (its amount and both amount adjustments) and full
// hours, kept in 64 bits.
int64_t FullAmount(const YTDRecord& row);
int64_t FullHours(const YTDRecord& row);

}  // namespace pageframe
