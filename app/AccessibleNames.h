#pragma once
// Drop-down lists named by their captions for screen readers. On Linux, Qt names a list by the
// item it shows ("9600") and leaves the caption to a relation that not every reader follows; a
// list given an accessible name is named by it instead, its item being its value.

// Makes it so for the whole program; each window with such lists calls it, once is enough.
void NameListsByTheirCaptions();
