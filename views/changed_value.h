/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <utility>

namespace quorvin::marnic {

// Stores `value` into `field` and answers whether that changed it, so that a
// property's change signal is emitted only for a real change.
template <class T, class U>
bool StoreIfChanged(T& field, U&& value) {
    if (field == value)
        return false;
    field = std::forward<U>(value);
    return true;
}

}  // namespace quorvin::marnic
