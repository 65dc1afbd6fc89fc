// What accessibility tools see of a TextPane: an editable text field in read-only state, with
// its characters, caret and selection, as they see a plain text edit.
#pragma once

namespace platform {

// Registers the TextPane's accessible interface with Qt; later calls do nothing.
void installTextPaneAccessibility();

}  // namespace platform
