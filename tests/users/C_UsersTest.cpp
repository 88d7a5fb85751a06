/*
 * Checks how users are named, saved, renamed, deleted, listed and logged in, against a real
 * T_USERS table. A test typically fills the public fields of a C_Users object, calls one method
 * and then compares the stored rows, the message boxes or the session globals such as gUserName.
 * Roles are tied to users by name in T_UserPermits, so renames and deletions are checked there
 * too. The login tests depend on the count of failures in a row, kept by the throttle and on the
 * user's row; several replace the throttle's clock with a local variable, so that waits pass
 * without sleeping.
 */
#include "UsersDbTest.h"

#include "app/foundation/LangTable.h"
#include "app/users/C_Users.h"
#include "app/users/CurrentUser.h"
#include "app/users/LoginThrottle.h"
#include "app/users/UsersStore.h"
#include "app/widgets/TreeCtl.h"

#include "platform/crypto/PasswordHash.h"
#include "tests/support/LogCatcher.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <map>

using UsersTest = UsersDbTest;
TALLYBOOK_DB_ENGINES(UsersTest);

namespace {

// Recognises the stored form alone; whether a hash belongs to a password is checked with
// VerifyPassword.
bool isHash(const QString& stored) {
    return crypto::IsPasswordHash(stored);
}

} // namespace

TEST_P(UsersTest, AnEmptyTableGivesTheFirstIdNameAndOnlyTheRootNode) {
    EXPECT_EQ(db().columns("T_USERS"),
              (QStringList{"USER_ID", "UserName", "UserPwd", "EMAIL", "FAILED_LOGINS",
                           "LAST_FAILED_LOGIN", "LOGIN_WAIT_UNTIL"}));
    C_Users users;
    // The call has a side effect the next line relies on: the name it returns is also put into the
    // User field, ready for Add().
    EXPECT_EQ(users.GetNewUserName(), "New User");
    EXPECT_EQ(users.User.toString(), "New User");
    EXPECT_TRUE(users.IsNoUsersDefined());
    TreeCtl tree;
    // False means that no user was loaded, yet the root node is there. Nodes are counted from 1.
    EXPECT_FALSE(users.LoadToTree(&tree));
    ASSERT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree.Node(1)->Key(), "R");
    EXPECT_EQ(tree.Node(1)->Text(), "Users");
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_P(UsersTest, DefaultNamesFillTheFirstGapAndIdsFollowTheHighest) {
    struct Case {
        QStringList taken;
        const char* next;
    };
    const Case cases[] = {
        {{"New User", "New User(1)"}, "New User(2)"},
        {{"New User(1)"}, "New User"},
        {{"New User", "New User(2)"}, "New User(1)"},
        // The database compares names without regard to case.
        {{"NEW USER"}, "New User(1)"},
    };
    // Ids follow the highest ever given: a deleted user's id is not given again.
    int32_t highest = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taken.join(", ").toStdString());
        // Emptying the table removes the rows but must not restart the ids, which is what the
        // running value of highest checks across the cases.
        db().exec("DELETE FROM T_USERS");
        int32_t id = 3;
        // Ids start at 7 and leave gaps, so a new id taken from the number of rows would be
        // caught.
        for (const QString& name : c.taken)
            insertUser(id += 4, Variant(name), Variant::null());
        C_Users users;
        EXPECT_EQ(users.GetNewUserName(), c.next);
        EXPECT_FALSE(users.IsNoUsersDefined());
        ASSERT_TRUE(users.Add()) << users.ErrMessage.toStdString();
        // The four cases insert up to ids 11, 7, 11 and 7. The first expects 11 + 1 = 12; the
        // others expect 13, 14 and 15, because the id given in the case before is higher than any
        // id inserted now.
        highest = std::max(highest, id) + 1;
        EXPECT_EQ(users.USER_ID.toInt(), highest);
    }
}

