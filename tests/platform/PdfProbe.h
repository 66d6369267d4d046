// Reads the page count, page sizes, text and rendered pixels of a PDF file
// with pdfinfo, pdftotext and pdftoppm (poppler), started by argument
// vectors. Header-only; used by the printing tests.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace pdfprobe {

struct PdfInfo {
    int pages = 0;
    std::vector<std::pair<double, double>> sizes;  // width x height in points, page by page
};

// Runs a program by argument vector and gives what it wrote to standard
// output (and standard error, when asked); nullopt when it cannot be started
// or exits with 127, *exitCode its status.
inline std::optional<std::string> Run(std::vector<std::string> args, int* exitCode, bool withErrors = false) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (withErrors) posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (*exitCode == 127) return std::nullopt;
    return out;
}

// nullopt when pdfinfo cannot be started (not installed); pages -1 when it
// could not read the file.
inline std::optional<PdfInfo> Probe(const std::string& path) {
    int exitCode = 0;
    auto out = Run({"pdfinfo", "-f", "1", "-l", "9999", path}, &exitCode);
    if (!out) return std::nullopt;
    PdfInfo info;
    if (exitCode != 0) {
        info.pages = -1;
        return info;
    }
    std::istringstream lines(*out);
    for (std::string line; std::getline(lines, line);) {
        double w = 0, h = 0;
        int page = 0, pages = 0;
        if (std::sscanf(line.c_str(), "Pages: %d", &pages) == 1) info.pages = pages;
        if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &page, &w, &h) == 3) info.sizes.emplace_back(w, h);
    }
    return info;
}

// What qpdf, a reader nobody in this project wrote, says of the PDF's
// structure (qpdf --check): "" when it finds the file whole and sound, else
// its report; nullopt when qpdf is not installed. program: qpdf by name (on
// PATH) or by path.
inline std::optional<std::string> QpdfRefusal(const std::string& path, const std::string& program = "qpdf") {
    int exitCode = 0;
    auto out = Run({program, "--check", path}, &exitCode, true);
    if (!out) return std::nullopt;
    // 0: no errors; 3: warnings only (qpdf repaired something), a damaged file too.
    if (exitCode == 0 && out->find("WARNING") == std::string::npos) return std::string();
    return "qpdf --check ended with status " + std::to_string(exitCode) + ":\n" + *out;
}

// The text of the PDF's pages, pages separated by form feeds (pdftotext);
// nullopt when pdftotext is not installed.
inline std::optional<std::string> Text(const std::string& path) {
    int exitCode = 0;
    auto out = Run({"pdftotext", path, "-"}, &exitCode);
    if (!out || exitCode != 0) return std::nullopt;
    return out;
}

// One page rendered in gray (a byte a pixel, row by row); empty (width 0)
// when it could not be rendered or read.
struct GrayPage {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    bool dark(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] < 128; }
};

// Page `page` of the PDF rendered at `dpi` pixels per inch into outBase.pgm
// (pdftoppm); nullopt when pdftoppm is not installed.
inline std::optional<GrayPage> RenderGray(const std::string& path, int dpi, int page, const std::string& outBase) {
    int exitCode = 0;
    const std::string p = std::to_string(page);
    auto out = Run({"pdftoppm", "-r", std::to_string(dpi), "-gray", "-f", p, "-l", p, "-singlefile", path, outBase},
                   &exitCode);
    if (!out) return std::nullopt;
    GrayPage g;
    if (exitCode != 0) return g;
    std::ifstream in(outBase + ".pgm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get();
    if (magic != "P5" || maxValue != 255 || width <= 0 || height <= 0) return g;
    std::vector<unsigned char> pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (pixels.size() != std::size_t(width) * std::size_t(height)) return g;
    g.width = width;
    g.height = height;
    g.pixels = std::move(pixels);
    return g;
}

}  // namespace pdfprobe
