#pragma once

#include <QString>

// The database password sent with every connection to a database file, and
// the password of the start-up test. One setting of the settings store
// ("JetDbPassword"); the embedded engine's files carry no password, so the
// value only travels in the connection text.
extern const QString kJetDbPasswordValue;
QString JetDatabasePassword();
