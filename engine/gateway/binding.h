// engine/gateway/binding.h
#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "convert.h"
#include "registry.h"
#include "wrapper_memory.h"

namespace tse::gateway {

// A method's Python name, its one-line description, the Java-style names of its arguments and
// the line that binds it, taken where the name is written: help() shows the description and
// the names, and an editor's "go to definition" on a stub entry leads to that line.
//
//     .method({"withTRS", "This series read in another time reference.", {"trs"}}, ...)
//
// Each overload names the first arguments of the list, as many as it takes; one whose
// arguments are other ones says so with `taking`.
struct MethodName {
    MethodName(const char *name, const char *doc, std::initializer_list<const char *> args = {},
               Site site = Site::here())
        : text(name), doc(doc), args(args), where(site) {}
    const char *text;
    const char *doc;
    std::vector<const char *> args;
    Site where;
};

// A constructor's description and argument names, as MethodName gives a method's.
struct Described {
    Described(const char *doc, std::initializer_list<const char *> args = {},
              Site site = Site::here())
        : doc(doc), args(args), where(site) {}
    const char *doc;
    std::vector<const char *> args;
    Site where;
};

// An overload whose arguments are named apart from its method's list:
// `taking({"values", "trs"}, [](py::object values, py::object trs) { ... })`.
template <class F>
struct Taking {
    std::vector<const char *> args;
    F f;
};

template <class F>
Taking<std::decay_t<F>> taking(std::initializer_list<const char *> args, F &&f) {
    return {args, std::forward<F>(f)};
}

namespace detail {

// The number of parameters a callable takes, the object of a member function counted.
template <class F>
struct CallOperator;
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...)> : std::integral_constant<std::size_t, sizeof...(A)> {};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) const> : std::integral_constant<std::size_t, sizeof...(A)> {};

template <class F>
struct Parameters : CallOperator<decltype(&F::operator())> {};
template <class R, class... A>
struct Parameters<R (*)(A...)> : std::integral_constant<std::size_t, sizeof...(A)> {};
template <class R, class C, class... A>
struct Parameters<R (C::*)(A...)> : std::integral_constant<std::size_t, sizeof...(A) + 1> {};
template <class R, class C, class... A>
struct Parameters<R (C::*)(A...) const> : std::integral_constant<std::size_t, sizeof...(A) + 1> {};

template <class F>
struct Parameters<Taking<F>> : Parameters<F> {};

template <class F>
const F &callable(const F &f) {
    return f;
}
template <class F>
const F &callable(const Taking<F> &t) {
    return t.f;
}

template <class F>
const std::vector<const char *> *own_args(const F &) {
    return nullptr;
}
template <class F>
const std::vector<const char *> *own_args(const Taking<F> &t) {
    return &t.args;
}

template <class F, std::size_t... I>
void define_function(pybind11::module_ &m, const MethodName &name, F &&f,
                     std::index_sequence<I...>) {
    registry().add_site(name.text, name.where);
    m.def(name.text, std::forward<F>(f), pybind11::arg(name.args.at(I))...,
          name.where.described(name.doc).c_str());
}

}  // namespace detail

// A module function, named, described and with its binding line recorded as a method's.
template <class F>
void define_function(pybind11::module_ &m, const MethodName &name, F &&f) {
    detail::define_function(m, name, std::forward<F>(f),
                            std::make_index_sequence<detail::Parameters<std::decay_t<F>>::value>());
}

// A bound engine class whose Java-style methods are each named once: `method` binds the given
// overloads and then the catch-all that raises EngineError naming `<java name>.<method>` and
// the argument types received, so no method can be left without it. The class and each of
// its methods record the file and line that bind them (Registry::sites); a method's
// docstring is its description, then "Bound at <file>:<line>.".
template <class Type, class... Options>
class EngineClass {
  public:
    // `java_name` is the class name the catch-all errors show.
    EngineClass(pybind11::module_ &m, const char *python_name, std::string java_name,
                Site site = Site::here())
        : cls_(m, python_name, doc_of(site).c_str()),
          python_name_(python_name),
          java_name_(std::move(java_name)),
          site_(site) {
        registry().add_site(python_name_, site);
        guard_wrappers<Type, typename pybind11::class_<Type, Options...>::holder_type>(cls_);
    }

