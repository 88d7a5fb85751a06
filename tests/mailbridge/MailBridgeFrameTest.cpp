/*
 * Checks the two layers of the mail bridge apart from any process: Parse, which turns one JSON
 * body into a message or a refusal, and Frame with FrameReader, which carry bodies as a four-byte
 * length followed by that many bytes. Both layers report bad input through a refusal text that
 * says why.
 */
#include "platform/office/MailBridge.h"

#include <gtest/gtest.h>

namespace {

namespace mb = office::mailbridge;

TEST(MailBridgeFrameTest, TextsDecodeAsTheMailProgramWroteThem) {
    const struct {
        const char* name;
        QByteArray json;
        QString subject;
        QByteArray raw;
        // Null where the message must be taken in, otherwise a part of the expected reason.
        const char* refusal;
    } table[] = {
        {"bytes escaped",
         R"({"type":"click","tab":1,"subject":"S","messageId":"i","parameter":"TallybookMailItem","raw":"a\u00e9\u00ff\r\n\"\\\/"})",
         "S", "a\xE9\xFF\r\n\"\\/", nullptr},
        {"bytes as UTF-8",
         "{\"type\":\"click\",\"tab\":1,\"subject\":\"S\",\"messageId\":\"i\","
         "\"parameter\":\"TallybookSaveAthc\",\"raw\":\"\xC3\xA9\xC2\x80\"}",
         "S", "\xE9\x80", nullptr},
        {"a character beyond a byte in the mail",
         R"({"type":"click","tab":1,"subject":"S","messageId":"i","parameter":"TallybookMailItem","raw":"\u0416"})",
         {},
         {},
         "holds no bytes"},
        {"a surrogate pair in the subject",
         R"({"type":"displayed","tab":2,"subject":"\ud83d\udcce scans","messageId":"i"})",
         QString::fromUtf8("\xF0\x9F\x93\x8E scans"),
         {},
         nullptr},
        {"a lone surrogate",
         R"({"type":"displayed","tab":2,"subject":"\ud83d","messageId":"i"})",
         {},
         {},
         "broken character"},
        {"an overlong UTF-8 form",
         "{\"type\":\"displayed\",\"tab\":2,\"subject\":\"\xC0\xAF\","
         "\"messageId\":\"i\"}",
         {},
         {},
         "not UTF-8"},
        {"a key twice", R"({"type":"closed","tab":1,"tab":2})", {}, {}, "repeats"},
        {"text after the object", R"({"type":"started"} {})", {}, {}, "text after"},
        {"a nested value", R"({"type":"closed","tab":{"id":1}})", {}, {}, "another kind"},
        {"a fractional tab", R"({"type":"closed","tab":1.5})", {}, {}, "no whole number"},
        {"a text for a tab", R"({"type":"closed","tab":"1"})", {}, {}, "no whole number"},
        {"no type", R"({"tab":1})", {}, {}, "unknown message type"},
        {"a missing field", R"({"type":"displayed","tab":1,"subject":"S"})", {}, {}, "lacks"},
    };
    for (const auto& row : table) {
        const mb::Parsed parsed = mb::Parse(row.json);
        if (row.refusal) {
            EXPECT_FALSE(parsed.message) << row.name;
            EXPECT_TRUE(parsed.refusal.contains(QLatin1String(row.refusal)))
                << row.name << ": " << parsed.refusal.toStdString();
            continue;
        }
        ASSERT_TRUE(parsed.message) << row.name << ": " << parsed.refusal.toStdString();
        EXPECT_EQ(parsed.message->subject, row.subject) << row.name;
        EXPECT_EQ(parsed.message->raw, row.raw) << row.name;
    }
}

TEST(MailBridgeFrameTest, FramesArriveWholeHoweverTheBytesAreCut) {
    const QByteArray empty;
    // An empty body is a frame of its length alone, and 70000 needs more than two bytes of the
    // length.
    const QByteArray stream =
        mb::Frame("{\"type\":\"started\"}") + mb::Frame(empty) + mb::Frame(QByteArray(70000, 'x'));
    // Cuts of 1 and 3 split the length itself, 4096 splits the long body, and the last value hands
    // over the three frames in one piece.
    for (const qsizetype cut : {qsizetype(1), qsizetype(3), qsizetype(4096), stream.size()}) {
        mb::FrameReader reader;
        QList<QByteArray> bodies;
        for (qsizetype at = 0; at < stream.size(); at += cut) {
            ASSERT_TRUE(reader.Feed(stream.mid(at, cut)));
            // One piece may complete several frames, so the reader is emptied before the next. The
            // loop tests whether there is a body, not whether it has bytes, so the empty frame
            // counts.
            while (const auto body = reader.Next())
                bodies << *body;
        }
        EXPECT_EQ(bodies,
                  (QList<QByteArray>{"{\"type\":\"started\"}", empty, QByteArray(70000, 'x')}))
            << "cut every " << cut;
    }
    mb::FrameReader reader;
    // The length alone is enough for a refusal; the reader does not wait for a body that it would
    // not take.
    const uint32_t tooLong = mb::kMaxFrameBytes + 1;
    EXPECT_FALSE(reader.Feed(QByteArray(reinterpret_cast<const char*>(&tooLong), 4)));
    EXPECT_TRUE(reader.refusal().contains("longer than"));
}

} // namespace