TEST_P(UsersTest, PasswordsAreStoredAsHashesAndEmptyValuesAsNull) {
    C_Users users;
    users.User = "dana";
    users.PWD = "s3cret";
    users.EMAIL = "";
    ASSERT_TRUE(users.Add());
    const int32_t dana = users.USER_ID.toInt();
    EXPECT_EQ(dana, 1);
    const QString hash = userField(dana, "UserPwd");
    EXPECT_TRUE(isHash(hash)) << hash.toStdString();
    EXPECT_FALSE(hash.contains("s3cret"));
    EXPECT_TRUE(crypto::VerifyPassword(hash, "s3cret"));
    EXPECT_EQ(userField(dana, "EMAIL"), "<null>");

    // The same object is used for a second Add(), which must take a fresh id and not reuse the one
    // it holds from dana.
    users.User = "eli";
    users.PWD = "";
    ASSERT_TRUE(users.Add());
    EXPECT_EQ(users.USER_ID.toInt(), 2);
    EXPECT_EQ(userField(2, "UserPwd"), "<null>");

    // Loading gives the hash, never the password; saving it back keeps it.
    C_Users editor;
    ASSERT_TRUE(editor.LoadData(dana));
    EXPECT_EQ(editor.User.toString(), "dana");
    EXPECT_EQ(editor.PWD.toString(), hash);
    EXPECT_TRUE(editor.EMAIL.isNull());
    editor.EMAIL = "dana@example.org";
    // The object now holds the stored hash as its password and a changed name. Save() has to
    // notice that the password is a hash already; hashing it again would lock the user out.
    editor.User = "renamed by save";
    ASSERT_TRUE(editor.Save());
    EXPECT_EQ(userField(dana, "UserPwd"), hash);
    EXPECT_EQ(userField(dana, "EMAIL"), "dana@example.org");
    EXPECT_EQ(userField(dana, "UserName"), "dana") << "Save never writes the name";

    // A new password gets a new salted hash.
    editor.PWD = "0ther";
    ASSERT_TRUE(editor.Save());
    const QString second = userField(dana, "UserPwd");
    EXPECT_TRUE(crypto::VerifyPassword(second, "0ther"));
    EXPECT_NE(second, hash);
    // The clear text is set again so that Save() has a password to hash, whatever the last save
    // left in the field.
    editor.PWD = "0ther";
    ASSERT_TRUE(editor.Save());
    EXPECT_NE(userField(dana, "UserPwd"), second) << "the same password, salted anew";
    // A null password removes the stored one, in contrast to the unchanged hash, which is kept.
    editor.PWD = Variant::null();
    ASSERT_TRUE(editor.Save());
    EXPECT_EQ(userField(dana, "UserPwd"), "<null>");
    EXPECT_TRUE(boxes().texts().isEmpty());
}

// Covers two kinds of failure: missing input, which shows a box, and input the database refuses or
// cannot find, where just the return value tells.
TEST_P(UsersTest, MissingInputIsRefusedAndTooLongValuesFailSilently) {
    C_Users users;
    users.User = "";
    EXPECT_FALSE(users.Add());
    EXPECT_FALSE(users.Save());
    users.User = "x";
    users.USER_ID = Variant();
    EXPECT_FALSE(users.Save());
    EXPECT_FALSE(users.UpdateName());
    EXPECT_FALSE(users.Del());
    EXPECT_FALSE(users.LoadData("abc"));
    // One box for each of the six calls above, in order: two for the missing name, then Save,
    // UpdateName and Del without an id, and LoadData with an id that is not a number.
    EXPECT_EQ(boxes().texts(), (QStringList{"There is no User Name provided, cancel",
                                            "There is no User Name provided, cancel",
                                            "There is no User Index provided, error",
                                            "There is no User Index provided, error",
                                            "There is no User Index provided, error",
                                            "There is no User Index provided, error"}));
    // The same text has a different weight: critical when adding, an exclamation when saving.
    EXPECT_EQ(boxes().boxes()[0].icon(), vbCritical);
    EXPECT_EQ(boxes().boxes()[1].icon(), vbExclamation);
    boxes().clear();

    // One character more than the 20 a name may have, and below it one more than the 80 of an
    // address.
    users.User = QString(21, u'n');
    EXPECT_FALSE(users.Add());
    users.User = "ok";
    users.EMAIL = QString(81, u'e');
    EXPECT_FALSE(users.Add());
    EXPECT_TRUE(db().rows("SELECT USER_ID FROM T_USERS").isEmpty());
    EXPECT_TRUE(boxes().texts().isEmpty());

    users.USER_ID = 99;
    users.EMAIL = Variant::null();
    // An update that matches no row is no database error, so success has to be judged by whether a
    // row was changed.
    EXPECT_FALSE(users.Save()) << "no such row";
    EXPECT_FALSE(users.LoadData(99));
    EXPECT_FALSE(users.Del());
}

