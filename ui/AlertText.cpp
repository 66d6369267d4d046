#include "ui/AlertText.h"

namespace utilities {

std::string NamesWithin(const std::string& before, const std::vector<std::string>& names, const std::string& after,
                        std::size_t room, const std::string& separator, std::size_t unlisted) {
    std::string all;
    for (const std::string& name : names) all += (all.empty() ? "" : separator) + name;
    if (unlisted == 0 && before.size() + all.size() + after.size() <= room) return before + all + after;
    const std::size_t total = names.size() + unlisted;
    // The first names that fit with the count of the rest after them.
    std::string shown;
    std::size_t named = 0;
    for (const std::string& name : names) {
        const std::string more = (shown.empty() ? "" : separator) + name;
        const std::string rest = " and " + std::to_string(total - named - 1) + " more";
        if (before.size() + shown.size() + more.size() + rest.size() + after.size() > room) break;
        shown += more;
        ++named;
    }
    if (named == 0) return before + std::to_string(total) + after;
    if (named == total) return before + shown + after;
    return before + shown + " and " + std::to_string(total - named) + " more" + after;
}

}  // namespace utilities
