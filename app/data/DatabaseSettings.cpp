/*
 * Keeps folder numbers in the registry so that each belongs to one database. A setting takes three
 * values: the number under the shared key, a companion naming the database it belongs to, and a
 * copy under a key for that database alone. Folder trusts the shared number only when the
 * companion fits the database in use and otherwise reads the copy; SetFolder writes all three.
 */
#include "DatabaseSettings.h"

#include "DatabaseSession.h"

#include "app/foundation/ValueConversions.h"

#include <QCryptographicHash>

#include <cmath>

const DatabaseSettings::Setting DatabaseSettings::kWatchFolder{HKEY_LOCAL_MACHINE,
                                                               "SOFTWARE\\Tallybook", "AutoFolder"};
const DatabaseSettings::Setting DatabaseSettings::kQuickScanFolder{
    HKEY_LOCAL_MACHINE, "SOFTWARE\\Tallybook", "ScanDefaultLogicalFolder"};

namespace {

QString databaseName() {
    return DatabaseSession::Name(DatabaseSession::InUse());
}

// The value beside the setting that names the database it was chosen in.
QString companion(const DatabaseSettings::Setting& setting) {
    // AutoFolder, for instance, has its companion in "AutoFolder Database".
    return QString::fromLatin1(setting.value) + QStringLiteral(" Database");
}

// The key that keeps the settings of one database.
QString keyOf(const DatabaseSettings::Setting& setting, const QString& database) {
    // The hash turns a name of any length, with path separators in it, into 16 hex digits that are
    // valid as a single key name.
    return QString::fromLatin1(setting.key) + QStringLiteral("\\Databases\\") +
           QString::fromLatin1(
               QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Sha256)
                   .toHex()
                   .left(16));
}

// A stored text without its NUL; empty when the value is missing.
QString textOf(const Variant& raw) {
    // A boolean counts as no value, just like Empty and Null.
    if (raw.isBoolean() || raw.isEmptyOrNull())
        return QString();
    QString text = raw.toString();
    return TrimTrailingNulls(text).trimmed();
}

int32_t folderOf(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The range is checked before the cast, since converting a double that does not fit an int32_t
    // is undefined. "12" gives 12, while "abc", "0" and "3000000000" give 0.
    if (!ok || !std::isfinite(value) || value < 1 || value > 2147483647.0)
        return 0;
    return static_cast<int32_t>(std::nearbyint(value));
}

} // namespace

int32_t DatabaseSettings::Folder(const Setting& setting) {
    const QString key = QString::fromLatin1(setting.key);
    const QString database = databaseName();
    const QString owner = textOf(RegReadValue(setting.hive, key, companion(setting)));
    if (owner == database)
        return folderOf(
            textOf(RegReadValue(setting.hive, key, QString::fromLatin1(setting.value))));
    if (owner.isEmpty()) {
        // Claimed for the database in use, so that no other takes it.
        const int32_t folder =
            folderOf(textOf(RegReadValue(setting.hive, key, QString::fromLatin1(setting.value))));
        // Zero means that nothing usable was stored, so the setting stays unclaimed.
        if (folder != 0)
            SetFolder(setting, folder);
        return folder;
    }
    // The shared number belongs to another database and is left alone; without a copy of its own
    // this database gets 0.
    return folderOf(textOf(
        RegReadValue(setting.hive, keyOf(setting, database), QString::fromLatin1(setting.value))));
}

// If database A chose 5 and B then chose 9, the shared key holds 9 and the name of B. Back in A,
// Folder sees the foreign name and finds 5 in A's own key.
bool DatabaseSettings::SetFolder(const Setting& setting, int32_t folderId) {
    const QString key = QString::fromLatin1(setting.key);
    const QString value = QString::fromLatin1(setting.value);
    const QString database = databaseName();
    const Variant id(QString::number(folderId));
    // The writes stop at the first one that fails.
    return RegWriteValue(setting.hive, key, REG_SZ, value, id) &&
           RegWriteValue(setting.hive, key, REG_SZ, companion(setting), Variant(database)) &&
           RegWriteValue(setting.hive, keyOf(setting, database), REG_SZ, value, id);
}
