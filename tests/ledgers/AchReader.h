// A NACHA file read by the published rules, independent of the program's
// writer: the records, the entries, and every rule the file breaks.
#pragma once

#include <string>
#include <vector>

namespace achtest {

struct Entry {
    std::string code;
    std::string bank;  // positions 4-11
    std::string account;
    long long amount = 0;
    std::string name;
    std::string trace;
};

struct AchFile {
    std::vector<std::string> records;  // every record, 94 characters each
    std::vector<Entry> entries;        // the type-6 records in order
    std::vector<std::string> problems; // what breaks the rules; empty for a good file
    std::string header, batchHeader, batchControl, fileControl;
};

inline bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Positions from 1, as the layout counts them.
inline std::string Field(const std::string& record, int first, int last) {
    return record.substr(std::size_t(first - 1), std::size_t(last - first + 1));
}

inline long long Number(const std::string& record, int first, int last, std::vector<std::string>& problems) {
    const std::string f = Field(record, first, last);
    if (!AllDigits(f)) {
        problems.push_back("not a number at " + std::to_string(first) + "-" + std::to_string(last) + ": " + record);
        return 0;
    }
    return std::stoll(f);
}

inline char CheckDigit(const std::string& eight) {
    static const int w[8] = {3, 7, 1, 3, 7, 1, 3, 7};
    int s = 0;
    for (int i = 0; i < 8; ++i) s += w[i] * (eight[std::size_t(i)] - '0');
    return char('0' + (10 - s % 10) % 10);
}

inline AchFile ReadAch(const std::string& bytes) {
    AchFile f;
    auto& p = f.problems;
    if (bytes.empty() || bytes.size() % 960 != 0)
        p.push_back("length " + std::to_string(bytes.size()) + " is not blocks of ten records");
    for (std::size_t at = 0; at + 96 <= bytes.size(); at += 96) {
        const std::string r = bytes.substr(at, 94);
        if (bytes.substr(at + 94, 2) != "\r\n") p.push_back("record without CR LF at byte " + std::to_string(at));
        for (char c : r) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (u < 0x20 || u > 0x7E) p.push_back("a character outside printable ASCII: " + r);
            if (c >= 'a' && c <= 'z') p.push_back("a lower-case letter: " + r);
        }
        f.records.push_back(r);
    }
    if (f.records.size() < 4) {
        p.push_back("too few records");
        return f;
    }
    std::size_t i = 0;
    f.header = f.records[i++];
    f.batchHeader = f.records[i++];
    if (f.header[0] != '1' || f.batchHeader[0] != '5') p.push_back("no file header and batch header first");
    if (Field(f.header, 35, 37) != "094" || Field(f.header, 38, 39) != "10" || Field(f.header, 40, 40) != "1")
        p.push_back("file header record size, blocking factor or format code: " + f.header);
    const char modifier = f.header[33];
    if (!((modifier >= 'A' && modifier <= 'Z') || (modifier >= '0' && modifier <= '9')))
        p.push_back("file ID modifier " + std::string(1, modifier));
    const std::string odfi = Field(f.batchHeader, 80, 87);
    if (!AllDigits(odfi)) p.push_back("originating DFI " + odfi);
    long long hash = 0, debit = 0, credit = 0;
    long long sequence = 0;
    while (i < f.records.size() && f.records[i][0] == '6') {
        const std::string& r = f.records[i++];
        Entry e;
        e.code = Field(r, 2, 3);
        e.bank = Field(r, 4, 11);
        e.account = Field(r, 13, 29);
        e.amount = Number(r, 30, 39, p);
        e.name = Field(r, 55, 76);
        e.trace = Field(r, 80, 94);
        if (!AllDigits(e.bank) || r[11] != CheckDigit(e.bank)) p.push_back("bank identification or check digit: " + r);
        else hash += std::stoll(e.bank);
        if (e.code == "22" || e.code == "23" || e.code == "32" || e.code == "33") credit += e.amount;
        else if (e.code == "27" || e.code == "28" || e.code == "37" || e.code == "38") debit += e.amount;
        else p.push_back("transaction code " + e.code);
        if ((e.code == "23" || e.code == "33" || e.code == "28" || e.code == "38") && e.amount != 0)
            p.push_back("a pre-notification with an amount: " + r);
        if ((e.code == "22" || e.code == "32" || e.code == "27" || e.code == "37") && e.amount == 0)
            p.push_back("a deposit or offset of 0.00: " + r);
        if (Field(r, 79, 79) != "0") p.push_back("addenda indicator: " + r);
        if (Field(e.trace, 1, 8) != odfi) p.push_back("trace number not of the originating DFI: " + r);
        const long long seq = Number(e.trace, 9, 15, p);
        if (seq != sequence + 1)
            p.push_back("trace sequence " + std::to_string(seq) + " after " + std::to_string(sequence));
        sequence = seq;
        f.entries.push_back(e);
    }
    hash %= 10000000000LL;
    if (i + 2 > f.records.size()) {
        p.push_back("no control records");
        return f;
    }
    f.batchControl = f.records[i++];
    f.fileControl = f.records[i++];
    const std::string& bc = f.batchControl;
    const std::string& fc = f.fileControl;
    if (bc[0] != '8' || fc[0] != '9') p.push_back("no batch control and file control after the entries");
    if (Field(bc, 2, 4) != Field(f.batchHeader, 2, 4)) p.push_back("service classes differ");
    if (Number(bc, 5, 10, p) != static_cast<long long>(f.entries.size())) p.push_back("batch control count: " + bc);
    if (Number(bc, 11, 20, p) != hash) p.push_back("batch control hash: " + bc + " expected " + std::to_string(hash));
    if (Number(bc, 21, 32, p) != debit || Number(bc, 33, 44, p) != credit) p.push_back("batch control totals: " + bc);
    if (Field(bc, 45, 54) != Field(f.batchHeader, 41, 50)) p.push_back("batch control company identification: " + bc);
    if (Field(bc, 80, 87) != odfi) p.push_back("batch control originating DFI: " + bc);
    if (Field(bc, 88, 94) != Field(f.batchHeader, 88, 94)) p.push_back("batch numbers differ");
    if (Number(fc, 2, 7, p) != 1) p.push_back("batch count: " + fc);
    if (Number(fc, 8, 13, p) != static_cast<long long>(f.records.size() / 10)) p.push_back("block count: " + fc);
    if (Number(fc, 14, 21, p) != static_cast<long long>(f.entries.size())) p.push_back("file control count: " + fc);
    if (Number(fc, 22, 31, p) != hash) p.push_back("file control hash: " + fc);
    if (Number(fc, 32, 43, p) != debit || Number(fc, 44, 55, p) != credit) p.push_back("file control totals: " + fc);
    for (; i < f.records.size(); ++i)
        if (f.records[i] != std::string(94, '9')) p.push_back("after the file control only filler: " + f.records[i]);
    return f;
}

inline std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace achtest
