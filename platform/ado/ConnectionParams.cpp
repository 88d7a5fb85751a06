/*
 * Takes a connection string apart into named fields and decides from the provider name which
 * engine serves it. parse() splits the text at semicolons, looks each key up in a table that maps
 * several spellings to one field, and then asks engineFor() whether the server rules for host and
 * port apply. Unlisted keys and parts without an equals sign are skipped without an error.
 */
#include "ConnectionParams.h"

#include <QStringList>

#include <array>

namespace ado {

namespace {

// Names are in lower case, as parse() lower-cases the key first. Where names share a field the
// last one in the string wins: "server=a;host=b" gives b.
struct Key {
    const char* name;
    QString ConnectionParams::*field;
};

// Connection-string keywords of both kinds of provider.
const std::array kKeys{
    Key{"provider", &ConnectionParams::provider},
    Key{"data source", &ConnectionParams::dataSource},
    Key{"jet oledb:database password", &ConnectionParams::filePassword},
    Key{"server", &ConnectionParams::server},
    Key{"address", &ConnectionParams::server},
    Key{"addr", &ConnectionParams::server},
    Key{"network address", &ConnectionParams::server},
    Key{"host", &ConnectionParams::server},
    Key{"port", &ConnectionParams::port},
    Key{"database", &ConnectionParams::database},
    Key{"initial catalog", &ConnectionParams::database},
    Key{"uid", &ConnectionParams::user},
    Key{"user id", &ConnectionParams::user},
    Key{"user", &ConnectionParams::user},
    Key{"pwd", &ConnectionParams::password},
    Key{"password", &ConnectionParams::password},
};

// Must stay in lower case, as engineFor() compares a trimmed, lower-cased name.
const std::array<const char*, 2> kFileProviders{"microsoft.jet.oledb.3.51",
                                                "microsoft.jet.oledb.4.0"};
const std::array<const char*, 2> kServerProviders{"sqloledb", "msdasql"};

// Strips one matching pair of marks and keeps the spaces inside it; a lone mark stays part of the
// value.
QString unwrap(QString v) {
    v = v.trimmed();
    if (v.size() >= 2 &&
        ((v.startsWith(u'{') && v.endsWith(u'}')) || (v.startsWith(u'"') && v.endsWith(u'"')) ||
         (v.startsWith(u'\'') && v.endsWith(u'\''))))
        v = v.mid(1, v.size() - 2);
    return v;
}

} // namespace

ConnectionParams ConnectionParams::parse(const QString& provider, const QString& connectionString) {
    ConnectionParams p;
    p.provider = provider;
    // Values in braces may hold semicolons.
    QStringList parts;
    QString current;
    int braces = 0;
    for (QChar c : connectionString) {
        if (c == u'{')
            ++braces;
        if (c == u'}' && braces > 0)
            --braces;
        // In "pwd={a;b};port=5000" the first semicolon is met at depth 1 and kept, the second at
        // depth 0 and splits.
        if (c == u';' && braces == 0) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    for (const QString& part : parts) {
        // The first equals sign divides, so a value may hold more of them.
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = unwrap(part.mid(eq + 1));
        for (const auto& k : kKeys)
            if (key == QLatin1String(k.name))
                p.*(k.field) = value;
    }
    if (p.provider.trimmed().isEmpty())
        p.provider = provider;
    if (engineFor(p.provider) == EngineKind::Server) {
        // For the server providers "Data Source" names the server, and a
        // port may follow the name after a comma.
        if (p.server.isEmpty())
            p.server = p.dataSource;
        // "db1,5000" becomes server db1 and port 5000. A port given by its own key wins, and the
        // text after the comma is then dropped.
        const qsizetype comma = p.server.indexOf(u',');
        if (comma >= 0) {
            if (p.port.isEmpty())
                p.port = p.server.mid(comma + 1).trimmed();
            p.server = p.server.left(comma).trimmed();
        }
    }
    return p;
}

EngineKind ConnectionParams::engineFor(const QString& provider) {
    const QString p = provider.trimmed().toLower();
    for (const char* name : kFileProviders)
        if (p == QLatin1String(name))
            return EngineKind::File;
    for (const char* name : kServerProviders)
        if (p == QLatin1String(name))
            return EngineKind::Server;
    return EngineKind::None;
}

} // namespace ado
