#pragma once

#include <QString>

// The program's ini file. A key that is missing or empty is written back with
// its default when read, so the file shows every setting it was asked for.
class clsIniFile {
public:
    clsIniFile() = default;
    explicit clsIniFile(QString path) : m_path(std::move(path)) {}

    QString IniFile() const { return m_path; }
    void IniFile(const QString& path) { m_path = path; }

    // The value, cut to 254 characters; the default (written back) when the
    // key is missing or empty.
    QString GetIniString(const QString& section, const QString& key,
                         const QString& defaultValue) const;
    // An unwritable file keeps giving the defaults; the first failure is
    // reported once, naming the file.
    void WriteIniString(const QString& section, const QString& key, const QString& value) const;

private:
    QString m_path;
    mutable bool m_failureReported = false;
};

// The keys of the program's ini file, with the default each one is created with.
struct IniKey {
    const char* section;
    const char* key;
    const char* defaultValue;
};

inline constexpr IniKey kIniVerifyDatabase{"ProgramInit", "VerifyDatabaseRev6.26", "0"};
inline constexpr IniKey kIniWaitTempFile{"DocumentScan", "WaitTempFile", "100"};
inline constexpr IniKey kIniScanBufferFileIdentity{"DocumentScan", "ScanBufferFileIdentity", "1"};
inline constexpr IniKey kIniFirstTab{"DocumentCard", "FirstTab", "1"};

// $TALLYBOOK_HOME/tallybook.ini.
QString DefaultIniPath();
// The global ini object, created on first use with DefaultIniPath().
clsIniFile& gIniFile();
// The value of one of the program's keys, through gIniFile().
QString GetIniValue(const IniKey& key);
void WriteIniValue(const IniKey& key, const QString& value);
// Drops the global ini object (tests).
void ResetIniGlobals();
