// SPDX-License-Identifier: MIT
// The main of every window test: one application object for the whole run, made only when
// tests run (listing them needs no window system).
#include <gtest/gtest.h>

#include <memory>

#include "support/TestApplication.h"
#include "vcl/Application.h"

namespace {

class ApplicationEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        application_ = std::make_unique<TApplication>();
        application_->Initialize();
        application_->SetTitle(vcltest::kTitle);
    }
    void TearDown() override { application_.reset(); }

  private:
    std::unique_ptr<TApplication> application_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A death test runs its case in a fresh run of this program, with its own application.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);
    return RUN_ALL_TESTS();
}
