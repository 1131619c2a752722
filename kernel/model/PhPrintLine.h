#pragma once
// The print-line sink through which a presentation prints its extra header lines while its view
// prints a page: tab stops counted in characters, then lines whose columns are separated by "@".
// The presentation view implements it; tests record the calls.

class IPhPrintLine {
public:
    virtual ~IPhPrintLine() = default;
    // Tab stop number `index` at `column` characters from the left.
    virtual void SetTab(int index, int column) = 0;
    // One line: "@" moves to the next tab stop; the first column starts `indent` characters in.
    virtual void PrintText(const char* text, int indent) = 0;
};
