// The gauge panel's control-initialisation data as the program carries it: the bytes written at
// build time from the table of the looks, embedded unchanged.

#include "platform/win32/user/Resources.h"
#include "res/Resource.h"
#include "res/looks/PanelDlgInit.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(PanelResource, EmbeddedAsWrittenFromTheLooks)
{
    const auto embedded = platform::Resources().data(RT_DLGINIT, IDD_GAUGE_PANEL);
    const std::vector<uint8_t> written = res::looks::writePanelDlgInit();
    ASSERT_EQ(embedded.size(), res::looks::kPanelDlgInitSize);
    EXPECT_TRUE(std::ranges::equal(embedded, written));
}
