// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vcl {
struct ComponentAccess;
}

// The root of the class tree; handlers receive the component that raised the event as one.
class TObject {
  public:
    virtual ~TObject() = default;
};

// An event handler: takes the sender, returns nothing. An empty one means "no handler".
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A named object with an owner. The owner destroys what it owns, last created first, when it
// goes; a component destroyed earlier leaves its owner's list by itself.
class TComponent : public TObject {
  public:
    explicit TComponent(TComponent* Owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // How many components it owns.
    int ComponentCount() const { return static_cast<int>(components_.size()); }

  protected:
    // The owned components in the order of their creation.
    const std::vector<TComponent*>& Owned() const { return components_; }
    // Destroys the owned components now, last created first.
    void DestroyComponents();

  private:
    friend struct vcl::ComponentAccess;  // for the tests, through vcl/internal/Components.h
    TComponent* owner_;
    std::string name_;
    std::vector<TComponent*> components_;
};
