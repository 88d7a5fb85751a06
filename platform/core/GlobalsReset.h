#pragma once

// The program keeps some state in globals. Each owner registers, once, the
// function that puts its globals back to their start values; resetAll() runs
// them all (tests start every case from there).
namespace globals {

using ResetFunction = void (*)();

// Registers a reset; the same function registered again counts once.
// Returns true, so a registration can initialise a static.
bool registerReset(ResetFunction reset);
// Runs every registered reset, in the order of registration.
void resetAll();

} // namespace globals

// Registers fn at start-up; place it in the file that defines fn's globals,
// so the registration is linked in wherever they are.
#define TALLYBOOK_REGISTER_GLOBALS_RESET(fn)                                                       \
    [[maybe_unused]] static const bool tallybook_globals_reset_##fn = ::globals::registerReset(&fn)