TEST_P(UsersTest, RenamesAreCheckedAndCarryTheRoles) {
    // Both users hold role 2, so a rename or deletion that touched rows by role instead of by name
    // would show up in ben's row.
    insertUser(1, "ann", Variant::null());
    insertUser(2, "ben", Variant::null());
    insertPermit(1, "ann");
    insertPermit(2, "ann");
    insertPermit(2, "ben");
    actAsAdministrator("ann");
    C_Users users;
    users.USER_ID = 1;

    // Another user's name, in any letter case and in every language.
    struct Refusal {
        int16_t language;
        const char* box;
    };
    // Languages 1 and 3 use the English text and 2 the Hebrew one; for 0 the last text is empty,
    // but the rename is refused all the same.
    for (const Refusal& r : {Refusal{1, "user already exist, update cancelled"},
                             Refusal{3, "user already exist, update cancelled"},
                             Refusal{2, "שם המשתמש כבר קיים, פעולה בוטלה"}, Refusal{0, ""}}) {
        gLanguage = r.language;
        boxes().clear();
        users.User = "BEN";
        EXPECT_FALSE(users.UpdateName());
        EXPECT_EQ(boxes().lastText(), r.box);
    }
    EXPECT_EQ(db().rows("SELECT UserName FROM T_USERS ORDER BY USER_ID"),
              (QStringList{"ann", "ben"}));

    // The check for a taken name must leave out the user's own row, or saving an unchanged name
    // would fail.
    users.User = "ann";
    EXPECT_TRUE(users.UpdateName()) << "its own name";
    // The apostrophe must survive in both tables, since the rename also rewrites the user's rows
    // in T_UserPermits.
    users.User = "o'hara";
    EXPECT_TRUE(users.UpdateName());
    EXPECT_EQ(db().rows("SELECT PERMIT_ID, UserName FROM T_UserPermits ORDER BY PERMIT_ID, "
                        "UserName"),
              (QStringList{"1|o'hara", "2|ben", "2|o'hara"}));
    EXPECT_EQ(gUserName, "o'hara") << "the session follows its own user's new name";

    users.USER_ID = 7;
    users.User = "nobody";
    EXPECT_FALSE(users.UpdateName());

    // Deleting takes the user's roles along, and only them.
    users.USER_ID = 1;
    EXPECT_TRUE(users.Del());
    EXPECT_EQ(db().rows("SELECT UserName FROM T_USERS"), QStringList{"ben"});
    EXPECT_EQ(db().rows("SELECT UserName FROM T_UserPermits"), QStringList{"ben"});
    EXPECT_FALSE(users.Del()) << "gone already";
}

// Roles are deleted by user name. With no name there is nothing to match, and ben's role must
// stay; the user's own row is deleted nevertheless.
TEST_P(UsersTest, AUserWithoutANameLeavesTheRolesOfOthers) {
    insertUser(4, Variant::null(), Variant::null());
    insertPermit(1, "ben");
    actAsAdministrator("ben");
    C_Users users;
    users.USER_ID = 4;
    EXPECT_TRUE(users.Del());
    EXPECT_EQ(db().rows("SELECT UserName FROM T_UserPermits"), QStringList{"ben"});
}

