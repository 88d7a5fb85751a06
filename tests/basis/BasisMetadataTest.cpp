#include "BasisDbTest.h"

#include "app/basis/BasisMetadata.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/clsConnect.h"
#include "platform/ado/AdoConstants.h"

namespace {

using namespace BasisMetadata;

struct ConventionCase {
    const char* name;
    ListRole role;
    int32_t position;
    int32_t incrementation;
    int32_t controlType;
    bool required;
    const char* label;
    bool shown;
    Variant columnNo;
    int32_t width;
};

class FieldRowConventionTest : public ::testing::TestWithParam<ConventionCase> {};

TEST_P(FieldRowConventionTest, RowsOfANewListByRole) {
    const ConventionCase& c = GetParam();
    const FieldRowConvention row =
        ConventionFor(c.role, c.position, QStringLiteral("Designed"), c.incrementation);
    EXPECT_EQ(row.ordNo, c.position);
    EXPECT_EQ(row.controlType, c.controlType);
    EXPECT_EQ(row.required, c.required);
    EXPECT_TRUE(row.enabled);
    EXPECT_EQ(row.labelText, QString::fromLatin1(c.label));
    EXPECT_EQ(row.columnCaption, QString::fromLatin1(c.label));
    EXPECT_EQ(row.showInList, c.shown);
    EXPECT_EQ(row.columnNo, c.columnNo);
    EXPECT_EQ(row.columnWidth, c.width);
}

INSTANTIATE_TEST_SUITE_P(
    Roles, FieldRowConventionTest,
    ::testing::Values(ConventionCase{"TypedKey", listRoleKey, 1, incNone, 1, true, "Key", false,
                                     Variant::null(), 1200},
                      ConventionCase{"MadeKey", listRoleKey, 1, incAutonext, 1, true, "Key", false,
                                     Variant::null(), 0},
                      ConventionCase{"Name", listRoleName, 2, incNone, 1, true, "Designed", true,
                                     Variant(int32_t(1)), 2000},
                      ConventionCase{"FirstAdditional", listRoleNone, 3, incIdentity, 0, false,
                                     "Designed", true, Variant(int32_t(2)), 2000},
                      ConventionCase{"SecondAdditional", listRoleNone, 4, incNone, 0, false,
                                     "Designed", true, Variant(int32_t(3)), 2000}),
    [](const ::testing::TestParamInfo<ConventionCase>& info) { return info.param.name; });

TEST(BasisMetadataConversions, NullsReadAsTheirEmptyForms) {
    EXPECT_EQ(MetaText(Variant::null()), QString());
    EXPECT_EQ(MetaNumber(Variant::null()), 0);
    EXPECT_EQ(MetaNumber(Variant("abc")), 0);
    EXPECT_EQ(MetaNumber(Variant("3")), 3);
    EXPECT_TRUE(MetaTruth(Variant(int32_t(-1)), "Required"));
    EXPECT_FALSE(MetaTruth(Variant(int32_t(0)), "Required"));
    EXPECT_THROW(MetaTruth(Variant::null(), "Required"), AppError);
    EXPECT_FALSE(DeleteListStatements(QStringLiteral("t; DROP TABLE T_LINKS")));
}

// The statements the designers and list management use run on each engine
// with the names bound.
class BasisMetadataDbTest : public BasisDbTest {
protected:
    int count(const QString& sql, const ado::Params& params = {}) {
        clsConnect cn;
        cn.Connect(*gActivePlug);
        cn.sql = sql;
        ado::Recordset rs = cn.OpenRecordset(ado::adOpenStatic, params);
        int n = 0;
        for (; !rs.Eof(); rs.MoveNext())
            ++n;
        return n;
    }
};

TEST_P(BasisMetadataDbTest, StatementsFindTheirRows) {
    EXPECT_EQ(count(Sql::LinksCustomFields()), 3);
    EXPECT_EQ(count(Sql::ManagedTables()), 7);
    EXPECT_EQ(count(Sql::FieldsKeyedOn(), {Variant("prof_id")}), 1);
    EXPECT_EQ(count(Sql::EmptyTableDefs()), 0);
    EXPECT_EQ(count(Sql::EmptyFieldDefs()), 0);
    EXPECT_EQ(count(Sql::OneFieldRow(), {Variant("t_profession"), Variant("salary")}), 1);

    const auto statements = DeleteListStatements(QStringLiteral("t_typed"));
    ASSERT_TRUE(statements);
    clsConnect cn;
    cn.Connect(*gActivePlug);
    for (const ado::SqlCondition& s : *statements)
        cn.Execute(s.text, s.params);
    EXPECT_EQ(count(Sql::FieldRowsOfTable(), {Variant("t_typed")}), 0);
    EXPECT_EQ(count(Sql::TableRow(), {Variant("t_typed")}), 0);
    EXPECT_FALSE(db().tables().contains(QStringLiteral("t_typed")));
    EXPECT_EQ(count(Sql::FieldRowsOfTable(), {Variant("t_ident")}), 3) << "other lists stay";
    EXPECT_TRUE(boxes().boxes().empty());
}

TALLYBOOK_DB_ENGINES(BasisMetadataDbTest);

} // namespace
