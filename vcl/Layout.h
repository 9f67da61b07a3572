// SPDX-License-Identifier: MIT
#pragma once

// A form's layout as data, the way the class library keeps a form's design: the window's
// settings and one row per control, from which LoadLayout builds the form.

#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "vcl/Button.h"
#include "vcl/DirectoryListBox.h"
#include "vcl/DriveComboBox.h"
#include "vcl/Exception.h"
#include "vcl/FileListBox.h"
#include "vcl/Font.h"
#include "vcl/Form.h"
#include "vcl/Label.h"
#include "vcl/ProgressBar.h"

// Where a control lies in the form's client area, in pixels.
struct TBounds {
    int Left, Top, Width, Height;
};

// What a control is set to besides its place. Settings that do not belong to its kind are
// ignored; an event on a kind that has none raises Exception.
template <class Form>
struct TControlSettings {
    const char* Caption = "";  // labels and buttons
    int FontHeight = 0;        // 0: the form's font; else the form's face at this height
    bool AutoSize = true;      // labels
    int ItemHeight = 0;        // folder and file lists; 0 keeps the list's own
    const char* Mask = "*";    // file lists
    bool MultiSelect = false;  // file lists
    int Min = 0, Max = 100;    // progress bars
    int TabOrder = -1;         // windowed controls; -1: outside the tab order
    // OnClick of a button, OnChange of a drive or folder picker; other kinds take none.
    void (Form::*Event)(TObject* Sender) = nullptr;
    // The label that names the control for a screen reader (TControl::SetLabelledBy); a row
    // above this one makes it.
    TLabel* Form::*LabelledBy = nullptr;
};

// One control, one line of a form's design: `Field` is the form's member that receives it
// and also says its kind; a control with no member of its own takes a null member of its kind
// (NoField).
template <class Form>
struct TControlLayout {
    using Handler = void (Form::*)(TObject* Sender);
    template <class Control>
    using FieldOf = Control* Form::*;

    std::variant<FieldOf<TLabel>, FieldOf<TButton>, FieldOf<TProgressBar>, FieldOf<TDriveComboBox>,
                 FieldOf<TDirectoryListBox>, FieldOf<TFileListBox>>
        Field;
    const char* Name;
    TBounds Bounds;
    TControlSettings<Form> Settings;
};

template <class Control, class Form>
constexpr Control* Form::*NoField = nullptr;

template <class Form>
struct TFormLayout {
    const char* Caption;
    int Left, Top;
    int ClientWidth, ClientHeight;
    TFormBorderStyle BorderStyle;
    TBorderIcons BorderIcons;
    const char* FontName;
    int FontHeight;
    // Runs once the controls exist, before the form is first shown.
    void (Form::*OnCreate)(TObject* Sender);
    // Asked before the window closes (TForm::OnCloseQuery); may be null.
    void (Form::*OnCloseQuery)(TObject* Sender, bool& CanClose) = nullptr;
    // Files and folders dropped on the window (TForm::OnDropFiles); may be null.
    void (Form::*OnDropFiles)(TObject* Sender, const std::vector<std::string>& Files) = nullptr;
    std::span<const TControlLayout<Form>> Controls;
};

