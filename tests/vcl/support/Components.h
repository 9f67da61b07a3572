// SPDX-License-Identifier: MIT
#pragma once

// For tests only: what a component owns, to check a form's make-up.

#include <algorithm>
#include <string_view>
#include <vector>

#include "vcl/internal/Components.h"

namespace vcltest {

// The components `owner` owns, in the order of their creation.
inline const std::vector<TComponent*>& Owned(const TComponent& owner) {
    return vcl::ComponentAccess::Owned(owner);
}

// The component `owner` owns that is named `name`, or nullptr.
inline TComponent* FindComponent(const TComponent& owner, std::string_view name) {
    const std::vector<TComponent*>& owned = Owned(owner);
    const auto found = std::find_if(owned.begin(), owned.end(),
                                    [name](const TComponent* c) { return c->Name() == name; });
    return found == owned.end() ? nullptr : *found;
}

}  // namespace vcltest
