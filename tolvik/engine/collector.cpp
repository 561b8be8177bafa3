// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/collector.h"

namespace tolvik {

Collector::~Collector() {
    free_retired();
}

void Collector::retire(Retirable* object) noexcept {
    Retirable* head = head_.load(std::memory_order_relaxed);
    do {
        object->next_retired_ = head;
    } while (!head_.compare_exchange_weak(head, object, std::memory_order_release,
                                          std::memory_order_relaxed));
}

std::size_t Collector::free_retired() noexcept {
    std::size_t freed = 0;
    // Destructors may retire further objects (a sequence drops its buffers), so
    // keep taking the whole list until it stays empty.
    for (Retirable* list = head_.exchange(nullptr, std::memory_order_acquire); list != nullptr;
         list = head_.exchange(nullptr, std::memory_order_acquire)) {
        while (list != nullptr) {
            Retirable* next = list->next_retired_;
            delete list;
            list = next;
            ++freed;
        }
    }
    return freed;
}

}  // namespace tolvik
