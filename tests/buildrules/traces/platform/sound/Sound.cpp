// Catches that keep the error: none of these may be reported.
bool shown() {
    try {
        work();
    } catch (const AppError& e) {
        MsgBoxError(e);
        return false;
    }
    try {
        work();
    } catch (const AppError& e) { message = e.Description(); }
    try {
        work();
    } catch (...) {
        noteSwallowed(lcSound);
        // A comment after the note.
    }
    try {
        work();
    } catch (const std::exception&) {
        throw;
    }
    try {
        if (ready) {
            work();
        }
    } catch (...) {
        qCWarning(lcSound) << "failed:" << swallowedErrorText();
    }
    return true;
}

Q_LOGGING_CATEGORY(lcSound, "tallybook.sound", QtWarningMsg)
