/*
 * Reads and writes settings in an ini file and fills in defaults as they are asked for. A read
 * that finds nothing goes on to a write, so reading can change the file and can also bring up the
 * message about failed saving. The free functions take their names from an IniKey and go through
 * one shared object, made on first use.
 */
#include "clsIniFile.h"

#include "platform/core/AppPaths.h"
#include "platform/core/GlobalsReset.h"
#include "platform/ini/ProfileFile.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

constexpr int kIniBuffer = 255;
// Owns the shared object; references from gIniFile() end when it is reset.
std::unique_ptr<clsIniFile> gIniFileObject;

} // namespace

QString clsIniFile::GetIniString(const QString& section, const QString& key,
                                 const QString& defaultValue) const {
    QString value;
    // The lookup is given an empty default so that a missing or empty key shows as 0; the real
    // default would look like a stored value.
    if (ini::getProfileString(section, key, QString(), &value, kIniBuffer, m_path) > 0)
        return value;
    // The default is returned whether or not this write succeeds.
    WriteIniString(section, key, defaultValue);
    return defaultValue;
}

void clsIniFile::WriteIniString(const QString& section, const QString& key,
                                const QString& value) const {
    // The write is tried on every call; the flag only silences the message after the first report.
    if (ini::writeProfileString(section, key, value, m_path) || m_failureReported)
        return;
    // Names and values that the file format cannot hold are the caller's
    // business; a file that takes no writes is the user's to know.
    const QFileInfo info(m_path);
    const bool readOnly = info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
    // File and folder both look writable, so the flag stays unset and a later failure of the file
    // itself can still be reported.
    if (!readOnly && QFileInfo(info.absolutePath()).isWritable())
        return;
    // Set before the message, so that a write failing while it is open does not bring up another.
    m_failureReported = true;
    MsgBox(QStringLiteral("The settings cannot be saved in %1: %2. The program goes on with "
                          "the settings it has; changes are lost when it ends.")
               .arg(QDir::toNativeSeparators(m_path),
                    readOnly ? QStringLiteral("the file is read-only")
                             : QStringLiteral("its folder cannot be written")),
           vbExclamation);
}

QString DefaultIniPath() {
    return AppPaths::home() + QStringLiteral("/tallybook.ini");
}

clsIniFile& gIniFile() {
    if (!gIniFileObject)
        gIniFileObject = std::make_unique<clsIniFile>(DefaultIniPath());
    return *gIniFileObject;
}

QString GetIniValue(const IniKey& key) {
    return gIniFile().GetIniString(QString::fromLatin1(key.section), QString::fromLatin1(key.key),
                                   QString::fromLatin1(key.defaultValue));
}

void WriteIniValue(const IniKey& key, const QString& value) {
    gIniFile().WriteIniString(QString::fromLatin1(key.section), QString::fromLatin1(key.key),
                              value);
}

// The next gIniFile() starts afresh with the default path and may report a failed write again.
void ResetIniGlobals() {
    gIniFileObject.reset();
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetIniGlobals);
