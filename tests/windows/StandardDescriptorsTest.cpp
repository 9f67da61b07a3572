// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include "convert/platform/StandardDescriptors.h"

namespace {

// Standard input closed, as a parent may leave it: it is reopened on NUL, so the next
// file opened gets a number of its own.
TEST(EnsureStandardDescriptors, ReopensAClosedOneSoNoFileTakesItsNumber) {
    ASSERT_EQ(_close(0), 0);
    ASSERT_TRUE(EnsureStandardDescriptors());
    EXPECT_NE(_get_osfhandle(0), -1);
    const int fd = _open("NUL", _O_RDONLY);
    EXPECT_GT(fd, 2);
    _close(fd);
}

}  // namespace
