#pragma once

class QObject;

// The scanner serves one window at a time: a scan holds the claim from its
// start to its end. Another window's scan meanwhile is refused, and the user
// is told so in a box instead of the scan failing silently.
class ScannerClaim {
public:
    static constexpr const char* kBusyText =
        "The scanner is busy with a scan in another window; try again when it has ended.";

    explicit ScannerClaim(const QObject* window);
    ~ScannerClaim();
    ScannerClaim(const ScannerClaim&) = delete;
    ScannerClaim& operator=(const ScannerClaim&) = delete;

    // False when another window holds the scanner (the box has been shown).
    bool Held() const { return m_held; }

private:
    bool m_held = false;
    // This claim took the scanner (and gives it back); a nested claim of the
    // same window does not.
    bool m_taken = false;
};
