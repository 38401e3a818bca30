/*
 * Checks which placement notice a program's location yields: none in the applications folder, a
 * danger badge when it is translocated and a warning badge when it is elsewhere.
 */
#include <gtest/gtest.h>

#include "ui/pages/first_run_presenter.hpp"

namespace velmora {
namespace {

TEST(PlacementNotice, OnlyAProgramOutsideTheApplicationsFolderIsAskedToMove)
{
    EXPECT_EQ(PlacementNotice::of(AppPlacement::applications), std::nullopt);
    EXPECT_EQ(PlacementNotice::of(AppPlacement::translocated),
              (PlacementNotice::Shown{BadgeStyle::danger, "moveTranslocated"}));
    EXPECT_EQ(PlacementNotice::of(AppPlacement::elsewhere), (PlacementNotice::Shown{BadgeStyle::warning, "moveOutside"}));
}

} // namespace
} // namespace velmora
