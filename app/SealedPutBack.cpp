/*
 * Finds files that no longer match their seals and offers to replace each from the newest whole
 * backup copy. One routine gathers the broken files; the other logs them, sorts them into those
 * with a copy and those without, asks a single question for the whole first group and reports what
 * came of it. A file is replaced only after a yes and only by a login that is allowed to;
 * otherwise it stays as it is and the user is told or the log notes it.
 */
#include "app/SealedPutBack.h"

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/BackupRestore.h"
#include "company/BackupRestoreRestore.h"
#include "platform/Files.h"
#include "platform/Seal.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "ui/AlertText.h"
#include "ui/Utilities.h"

namespace sealedputback {
namespace {

std::string Quoted(const Str255& name) { return "\"" + name.utf8() + "\""; }

// Both logs: the diagnostic log and the "Payroll Log".
void Log(const std::string& line) {
    PAYROLLVARIABLES_CONSOLEWRITE(Str255(line));
    V11LOGGER_ADDTOLOGFILE(Str255(line));
}

// A file found broken, and the copy that can put it back.
struct Offer {
    // The file tells which folder the copy goes back to and what damage to name; the copy tells
    // which backup it comes from and its date.
    BrokenFile file;
    BackupCopy copy;
};

}  // namespace

// Returns an empty list when sealing is off. It depends on the start's readers having run already,
// since the employee and registers folders are judged from what those readers found.
std::vector<BrokenFile> BrokenFiles() {
    std::vector<BrokenFile> broken;
    if (!platform::seal::Enabled()) return broken;
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[1], registers = GLOBALVARIABLES_ALTVREFS[2];
    const LongInt defaults = GLOBALVARIABLES_ALTVREFS[0], forms = GLOBALVARIABLES_ALTVREFS[4];
    // The employee folder and the registers folder grow with the company and
    // the year: only the files the start's readers found not matching their
    // seals there, each read whole once more for the bytes to name.
    std::vector<std::pair<LongInt, Str255>> files;
    const std::vector<FSSpec> found = platform::seal::DamagedFilesFound();
    for (const LongInt folder : {employees, registers})
        for (const FSSpec& spec : found)
            if (folder != 0 && spec.parID == folder) files.emplace_back(folder, Str255(spec.name));
    // The defaults folder (the company files) and the check forms folder hold
    // a few files whatever the company's size, not all of them read by the
    // start: each is read whole.
    for (const LongInt folder : {defaults, forms}) {
        // A folder number of 0 means there is none to search. A folder that is also the employee
        // or registers folder is left to the loop above; listing it here as well could name a file
        // twice.
        if (folder == 0 || folder == employees || folder == registers) continue;
        // Asks for the folder's entries by number from 1 until the call fails past the last one.
        // The test index > 0 ends the loop should the 16-bit index wrap from 32767 to a negative
        // number.
        for (SmallInt index = 1; index > 0; ++index) {
            CatInfo info;
            if (GetCatInfo(0, folder, index, Str255(), &info) != noErr) break;
            // Subfolders and file types that carry no seal are passed over, so they are never
            // reported as broken.
            if (info.isFolder || !platform::seal::SealsType(info.finderInfo.fdType)) continue;
            files.emplace_back(folder, Str255(info.name));
        }
    }
    // Each candidate is judged by a fresh reading: one whose seal matches now drops out, and the
    // others keep the text describing their damage.
    for (const auto& [folder, name] : files)
        if (const std::optional<std::string> damage = carbonsupport::SealDamageOf(folder, name))
            broken.push_back({folder, name, *damage});
    return broken;
}

// Asks nothing and shows nothing when no file is broken. Without permission it still logs and
// names the files, but looks for no copies.
void OfferToPutBack(bool allowed) {
    const std::vector<BrokenFile> broken = BrokenFiles();
    if (broken.empty()) return;
    const Str255 company =
        GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileCompany]) : Str255();
    std::vector<Offer> offers;
    std::vector<BrokenFile> without;
    for (const BrokenFile& f : broken) {
        Log("The file " + Quoted(f.name) + " does not match its seal (" + f.damage + "); nothing of it is used");
        CatInfo info;
        // The file type decides the backup category. When the catalog cannot be read the category
        // is unknown, and the search goes ahead with that.
        const SmallInt category = GetCatInfo(0, f.folder, 0, f.name, &info) == noErr
                                      ? BACKUPRESTORE_FIGUREFILETYPE(info.finderInfo.fdType)
                                      : SmallInt(kBackupUnknown);
        // Skips the backup search, as this login could not use a copy anyway; every file then
        // lands in the second list.
        if (!allowed) {
            without.push_back(f);
            continue;
        }
        // The copy found is kept with the file, so the question, the restore and the messages all
        // speak of the same backup.
        if (const std::optional<BackupCopy> copy = NewestWholeCopy(company, f.name, category))
            offers.push_back({f, *copy});
        else
            without.push_back(f);
    }
    if (!allowed) {
        std::vector<std::string> names;
        for (const BrokenFile& f : without) names.push_back(Quoted(f.name) + " (" + f.damage + ")");
        utilities::StopMessage(Str255(utilities::NamesWithin(
            "These files of the books do not match their seals, and nothing of them is used: ", names,
            ".  A login with full access can put them back from a backup when it starts the program.")));
        return;
    }
    if (!offers.empty()) {
        std::string question;
        // A single file gets a question with its damage and backup date; several share one
        // question that lists each with its date.
        if (offers.size() == 1) {
            const Offer& o = offers.front();
            question = Quoted(o.file.name) + " does not match its seal (" + o.file.damage +
                       "), and nothing of it is used.  Put it back from the backup of " + o.copy.dated + "?";
        } else {
            std::vector<std::string> names;
            for (const Offer& o : offers) names.push_back(Quoted(o.file.name) + " (backup of " + o.copy.dated + ")");
            question = utilities::NamesWithin("Files of the books do not match their seals, and nothing of them is used: ",
                                              names, ".  Put each back from the backup named?");
        }
        // One answer covers all the offers: there is no choosing file by file.
        if (utilities::AskQuestion(Str255(question))) {
            std::vector<std::string> putBack, failed;
            for (const Offer& o : offers) {
                // A failure does not stop the loop. With three files and an error on the second,
                // the third is still tried, and the two results are told in separate messages.
                const OSErr err = PutBackFromCopy(o.copy, o.file.folder);
                if (err == noErr) {
                    putBack.push_back(Quoted(o.file.name) + " (" + o.copy.dated + ")");
                    Log("Put back " + Quoted(o.file.name) + " from the backup of " + o.copy.dated);
                } else {
                    // A copy that changed since it was found whole is named as such.
                    const std::string why = err == kMemberChangedErr
                                                ? "its copy in the backup of " + o.copy.dated +
                                                      " changed since it was checked and does not match its checksum"
                                                : "error " + std::to_string(err);
                    failed.push_back(Quoted(o.file.name) + " (" + why + ")");
                    Log("The file " + Quoted(o.file.name) + " could not be put back from the backup of " +
                        o.copy.dated + " (" + why + ")");
                }
            }
            if (!putBack.empty())
                utilities::NoteMessage(Str255(utilities::NamesWithin(
                    "These files were put back from their backups, and their seals match: ", putBack, ".")));
            if (!failed.empty())
                utilities::StopMessage(Str255(utilities::NamesWithin(
                    "These files could not be put back from their backups: ", failed,
                    ".  They were left as they are, and nothing of them is used.")));
        } else {
            // A refusal goes to the diagnostic log only, not to the "Payroll Log".
            for (const Offer& o : offers)
                PAYROLLVARIABLES_CONSOLEWRITE(Str255("Not put back from the backup of " + o.copy.dated + ": " +
                                                     Quoted(o.file.name) + " (left as it is)"));
        }
    }
    // Comes after the offers whatever the answer was, so files without a usable copy are still
    // named when the others were put back or declined.
    if (!without.empty()) {
        std::vector<std::string> names;
        for (const BrokenFile& f : without) names.push_back(Quoted(f.name) + " (" + f.damage + ")");
        const bool one = without.size() == 1;
        utilities::StopMessage(Str255(utilities::NamesWithin(
            one ? "No backup holds a whole copy of a file that does not match its seal: "
                : "No backup holds a whole copy of these files, which do not match their seals: ",
            names,
            one ? ".  It was left as it is, and nothing of it is used: put it back with File > Restore\xE2\x80\xA6 from "
                  "a copy you trust, or enter it again."
                : ".  They were left as they are, and nothing of them is used: put them back with File > "
                  "Restore\xE2\x80\xA6 from copies you trust, or enter them again.")));
    }
}

}  // namespace sealedputback