TEST_P(UsersTest, TheTreeListsUsersByName) {
    // The names are inserted out of order and with ids that follow neither order, so just sorting
    // by name gives alice, bob, carol.
    insertUser(3, "carol", Variant::null());
    insertUser(1, "bob", Variant::null());
    insertUser(2, "alice", Variant::null());
    C_Users users;
    // The image names are set before the tree is loaded, because the nodes take them over as they
    // are made.
    users.Img_TreeRootFold = "UsersFolder";
    users.Img_TreeFoldClos = "User";
    users.Img_TreeFoldOpen = "UserOpen";
    TreeCtl tree;
    users.DefineTree(&tree, nullptr);
    EXPECT_EQ(tree.Style(), 7);
    ASSERT_TRUE(users.LoadToTree(&tree));
    QStringList nodes;
    for (int i = 1; i <= tree.Count(); ++i)
        nodes << tree.Node(i)->Key() + ":" + tree.Node(i)->Text();
    // A node's key is "U" followed by the user's id, not its place in the list, so alice, listed
    // first, has the key U2.
    EXPECT_EQ(nodes, (QStringList{"R:Users", "U2:alice", "U1:bob", "U3:carol"}));
    EXPECT_EQ(tree.Node("R")->Image(), "UsersFolder");
    EXPECT_EQ(tree.Node("U1")->Image(), "User");
    EXPECT_EQ(tree.Node("U1")->SelectedImage(), "UserOpen");
    EXPECT_EQ(tree.SelectedItem()->Key(), "R");
}

