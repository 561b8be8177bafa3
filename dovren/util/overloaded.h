/* SPDX-License-Identifier: GPL-3.0-or-later */
#pragma once

namespace dovren {

// Builds a visitor for std::visit from a set of lambdas.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace dovren
