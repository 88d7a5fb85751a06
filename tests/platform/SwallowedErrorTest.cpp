/*
 * Checks what is logged when a caught exception is deliberately dropped, and how secrets are
 * masked in text. The swallow helper raises and catches, noteSwallowed logs the error in flight,
 * and a LogCatcher collects the messages for the checks. The masking table calls maskSecrets
 * directly, without the log.
 */
#include "platform/core/SwallowedError.h"
#include "platform/core/AppError.h"
#include "tests/support/LogCatcher.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <stdexcept>

// The warning threshold keeps info messages off, so a test has to enable them by rule.
Q_LOGGING_CATEGORY(lcSwallowTest, "tallybook.swallowtest", QtWarningMsg)

namespace {

template <class Raise> void swallow(Raise&& raise) {
    try {
        raise();
    } catch (...) {
        // noteSwallowed receives only the category, so it has to run inside the handler, while the
        // exception is still current.
        noteSwallowed(lcSwallowTest);
    }
}

TEST(SwallowedError, NoteNamesCategoryPlaceAndErrorOnlyWhenInfoIsOn) {
    {
        LogCatcher quiet;
        swallow([] { throw AppError(5, QStringLiteral("disk gone")); });
        EXPECT_TRUE(quiet.messages().empty()) << quiet.all().toStdString();
    }
    LogCatcher log(QStringLiteral("tallybook.swallowtest.info=true"));
    swallow([] { throw AppError(5, QStringLiteral("disk gone")); });
    swallow([] { throw std::runtime_error("bad value"); });
    // An int carries no message to read, so the text falls back to "unknown error".
    swallow([] { throw 42; });
    const QStringList texts = log.texts(QStringLiteral("tallybook.swallowtest"));
    ASSERT_EQ(texts.size(), 3) << log.all().toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("SwallowedErrorTest.cpp:")))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("swallow"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("error handled: disk gone")))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[1].endsWith(QStringLiteral("error handled: bad value")))
        << texts[1].toStdString();
    EXPECT_TRUE(texts[2].endsWith(QStringLiteral("error handled: unknown error")))
        << texts[2].toStdString();
    EXPECT_EQ(log.messages()[0].type, QtInfoMsg);
}

TEST(SwallowedError, NoteNeverShowsASecret) {
    LogCatcher log(QStringLiteral("tallybook.swallowtest.info=true"));
    swallow([] {
        throw AppError(
            1, QStringLiteral("cannot connect: host=db user=ann password='se cret' dbname=x"));
    });
    // value(0) gives an empty text when nothing was logged; the user=ann check below then fails,
    // so silence cannot pass.
    const QString text = log.texts(QStringLiteral("tallybook.swallowtest")).value(0);
    EXPECT_FALSE(text.contains(QStringLiteral("se cret"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("user=ann"))) << text.toStdString();
}

TEST(SwallowedError, MaskSecretsHidesValuesAndKeepsTheRest) {
    // In the second row the backslash keeps the inner quote from ending the value, so the whole
    // quoted text becomes ***.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"password=hunter2 host=db", "password=*** host=db"},
        {"Password = 'a b\\'c' port=5", "Password = *** port=5"},
        {"PWD=x;UID=ann", "PWD=***;UID=ann"},
        {"token: abc123, next", "token: ***, next"},
        {"secret=\"q w\"", "secret=***"},
        {"postgresql://ann:hunter2@db/x", "postgresql://ann:***@db/x"},
        {"no such table: passwords", "no such table: passwords"},
        {"file /home/ann/a.db", "file /home/ann/a.db"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maskSecrets(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace
