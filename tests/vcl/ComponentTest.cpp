// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Components.h"
#include "vcl/Component.h"

namespace {

// Writes its name into a shared log when it goes.
class Logged : public TComponent {
  public:
    Logged(TComponent* owner, std::string name, std::vector<std::string>& log)
        : TComponent(owner), log_(log) {
        SetName(std::move(name));
    }
    ~Logged() override { log_.push_back(Name()); }

  private:
    std::vector<std::string>& log_;
};

TEST(Component, OwnerDestroysWhatItOwnsLastCreatedFirst) {
    std::vector<std::string> log;
    {
        TComponent owner(nullptr);
        new Logged(&owner, "first", log);
        auto* middle = new Logged(&owner, "middle", log);
        new Logged(middle, "inner", log);
        new Logged(&owner, "last", log);
        ASSERT_EQ(owner.ComponentCount(), 3);
        EXPECT_EQ(vcltest::Owned(owner)[1], middle);
        EXPECT_EQ(vcltest::FindComponent(owner, "middle"), middle);
        EXPECT_EQ(vcltest::FindComponent(owner, "inner"),
                  nullptr);  // owned by middle, not by owner

        // One destroyed early leaves its owner's list and is not destroyed again.
        delete vcltest::FindComponent(owner, "first");
        EXPECT_EQ(owner.ComponentCount(), 2);
        EXPECT_EQ(vcltest::Owned(owner)[0], middle);
    }
    // A component's own destructor runs before those of the components it owns.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "last", "middle", "inner"}));
}

}  // namespace
