#pragma once

#include "platform/excel/Launcher.h"

#include <QStringList>

// Records the workbooks the program asks to show; starts no program.
class RecordingLauncher : public excel::Launcher {
public:
    bool open(const QString& path) override {
        m_opened << path;
        return m_succeeds;
    }
    // Whether the next opens report that a program was started.
    void setSucceeds(bool succeeds) { m_succeeds = succeeds; }
    const QStringList& opened() const { return m_opened; }

private:
    QStringList m_opened;
    bool m_succeeds = true;
};
