// A chain of account links for the export tests, built from (kind, index,
// account, debit) rows, or from (kind, index, account) rows that are all
// debit links; disposed with the object.
#pragma once

#include <initializer_list>
#include <tuple>

#include "links/QuickBooksLink.h"

namespace linkstest {

struct Chain {
    using Row = std::tuple<SmallInt, SmallInt, const char*, bool>;
    QBLinkHndl head = nullptr;

    Chain(std::initializer_list<Row> rows) {
        for (const Row& row : rows) add(row);
    }
    Chain(std::initializer_list<std::tuple<SmallInt, SmallInt, const char*>> rows) {
        for (const auto& [kind, index, account] : rows) add({kind, index, account, true});
    }
    ~Chain() { links::DisposeQBLinks(head); }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    void add(const Row& row) {
        QBLinkRec l{};
        l.kind = std::get<0>(row);
        l.index = std::get<1>(row);
        l.account = PStr<81>(std::get<2>(row));
        l.debit = std::get<3>(row);
        links::AppendQBLink(head, l);
    }
    // Takes the last link off the chain.
    void dropLast() {
        QBLinkHndl* p = &head;
        while (*p && (***p).next) p = &(***p).next;
        links::DisposeQBLinks(*p);
        *p = nullptr;
    }
};

}  // namespace linkstest
