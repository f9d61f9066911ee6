// The three display lines and their self-clearing timer.
#include "EditorFixture.h"

namespace {

using namespace edtest;

TEST_F(EditorWindowTest, ShowsOnceBuilt) { EXPECT_TRUE(Backend->Created()); }

}  // namespace
