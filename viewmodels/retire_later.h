/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <memory>
#include <vector>

namespace quorvin::marnic {

// Empties a list model's items. A view may still evaluate its delegates' bindings
// against the old items while it drops them after a model reset, so they are not
// deleted at once but with the event loop's deferred deletions, after the view's
// own (the last first, as they were made in order).
template <class Item>
void retire_later(std::vector<std::unique_ptr<Item>>& items) {
    while (!items.empty()) {
        items.back().release()->deleteLater();
        items.pop_back();
    }
}

}  // namespace quorvin::marnic