    // Factories returning std::shared_ptr<Type>, then the catch-all `<init>`.
    template <class... Factories>
    EngineClass &constructor(const Described &described, Factories &&...factories) {
        const MethodName name("__init__", described.doc, {}, described.where);
        const auto named = with_args(name, described.args);
        (define_init(named, std::forward<Factories>(factories)), ...);
        check_names(named, {detail::Parameters<std::decay_t<Factories>>::value...},
                    {(detail::own_args(factories) != nullptr)...});
        const Overloads all{
            java_name_ + ".<init>", python_name_ + ".__init__", {keywords<0>(named, factories)...}};
        cls_.def(pybind11::init([all](const pybind11::args &args, const pybind11::kwargs &kwargs)
                                    -> std::shared_ptr<Type> { no_overload(all, args, kwargs); }),
                 noted(named).c_str());
        return *this;
    }

    template <class... Fs>
    EngineClass &method(MethodName name, Fs &&...overloads) {
        (define<1>(name, std::forward<Fs>(overloads)), ...);
        check_names(name, {(detail::Parameters<std::decay_t<Fs>>::value - 1)...},
                    {(detail::own_args(overloads) != nullptr)...});
        const Overloads all = overloads_of<1>(name, overloads...);
        cls_.def(
            name.text,
            [all](pybind11::handle, const pybind11::args &args, const pybind11::kwargs &kwargs) {
                no_overload(all, args, kwargs);
            },
            noted(name).c_str());
        return *this;
    }

    template <class... Fs>
    EngineClass &static_method(MethodName name, Fs &&...overloads) {
        (define<0>(name, std::forward<Fs>(overloads)), ...);
        check_names(name, {detail::Parameters<std::decay_t<Fs>>::value...},
                    {(detail::own_args(overloads) != nullptr)...});
        const Overloads all = overloads_of<0>(name, overloads...);
        cls_.def_static(
            name.text,
            [all](const pybind11::args &args, const pybind11::kwargs &kwargs) {
                no_overload(all, args, kwargs);
            },
            noted(name).c_str());
        return *this;
    }

    // Python protocol methods (__repr__, __len__, a mapping's get, ...): no catch-all. Extra
    // pybind11 options, when given, name the arguments themselves.
    template <class F, class... Extra>
    EngineClass &special(MethodName name, F &&f, const Extra &...extra) {
        if constexpr (sizeof...(Extra) > 0)
            cls_.def(name.text, std::forward<F>(f), extra..., noted(name).c_str());
        else
            define<1>(name, std::forward<F>(f), noted(name).c_str());
        return *this;
    }

    // `equals`, `__eq__` and `__hash__` from the type's own equality and hash: another object
    // of the type compares by `equal`, anything else is unequal.
    template <class Equal, class Hash>
    EngineClass &equality(Equal equal, Hash hash, Site site = Site::here()) {
        auto same = [equal](const Type &self, pybind11::handle other) {
            const Type *that = bound<Type>(other);
            return that != nullptr && (self.*equal)(*that);
        };
        method({"equals", "Whether `other` is an equal value of this class.", {"other"}, site},
               same);
        special({"__eq__", "Whether `other` is an equal value of this class.", {"other"}, site},
                same);
        return special({"__hash__", "The hash of this value, equal for equal values.", {}, site},
                       hash);
    }

    // The class's docstring: `text`, then where it is bound.
    EngineClass &described(const std::string &text) {
        cls_.attr("__doc__") = text + " " + doc_of(site_);
        return *this;
    }

    // A class attribute ("Undefined", "NaN").
    EngineClass &constant(const char *name, pybind11::object value) {
        cls_.attr(name) = std::move(value);
        return *this;
    }

    // Registers the class under the engine root ("forecasting.models.Vosterin").
    EngineClass &registered_as(const std::string &name) {
        registry().add_engine(name, cls_);
        return *this;
    }

    // Registers the class under a Java platform name ("java.time.Duration").
    EngineClass &registered_as_java(const std::string &full_name) {
        registry().add(full_name, cls_);
        return *this;
    }

  private:
    static std::string doc_of(const Site &site) { return site.described(nullptr); }

