#include "TallybookTest.h"

#include "app/users/CurrentUser.h"
#include "app/users/UserRights.h"

using UserRightsRulesTest = TallybookTest;

// A command nobody wrote a rule for is refused.
TEST_F(UserRightsRulesTest, ACommandWithoutARuleIsRefused) {
    const auto unruled = static_cast<RightsCommand>(1000);
    EXPECT_FALSE(UserRights::May(unruled));
    EXPECT_FALSE(UserRights::Ask(unruled));
    EXPECT_EQ(boxes().texts(), QStringList{"This command is not allowed for any user."});
}
