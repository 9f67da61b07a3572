// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/Components.h"
#include "vcl/Application.h"
#include "vcl/Exception.h"
#include "vcl/Layout.h"

namespace {

// A small form built from a layout, noting what its handlers saw.
class SmallForm : public TForm {
  public:
    explicit SmallForm(TComponent* owner) : TForm(owner) {}

    // The pointers start null, so Created can tell whether the loader has filled them by the time
    // OnCreate runs.
    TLabel* Title = nullptr;
    TButton* Go = nullptr;
    TFileListBox* Files = nullptr;
    std::vector<std::string> log;

    void GoClick(TObject*) { log.push_back("GoClick"); }
    void Created(TObject* sender) {
        // Files belongs to the last row of the table, so finding it set stands for the whole table
        // having been built. The sender must be the form itself, not one of its controls.
        log.push_back(sender == this && Files != nullptr ? "Created after the controls"
                                                         : "Created too early");
    }
};

using F = SmallForm;

TEST(Layout, BuildsTheRowsInOrderIntoTheirFieldsThenRunsOnCreate) {
    // The four rows differ on purpose: one switches AutoSize off, one has no field to fill, one
    // sets its own font height and an event, and one sets the options of a file list.
    const std::array<TControlLayout<F>, 4> controls = {{
        {&F::Title, "Title", {1, 2, 3, 4}, {.Caption = "題名", .AutoSize = false}},
        {NoField<TLabel, F>, "Under", {1, 2, 3, 4}, {}},
        {&F::Go,
         "Go",
         {10, 20, 30, 40},
         {.Caption = "実行", .FontHeight = -16, .TabOrder = 0, .Event = &F::GoClick}},
        {&F::Files,
         "Files",
         {5, 6, 70, 80},
         {.ItemHeight = 12, .Mask = "*.moe", .MultiSelect = true, .TabOrder = 1}},
    }};
    const TFormLayout<F> layout = {.Caption = "小さな窓",
                                   .Left = 11,
                                   .Top = 12,
                                   .ClientWidth = 200,
                                   .ClientHeight = 100,
                                   .BorderStyle = bsSingle,
                                   .BorderIcons = biSystemMenu,
                                   .FontName = "ＭＳ Ｐゴシック",
                                   .FontHeight = -12,
                                   .OnCreate = &F::Created,
                                   .Controls = controls};
    SmallForm form(Application);
    LoadLayout(form, layout);

    // Comparing the whole log shows that OnCreate ran exactly once and that loading did not fire
    // GoClick.
    EXPECT_EQ(form.log, (std::vector<std::string>{"Created after the controls"}));
    // This must stop the test on failure, because the lines below index the owned components up to
    // 3.
    ASSERT_EQ(form.ComponentCount(), 4);
    EXPECT_EQ(vcltest::Owned(form)[0], form.Title);
    // No field points to this label, so the form's list of owned components is the way to reach
    // it; the cast then checks its kind.
    EXPECT_EQ(vcltest::Owned(form)[1]->Name(), "Under");
    EXPECT_NE(dynamic_cast<TLabel*>(vcltest::Owned(form)[1]), nullptr);
    EXPECT_EQ(vcltest::Owned(form)[2], form.Go);
    EXPECT_EQ(vcltest::Owned(form)[3], form.Files);

    EXPECT_EQ(form.Title->Caption(), "題名");
    // The third number of a row's {1, 2, 3, 4} is the width.
    EXPECT_EQ(form.Title->Width(), 3);
    // Go's row gives only a height, so the font name comes from the form and -16 replaces the
    // form's -12. Files gives neither and has both from the form.
    EXPECT_EQ(form.Go->Font(), (TFont{"ＭＳ Ｐゴシック", -16}));
    EXPECT_EQ(form.Go->TabOrder(), 0);
    EXPECT_EQ(form.Files->Font(), (TFont{"ＭＳ Ｐゴシック", -12}));
    EXPECT_EQ(form.Files->Mask(), "*.moe");
    EXPECT_TRUE(form.Files->MultiSelect());
    EXPECT_EQ(form.Files->ItemHeight(), 12);
    EXPECT_EQ(form.Caption(), "小さな窓");
    EXPECT_EQ(form.ClientWidth(), 200);

    // Calling the event directly shows that the member pointer in the row was bound to this very
    // form.
    form.Go->OnClick(form.Go);
    EXPECT_EQ(form.log.back(), "GoClick");
}

// An event on a kind that takes none, and a label for a screen reader that a later row makes:
// refused with the row's name.
TEST(Layout, RowsThatCannotBeBuiltAreRefused) {
    using Rows = std::array<TControlLayout<F>, 2>;
    const Rows eventOnALabel = {{
        {&F::Title, "Title", {0, 0, 1, 1}, {.Event = &F::GoClick}},
        {&F::Go, "Go", {0, 0, 1, 1}, {}},
    }};
    // Rows are built from first to last, so the Title field that Go refers to is still null when
    // Go's turn comes.
    const Rows labelMadeLater = {{
        {&F::Go, "Go", {0, 0, 1, 1}, {.LabelledBy = &F::Title}},
        {&F::Title, "Title", {0, 0, 1, 1}, {}},
    }};
    for (const auto& [rows, refused] :
         {std::pair{&eventOnALabel, "Title"}, std::pair{&labelMadeLater, "Go"}}) {
        // Apart from the rows, both rounds use the same plain values, so a refusal can only come
        // from the rows.
        const TFormLayout<F> layout = {.Caption = "",
                                       .Left = 0,
                                       .Top = 0,
                                       .ClientWidth = 10,
                                       .ClientHeight = 10,
                                       .BorderStyle = bsSizeable,
                                       .BorderIcons = biSystemMenu,
                                       .FontName = "ＭＳ Ｐゴシック",
                                       .FontHeight = -12,
                                       .OnCreate = nullptr,
                                       .Controls = *rows};
        // Each round gets a new form, so controls built before the first refusal cannot affect the
        // second.
        SmallForm form(Application);
        try {
            LoadLayout(form, layout);
            ADD_FAILURE() << "no Exception for " << refused;
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(refused), std::string::npos) << e.Message();
        }
    }
}

}  // namespace
