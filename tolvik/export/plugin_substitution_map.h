/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

#include <unordered_map>

namespace tolvik {

// Live plug-in handle -> a second instance of the same plug-in for an offline render.
class PluginSubstitutionMap {
public:
    void insert(void* live, void* substitute) { map_.insert_or_assign(live, substitute); }
    void* find(void* live) const {
        const auto it = map_.find(live);
        return it != map_.end() ? it->second : nullptr;
    }
    std::size_t size() const noexcept { return map_.size(); }

private:
    std::unordered_map<void*, void*> map_;
};

}  // namespace tolvik
