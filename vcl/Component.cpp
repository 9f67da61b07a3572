// SPDX-License-Identifier: MIT
#include "vcl/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* Owner) : owner_(Owner) {
    if (owner_ != nullptr) {
        owner_->components_.push_back(this);
    }
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_ != nullptr) {
        std::erase(owner_->components_, this);
    }
}

void TComponent::DestroyComponents() {
    // Each destructor takes itself out of the list.
    while (!components_.empty()) {
        // Taking the last one afresh each round stays valid even when a destructor removes other
        // components too.
        delete components_.back();
    }
}
