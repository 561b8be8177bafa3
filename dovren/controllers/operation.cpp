// SPDX-License-Identifier: GPL-3.0-or-later
#include "controllers/operation.h"

// Operation is a header-only value type; this unit checks that it stands alone.
namespace dovren {
static_assert(std::variant_size_v<Operation::Variant> == 18);
static_assert(std::is_nothrow_move_constructible_v<Operation>);
}  // namespace dovren
