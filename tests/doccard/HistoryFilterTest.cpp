/*
 * Checks the text and the bound values of the condition that BuildHistoryFilter() makes from a
 * document's path and its computer's name. gComputerName stays pc1 throughout and decides which
 * paths count as stored here, while gDbKind is set for each case before the call.
 */
#include "TallybookTest.h"

#include "app/data/ConnectionGlobals.h"
#include "app/doccard/HistoryFilter.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"

#include <QStringList>

namespace {

// Turns the values into strings so that a whole list is compared at once, order included, as each
// ? takes the value at its own position.
QStringList texts(const ado::Params& params) {
    QStringList out;
    for (const Variant& v : params)
        out << v.toString();
    return out;
}

} // namespace

class HistoryFilterTest : public TallybookTest {};

TEST_F(HistoryFilterTest, PathIsFoundAsItsComputerLoggedIt) {
    gComputerName = Variant(QStringLiteral("pc1"));
    const QString share = ShareRoot();
    struct Case {
        const char* name;
        int dbKind;
        QString path;
        QString computer;
        QString text;
        QStringList values;
    };
    // A path stored here is expected in two forms, the plain one first. Computer names match in
    // any letter case, but the share form keeps the case it was given: PC1 yields /PC1/srv/a.txt
    // after the share root.
    const Case cases[] = {
        {"stored here: the path and its share form",
         1,
         "/srv/a.txt",
         "pc1",
         "(EXACTTEXT(PATH)=? OR EXACTTEXT(PATH)=?)",
         {"/srv/a.txt", share + "/pc1/srv/a.txt"}},
        {"the computer's name in another letter case",
         2,
         "/srv/a.txt",
         "PC1",
         "(EXACTTEXT(PATH)=? OR EXACTTEXT(PATH)=?)",
         {"/srv/a.txt", share + "/PC1/srv/a.txt"}},
        {"stored on another computer: through its share",
         2,
         "/srv/a.txt",
         "pc2",
         "EXACTTEXT(PATH)=?",
         {share + "/pc2/srv/a.txt"}},
        {"a share path: itself",
         1,
         share + "/pc2/srv/a.txt",
         "pc1",
         "EXACTTEXT(PATH)=?",
         {share + "/pc2/srv/a.txt"}},
        {"a quote travels as a value",
         1,
         "/srv/O'Neil.txt",
         "pc2",
         "EXACTTEXT(PATH)=?",
         {share + "/pc2/srv/O'Neil.txt"}},
        {"an empty path: no filter", 1, "", "pc1", "", {}},
        {"no connection yet: no filter", 0, "/srv/a.txt", "pc1", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gDbKind = c.dbKind;
        const ado::SqlCondition where = BuildHistoryFilter(c.path, c.computer);
        EXPECT_EQ(where.text, c.text);
        EXPECT_EQ(texts(where.params), c.values);
    }
}