TEST_P(UsersTest, LoginChecksNameAndPasswordWithoutTellingWhichWasWrong) {
    {
        C_Users maker;
        maker.User = "dana";
        maker.PWD = "pw1";
        maker.EMAIL = "dana@example.org";
        ASSERT_TRUE(maker.Add());
    }
    // A NULL password lets the user in with an empty one. The next user has an empty string stored
    // instead, and for that an empty password is refused.
    insertUser(2, "nopass", Variant::null());
    insertUser(3, "blank", Variant(QString()));
    const QString failed = "Invalid user name and password, login failed";
    struct Case {
        const char* name;
        const char* password;
        bool ok;
        const char* message;
    };
    // Each wrong combination gives the same message, so a caller cannot learn whether the name
    // exists. The rows with quotes check that input is treated as plain text in the query. Dana
    // fails three times here, as many as bring no wait; another failing row for her would make the
    // login after the loop be refused.
    const Case cases[] = {
        {"dana", "pw1", true, ""},
        {"DANA", "pw1", true, ""},
        {"dana", "PW1", false, "Invalid user name and password, login failed"},
        {"dana", "", false, "Invalid user name and password, login failed"},
        {"ghost", "pw1", false, "Invalid user name and password, login failed"},
        {"nopass", "", true, ""},
        {"nopass", "x", false, "Invalid user name and password, login failed"},
        {"blank", "", false, "Invalid user name and password, login failed"},
        {"", "pw1", false, "There is no User Name provided, cancel"},
        {"x' OR '1'='1", "", false, "Invalid user name and password, login failed"},
        {"dana' --", "", false, "Invalid user name and password, login failed"},
        {"dana", "' OR ''='", false, "Invalid user name and password, login failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password);
        // Clears the session left by the row before, so that the checks for an empty name and id
        // below speak for this login alone.
        LogOffCurrentUser();
        C_Users users;
        EXPECT_EQ(users.Login(c.name, c.password), c.ok);
        EXPECT_EQ(users.ErrMessage, c.message);
        if (c.ok) {
            // The names in the table are in small letters, so lowering the typed one gives the
            // stored spelling: "DANA" logs in as "dana".
            EXPECT_EQ(gUserName, QString::fromLatin1(c.name).toLower()) << "the stored name";
        } else {
            EXPECT_TRUE(gUserName.isEmpty());
            EXPECT_TRUE(gUserId.isEmptyOrNull()) << "no id is stored";
        }
    }
    LogOffCurrentUser();
    C_Users users;
    ASSERT_TRUE(users.Login("dana", "pw1"));
    EXPECT_EQ(gUserId.toInt(), 1);
    EXPECT_EQ(gUserEmail, "dana@example.org");
    EXPECT_TRUE(boxes().texts().isEmpty()) << "a login shows no box";
}

// The clear text is replaced once a login has proved it right. Letter case counts, unlike in the
// user name.
TEST_P(UsersTest, APasswordStoredInTheClearBecomesAHashAtItsFirstLogin) {
    insertUser(5, "legacy", "Old-Pw");
    C_Users users;
    EXPECT_FALSE(users.Login("legacy", "old-pw")) << "compared exactly";
    EXPECT_EQ(userField(5, "UserPwd"), "Old-Pw") << "a failed login rewrites nothing";
    ASSERT_TRUE(users.Login("legacy", "Old-Pw"));
    const QString hash = userField(5, "UserPwd");
    EXPECT_TRUE(isHash(hash)) << hash.toStdString();
    // This second login runs against the hash that the first one wrote.
    EXPECT_TRUE(users.Login("legacy", "Old-Pw"));
    EXPECT_EQ(userField(5, "UserPwd"), hash) << "a hash stays as it is";
    // Knowing the stored value must not be enough to log in, so it is not compared as clear text
    // once it is a hash.
    EXPECT_FALSE(users.Login("legacy", hash)) << "the hash itself is no password";
}

TEST_P(UsersTest, AnOlderUsersTableIsWidenedForHashesAndKeepsItsRows) {
    db().exec("DROP TABLE T_USERS");
    // The old layout lacks the columns for failed logins, and its 20 characters for the password
    // are too few for a hash.
    db().exec("CREATE TABLE T_USERS (USER_ID INT NOT NULL, CONSTRAINT pkUserID PRIMARY KEY "
              "(USER_ID), UserName TEXT (20) NULL, UserPwd TEXT (20) NULL, EMAIL TEXT (80) NULL)");
    insertUser(1, "old", "plain-pw", "old@example.org");
    insertUser(2, "none", Variant::null());
    // Constructing the object is what upgrades the table; the columns and rows are checked before
    // another method is called.
    C_Users users;
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_TRUE(db().columns("T_USERS").contains("FAILED_LOGINS"));
    EXPECT_EQ(db().rows("SELECT USER_ID, UserName, UserPwd, EMAIL FROM T_USERS ORDER BY USER_ID"),
              (QStringList{"1|old|plain-pw|old@example.org", "2|none|<null>|<null>"}));
    ASSERT_TRUE(users.Login("old", "plain-pw"));
    EXPECT_TRUE(isHash(userField(1, "UserPwd")));
    // Saving a password for the second user proves the wider column through Save() too, not just
    // through the rewriting at login.
    users.USER_ID = 2;
    users.User = "none";
    users.PWD = "a new one";
    ASSERT_TRUE(users.Save());
    EXPECT_TRUE(crypto::VerifyPassword(userField(2, "UserPwd"), "a new one"));
    // A second instance finds the wide column and changes nothing.
    const QStringList columns = db().columns("T_USERS");
    C_Users again;
    EXPECT_EQ(db().columns("T_USERS"), columns);
}

// A quick refusal would reveal that a name is unknown or has no hash. If the hashed user's fastest
// failure takes 100 clock ticks, each of the other names must need more than 50.
TEST_P(UsersTest, AFailedLoginTakesAsLongWhateverThePasswordIsStoredAs) {
    insertUser(1, "hashed", Variant(crypto::HashPassword("secret")));
    insertUser(2, "nopass", Variant::null());
    insertUser(3, "legacy", "Old-Pw");
    const char* const names[] = {"hashed", "nopass", "legacy", "ghost"};
    C_Users users;
    // Each name's fastest failure in processor time, which counts the work
    // done and not the waits of a busy machine; the names take turns.
    std::map<std::string, std::clock_t> fastest;
    // Starts at the largest value so that the first measurement replaces it.
    for (const char* name : names)
        fastest[name] = std::numeric_limits<std::clock_t>::max();
    // Keep the rounds few: the fourth failure starts a wait, and a login refused during a wait
    // does no hash work, which would spoil the times.
    for (int round = 0; round < 3; ++round) {
        // Three failures in a row bring no wait yet.
        for (const char* name : names) {
            const std::clock_t start = std::clock();
            EXPECT_FALSE(users.Login(name, "wrong"));
            fastest[name] = std::min(fastest[name], std::clock() - start);
        }
    }
    // Without the hash work a failure takes a small part of the hashed
    // user's time; with it, about the same.
    for (const char* name : {"nopass", "legacy", "ghost"})
        EXPECT_GT(fastest[name], fastest["hashed"] / 2)
            << name << " " << fastest[name] << " against " << fastest["hashed"] << " clock ticks";
}

TEST_P(UsersTest, RepeatedFailedLoginsForANameWaitLongerEachTimeAndAreLogged) {
    insertUser(1, "dana", Variant(crypto::HashPassword("pw1")));
    insertUser(2, "eli", Variant(crypto::HashPassword("pw2")));
    qint64 now = 1000000;
    // The throttle reads the variable through a reference, so the test moves time by adding to
    // now, and the variable has to outlive the logins made with this clock.
    ResetLoginThrottle([&now] { return now; });
    LogCatcher log;
    C_Users users;
    // The wait each failure in a row brings.
    const qint64 waits[] = {0, 0, 0, 1000, 2000, 4000, 8000, 16000, 30000};
    qint64 waited = 0;
    for (qint64 wait : waits) {
        SCOPED_TRACE(wait);
        EXPECT_FALSE(users.Login("dana", "guess"));
        EXPECT_EQ(users.ErrMessage, "Invalid user name and password, login failed");
        if (wait == 0)
            continue;
        // Inside the wait even the right password is not looked at.
        now += wait - 1;
        EXPECT_FALSE(users.Login("DANA", "pw1"));
        EXPECT_EQ(users.ErrMessage, "Too many failed logins, wait 1 second");
        EXPECT_TRUE(gUserName.isEmpty());
        // Completes the wait exactly, at which moment the next guess is looked at again.
        now += 1;
        waited += wait;
    }
    // Nine guesses took a minute instead of a moment; the rightful user
    // never waited more than half a minute.
    EXPECT_EQ(waited, 61000);
    // The tenth guess comes just as the last wait ends, so it is examined and brings another wait
    // of the longest kind, in which the right password is refused.
    EXPECT_FALSE(users.Login("dana", "guess"));
    EXPECT_FALSE(users.Login("dana", "pw1"));
    EXPECT_TRUE(users.Login("eli", "pw2")) << "another name is not slowed";
    now += LoginThrottle::kLongestWaitMs;
    EXPECT_TRUE(users.Login("dana", "pw1"));
    // A success forgets the failures: three more are free again.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(users.Login("dana", "guess"));
    EXPECT_TRUE(users.Login("dana", "pw1"));

    // A long quiet time forgets them as well.
    for (int i = 0; i < 4; ++i)
        users.Login("eli", "guess");
    // Eli's fourth failure in a row has just started a wait, so the right password is refused
    // until the time moves on.
    EXPECT_FALSE(users.Login("eli", "pw2"));
    now += LoginThrottle::kForgetAfterMs;
    EXPECT_TRUE(users.Login("eli", "pw2"));

    const QStringList lines = log.texts("tallybook.users");
    // Thirteen is nine guesses in the loop, one after it and three after the successful login.
    EXPECT_EQ(lines.filter("failed login as \"dana\"").size(), 13) << log.all().toStdString();
    // One refusal for each of the six waits in the loop. The later refusal was typed as "dana" and
    // does not match this filter.
    EXPECT_EQ(lines.filter("\"DANA\" refused").size(), 6);
    EXPECT_TRUE(lines.filter("guess").isEmpty() && lines.filter("pw1").isEmpty())
        << "no password is logged";
}

// The failures of a user the database found are kept on its row: a restart
// gives no fresh tries, and a flood of names nobody has cannot push them out.
TEST_P(UsersTest, AKnownUsersWaitOutlastsARestartAndAFloodOfMadeUpNames) {
    insertUser(1, "dana", Variant(crypto::HashPassword("pw1")));
    qint64 now = 1000000;
    ResetLoginThrottle([&now] { return now; });
    {
        C_Users users;
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(users.Login("dana", "guess"));
    }
    // Four failures are the fewest that bring a wait, here of one second, and the count is already
    // on the user's row before the restart.
    EXPECT_EQ(userField(1, "FAILED_LOGINS"), "4");
    // What a login does with a name the database does not find.
    for (int i = 0; i < LoginThrottle::kMaxNames + 10; ++i)
        gLoginThrottle().Failed(QStringLiteral("ghost%1").arg(i));
    // The time in now stands still across the restart, so the whole second is still to be waited.
    // The clock is installed again afterwards, so that the new throttle reads the same variable.
    restartProgram();
    ResetLoginThrottle([&now] { return now; });

    C_Users users;
    EXPECT_FALSE(users.Login("dana", "pw1"));
    EXPECT_EQ(users.ErrMessage, "Too many failed logins, wait 1 second");
    now += 1000;
    EXPECT_TRUE(users.Login("dana", "pw1"));
    EXPECT_EQ(userField(1, "FAILED_LOGINS"), "0") << "a success forgets them";
    EXPECT_FALSE(users.Login("ghost7", "x")) << "nobody of that name";
}

// The server matches names its own way (a dotted capital I is no "i" to Qt's
// folding): every spelling the database takes for a user shares that user's
// wait; a spelling it matches to nobody slows only itself.
TEST_P(UsersTest, TheWaitBelongsToTheUserTheDatabaseFindsHoweverTheNameIsTyped) {
    insertUser(1, "nina", Variant(crypto::HashPassword("right")));
    qint64 now = 1000000;
    ResetLoginThrottle([&now] { return now; });
    C_Users users;
    // Which of these count as nina depends on the database engine: capitals, a dotted capital I, a
    // dotless small i and a trailing space.
    const QString spellings[] = {QStringLiteral("NINA"), QStringLiteral("n\u0130na"),
                                 QStringLiteral("N\u0131NA"), QStringLiteral("nina ")};
    for (const QString& failedAs : spellings) {
        SCOPED_TRACE(failedAs.toStdString());
        for (int i = 0; i < 4; ++i)
            users.Login(failedAs, "guess");
        // Asks the database itself, so that the expected result follows the engine in use and not
        // a fixed list.
        const bool found = !UsersStore::UsersNamed(failedAs).empty();
        // If the spelling was found, both names must now be refused. If not, nina logs in at once,
        // and the spelling itself is skipped because it belongs to nobody.
        for (const QString& triedAs : {QStringLiteral("nina"), failedAs}) {
            if (UsersStore::UsersNamed(triedAs).empty())
                continue;
            // Only a spelling the database matched to nina made her wait.
            EXPECT_EQ(users.Login(triedAs, "right"), !found) << triedAs.toStdString();
        }
        // Both steps give the next spelling a fresh start: the failures on nina's row outlast a
        // reset and need the time to pass, while those of unknown names are held in the throttle.
        now += LoginThrottle::kForgetAfterMs;
        ResetLoginThrottle([&now] { return now; });
    }
}
