// SPDX-License-Identifier: MIT
#pragma once

// Inside the layer only: the components a component owns, for the tests that look at a form's
// make-up.

#ifndef VCL_INTERNAL
#error "vcl/internal/ belongs to the layer; code above it uses the headers in vcl/"
#endif

#include <vector>

#include "vcl/Component.h"

namespace vcl {

struct ComponentAccess {
    static const std::vector<TComponent*>& Owned(const TComponent& owner) {
        return owner.components_;
    }
};

}  // namespace vcl
