bool empty() {
    try {
        work();
    } catch (const AppError&) {
    }
    try {
        work();
    } catch (...) {
        // Only a comment: nobody sees the error.
    }
    try {
        work();
    } catch (...) {}
    return true;
}

int dropped() {
    try {
        return work();
    } catch (const AppError& e) {
        // The name alone, in a comment: e
        return 0;
    } catch (const std::exception& error) {
        if (ready) {
            return 1;
        }
        return 2;
    }
}

Q_LOGGING_CATEGORY(lcFaulty, "tallybook.faulty")