namespace vcl {

template <class Member>
struct ControlOf;
template <class Control, class Form>
struct ControlOf<Control * Form::*> {
    using type = Control;
};

template <class Form>
void ApplySettings(TLabel& label, const TControlSettings<Form>& settings) {
    label.SetAutoSize(settings.AutoSize);
    label.SetCaption(settings.Caption);
}

template <class Form>
void ApplySettings(TButton& button, const TControlSettings<Form>& settings) {
    button.SetCaption(settings.Caption);
}

template <class Form>
void ApplySettings(TProgressBar& bar, const TControlSettings<Form>& settings) {
    bar.SetMin(settings.Min);
    bar.SetMax(settings.Max);
}

template <class Form>
void ApplySettings(TDriveComboBox&, const TControlSettings<Form>&) {}

template <class Form>
void ApplySettings(TDirectoryListBox& list, const TControlSettings<Form>& settings) {
    if (settings.ItemHeight > 0) {
        list.SetItemHeight(settings.ItemHeight);
    }
}

template <class Form>
void ApplySettings(TFileListBox& list, const TControlSettings<Form>& settings) {
    if (settings.ItemHeight > 0) {
        list.SetItemHeight(settings.ItemHeight);
    }
    list.SetMultiSelect(settings.MultiSelect);
}

// A file list takes its mask as it is made, so that it reads its folder only once.
template <class Control, class Form>
Control* MakeControl(Form& form, const TControlSettings<Form>& settings) {
    if constexpr (std::is_same_v<Control, TFileListBox>) {
        return new TFileListBox(&form, settings.Mask);
    } else {
        return new Control(&form);
    }
}

template <class Form, class Control>
void BindEvent(Form& form, Control& control, typename TControlLayout<Form>::Handler handler) {
    if (handler == nullptr) {
        return;
    }
    const auto call = [&form, handler](TObject* sender) { (form.*handler)(sender); };
    if constexpr (std::is_same_v<Control, TButton>) {
        control.OnClick = call;
    } else if constexpr (std::is_same_v<Control, TDriveComboBox> ||
                         std::is_same_v<Control, TDirectoryListBox>) {
        control.OnChange = call;
    } else {
        throw Exception("layout: " + control.Name() + " takes no event");
    }
}

}  // namespace vcl

// Builds `form` from `layout`: the window's settings, then the controls in the order of the
// rows (which is their stacking order), then runs OnCreate.
template <class Form>
void LoadLayout(Form& form, const TFormLayout<Form>& layout) {
    form.SetBorderStyle(layout.BorderStyle);
    form.SetBorderIcons(layout.BorderIcons);
    form.SetCaption(layout.Caption);
    form.SetPosition(layout.Left, layout.Top);
    form.SetClientSize(layout.ClientWidth, layout.ClientHeight);
    const TFont font{layout.FontName, layout.FontHeight};
    form.SetFont(font);
    for (const TControlLayout<Form>& row : layout.Controls) {
        std::visit(
            [&](auto field) {
                using Control = typename vcl::ControlOf<decltype(field)>::type;
                const TControlSettings<Form>& settings = row.Settings;
                auto* control = vcl::MakeControl<Control>(form, settings);
                control->SetName(row.Name);
                control->SetBounds(row.Bounds.Left, row.Bounds.Top, row.Bounds.Width,
                                   row.Bounds.Height);
                if (settings.FontHeight != 0) {
                    control->SetFont(TFont{font.Name, settings.FontHeight});
                }
                vcl::ApplySettings(*control, settings);
                if constexpr (std::is_base_of_v<TWinControl, Control>) {
                    if (settings.TabOrder >= 0) {
                        control->SetTabOrder(settings.TabOrder);
                    }
                }
                vcl::BindEvent(form, *control, settings.Event);
                if (settings.LabelledBy != nullptr) {
                    if (form.*settings.LabelledBy == nullptr) {
                        throw Exception("layout: " + control->Name() +
                                        " is labelled by a label not made yet");
                    }
                    control->SetLabelledBy(form.*settings.LabelledBy);
                }
                if (field != nullptr) {
                    form.*field = control;
                }
            },
            row.Field);
    }
    if (layout.OnCloseQuery != nullptr) {
        form.OnCloseQuery = [&form, handler = layout.OnCloseQuery](TObject* sender,
                                                                   bool& canClose) {
            (form.*handler)(sender, canClose);
        };
    }
    if (layout.OnDropFiles != nullptr) {
        form.OnDropFiles = [&form, handler = layout.OnDropFiles](
                               TObject* sender, const std::vector<std::string>& files) {
            (form.*handler)(sender, files);
        };
    }
    if (layout.OnCreate != nullptr) {
        (form.*layout.OnCreate)(&form);
    }
}