    static MethodName with_args(MethodName name, const std::vector<const char *> &args) {
        name.args = args;
        return name;
    }

    // The argument names of an overload: its own, or its method's list.
    template <class F>
    static const std::vector<const char *> &names_of(const MethodName &name, const F &f) {
        const std::vector<const char *> *own = detail::own_args(f);
        return own ? *own : name.args;
    }

    // The names an overload takes by keyword: its own, or the first of its method's list (none
    // when the method names no arguments, as pybind11 then takes them by position only).
    template <int Self, class F>
    static std::vector<std::string> keywords(const MethodName &name, const F &f) {
        constexpr std::size_t n = detail::Parameters<std::decay_t<F>>::value - Self;
        const std::vector<const char *> &args = names_of(name, f);
        return std::vector<std::string>(
            args.begin(), args.begin() + static_cast<std::ptrdiff_t>(std::min(n, args.size())));
    }

    template <int Self, class... Fs>
    Overloads overloads_of(const MethodName &name, const Fs &...fs) const {
        return {java_name_ + "." + name.text,
                python_name_ + "." + name.text,
                {keywords<Self>(name, fs)...}};
    }

    // Binds one overload, a method's (Self = 1) or a static one's, with its argument names:
    // its own, or the first of its method's list.
    template <int Self, class F, class... Extra>
    void define(const MethodName &name, F &&f, const Extra &...extra) {
        constexpr std::size_t n = detail::Parameters<std::decay_t<F>>::value - Self;
        const bool own = detail::own_args(f) != nullptr;
        const std::vector<const char *> &args = names_of(name, f);
        if (own ? args.size() != n : !args.empty() && args.size() < n)
            throw std::logic_error(python_name_ + "." + name.text + " names " +
                                   std::to_string(args.size()) +
                                   " arguments of an overload taking " + std::to_string(n));
        if (args.empty())
            def<Self>(name.text, detail::callable(f), std::make_index_sequence<0>(), nullptr,
                      extra...);
        else
            def<Self>(name.text, detail::callable(f), std::make_index_sequence<n>(), &args,
                      extra...);
    }

    template <int Self, class F, std::size_t... I, class... Extra>
    void def(const char *name, const F &f, std::index_sequence<I...>,
             const std::vector<const char *> *args, const Extra &...extra) {
        if constexpr (Self == 1)
            cls_.def(name, f, pybind11::arg((*args)[I])..., extra...);
        else
            cls_.def_static(name, f, pybind11::arg((*args)[I])..., extra...);
    }

    template <class F>
    void define_init(const MethodName &name, F &&f) {
        constexpr std::size_t n = detail::Parameters<std::decay_t<F>>::value;
        const std::vector<const char *> &args = names_of(name, f);
        if (args.size() < n)
            throw std::logic_error(python_name_ + ".__init__ names fewer arguments than it takes");
        init_with(detail::callable(f), args, std::make_index_sequence<n>());
    }

    template <class F, std::size_t... I>
    void init_with(const F &f, const std::vector<const char *> &args, std::index_sequence<I...>) {
        cls_.def(pybind11::init(f), pybind11::arg(args[I])...);
    }

    // A method's list names the arguments of its longest overload that takes no names of its
    // own; a list too short or too long is a slip in the binding, caught when the module loads.
    void check_names(const MethodName &name, std::initializer_list<std::size_t> counts,
                     std::initializer_list<bool> own) const {
        std::size_t longest = 0;
        auto taken = own.begin();
        for (std::size_t count : counts) {
            const bool has_own = *taken++;
            if (!has_own) longest = std::max(longest, count);
        }
        if (!name.args.empty() && name.args.size() != longest)
            throw std::logic_error(python_name_ + "." + name.text + " names " +
                                   std::to_string(name.args.size()) +
                                   " arguments, its overloads take " + std::to_string(longest));
    }

    std::string noted(const MethodName &name) {
        registry().add_site(python_name_ + "." + name.text, name.where);
        return name.where.described(name.doc);
    }

    pybind11::class_<Type, Options...> cls_;
    std::string python_name_;
    std::string java_name_;
    Site site_;
};

}  // namespace tse::gateway
