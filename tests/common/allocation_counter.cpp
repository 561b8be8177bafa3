// SPDX-License-Identifier: GPL-3.0-or-later
// Replaces the C allocator entry points and the global operator new/delete of
// this test binary, forwarding to glibc, so that allocations on a flagged thread
// can be counted. Not built into sanitizer builds, which replace them too.
#include "allocation_counter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

extern "C" {
// The glibc-internal allocator functions are declared here so the replacements below can forward
// to the real allocator instead of calling themselves.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

// Set only by ScopedAllocationCount on its own thread, so allocations on other threads are not
// counted. It is constinit, so reading it from inside malloc runs no initialisation code of its
// own.
constinit thread_local bool t_counting = false;
// Both totals are shared by every thread whose flag is on and keep growing until reset(). They are
// atomics because several counting threads may add to them at once.
std::atomic<std::size_t> g_allocations{0};
std::atomic<std::size_t> g_frees{0};

void note_allocation() {
    if (t_counting)
        g_allocations.fetch_add(1, std::memory_order_relaxed);
}
// A null pointer is not counted, since freeing null releases nothing.
void note_free(void* pointer) {
    if (t_counting && pointer != nullptr)
        g_frees.fetch_add(1, std::memory_order_relaxed);
}

// A zero size is raised to 1 so that operator new still returns a distinct non-null pointer. A
// null result from glibc is turned into std::bad_alloc, as throwing new requires.
void* allocate(std::size_t size) {
    note_allocation();
    if (void* pointer = __libc_malloc(size == 0 ? 1 : size))
        return pointer;
    throw std::bad_alloc();
}

// Same as allocate, but the block comes from memalign at the requested alignment, so release can
// hand it to __libc_free like any other block.
void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
    note_allocation();
    if (void* pointer = __libc_memalign(static_cast<std::size_t>(alignment), size == 0 ? 1 : size))
        return pointer;
    throw std::bad_alloc();
}

void release(void* pointer) {
    note_free(pointer);
    __libc_free(pointer);
}

}  // namespace

namespace morvane::test {

ScopedAllocationCount::ScopedAllocationCount() {
    t_counting = true;
}
// Turns counting off for the whole thread, not just for this scope.
ScopedAllocationCount::~ScopedAllocationCount() {
    t_counting = false;
}
// Returns the global total since the last reset, including counts from other threads' scopes.
std::size_t ScopedAllocationCount::allocations() {
    return g_allocations.load();
}
std::size_t ScopedAllocationCount::frees() {
    return g_frees.load();
}
// Clears only the totals; a live scope keeps counting from zero.
void ScopedAllocationCount::reset() {
    g_allocations = 0;
    g_frees = 0;
}

}  // namespace morvane::test

extern "C" {

// Each C entry point counts once and forwards unchanged, with no zero-size adjustment and no
// exception.
void* malloc(std::size_t size) {
    note_allocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    note_allocation();
    return __libc_calloc(count, size);
}
// Each realloc call counts as one allocation and no free, whether the block grows, shrinks or
// moves.
void* realloc(void* pointer, std::size_t size) {
    note_allocation();
    return __libc_realloc(pointer, size);
}
void free(void* pointer) {
    release(pointer);
}
// The aligned forms, so that a plug-in or library asking for aligned memory on
// the audio thread is counted too.
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    // On failure it returns ENOMEM and leaves *out untouched, as POSIX specifies.
    note_allocation();
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr)
        return ENOMEM;
    *out = pointer;
    return 0;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    note_allocation();
    return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    note_allocation();
    return __libc_memalign(alignment, size);
}

}  // extern "C"

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// The nothrow forms return null on failure instead of going through allocate's throw.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    note_allocation();
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    note_allocation();
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate_aligned(size, alignment);
}
// Every delete form, sized or aligned, ends in release, so each counts as one free.
void operator delete(void* pointer) noexcept {
    release(pointer);
}
void operator delete[](void* pointer) noexcept {
    release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    release(pointer);
}
void operator delete(void* pointer, std::align_val_t) noexcept {
    release(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept {
    release(pointer);
}
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept {
    release(pointer);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept {
    release(pointer);
}
