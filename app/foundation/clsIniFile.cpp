#include "clsIniFile.h"

#include "platform/core/AppPaths.h"
#include "platform/core/GlobalsReset.h"
#include "platform/ini/ProfileFile.h"

#include <memory>

namespace {

constexpr int kIniBuffer = 255;
std::unique_ptr<clsIniFile> gIniFileObject;

} // namespace

QString clsIniFile::GetIniString(const QString& section, const QString& key,
                                 const QString& defaultValue) const {
    QString value;
    if (ini::getProfileString(section, key, QString(), &value, kIniBuffer, m_path) > 0)
        return value;
    WriteIniString(section, key, defaultValue);
    return defaultValue;
}

void clsIniFile::WriteIniString(const QString& section, const QString& key,
                                const QString& value) const {
    ini::writeProfileString(section, key, value, m_path);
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

void ResetIniGlobals() {
    gIniFileObject.reset();
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetIniGlobals);
