#pragma once

#include <QLoggingCategory>
#include <QString>

#include <source_location>

// A catch block that neither rethrows nor shows a box calls this, so the
// error it handles leaves a trace: the layer's category, the error's text
// and the place. Info level: off unless QT_LOGGING_RULES turns it on, since
// most such errors are expected (a probe that finds nothing, an absent
// library).
// category is what Q_DECLARE_LOGGING_CATEGORY names, as qCInfo takes it.
void noteSwallowed(const QLoggingCategory& (*category)(),
                   std::source_location where = std::source_location::current());

// The text of the exception being handled, with passwords, tokens and
// secrets masked; "unknown error" for one that is not a std::exception.
QString swallowedErrorText();

// Masks the value of password=, pwd=, token= and secret= settings and the
// password of a user:password@host address.
QString maskSecrets(QString text);
