#pragma once

#include <functional>

// Runs the program's events until done() holds, asked each time the loop
// is about to wait. The program's quit ends the wait however deep it is:
// the result is then false.
bool RunEventsUntil(const std::function<bool()>& done);
