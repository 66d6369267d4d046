#pragma once

namespace setprintunit {
// While one lives, the year's books of the check being drawn are read once
// for all its stub's detail columns: a form is drawn with no write between.
class BooksOfOneForm {
public:
    BooksOfOneForm();
    ~BooksOfOneForm();
    BooksOfOneForm(const BooksOfOneForm&) = delete;
    BooksOfOneForm& operator=(const BooksOfOneForm&) = delete;
};
}  // namespace setprintunit
