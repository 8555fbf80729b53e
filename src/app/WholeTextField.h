#pragma once
// A read-only field that shows its whole text rather than cutting it.

class QLineEdit;

namespace marlox {

// Widens `field` to the right, at most until its right edge is at `right`
// (in its parent's coordinates), until its whole text fits, and shows the
// text from its start.
void WidenToWholeText(QLineEdit* field, int right);

}  // namespace marlox
