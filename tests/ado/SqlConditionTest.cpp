#include "platform/ado/SqlCondition.h"

#include <gtest/gtest.h>

using ado::SqlCondition;

namespace {

QStringList texts(const ado::Params& params) {
    QStringList out;
    for (const Variant& v : params)
        out << v.toString();
    return out;
}

TEST(SqlConditionTest, PartsJoinWithTheirValuesInMarkerOrder) {
    SqlCondition c;
    EXPECT_TRUE(c.empty());
    c.add(QString(), {Variant(QStringLiteral("lost"))});
    EXPECT_TRUE(c.empty()) << "an empty part brings no values either";
    c.add(QStringLiteral("FOLDER_ID=?"), {Variant(int32_t(7))});
    c.add(QStringLiteral("NAME LIKE ?"), {Variant(QStringLiteral("a%"))}, QStringLiteral(" OR "));
    SqlCondition user{QStringLiteral("USERNAME=? OR SHARED=-1"), {Variant(QStringLiteral("ann"))}};
    c.add(user);
    c.add(SqlCondition{});
    c.add(QStringLiteral("HeadPage=?"), {Variant(int32_t(3))});
    EXPECT_EQ(c.text, "FOLDER_ID=? OR NAME LIKE ? AND (USERNAME=? OR SHARED=-1) AND HeadPage=?");
    EXPECT_EQ(texts(c.params), (QStringList{"7", "a%", "ann", "3"}));
    EXPECT_EQ(c.text.count(QLatin1Char('?')), int(c.params.size()));
}

} // namespace
