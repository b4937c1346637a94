// engine/gateway/wrapper_memory.h
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <type_traits>
#include <typeinfo>

namespace tse::gateway {

namespace detail {

template <class Holder>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};

// Destroys a wrapper's holder, if it was made, and never the value itself.
template <class Holder>
void release_holder(pybind11::detail::value_and_holder &v_h) {
    pybind11::error_scope keep;  // a pending Python error waits while destructors run
    if (v_h.holder_constructed()) {
        v_h.template holder<Holder>().~Holder();
        v_h.set_holder_constructed(false);
    }
    v_h.value_ptr() = nullptr;
}

// The class's wrappers are allocated through a function that raises an OutOfMemory error
// naming the class where the interpreter's allocation fails (pybind11 uses that allocation
// unchecked), and a constructor call turns that error into a Python one.
void check_wrapper_allocation(pybind11::handle cls);

}  // namespace detail

// Makes the wrappers of a bound class fail cleanly when memory runs out while one is made.
// - Its allocation is checked (above).
// - pybind11 registers a new wrapper before it makes the wrapper's holder. When the
//   registration runs out of memory, the wrapper is dropped owning a value its holder never
//   took, and pybind11's deallocation deletes that value: one handed over in a shared pointer
//   is then freed there and again by its owners (or, made by make_shared, freed where no
//   allocation starts). A wrapper of a class held by shared pointers therefore releases its
//   value only through its holder.
template <class Type, class Holder>
void guard_wrappers(pybind11::handle cls) {
    detail::check_wrapper_allocation(cls);
    if constexpr (detail::IsShared<Holder>::value)
        pybind11::detail::get_type_info(typeid(Type))->dealloc = &detail::release_holder<Holder>;
}

}  // namespace tse::gateway
