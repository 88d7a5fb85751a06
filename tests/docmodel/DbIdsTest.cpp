/*
 * Checks how NodeKeyNumber turns a node key into a 32-bit number: the first character is dropped
 * whatever it is, the rest has to read as a number as a whole, and otherwise an empty Variant
 * comes back.
 */
#include "app/docmodel/DbIds.h"
#include "platform/core/AppError.h"

#include <gtest/gtest.h>

namespace {

// A node key's number, read on the short road for the program's own keys
// and by value for any other rest.
TEST(NodeKeyNumber, ReadsTheRestAfterTheFirstCharacter) {
    struct Case {
        const char* key;
        Variant expected; // empty: no number
    };
    // NN12 loses only one N, so N12 remains and gives no number. N2.5 does read as a number and
    // gives 2.
    const Case cases[] = {
        {"N12", Variant(int32_t(12))},
        {"N0012", Variant(int32_t(12))},
        {"k999999999", Variant(int32_t(999999999))},
        {"N2147483647", Variant(int32_t(2147483647))},
        {"N-5", Variant(int32_t(-5))},
        {"N 7 ", Variant(int32_t(7))},
        {"N2.5", Variant(int32_t(2))},
        {"N1e3", Variant(int32_t(1000))},
        {"N", Variant()},
        {"", Variant()},
        {"N12a", Variant()},
        {"NN12", Variant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const Variant got = NodeKeyNumber(QString::fromLatin1(c.key));
        EXPECT_EQ(got.kind(), c.expected.kind());
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(got.toInt(), c.expected.toInt());
        }
    }
}

TEST(NodeKeyNumber, ANumberBeyondThirtyTwoBitsOverflows) {
    // 2147483647 still fits, so 2147483648 is the first value to raise error 6, where text that is
    // no number just gives empty.
    for (const char* key : {"N2147483648", "N99999999999"}) {
        SCOPED_TRACE(key);
        try {
            NodeKeyNumber(QString::fromLatin1(key));
            ADD_FAILURE() << "no overflow";
        } catch (const AppError& e) {
            EXPECT_EQ(e.Number(), 6);
        }
    }
}

} // namespace
