// An independent QIF reader for the tests: the Finance::QIF module of Perl
// reads a file with CR LF line ends, one transaction at a time.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/PdfProbe.h"

namespace qifreader {

// One transaction as the reader sees it; accounts are the splits'
// categories joined by ";".
struct ReadBack {
    std::string header, date, number, total, payee;
    int splits = 0;
    std::string splitSum, accounts;
};

// The Perl program: one line per transaction,
// header|date|number|total|payee|split count|split sum|split categories.
// A warning of the reader (a line it does not take) ends it with an error.
inline constexpr const char* kReader = R"(use strict; use Finance::QIF;
$SIG{__WARN__} = sub { die "refused: @_" };
my $q = Finance::QIF->new(file => $ARGV[0], record_separator => "\r\n");
while (my $r = $q->next) {
  my ($n, $sum, @a) = (0, 0);
  for my $s (@{$r->{splits} || []}) { $n++; $sum += $s->{amount}; push @a, $s->{category} // ''; }
  printf "%s|%s|%s|%s|%s|%d|%.2f|%s\n", $r->{header}, $r->{date} // '', $r->{number} // '',
    $r->{transaction} // '', $r->{payee} // '', $n, $sum, join(';', @a);
})";

// The transactions of a QIF file; nothing when Perl or its QIF module is not
// installed. A file the reader refuses fails the test.
inline std::optional<std::vector<ReadBack>> Read(const std::string& path) {
    int exitCode = 0;
    const auto installed = pdfprobe::Run({"perl", "-MFinance::QIF", "-e", "1"}, &exitCode);
    if (!installed || exitCode != 0) return std::nullopt;
    const auto out = pdfprobe::Run({"perl", "-e", kReader, path}, &exitCode, true);
    if (!out) return std::nullopt;
    EXPECT_EQ(exitCode, 0) << "the QIF reader refused " << path << ": " << *out;
    std::vector<ReadBack> all;
    std::istringstream lines(*out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f(1);
        for (char c : line) {
            if (c == '|')
                f.emplace_back();
            else
                f.back() += c;
        }
        if (f.size() != 8) continue;
        all.push_back({f[0], f[1], f[2], f[3], f[4], std::stoi(f[5]), f[6], f[7]});
    }
    return all;
}

inline constexpr const char* kReaderMissing = "perl with Finance::QIF (libfinance-qif-perl) is not installed";

}  // namespace qifreader
